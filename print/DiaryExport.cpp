/*
 * Turns a range of days into a PDF, HTML or plain UTF-8 text export. Text and Html build the whole
 * file in a std::string: each day's bytes are decoded by TextCodec, line and paragraph separators
 * become LF, kept-byte characters become U+FFFD, and the result is encoded as UTF-8. For a PDF,
 * RangePages paints through a QPdfWriter onto a QIODevice: a memory buffer for Pdf, or the
 * temporary file descriptor that ReplaceFileAtomically passes to Write. Write turns each outcome
 * into Written, Stopped or Failed, and a progress callback that returns false stops the export.
 */
#include "DiaryExport.h"

#include "AtomicFile.h"
#include "RangePages.h"
#include "TextCodec.h"

#include <QBuffer>
#include <QFile>
#include <QPdfWriter>

#include <algorithm>
#include <cctype>

namespace DiaryExport {

namespace {

// Used for headings, the title and HTML pieces, which are short enough that an extra QByteArray
// for each costs little.
void AppendUtf8(std::string& out, QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    out.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// UTF-8 written straight into the export's buffer: Qt's conversion makes a QByteArray for each
// day, which took the text export of ten years from 1.3 to 1.5-1.8 times reading the files and
// converting them with iconv.
void AppendDayUtf8(std::string& out, std::u16string_view text) {
    const std::size_t start = out.size();
    // Three bytes for each unit is the most any unit can need: a BMP character takes at most
    // three, and a surrogate pair takes four bytes from the six reserved for its two units. The
    // unused tail is cut off at the end.
    out.resize(start + text.size() * 3); // at most three bytes for each UTF-16 unit
    char* at = out.data() + start;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A valid pair becomes one code point and both units are consumed. A surrogate left on its
        // own becomes U+FFFD, which takes three bytes.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1])) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c)) {
            c = QChar::ReplacementCharacter;
        }
        // Standard UTF-8 by range. For example, 日 (U+65E5) is below 0x10000 and gives E6 97 A5.
        if (c < 0x80) {
            *at++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *at++ = static_cast<char>(0xC0 | (c >> 6));
            *at++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *at++ = static_cast<char>(0xE0 | (c >> 12));
            *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *at++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *at++ = static_cast<char>(0xF0 | (c >> 18));
            *at++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *at++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // Trims the worst-case reservation down to the bytes actually written.
    out.resize(static_cast<std::size_t>(at - out.data()));
}

// A day's text with LF for every line break, and U+FFFD, the standard mark, for each kept byte:
// changed in the decoded characters themselves, with no QString between (the text export of a
// long range is mostly this).
std::u16string PlainLines(const std::string& bytes) {
    // The characters are changed in place, so the decoded buffer is returned as it is, with no
    // copy.
    std::u16string text = TextCodec::Decode(bytes);
    for (char16_t& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            c = u'\n';
        } else if (TextCodec::IsKeptByteCharacter(c)) {
            c = QChar::ReplacementCharacter;
        }
    }
    return text;
}

QString RangeTitle(const std::vector<RangeDay>& days) {
    if (days.empty()) {
        return QStringLiteral("ひよみ帳");
    }
    // Only the first and last entries are compared, so the title reads earliest〜latest whichever
    // order the days come in.
    const CivilDate first = std::min(days.front().date, days.back().date);
    const CivilDate last = std::max(days.front().date, days.back().date);
    return QStringLiteral("ひよみ帳 %1〜%2")
        .arg(DiaryLayout::DayHeading(first), DiaryLayout::DayHeading(last));
}

} // namespace

std::optional<Format> FormatOfFileName(std::string_view fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    // Only the part after the last '/' counts, so a dot in a folder name is never taken for an
    // extension.
    const std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = base.find_last_of('.');
    // A name whose only dot comes first, such as ".pdf", has no extension and gives no format.
    if (dot == std::string_view::npos || dot == 0) {
        return std::nullopt;
    }
    std::string extension(base.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "pdf") {
        return Format::Pdf;
    }
    if (extension == "html" || extension == "htm") {
        return Format::Html;
    }
    if (extension == "txt") {
        return Format::Text;
    }
    return std::nullopt;
}

std::string Text(const std::vector<RangeDay>& days) {
    std::string out;
    std::size_t bytes = 0;
    for (const RangeDay& day : days) {
        bytes += day.bytes.size();
    }
    // For example, days holding 1000 bytes in all reserve 1500 bytes, plus 32 for each day's
    // heading.
    out.reserve(bytes * 3 / 2 + days.size() * 32); // kana and kanji: two bytes become three
    for (const RangeDay& day : days) {
        // A blank line separates days; there is none before the first day.
        if (!out.empty()) {
            out += '\n';
        }
        AppendUtf8(out, DiaryLayout::DayHeading(day.date));
        out += '\n';
        const std::u16string text = PlainLines(day.bytes);
        AppendDayUtf8(out, text);
        // Each non-empty day ends with a newline; an empty day is just its heading line.
        if (!text.empty() && text.back() != u'\n') {
            out += '\n';
        }
    }
    return out;
}

std::string Html(const std::vector<RangeDay>& days, const DiaryLayout::Options& options) {
    std::string out;
    out += "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    AppendUtf8(out, RangeTitle(days).toHtmlEscaped());
    out += "</title>\n<style>\n";
    AppendUtf8(out, QStringLiteral("body { font-family: \"%1\", \"%2\", sans-serif; }\n")
                        .arg(DiaryLayout::BodyFontFamily(), DiaryLayout::SubstituteFontFamily()));
    out += "h2 { font-size: 1.2em; margin: 1.2em 0 0.3em; }\n"
           // A long run without spaces (a URL) wraps at the page's edge, as the print's layout wraps it.
           ".day { white-space: pre-wrap; overflow-wrap: anywhere; word-wrap: break-word; }\n"
           ".kept { background: #ffb0b0; color: #900000; }\n";
    // Every heading except the first starts a new printed page, as in the PDF layout.
    if (options.dayPerPage) {
        out += "h2:not(:first-of-type) { break-before: page; }\n";
    }
    out += "</style>\n</head>\n<body>\n";
    const QString kept = QStringLiteral("<span class=\"kept\">\uFFFD</span>");
    for (const RangeDay& day : days) {
        out += "<h2>";
        AppendUtf8(out, DiaryLayout::DayHeading(day.date));
        out += "</h2>\n<div class=\"day\">";
        // The text is escaped first and the marks are replaced afterwards, so the span's markup is
        // not escaped. Any U+FFFD in the text is marked, including one decoded as itself.
        QString text = QString::fromStdU16String(PlainLines(day.bytes)).toHtmlEscaped();
        text.replace(QChar(QChar::ReplacementCharacter), kept);
        AppendUtf8(out, text);
        out += "</div>\n";
    }
    out += "</body>\n</html>\n";
    return out;
}

namespace {

// The PDF written to `device` as its pages are painted. False when stopped or not written.
bool WritePdf(QIODevice& device, const std::vector<RangeDay>& days, const DiaryLayout::Options& options,
              const DiaryLayout::Progress& progress) {
    QPdfWriter writer(&device);
    writer.setTitle(RangeTitle(days));
    writer.setCreator(QStringLiteral("ひよみ帳"));
    writer.setPageSize(DiaryLayout::PageSizeOf(options.paper));
    writer.setPageMargins(DiaryLayout::PageMarginsMillimetres(), QPageLayout::Millimeter);
    RangePages pages(days, options);
    // False when the progress callback stops the printing or the pages are not written.
    return pages.Print(writer, progress);
}

} // namespace

std::string Pdf(const std::vector<RangeDay>& days, const DiaryLayout::Options& options,
                const DiaryLayout::Progress& progress) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!WritePdf(buffer, days, options, progress)) {
        // A stopped or failed PDF comes back as an empty string.
        return {};
    }
    buffer.close();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

