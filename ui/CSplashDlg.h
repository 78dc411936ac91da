#pragma once
// The start-up banner: a borderless 412 x 72 strip in the middle of the work area that fades in on
// timer 1 and closes itself on the 85th tick (at once on Enter or Escape). Its destruction hands
// over to the diary window.
#include "CDialog.h"
#include "WindowOpacity.h"

class CSplashDlg : public CDialog {
public:
    explicit CSplashDlg(CWnd* parent = nullptr);
    ~CSplashDlg() override;

    INT_PTR DoModal() override;

    int OpacityCounter() const { return m_nOpacity; }

    static const MessageMap* ThisMessageMap();
    const MessageMap* GetMessageMap() const override;

protected:
    bool OnInitDialog() override;

    void OnDestroy();
    void OnTimer(UINT_PTR id);
    void OnPaint();

private:
    WindowOpacityFunction m_pfnSetOpacity; // empty where the platform has no window opacity
    int m_nOpacity = 0;
};
