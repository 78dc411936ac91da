#include "DiaryLayout.h"

#include "TenYearLayout.h"
#include "TextCodec.h"

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <cmath>

namespace DiaryLayout {

namespace {

constexpr qreal kBodyPointSize = 10.5;
constexpr qreal kHeadingPointSize = 13;
// Progress is told every so many days or pages: often enough for a bar, rarely enough to cost nothing.
constexpr int kStepsPerReport = 32;
// 96 dots per inch.
constexpr int kLayoutDotsPerMeter = 3780;

// Qt's substitution, registered once, before the first font of that face is made.
void EnsureSubstitution() {
    static const bool registered = [] {
        QFont::insertSubstitution(BodyFontFamily(), SubstituteFontFamily());
        return true;
    }();
    (void)registered;
}

bool Report(const Progress& progress, int done, int total) {
    return !progress || progress(done, total);
}

} // namespace

QString DayHeading(CivilDate date) {
    static const char16_t* const kWeekdays[] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日"};
    const QDate day(date.year, date.month, date.day);
    return QStringLiteral("%1年%2月%3日(%4)")
        .arg(date.year)
        .arg(date.month)
        .arg(date.day)
        .arg(QString::fromUtf16(kWeekdays[day.dayOfWeek() - 1]));
}

QString DayText(const std::string& bytes, QChar keptByte) {
    const std::u16string decoded = TextCodec::Decode(bytes);
    QString text = QString::fromUtf16(decoded.data(), static_cast<qsizetype>(decoded.size()));
    for (QChar& c : text) {
        if (TextCodec::IsKeptByteCharacter(c.unicode())) {
            c = keptByte;
        }
    }
    return text;
}

QString BodyFontFamily() {
    return QStringLiteral("ＭＳ Ｐゴシック");
}

QString SubstituteFontFamily() {
    return QStringLiteral("IPAPGothic");
}

QFont BodyFont() {
    EnsureSubstitution();
    QFont font(BodyFontFamily());
    font.setPointSizeF(kBodyPointSize);
    return font;
}

QFont HeadingFont() {
    QFont font = BodyFont();
    font.setPointSizeF(kHeadingPointSize);
    font.setBold(true);
    return font;
}

QPageSize PageSizeOf(Paper paper) {
    switch (paper) {
    case Paper::JisB5:
        return QPageSize(QPageSize::JisB5);
    case Paper::A5:
        return QPageSize(QPageSize::A5);
    case Paper::A4:
        break;
    }
    return QPageSize(QPageSize::A4);
}

QMarginsF PageMarginsMillimetres() {
    return {20, 20, 20, 15};
}

void InsertDayText(QTextCursor& cursor, const std::string& bytes, const QTextCharFormat& body,
                   std::size_t from) {
    // The text box shows a byte that is no character as a coloured cell; so does the page. 〓 is
    // the Japanese printer's mark for a character that cannot be set; the face has it.
    QTextCharFormat keptChars = body;
    keptChars.setBackground(QColor(0xFF, 0xB0, 0xB0));
    keptChars.setForeground(QColor(0x90, 0x00, 0x00));
    const QChar keptMark(0x3013);
    const std::u16string decoded = TextCodec::Decode(bytes);
    std::size_t start = std::min(from, decoded.size());
    for (std::size_t j = start; j <= decoded.size(); ++j) {
        if (j < decoded.size() && !TextCodec::IsKeptByteCharacter(decoded[j])) {
            continue;
        }
        if (j > start) {
            cursor.insertText(QString::fromUtf16(decoded.data() + start, static_cast<qsizetype>(j - start)),
                              body);
        }
        if (j < decoded.size()) {
            cursor.insertText(QString(keptMark), keptChars);
        }
        start = j + 1;
    }
}

std::unique_ptr<QTextDocument> LayOut(std::span<const RangeDay> days, const Options& options,
                                      const Progress& progress, int firstTextFrom,
                                      std::vector<int>* dayStarts) {
    if (options.tenYears) {
        return TenYearLayout::LayOut(days, *options.tenYears, progress);
    }
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(BodyFont());
    document->setDocumentMargin(0);

    QTextCharFormat headingChars;
    headingChars.setFont(HeadingFont());
    QTextCharFormat bodyChars;
    bodyChars.setFont(BodyFont());

    QTextBlockFormat headingBlock;
    headingBlock.setHeadingLevel(2);
    headingBlock.setTopMargin(QFontMetricsF(HeadingFont()).height());
    headingBlock.setBottomMargin(QFontMetricsF(BodyFont()).height() / 3);
    QTextBlockFormat firstHeadingBlock = headingBlock;
    firstHeadingBlock.setTopMargin(0);
    if (options.dayPerPage) {
        // Every heading at the top of its page, as the first one: a margin above it would stand
        // below the page's top on every page but the first.
        headingBlock.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        headingBlock.setTopMargin(0);
    }
    const QTextBlockFormat bodyBlock;

    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    const int total = static_cast<int>(days.size());
    for (int i = 0; i < total; ++i) {
        if (i % kStepsPerReport == 0 && !Report(progress, i, total)) {
            return nullptr;
        }
        const RangeDay& day = days[static_cast<std::size_t>(i)];
        if (i > 0) {
            cursor.insertBlock(headingBlock, headingChars);
        }
        if (dayStarts) {
            dayStarts->push_back(cursor.position());
        }
        if (i == 0 && firstTextFrom >= 0) {
            // The rest of a day begun on an earlier part's pages: no heading.
            cursor.setBlockFormat(bodyBlock);
            cursor.setBlockCharFormat(bodyChars);
            InsertDayText(cursor, day.bytes, bodyChars, static_cast<std::size_t>(firstTextFrom));
            continue;
        }
        if (i == 0) {
            cursor.setBlockFormat(firstHeadingBlock);
            cursor.setBlockCharFormat(headingChars);
        }
        cursor.insertText(DayHeading(day.date), headingChars);
        cursor.insertBlock(bodyBlock, bodyChars);
        InsertDayText(cursor, day.bytes, bodyChars);
    }
    cursor.endEditBlock();
    return Report(progress, total, total) ? std::move(document) : nullptr;
}

namespace {

// Laid out at a screen's resolution and scaled onto the device: the layout counts in 26.6 fixed
// point, and a few thousand pages at a printer's 1200 dpi overflow it (ten years of a diary came
// out as one empty page). One for every document: it is only asked for its resolution.
QPaintDevice& LayoutDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(kLayoutDotsPerMeter);
        image.setDotsPerMeterY(kLayoutDotsPerMeter);
        return image;
    }();
    return device;
}

