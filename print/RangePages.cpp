#include "RangePages.h"

#include "TenYearLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <iterator>

namespace {

// Progress is told every so many pages: often enough for a bar, rarely enough to cost nothing.
constexpr int kPagesPerReport = 32;
// Two, so that paging back and forth over the end of a part lays nothing out again. The 十年日記
// keeps all its twelve: it never holds more than ten years whatever the range, and its tables cost
// more to lay out than to paint (counting and painting would lay each out twice).
constexpr std::size_t kPartsKept = 2;
constexpr std::size_t kMonths = 12;

bool Report(const DiaryLayout::Progress& progress, int done, int total) {
    return !progress || progress(done, total);
}

// Where the first line at or below `top` begins in the document; -1 when none is.
int PositionAtOrBelow(const QTextDocument& document, qreal top) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const qreal base = layout->position().y();
        if (base + layout->boundingRect().bottom() < top) {
            continue;
        }
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (base + line.y() >= top) {
                return block.position() + line.textStart();
            }
        }
    }
    return -1;
}

} // namespace

RangePages::RangePages(std::span<const RangeDay> days, DiaryLayout::Options options, std::size_t partDays)
    : m_days(days), m_options(options), m_partDays(std::max<std::size_t>(1, partDays)) {}

RangePages::~RangePages() = default;

std::unique_ptr<QTextDocument> RangePages::LayOutPart(const Part& part, const DiaryLayout::Progress& progress,
                                                      std::vector<int>* dayStarts) const {
    if (m_options.tenYears) {
        const int month = static_cast<int>(part.firstDay) + 1;
        return TenYearLayout::LayOut(m_days, *m_options.tenYears, progress, month, month);
    }
    const int all = static_cast<int>(m_days.size());
    const auto partProgress = [&](int done, int) {
        return Report(progress, std::min(all, static_cast<int>(part.firstDay) + done), all);
    };
    return DiaryLayout::LayOut(m_days.subspan(part.firstDay, part.endDay - part.firstDay), m_options,
                               partProgress, part.textFrom, dayStarts);
}

void RangePages::Keep(std::size_t part, std::unique_ptr<QTextDocument> document) {
    m_laid.push_front({part, std::move(document)});
    if (m_laid.size() > (m_options.tenYears ? kMonths : kPartsKept)) {
        m_laid.pop_back();
    }
}

bool RangePages::Count(const DiaryLayout::PageArea& area, const DiaryLayout::Progress& progress,
                       const std::function<void()>& counted) {
    m_area = area;
    m_laid.clear();
    m_pages = 0;
    if (!m_options.tenYears) {
        return CountDays(progress, counted);
    }
    m_parts.clear();
    for (std::size_t month = 0; month < kMonths; ++month) {
        Part part{month, month + 1};
        std::unique_ptr<QTextDocument> document = LayOutPart(part, progress);
        if (!document) {
            return false;
        }
        part.firstPage = m_pages;
        part.pages = DiaryLayout::PreparePages(*document, area);
        m_pages += part.pages;
        m_parts.push_back(part);
        Keep(m_parts.size() - 1, std::move(document));
        if (counted && month + 1 < kMonths) {
            counted();
        }
    }
    return true;
}

bool RangePages::CountDays(const DiaryLayout::Progress& progress, const std::function<void()>& counted) {
    m_parts.clear();
    Part part;
    std::size_t length = m_partDays;
    for (;;) {
        part.endDay = std::min(m_days.size(), part.firstDay + length);
        std::vector<int> starts;
        std::unique_ptr<QTextDocument> document = LayOutPart(part, progress, &starts);
        if (!document) {
            return false;
        }
        const int pages = DiaryLayout::PreparePages(*document, m_area);
        const bool last = part.endDay == m_days.size();
        // The last page's top: where the next part begins.
        const int top = last || pages < 2
                            ? -1
                            : PositionAtOrBelow(*document, (pages - 1) * document->pageSize().height());
        if (!last && top <= 0) {
            length *= 2; // the days fit on one page: take more of them
            continue;
        }
        part.firstPage = m_pages;
        part.pages = last ? pages : pages - 1;
        m_pages += part.pages;
        m_parts.push_back(part);
        if (last) {
            Keep(m_parts.size() - 1, std::move(document));
            return true;
        }
        // The day holding the top, and whether the top is its heading or a line of its text.
        const auto holder = std::upper_bound(starts.begin(), starts.end(), top) - 1;
        const auto day = static_cast<std::size_t>(std::distance(starts.begin(), holder));
        Part next;
        next.firstDay = part.firstDay + day;
        if (day == 0 && part.textFrom >= 0) {
            next.textFrom = part.textFrom + (top - *holder); // further into a day already begun
        } else {
            const int text = document->findBlock(*holder).next().position();
            next.textFrom = top < text ? -1 : top - text;
        }
        Keep(m_parts.size() - 1, std::move(document));
        if (counted) {
            counted();
        }
        part = next;
        length = m_partDays;
    }
}

QTextDocument& RangePages::Document(std::size_t part) {
    const auto kept =
        std::find_if(m_laid.begin(), m_laid.end(), [part](const Laid& laid) { return laid.part == part; });
    if (kept != m_laid.end()) {
        m_laid.splice(m_laid.begin(), m_laid, kept);
        return *m_laid.front().document;
    }
    std::unique_ptr<QTextDocument> document = LayOutPart(m_parts[part], {});
    DiaryLayout::PreparePages(*document, m_area);
    Keep(part, std::move(document));
    return *m_laid.front().document;
}

void RangePages::Paint(QPainter& painter, const DiaryLayout::PageArea& area, int page, bool withCount) {
    if (page < 0 || page >= m_pages) {
        return;
    }
    // The part whose pages hold `page`: the last one beginning at or before it.
    const auto after = std::upper_bound(m_parts.begin(), m_parts.end(), page,
                                        [](int wanted, const Part& part) { return wanted < part.firstPage; });
    const auto part = static_cast<std::size_t>(std::distance(m_parts.begin(), after)) - 1;
    const Part& holder = m_parts[part];
    DiaryLayout::PaintPage(Document(part), painter, area, page - holder.firstPage, withCount ? m_pages : 0,
                           holder.firstPage + 1);
}

bool RangePages::Print(QPagedPaintDevice& device, const DiaryLayout::Progress& progress) {
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    const DiaryLayout::PageArea area{QSizeF(device.width(), device.height()), qreal(device.logicalDpiX()),
                                     qreal(device.logicalDpiY())};
    // The layout is a small share of the work, the pages the rest.
    const auto countProgress = [&](int done, int total) { return Report(progress, done, total * 5); };
    if (!Count(area, countProgress)) {
        painter.end();
        return false;
    }
    for (int page = 0; page < m_pages; ++page) {
        if (page % kPagesPerReport == 0 && !Report(progress, m_pages + page * 4, m_pages * 5)) {
            painter.end();
            return false;
        }
        if (page > 0 && !device.newPage()) {
            return false;
        }
        Paint(painter, area, page);
    }
    const bool stopped = !Report(progress, 1, 1);
    return painter.end() && !stopped;
}
