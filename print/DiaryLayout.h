#pragma once
// One layout of a range of days, for the print preview, printing and every export: each day under
// a dated heading ("2011年9月5日(月)"), its text with its line breaks, bytes that are no character
// shown visibly, optionally one day per page, on A4 or Japanese B5 with the page numbers at the
// foot. Qt Gui only (no widgets): exporting needs no display.
#include "DayRange.h"

#include <QFont>
#include <QMarginsF>
#include <QPageSize>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QPainter;
class QTextCharFormat;
class QTextCursor;
class QTextDocument;

namespace DiaryLayout {

enum class Paper { A4, JisB5, A5 };

// The years from `first` to `last`, both included.
struct YearSpan {
    int first = 0;
    int last = 0;
};

struct Options {
    Options() = default;
    Options(Paper paperSize, bool newPagePerDay) : paper(paperSize), dayPerPage(newPagePerDay) {}

    Paper paper = Paper::A4;
    bool dayPerPage = false;
    // The 十年日記 page for these years (TenYearLayout) in place of the days one after another.
    std::optional<YearSpan> tenYears;
};

// Told how far the work is (`done` of `total` steps); answers false to stop it.
using Progress = std::function<bool(int done, int total)>;

// "2011年9月5日(月)".
QString DayHeading(CivilDate date);

// A day's text as the reader sees it: line breaks as U+2029 (between paragraphs) and U+2028
// (within one), each kept byte as `keptByte`.
QString DayText(const std::string& bytes, QChar keptByte);

// Inserts a day's text at `cursor` in `body`, each byte that is no character as a marked 〓; from
// its character `from` on (UTF-16, a line break one).
void InsertDayText(QTextCursor& cursor, const std::string& bytes, const QTextCharFormat& body,
                   std::size_t from = 0);

// The text box's face ("ＭＳ Ｐゴシック", which stands for IPAPGothic here) at the printed size.
QFont BodyFont();
QFont HeadingFont();
// The face's name as the program knows it, and the face that stands in for it here.
QString BodyFontFamily();
QString SubstituteFontFamily();

// JIS B5 is 182 × 257 mm; Qt's B5 is the ISO size (176 × 250 mm).
QPageSize PageSizeOf(Paper paper);
// The margins of every page, in millimetres.
QMarginsF PageMarginsMillimetres();

// The range laid out as one document; null when stopped. With `firstTextFrom` 0 or more, the first
// day is only its text from that character on (InsertDayText), without its heading: the rest of a
// day begun on an earlier part's pages (RangePages). `dayStarts` receives where each day begins in
// the document (its heading; the first day's text when it is such a rest).
std::unique_ptr<QTextDocument> LayOut(std::span<const RangeDay> days, const Options& options,
                                      const Progress& progress = {}, int firstTextFrom = -1,
                                      std::vector<int>* dayStarts = nullptr);

// Where pages are painted: the printable area (inside the margins) in the device's pixels, and
// the device's resolution.
struct PageArea {
    QSizeF size;
    qreal dpiX = 96;
    qreal dpiY = 96;
};

// Lays the document out on pages of `area`; the number of pages. The document keeps that layout
// for PaintPage; the same area at another resolution gives the same pages.
int PreparePages(QTextDocument& document, const PageArea& area);
// Paints the document's page `page` (from 0), "n / N" at its foot: n counted from `firstNumber` (the
// document may be a part of a range), N `pages` ("n / …" for 0, the count not known yet), with the
// area's top left at the painter's origin (a preview paints one page where it is shown).
void PaintPage(QTextDocument& document, QPainter& painter, const PageArea& area, int page, int pages,
               int firstNumber = 1);

} // namespace DiaryLayout
