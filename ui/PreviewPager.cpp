/*
 * Shows a print preview of a diary range as a scrolling column of page images. Layout and painting
 * run on a worker thread. The UI side posts work to it with queued calls, and the worker posts
 * results back through Tell, guarded by a shared Owner so a destroyed pager is never called. Show
 * debounces requests; Start makes a Job whose stop flag and counters both threads share, and a
 * generation number ties each painted page to the layout it came from. Pages are painted lazily at
 * the current zoom as the view reaches them, and images far from view are dropped.
 */
#include "PreviewPager.h"

#include "RangePages.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QThread>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {
// Pixels between sheets and around the column, at every zoom.
constexpr int kGap = 12;
// Layout always runs at this resolution; zoom and the screen's pixel ratio only change how pages
// are painted.
constexpr double kScreenDpi = 96;
constexpr double kMinZoom = 0.2;
constexpr double kMaxZoom = 4;
// Each zoom step multiplies or divides by 1.25: three steps in from 1 give about 1.95, within the
// 0.2 to 4 clamp.
constexpr double kZoomStep = 1.25;
// Work shorter than this shows no progress at all.
constexpr qint64 kProgressAfterMs = 300;
// At most this many pages are painted early, while a long range is still being counted.
constexpr int kFirstPagesPainted = 2;
} // namespace

// Shared by the UI and worker threads: the UI sets stop, and the worker's progress callback writes
// done and total, which ShowProgress reads every 100 ms. The clock starts in Start.
struct PreviewPager::Job {
    Request request;
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    std::atomic<int> total{0};
    QElapsedTimer clock;
};

// Copied into the queued call back to the UI. laidOut false with an empty problem means the layout
// was stopped or counting gave up.
struct PreviewPager::Outcome {
    bool laidOut = false;
    int pages = 0;
    int days = 0;
    QString problem;
};

// The destructor sets pager to null under the mutex, and Tell posts only while holding it, so a
// post either happens before destruction or not at all.
struct PreviewPager::Owner {
    std::mutex mutex;
    PreviewPager* pager = nullptr;
};

// Lives on the preview's thread: the laid-out parts of the range, whose glyphs belong to that
// thread's fonts, never leave it.
class PreviewPager::Worker : public QObject {
public:
    explicit Worker(std::shared_ptr<Owner> owner) : m_owner(std::move(owner)) {}

    // Runs on the worker thread. It reads the range's days and counts pages, with a progress
    // callback that returns false once stop is set. The first counted part paints early pages. On
    // success the days and pages replace the worker's previous ones under the new generation, so
    // later Paint calls use them. Finish is posted in every case, stopped or failed included.
    void LayOut(const std::shared_ptr<Job>& job, const DiaryLayout::PageArea& area, int generation,
                double dpi) {
        if (job->stop) {
            return; // a later request came before this one began
        }
        Outcome outcome;
        try {
            const Request& request = job->request;
            std::vector<RangeDay> days =
                DaysInRange(request.directory, request.first, request.last, request.todayYear,
                            RangeOrder::OldestFirst, request.edited);
            outcome.days = static_cast<int>(days.size());
            const auto progress = [&job](int done, int total) {
                job->done = done;
                job->total = total;
                return !job->stop;
            };
            // The pages keep pointing into the days' buffer, which moves with them.
            auto pages = std::make_unique<RangePages>(days, request.options);
            bool firstShown = false;
            const auto counted = [&] {
                if (!firstShown) {
                    firstShown = true;
                    ShowFirstPages(job, *pages, area, dpi);
                }
            };
            // Stop is tested before and after counting: a stop raised while Count returns true
            // still leaves the layout unused, and the previous pages stay in place.
            outcome.laidOut = !job->stop && pages->Count(area, progress, counted) && !job->stop;
            if (outcome.laidOut) {
                outcome.pages = pages->pageCount();
                // The old pages go first because they point into the old days, which the next line
                // replaces.
                m_pages.reset();
                m_days = std::move(days);
                m_pages = std::move(pages);
                m_area = area;
                m_generation = generation;
            }
        } catch (const UnreadableDayFile& e) {
            outcome.problem = QStringLiteral("日のファイルを読めません: ") + QString::fromStdString(e.Name());
        } catch (const std::exception& e) {
            outcome.problem = QStringLiteral("プレビューを作れません: ") + QString::fromLocal8Bit(e.what());
        }
        Tell([job, outcome](PreviewPager& pager) { pager.Finish(job, outcome); });
    }

