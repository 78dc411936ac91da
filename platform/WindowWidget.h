#pragma once
// The Qt widget behind a top-level window: it turns Qt's events into the window's messages.
#include <QTimer>
#include <QWidget>

class CWnd;

class WindowWidget : public QWidget {
public:
    explicit WindowWidget(CWnd& owner);

    // Gives back the native window of a hidden window whose object lives on for a while, so that
    // nothing (a screen reader's tree) finds it any more. Shown again, it would get a new one.
    void releaseNativeWindow() { destroy(true, true); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CWnd& m_owner;
    // The window manager frames a window some time after it is mapped, not always with an event
    // that reaches the widget: look again for a while, until the frame is known.
    QTimer m_frameWatch;
    int m_frameWatchTicks = 0;
};
