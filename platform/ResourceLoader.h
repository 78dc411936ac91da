#pragma once
// The program's resources by number, as Qt objects.
#include <QIcon>
#include <QImage>
#include <QString>

QString LoadResourceString(int id);
// Every image of the icon group, so that each size has its own picture.
QIcon LoadResourceIcon(int id);
// The bitmap, decoded afresh on every call.
QImage LoadResourceBitmap(int id);