QFont FootFont() {
    QFont font = BodyFont();
    font.setPointSizeF(9);
    return font;
}

// The foot's line height on a device of `dpiY`.
qreal FootLineHeight(qreal dpiY) {
    QImage device(1, 1, QImage::Format_Mono);
    device.setDotsPerMeterY(qRound(dpiY / 0.0254));
    device.setDotsPerMeterX(qRound(dpiY / 0.0254));
    return QFontMetricsF(FootFont(), &device).height();
}

} // namespace

int PreparePages(QTextDocument& document, const PageArea& area) {
    QPaintDevice& layoutDevice = LayoutDevice();
    document.documentLayout()->setPaintDevice(&layoutDevice);
    const qreal scaleX = area.dpiX / layoutDevice.logicalDpiX();
    const qreal scaleY = area.dpiY / layoutDevice.logicalDpiY();
    // A line moved onto the next page starts this far below its top: with none, the tops of its
    // glyphs reach over the page boundary and would show at the foot of the previous page.
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    frame.setMargin(0);
    frame.setTopMargin(QFontMetricsF(BodyFont(), &layoutDevice).height() / 4);
    document.rootFrame()->setFrameFormat(frame);
    const qreal footHeight = FootLineHeight(area.dpiY) * 2;
    // A whole number of pixels: the layout adds the pages' heights up in its fixed point, and a
    // fraction lost at each page moved the text up a line by the 35th page of long days, into the
    // margin, a line at the break drawn on both pages.
    document.setPageSize(
        QSizeF(area.size.width() / scaleX, std::floor((area.size.height() - footHeight) / scaleY)));
    return document.pageCount();
}

void PaintPage(QTextDocument& document, QPainter& painter, const PageArea& area, int page, int pages,
               int firstNumber) {
    const QPaintDevice& layoutDevice = LayoutDevice();
    const qreal scaleX = area.dpiX / layoutDevice.logicalDpiX();
    const qreal scaleY = area.dpiY / layoutDevice.logicalDpiY();
    const qreal pageHeight = document.pageSize().height();
    painter.save();
    painter.scale(scaleX, scaleY);
    const QRectF view(0, page * pageHeight, document.pageSize().width(), pageHeight);
    painter.translate(0, -view.top());
    QAbstractTextDocumentLayout::PaintContext context;
    // The layout draws every line that touches the clip, and the last line of a page touches the
    // next page's top: clipped away on paper, its text would still be in the PDF a second time.
    // No line of the next page starts above the root frame's top margin, so half of that is left out.
    context.clip = view.adjusted(0, document.rootFrame()->frameFormat().topMargin() / 2, 0, 0);
    painter.setClipRect(view, Qt::IntersectClip);
    document.documentLayout()->draw(&painter, context);
    painter.restore();

    painter.save();
    const qreal footLine = FootLineHeight(area.dpiY);
    QFont footFont = FootFont();
    // Sized for the area's resolution, whatever the painter's device is.
    footFont.setPixelSize(qMax(1, qRound(footFont.pointSizeF() * area.dpiY / 72)));
    painter.setFont(footFont);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, area.size.height() - footLine, area.size.width(), footLine),
                     Qt::AlignHCenter | Qt::AlignBottom,
                     pages > 0 ? QStringLiteral("%1 / %2").arg(page + firstNumber).arg(pages)
                               : QStringLiteral("%1 / …").arg(page + firstNumber));
    painter.restore();
}

} // namespace DiaryLayout