    // Ignores a request made for another generation than the worker holds, or a page that does not
    // exist; such requests come from a layout that was replaced or never finished.
    void Paint(int generation, int page, double dpi) {
        if (generation != m_generation || !m_pages || page < 0 || page >= m_pages->pageCount()) {
            return;
        }
        const QImage image = PaintImage(*m_pages, m_area, page, true, dpi);
        Tell([generation, page, dpi, image](PreviewPager& pager) {
            pager.PageReady(generation, page, dpi, image);
        });
    }

private:
    // Paints one page onto a white sheet sized with margins. For a layout 170 mm wide with 20 mm
    // side margins, the sheet is 210 mm: about 1587 px at 192 dpi. The layout area is rescaled to
    // `dpi`, so the layout counted at screen dpi is reused at any zoom.
    static QImage PaintImage(RangePages& pages, const DiaryLayout::PageArea& laidOut, int page,
                             bool withCount, double dpi) {
        const QSizeF mm = laidOut.size / laidOut.dpiX * 25.4;
        const QMarginsF margins = DiaryLayout::PageMarginsMillimetres();
        const QSizeF sheet((mm.width() + margins.left() + margins.right()) / 25.4 * dpi,
                           (mm.height() + margins.top() + margins.bottom()) / 25.4 * dpi);
        QImage image(sheet.toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.translate(margins.left() / 25.4 * dpi, margins.top() / 25.4 * dpi);
        const DiaryLayout::PageArea area{laidOut.size * (dpi / laidOut.dpiX), dpi, dpi};
        pages.Paint(painter, area, page, withCount);
        return image;
    }

    // A long range's first pages while the rest is laid out: those of its first part, which are
    // final once it is counted (only the foot cannot give the count yet).
    void ShowFirstPages(const std::shared_ptr<Job>& job, RangePages& pages, const DiaryLayout::PageArea& area,
                        double dpi) {
        if (job->stop) {
            return;
        }
        QVector<QImage> images;
        for (int page = 0; page < std::min(pages.pageCount(), kFirstPagesPainted); ++page) {
            images.push_back(PaintImage(pages, area, page, false, dpi));
        }
        const int shown = pages.pageCount();
        Tell([job, shown, images, dpi](PreviewPager& pager) { pager.FirstPages(job, shown, images, dpi); });
    }

    // Posts `call` to the pager's thread as a queued call, so it runs there and never on the
    // worker.
    template <typename Call> void Tell(Call call) {
        const std::lock_guard<std::mutex> lock(m_owner->mutex);
        if (PreviewPager* pager = m_owner->pager) {
            QMetaObject::invokeMethod(
                pager, [pager, call] { call(*pager); }, Qt::QueuedConnection);
        }
    }

    std::shared_ptr<Owner> m_owner;
    // Kept alive beside m_pages, which points into these days.
    std::vector<RangeDay> m_days;
    std::unique_ptr<RangePages> m_pages;
    DiaryLayout::PageArea m_area;
    // Set only when a layout succeeds; Paint compares it with the UI's shown generation.
    int m_generation = 0;
};

// The scrolling surface: it draws each visible sheet from the pager's images and turns keys and
// the wheel into zoom or scrolling.
class PreviewPager::View : public QAbstractScrollArea {
public:
    explicit View(PreviewPager& pager) : QAbstractScrollArea(&pager), m_pager(pager) {
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(QStringLiteral("プレビュー"));
        viewport()->setAutoFillBackground(false);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this] { m_pager.UpdateDescription(); });
    }

    // Content height is pages times (sheet plus gap) plus one gap. Three sheets 1000 px tall give
    // 3048 px; in an 800 px viewport the bar's maximum is 2248 and one arrow step is 50 px.
    void UpdateRanges() {
        const QSizeF page = m_pager.PagePixels();
        const int pages = std::max(m_pager.m_pages, 0);
        const int height = qRound(pages * (page.height() + kGap) + kGap);
        const int width = qRound(page.width() + 2 * kGap);
        verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setSingleStep(std::max(1, qRound(page.height() / 20)));
        horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
        horizontalScrollBar()->setPageStep(viewport()->width());
        viewport()->update();
    }

