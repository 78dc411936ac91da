#pragma once
// The diary's lock in the window menu: 日記に鍵をかける(&L)... for a plain diary (the password twice;
// the locking itself runs once the window has closed and written everything, see LockRequest) and
// 鍵を変える(&K)... for a locked one. Where gocryptfs or FUSE is missing, the items say what to
// install.
#include "Messages.h"

#include <string>

class CMenu;
class QWidget;

namespace DiaryLockMenu {

void AppendItems(CMenu& menu);

bool Handles(UINT command);

// Runs the item's window; true when the diary window is to close so that locking can begin.
bool Run(UINT command, QWidget* owner);

// What is missing for locking ("gocryptfs", "FUSE (/dev/fuse)"), empty when nothing is.
std::string MissingEngine();

} // namespace DiaryLockMenu