Result Write(const std::string& path, Format format, const std::vector<RangeDay>& days,
             const DiaryLayout::Options& options, const DiaryLayout::Progress& progress) {
    if (format == Format::Pdf) {
        // Written into the temporary file page by page: a range of many years is never held whole.
        bool stopped = false;
        const bool written = ReplaceFileAtomically(path, [&](int fd) {
            QFile file;
            // DontCloseHandle leaves the descriptor open when the QFile goes away, so
            // ReplaceFileAtomically can still finish the file.
            if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
                return false;
            }
            // Records whether the caller asked to stop, so that a stop can be told apart from a
            // write failure when the result is chosen.
            const auto told = [&](int done, int total) {
                stopped = progress && !progress(done, total);
                return !stopped;
            };
            const bool painted = WritePdf(file, days, options, told);
            // The flush and the error check catch a failed write that painting alone would not
            // report.
            return painted && file.flush() && file.error() == QFileDevice::NoError;
        });
        // A false from the callback leaves no file; `stopped` alone decides between Stopped and
        // Failed.
        return written ? Result::Written : stopped ? Result::Stopped : Result::Failed;
    }
    // Text and HTML are built whole before anything is written, so progress(1, 1) is their only
    // report. Stopping there writes nothing.
    const std::string bytes = format == Format::Html ? Html(days, options) : Text(days);
    if (progress && !progress(1, 1)) {
        return Result::Stopped;
    }
    return ReplaceFileAtomically(path, bytes) ? Result::Written : Result::Failed;
}

bool MayWrite(const std::string& path) {
    std::string target;
    // The target path that MayReplaceFile fills in is not needed here and is dropped.
    return MayReplaceFile(path, target);
}

} // namespace DiaryExport