protected:
    // Draws only the sheets that reach into the viewport. With the bar at 2100 and a step of 1012,
    // the first is page (2100−12)/1012 → 2. A page without an image asks for one through PageImage
    // and shows white until it comes. After drawing, images away from the visible run are dropped.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), palette().color(QPalette::Mid));
        const QSizeF page = m_pager.PagePixels();
        if (m_pager.m_pages > 0) {
            const double step = page.height() + kGap;
            const int top = verticalScrollBar()->value();
            const double left = std::max<double>(kGap, (viewport()->width() - page.width()) / 2) -
                                horizontalScrollBar()->value();
            const int first = std::max(0, static_cast<int>((top - kGap) / step));
            int last = first;
            for (int i = first; i < m_pager.m_pages; ++i) {
                const QPointF at(left, kGap + i * step - top);
                if (at.y() > viewport()->height()) {
                    break;
                }
                last = i;
                const QRectF sheet(at, page);
                painter.fillRect(sheet.translated(3, 3), palette().color(QPalette::Shadow));
                if (const QImage* image = m_pager.PageImage(i)) {
                    painter.drawImage(sheet, *image);
                } else {
                    painter.fillRect(sheet, Qt::white); // painted on the preview's thread, shown when there
                }
            }
            m_pager.KeepPagesAround(first, last);
        }
        // The focus frame is drawn here because the view takes keyboard focus for zoom and paging.
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = viewport()->rect().adjusted(1, 1, -1, -1);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }

    void resizeEvent(QResizeEvent* event) override {
        QAbstractScrollArea::resizeEvent(event);
        UpdateRanges();
    }

    void focusInEvent(QFocusEvent* event) override {
        QAbstractScrollArea::focusInEvent(event);
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QAbstractScrollArea::focusOutEvent(event);
        viewport()->update();
    }

    void keyPressEvent(QKeyEvent* event) override {
        // Shift is masked out, so Ctrl+Shift+= still zooms in, as on layouts where '+' needs
        // Shift.
        const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        if (mods == Qt::ControlModifier) {
            switch (event->key()) {
            case Qt::Key_Plus:
            case Qt::Key_Equal:
                m_pager.setZoom(m_pager.m_zoom * kZoomStep);
                return;
            case Qt::Key_Minus:
                m_pager.setZoom(m_pager.m_zoom / kZoomStep);
                return;
            case Qt::Key_0:
                FitWidth();
                return;
            default:
                break;
            }
        }
        if (mods == Qt::NoModifier) {
            QScrollBar* bar = verticalScrollBar();
            switch (event->key()) {
            case Qt::Key_Home:
                bar->setValue(0);
                return;
            case Qt::Key_End:
                bar->setValue(bar->maximum());
                return;
            default:
                break;
            }
        }
        QAbstractScrollArea::keyPressEvent(event);
    }

    // Ctrl+wheel zooms by whole notches of 120: a delta of 240 multiplies the zoom by 1.5625.
    // Smaller deltas round to zero steps and are swallowed, not scrolled.
    void wheelEvent(QWheelEvent* event) override {
        if ((event->modifiers() & Qt::ControlModifier) != 0) {
            const int steps = event->angleDelta().y() / 120;
            if (steps != 0) {
                m_pager.setZoom(m_pager.m_zoom * std::pow(kZoomStep, steps));
            }
            event->accept();
            return;
        }
        QAbstractScrollArea::wheelEvent(event);
    }

