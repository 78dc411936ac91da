#pragma once
// A range's pages, laid out a part at a time so that memory holds a part's layout, never the whole
// range's. A part is a run of days laid out alone; all its pages but the last are kept, and the
// next part begins with what that last page began with (a day's heading, or the rest of a day's
// text from the line at its top), so the pages are those of the range laid out whole. The
// 十年日記's parts are its dates of one month (each date begins a page anyway). Counting lays each
// part out once and keeps only where it begins and how many pages it gives; a page is painted from
// its part laid out again, the last two parts kept (the 十年日記: its twelve).
#include "DiaryLayout.h"

#include <functional>
#include <list>
#include <memory>
#include <span>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;

class RangePages {
public:
    // `days` oldest first, kept by the caller while this lives; `partDays` laid out as one part (more
    // where they fit on one page).
    RangePages(std::span<const RangeDay> days, DiaryLayout::Options options, std::size_t partDays = 64);
    ~RangePages();
    RangePages(const RangePages&) = delete;
    RangePages& operator=(const RangePages&) = delete;

    // Lays every part out on pages of `area` and counts them; false when stopped. `counted` is told
    // after each part but the last: the pages counted so far are final then, and may be painted.
    bool Count(const DiaryLayout::PageArea& area, const DiaryLayout::Progress& progress = {},
               const std::function<void()>& counted = {});
    int pageCount() const { return m_pages; }
    std::size_t partCount() const { return m_parts.size(); }

    // Paints page `page` (from 0, of those counted) as DiaryLayout::PaintPage does, at `area`'s
    // resolution: its foot "n / N", or "n / …" without `withCount`.
    void Paint(QPainter& painter, const DiaryLayout::PageArea& area, int page, bool withCount = true);

    // Counts, then paints every page on `device` (a printer or a PDF writer, page size and margins
    // already set). False when stopped or when the device could not be painted on.
    bool Print(QPagedPaintDevice& device, const DiaryLayout::Progress& progress = {});

private:
    struct Part {
        std::size_t firstDay = 0; // of the days; for the 十年日記, of the months (from 0)
        std::size_t endDay = 0;
        int textFrom = -1; // the first day's text from this character on, without its heading
        int firstPage = 0;
        int pages = 0;
    };
    struct Laid {
        std::size_t part = 0;
        std::unique_ptr<QTextDocument> document;
    };
    std::unique_ptr<QTextDocument> LayOutPart(const Part& part, const DiaryLayout::Progress& progress,
                                              std::vector<int>* dayStarts = nullptr) const;
    bool CountDays(const DiaryLayout::Progress& progress, const std::function<void()>& counted);
    void Keep(std::size_t part, std::unique_ptr<QTextDocument> document);
    QTextDocument& Document(std::size_t part);

    std::span<const RangeDay> m_days;
    DiaryLayout::Options m_options;
    std::size_t m_partDays;
    DiaryLayout::PageArea m_area;
    std::vector<Part> m_parts;
    int m_pages = 0;
    std::list<Laid> m_laid; // the parts laid out last, the newest first
};
