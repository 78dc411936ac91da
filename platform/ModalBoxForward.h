#pragma once
// A window that a modal box or dialog holds up takes no input, yet the window manager still
// activates it when it is clicked: the box then sits behind, without the keyboard, and Enter does
// nothing. As on the described platform, such an activation brings the box forward instead and
// gives it the keyboard.
#include <QObject>

class QWidget;
class QWindow;

class ModalBoxForward : public QObject {
public:
    explicit ModalBoxForward(QObject* parent);

    // The box or dialog that holds up `window`, innermost first; null when nothing does.
    static QWidget* BlockerOf(QWindow* window);

private:
    void Activated(QWindow* window);
};
