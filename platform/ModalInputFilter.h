#pragma once
// While a dialog runs, every key and mouse event aimed at it or its controls goes through its
// PreTranslateMessage() before delivery; then the window system's own keys (Alt+Space, Alt+F4).
#include <QObject>

class CDialog;

class ModalInputFilter : public QObject {
public:
    explicit ModalInputFilter(CDialog& dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool WindowSystemKey(QEvent* event);

    CDialog& m_dialog;
};
