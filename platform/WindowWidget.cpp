#include "WindowWidget.h"

#include "CWnd.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QPainter>
#include <QTimerEvent>

WindowWidget::WindowWidget(CWnd& owner) : m_owner(owner) {
    // A window without controls (the banner) still takes the keyboard.
    setFocusPolicy(Qt::StrongFocus);
    m_frameWatch.setInterval(50);
    connect(&m_frameWatch, &QTimer::timeout, this, [this] {
        m_owner.FrameMayHaveChanged();
        if (!m_owner.AwaitingFrame() || ++m_frameWatchTicks >= 100) {
            m_frameWatch.stop();
            m_owner.FrameWatchEnded();
        }
    });
}

bool WindowWidget::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Show && m_owner.AwaitingFrame()) {
        m_frameWatchTicks = 0;
        m_frameWatch.start();
    }
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::WindowActivate:
    case QEvent::Expose:
    case QEvent::UpdateRequest:
        m_owner.FrameMayHaveChanged();
        break;
    default:
        break;
    }
    return handled;
}

void WindowWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_owner.DispatchPaint(painter);
}

void WindowWidget::resizeEvent(QResizeEvent*) {
    m_owner.ReportClientSize(false);
    m_owner.FrameMayHaveChanged();
}

void WindowWidget::moveEvent(QMoveEvent*) {
    m_owner.FrameMayHaveChanged();
}

void WindowWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        m_owner.ReportClientSize(false);
        m_owner.FrameMayHaveChanged();
        // A frame that changes with the state is reported some time after it.
        if (m_owner.AwaitingFrame() && !m_frameWatch.isActive()) {
            m_frameWatchTicks = 0;
            m_frameWatch.start();
        }
    }
}

void WindowWidget::closeEvent(QCloseEvent* event) {
    // The close box, Alt+F4 and the window manager's close request: the window decides through its
    // window-menu command, as it does for the menu's own Close.
    event->ignore();
    m_owner.SendMessage(Message::SysCommand(SC_CLOSE));
}

void WindowWidget::timerEvent(QTimerEvent* event) {
    m_owner.DispatchTimer(event->timerId());
}

void WindowWidget::contextMenuEvent(QContextMenuEvent* event) {
    // Reaches here from the background and from controls that have no menu of their own.
    // The Menu key opens it at the window's top-left corner, where a caption's menu would drop.
    const QPoint at =
        event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : mapToGlobal(QPoint(0, 0));
    event->accept();
    m_owner.ShowWindowMenu(at);
}
