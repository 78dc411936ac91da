#pragma once
// The print window's preview: the range laid out on a thread of its own once it has stopped
// changing for a moment, so that typing a date or ticking a box never waits for the layout; while
// it works, a progress bar with キャンセル, and a long range shows its first pages meanwhile. That
// thread also paints the pages that come into view, at the zoom shown, and only those are kept:
// never pictures of the whole document, and of its layout only the parts that hold those pages. Zooms with
// Ctrl+plus and Ctrl+minus (Ctrl+0: the page's width) and Ctrl+wheel; shows its focus.
#include "DayRange.h"
#include "DiaryLayout.h"

#include <QHash>
#include <QImage>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;

class PreviewPager : public QWidget {
public:
    struct Request {
        std::string directory;
        CivilDate first;
        CivilDate last;
        std::optional<EditedRangeDay> edited;
        DiaryLayout::Options options;
        int todayYear = 0; // each day key placed in the year nearest it
    };

    explicit PreviewPager(QWidget* parent = nullptr);
    ~PreviewPager() override;

    // Lays out `request` once no other request came for the delay; the pages shown meanwhile stay.
    void Show(Request request);
    // Starts the waiting request now.
    void Flush();
    // Stops the work under way; the preview says it was stopped until the next request.
    void Stop();
    // How long a request waits for the next one (tests wait for none).
    void setDelay(std::chrono::milliseconds delay) { m_delay.setInterval(delay); }

    bool busy() const { return m_running || m_delay.isActive(); }
    int pageCount() const { return m_pages; }
    int dayCount() const { return m_days; }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    QPushButton* cancelButton() const { return m_cancel; }
    QWidget* pageView() const;
    // The page shown at the view's top (from 1), 0 without pages.
    int currentPage() const;
    // How many pages are kept painted (those in view and one either side).
    int paintedPages() const { return static_cast<int>(m_images.size()); }
    // Why there are no pages (an unreadable day file, stopped), empty otherwise.
    QString problem() const { return m_problem; }

    // The painted page at the zoom shown; null while it is being painted.
    QImage pageImage(int page) const;

    // Told when a layout ends (pages shown, a problem, stopped).
    std::function<void()> onDone;
    // Told when a long range's first pages show while the rest is laid out.
    std::function<void()> onFirstPages;

private:
    class View;
    class Worker;
    struct Job;
    struct Outcome;
    void Start();
    void Finish(const std::shared_ptr<Job>& job, const Outcome& outcome);
    void FirstPages(const std::shared_ptr<Job>& job, int pages, const QVector<QImage>& images, double dpi);
    // A page painted by the worker for `generation` of the layout at `dpi`.
    void PageReady(int generation, int page, double dpi, const QImage& image);
    // The painted page if there is one at the zoom shown; asks the worker for it otherwise.
    const QImage* PageImage(int page);
    void KeepPagesAround(int first, int last);
    void ShowProgress();
    QSizeF PagePixels() const;
    static DiaryLayout::PageArea AreaAt(double dpi, const DiaryLayout::Options& options);
    void UpdateDescription();

    View* m_view = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer m_delay;
    QTimer m_progressTimer;
    std::optional<Request> m_waiting;
    std::shared_ptr<Job> m_job;
    bool m_running = false;
    QThread* m_thread = nullptr;
    Worker* m_worker = nullptr;
    int m_generation = 0;           // of the last layout asked for
    int m_shownGeneration = 0;      // of the pages shown
    bool m_firstPagesShown = false; // of the layout under way, before the whole
    QHash<int, QImage> m_images;
    QHash<int, double> m_imageDpi;
    QHash<int, double> m_asked; // pages asked of the worker, at which resolution
    DiaryLayout::Options m_options;
    int m_pages = 0;
    int m_days = 0;
    double m_zoom = 0.6;
    QString m_problem;
    // Shared with the threads: null once this preview is gone.
    struct Owner;
    std::shared_ptr<Owner> m_owner;
};