private:
    // Scales the zoom so one sheet fits the viewport less two gaps: at zoom 1, with an 824 px
    // viewport and a 794 px sheet, the new zoom is 800/794 ≈ 1.008.
    void FitWidth() {
        const QSizeF page = m_pager.PagePixels();
        m_pager.setZoom(m_pager.m_zoom * (viewport()->width() - 2 * kGap) / page.width());
    }

    PreviewPager& m_pager;
};

// The worker and its thread have no parent; the thread's finished signal deletes both, so they may
// outlive the pager until a layout under way ends.
PreviewPager::PreviewPager(QWidget* parent) : QWidget(parent), m_owner(std::make_shared<Owner>()) {
    m_owner->pager = this;
    m_thread = new QThread;
    m_worker = new Worker(m_owner);
    m_worker->moveToThread(m_thread);
    // Both go once the thread has finished what it was doing, however long that takes.
    QObject::connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    m_thread->start();
    m_view = new View(*this);
    m_status = new QLabel(this);
    m_status->hide();
    m_progress = new QProgressBar(this);
    m_progress->setAccessibleName(QStringLiteral("プレビューの進み具合"));
    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_cancel->setAccessibleName(QStringLiteral("プレビューをキャンセル"));
    m_progress->hide();
    m_cancel->hide();
    auto* row = new QHBoxLayout;
    row->addWidget(m_status, 1);
    row->addWidget(m_progress, 1);
    row->addWidget(m_cancel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view, 1);
    column->addLayout(row);
    setFocusProxy(m_view);

    // Each Show restarts this 250 ms timer, so rapid changes lay out only the last request.
    m_delay.setSingleShot(true);
    m_delay.setInterval(250);
    connect(&m_delay, &QTimer::timeout, this, [this] { Start(); });
    // Polls the job's counters every 100 ms while a job runs.
    m_progressTimer.setInterval(100);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] { ShowProgress(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Stop(); });
}

QWidget* PreviewPager::pageView() const {
    return m_view;
}

// Quits the thread's event loop without waiting; a LayOut under way sees stop, and its Tell finds
// no pager.
PreviewPager::~PreviewPager() {
    if (m_job) {
        m_job->stop = true;
    }
    // A layout still under way finishes on its own and finds no one to tell.
    {
        const std::lock_guard<std::mutex> lock(m_owner->mutex);
        m_owner->pager = nullptr;
    }
    m_thread->quit();
}

// Replaces any request still waiting; nothing starts until the delay ends or Flush is called.
void PreviewPager::Show(Request request) {
    m_waiting = std::move(request);
    m_delay.start();
}

// Starts at once only when a request is waiting on the delay; otherwise it does nothing.
void PreviewPager::Flush() {
    if (m_delay.isActive()) {
        m_delay.stop();
        Start();
    }
}

// Takes the waiting request as a new job under a new generation and posts it to the worker. Any
// job under way is stopped, so its results are ignored.
void PreviewPager::Start() {
    if (!m_waiting) {
        return;
    }
    if (m_job) {
        m_job->stop = true; // its pages would be of a range no longer asked for
    }
    auto job = std::make_shared<Job>();
    job->request = std::move(*m_waiting);
    m_waiting.reset();
    job->clock.start();
    m_job = job;
    m_running = true;
    m_status->clear(); // the window says what is going on; the bar shows how far
    m_status->hide();  // an empty label is an unnamed object to a screen reader
    m_progressTimer.start();
    // The layout area is fixed at screen dpi whatever the zoom, so zooming needs only repainting,
    // never a new layout.
    const DiaryLayout::PageArea area = AreaAt(kScreenDpi, job->request.options);
    const int generation = ++m_generation;
    // The paint dpi includes the device pixel ratio, so early pages are sharp on high-density
    // screens.
    const double dpi = kScreenDpi * m_zoom * devicePixelRatioF();
    m_firstPagesShown = false;
    Worker* worker = m_worker;
    QMetaObject::invokeMethod(
        m_worker, [worker, job, area, generation, dpi] { worker->LayOut(job, area, generation, dpi); },
        Qt::QueuedConnection);
}

