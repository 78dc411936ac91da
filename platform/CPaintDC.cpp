/*
 * Gives a WM_PAINT handler the painter of the paint in progress, or else a painter on a scratch
 * image the size of the client area.
 */
#include "CPaintDC.h"

#include "CWnd.h"
#include "SystemMetrics.h"

CPaintDC::CPaintDC(CWnd* window) : m_painter(window != nullptr ? window->m_painter : nullptr) {
    if (m_painter == nullptr) {
        const QRect client = window != nullptr ? window->GetClientRect() : QRect();
        // The size is at least 1 x 1, so an empty client area or a null window still yields an
        // image that can be painted on.
        m_scratch.emplace(client.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        m_scratchPainter.emplace(&*m_scratch);
        m_painter = &*m_scratchPainter;
    }
}

void CPaintDC::DrawIcon(int x, int y, const QIcon& icon) {
    const QSize size(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    m_painter->drawPixmap(QPoint(x, y), icon.pixmap(size));
}
