#include "TenYearLayout.h"

#include <QColor>
#include <QDate>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <map>
#include <tuple>

namespace TenYearLayout {

namespace {

constexpr int kMaxYears = 10;
constexpr int kDatesPerReport = 32;

QString YearLabel(int year, int month, int day) {
    static const char16_t* const kWeekdays[] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日"};
    const QDate date(year, month, day);
    // 29 February of a common year: the year's block stays, empty, as on paper.
    const QString weekday =
        date.isValid() ? QStringLiteral("(%1)").arg(QString::fromUtf16(kWeekdays[date.dayOfWeek() - 1]))
                       : QStringLiteral("—");
    return QStringLiteral("%1年%2").arg(year).arg(weekday);
}

} // namespace

DiaryLayout::YearSpan YearsOf(CivilDate first, CivilDate last) {
    return {std::max(first.year, last.year - (kMaxYears - 1)), last.year};
}

QString DateHeading(int month, int day) {
    return QStringLiteral("%1月%2日").arg(month).arg(day);
}

std::unique_ptr<QTextDocument> LayOut(std::span<const RangeDay> days, DiaryLayout::YearSpan years,
                                      const DiaryLayout::Progress& progress, int firstMonth, int lastMonth) {
    std::map<std::tuple<int, int, int>, const std::string*> byDate;
    for (const RangeDay& day : days) {
        if (day.date.year >= years.first && day.date.year <= years.last) {
            byDate[{day.date.year, day.date.month, day.date.day}] = &day.bytes;
        }
    }

    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(DiaryLayout::BodyFont());
    document->setDocumentMargin(0);

    QTextCharFormat headingChars;
    headingChars.setFont(DiaryLayout::HeadingFont());
    QTextCharFormat yearChars;
    QFont yearFont = DiaryLayout::BodyFont();
    yearFont.setBold(true);
    yearChars.setFont(yearFont);
    QTextCharFormat bodyChars;
    bodyChars.setFont(DiaryLayout::BodyFont());
    // The year stands at the left of its block's first line and the text hangs beside it, as in a
    // paper diary's column, without a second table cell per year: the table's layout costs by the
    // cell, and a heading line per year took a tenth of every page.
    const qreal yearWidth = QFontMetricsF(yearFont).horizontalAdvance(QStringLiteral("0000年(木)")) +
                            QFontMetricsF(DiaryLayout::BodyFont()).height();
    QTextBlockFormat firstLine;
    firstLine.setLeftMargin(yearWidth);
    firstLine.setTextIndent(-yearWidth);
    firstLine.setTabPositions({QTextOption::Tab(yearWidth, QTextOption::LeftTab)});
    QTextBlockFormat nextLines;
    nextLines.setLeftMargin(yearWidth);
    // An empty year keeps room for a few lines, as a paper diary's block does.
    QTextBlockFormat emptyBlock = firstLine;
    emptyBlock.setBottomMargin(QFontMetricsF(DiaryLayout::BodyFont()).height() * 2);
    QTextBlockFormat headingBlock;
    headingBlock.setAlignment(Qt::AlignHCenter);
    headingBlock.setHeadingLevel(2);

    QTextTableFormat table;
    table.setHeaderRowCount(1);
    table.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    table.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    table.setBorder(0.5);
    table.setBorderBrush(QColor(0x90, 0x90, 0x90));
    // Collapsed borders are worked out edge by edge against each neighbour: twice the time of the
    // whole PDF for 3,660 cells. Thin separate borders look the same on paper.
    table.setBorderCollapse(false);
    table.setCellPadding(4);
    table.setCellSpacing(0);
    QTextTableFormat nextTable = table;
    nextTable.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);

    const int rows = years.last - years.first + 1;
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    int done = 0;
    for (int month = 1; month < firstMonth; ++month) {
        done += DaysInMonth(2000, month);
    }
    bool first = true;
    for (int month = firstMonth; month <= lastMonth; ++month) {
        for (int day = 1; day <= DaysInMonth(2000, month); ++day, ++done) {
            if (done % kDatesPerReport == 0 && progress && !progress(done, 366)) {
                return nullptr;
            }
            QTextTable* page = cursor.insertTable(1 + rows, 1, first ? table : nextTable);
            first = false;
            QTextCursor at = page->cellAt(0, 0).firstCursorPosition();
            at.setBlockFormat(headingBlock);
            at.insertText(DateHeading(month, day), headingChars);
            for (int row = 0; row < rows; ++row) {
                const int year = years.first + row;
                at = page->cellAt(1 + row, 0).firstCursorPosition();
                const auto found = byDate.find({year, month, day});
                at.setBlockFormat(found == byDate.end() ? emptyBlock : firstLine);
                at.insertText(YearLabel(year, month, day), yearChars);
                if (found == byDate.end()) {
                    continue;
                }
                at.insertText(QStringLiteral("\t"), bodyChars);
                const QTextBlock first = at.block();
                DiaryLayout::InsertDayText(at, *found->second, bodyChars);
                // The text's further paragraphs hang under its first line, not under the year.
                if (at.block() != first) {
                    QTextCursor rest(first.next());
                    rest.setPosition(at.position(), QTextCursor::KeepAnchor);
                    rest.setBlockFormat(nextLines);
                }
            }
            cursor.movePosition(QTextCursor::End);
        }
    }
    cursor.endEditBlock();
    if (progress && !progress(done, 366)) {
        return nullptr;
    }
    return document;
}

} // namespace TenYearLayout