// Takes a finished layout's result. Pages kept from FirstPages lose their recorded dpi here, so
// PageImage asks the worker to paint them again with the count, while the old picture stays until
// then.
void PreviewPager::Finish(const std::shared_ptr<Job>& job, const Outcome& outcome) {
    if (job != m_job || job->stop) {
        return; // superseded or stopped: its pages are dropped
    }
    m_job.reset();
    m_running = false;
    m_progressTimer.stop();
    m_progress->hide();
    m_cancel->hide();
    m_options = job->request.options;
    m_pages = outcome.laidOut ? outcome.pages : 0;
    m_shownGeneration = m_generation;
    // The first pages shown stay until they come again with the count in their foot.
    if (!m_firstPagesShown || !outcome.laidOut) {
        m_images.clear();
    }
    m_firstPagesShown = false;
    m_imageDpi.clear();
    m_asked.clear();
    m_days = outcome.days;
    m_problem = outcome.problem;
    m_status->setText(m_problem);
    m_status->setVisible(!m_problem.isEmpty());
    m_view->UpdateRanges();
    UpdateDescription();
    if (onDone) {
        onDone();
    }
}

// Takes the early pages painted while counting: the page count so far, and images recorded at
// their dpi. Their pages are marked as asked, so PageImage sends no paint request, which the
// worker would ignore since it has not taken the new generation yet.
void PreviewPager::FirstPages(const std::shared_ptr<Job>& job, int pages, const QVector<QImage>& images,
                              double dpi) {
    if (job != m_job || job->stop) {
        return; // superseded or stopped
    }
    m_firstPagesShown = true;
    m_pages = pages;
    // The shown generation moves ahead of the worker's, which takes it only once the layout
    // succeeds.
    m_shownGeneration = m_generation;
    m_images.clear();
    m_imageDpi.clear();
    m_asked.clear();
    for (int page = 0; page < static_cast<int>(images.size()); ++page) {
        m_images.insert(page, images[page]);
        m_imageDpi.insert(page, dpi);
        // Other pages asked for now are painted once the whole is laid out.
        m_asked.insert(page, dpi);
    }
    m_view->UpdateRanges();
    m_view->viewport()->update();
    UpdateDescription();
    if (onFirstPages) {
        onFirstPages();
    }
}

// Returns an image only while a dpi is recorded for it, so early pages kept through Finish read as
// missing until repainted.
QImage PreviewPager::pageImage(int page) const {
    return m_imageDpi.contains(page) ? m_images.value(page) : QImage();
}

// Runs for キャンセル: drops the waiting request and the job, and clears the pages and images. The
// stopped job's later Finish finds m_job no longer matching it and is ignored.
void PreviewPager::Stop() {
    m_delay.stop();
    m_waiting.reset();
    if (!m_job) {
        return;
    }
    m_job->stop = true;
    m_job.reset();
    m_running = false;
    m_firstPagesShown = false;
    m_progressTimer.stop();
    m_progress->hide();
    m_cancel->hide();
    m_pages = 0;
    m_days = 0;
    m_images.clear();
    m_imageDpi.clear();
    m_asked.clear();
    m_problem = QStringLiteral("プレビューを止めました");
    m_status->setText(m_problem);
    m_status->show();
    m_view->UpdateRanges();
    UpdateDescription();
    if (onDone) {
        onDone();
    }
}

// Shows the bar and キャンセル only after 300 ms of work. done is clamped to total, so a counter read
// mid-update never passes the bar's end.
void PreviewPager::ShowProgress() {
    if (!m_job || m_job->clock.elapsed() < kProgressAfterMs) {
        return;
    }
    m_progress->show();
    m_cancel->show();
    const int total = m_job->total;
    m_progress->setRange(0, total); // 0 of 0: the bar runs without a figure
    m_progress->setValue(std::min<int>(m_job->done, total));
}

