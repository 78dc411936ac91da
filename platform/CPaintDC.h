#pragma once
// Painting inside a window's WM_PAINT handler. Outside a paint (a test sending WM_PAINT straight
// into the table) it paints into a scratch image, so that handlers need not tell the cases apart.
#include <QIcon>
#include <QImage>
#include <QPainter>

#include <optional>

class CWnd;

class CPaintDC {
public:
    explicit CPaintDC(CWnd* window);
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    QPainter& Painter() { return *m_painter; }
    // The icon at its standard size with its top-left corner at (x, y).
    void DrawIcon(int x, int y, const QIcon& icon);
    bool IsScratch() const { return m_scratch.has_value(); }

private:
    std::optional<QImage> m_scratch;
    std::optional<QPainter> m_scratchPainter;
    QPainter* m_painter;
};