// Returns the image cached at the current paint dpi. Otherwise it asks the worker once per page
// and dpi, and meanwhile returns any older image or null.
const QImage* PreviewPager::PageImage(int page) {
    const double dpi = kScreenDpi * m_zoom * devicePixelRatioF();
    const auto image = m_images.constFind(page);
    if (image != m_images.constEnd() && qFuzzyCompare(m_imageDpi.value(page), dpi)) {
        return &*image;
    }
    if (!m_asked.contains(page) || !qFuzzyCompare(m_asked.value(page), dpi)) {
        m_asked.insert(page, dpi);
        Worker* worker = m_worker;
        const int generation = m_shownGeneration;
        QMetaObject::invokeMethod(
            m_worker, [worker, generation, page, dpi] { worker->Paint(generation, page, dpi); },
            Qt::QueuedConnection);
    }
    return image != m_images.constEnd() ? &*image : nullptr; // the old zoom's picture until the new one comes
}

// Drops a picture whose layout was replaced, whose zoom changed since it was asked for, or whose
// page was evicted; the default of −1 never matches a dpi.
void PreviewPager::PageReady(int generation, int page, double dpi, const QImage& image) {
    if (generation != m_shownGeneration || !qFuzzyCompare(m_asked.value(page, -1), dpi)) {
        return;
    }
    m_images.insert(page, image);
    m_imageDpi.insert(page, dpi);
    m_view->viewport()->update();
}

// With visible pages 4 to 6, pages 3 to 7 stay. The asked and dpi marks go too, so a page is asked
// for again when scrolled back.
void PreviewPager::KeepPagesAround(int first, int last) {
    // One screen's pages and one on either side: memory does not grow with the document.
    for (auto it = m_images.begin(); it != m_images.end();) {
        if (it.key() < first - 1 || it.key() > last + 1) {
            m_asked.remove(it.key());
            m_imageDpi.remove(it.key());
            it = m_images.erase(it);
        } else {
            ++it;
        }
    }
}

// The zoom is clamped to 0.2–4. The bar keeps the same fraction: a bar at 500 of 1000 moves to
// 1100 when the new maximum is 2200.
void PreviewPager::setZoom(double zoom) {
    const double old = m_zoom;
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // The same place of the document stays at the view's top.
    QScrollBar* bar = m_view->verticalScrollBar();
    const double fraction = bar->maximum() > 0 ? double(bar->value()) / bar->maximum() : 0;
    m_view->UpdateRanges();
    bar->setValue(qRound(fraction * bar->maximum()));
    if (old != m_zoom) {
        UpdateDescription();
    }
}

// Sheet size in logical pixels at the current zoom, without the pixel ratio: an A4 sheet at zoom 1
// is about 794 × 1123.
QSizeF PreviewPager::PagePixels() const {
    const QSizeF mm = DiaryLayout::PageSizeOf(m_options.paper).size(QPageSize::Millimeter);
    const double dpi = kScreenDpi * m_zoom;
    return {mm.width() / 25.4 * dpi, mm.height() / 25.4 * dpi};
}

// The page minus its margins, in pixels at `dpi`; this is the area the layout is counted in.
DiaryLayout::PageArea PreviewPager::AreaAt(double dpi, const DiaryLayout::Options& options) {
    const QSizeF mm = DiaryLayout::PageSizeOf(options.paper).size(QPageSize::Millimeter);
    const QMarginsF margins = DiaryLayout::PageMarginsMillimetres();
    const QSizeF area(mm.width() - margins.left() - margins.right(),
                      mm.height() - margins.top() - margins.bottom());
    return {QSizeF(area.width() / 25.4 * dpi, area.height() / 25.4 * dpi), dpi, dpi};
}

// One-based page whose slot holds the bar's value: at 2100 with a 1012 px step, page 3. It is
// clamped to the page count, and 0 means no pages.
int PreviewPager::currentPage() const {
    if (m_pages == 0) {
        return 0;
    }
    const double step = PagePixels().height() + kGap;
    return std::clamp(static_cast<int>(m_view->verticalScrollBar()->value() / step) + 1, 1, m_pages);
}

// Gives screen readers the position and zoom, such as "3 / 10 ページ、125%", or the problem text when
// there are no pages.
void PreviewPager::UpdateDescription() {
    m_view->setAccessibleDescription(
        m_pages > 0
            ? QStringLiteral("%1 / %2 ページ、%3%").arg(currentPage()).arg(m_pages).arg(qRound(m_zoom * 100))
            : m_problem);
}
