#pragma once
// A range of days written as one file: PDF (the layout, with the text box's face embedded), HTML
// (one UTF-8 file, the headings as headings, the text escaped, the face named) or plain UTF-8
// text (LF line breaks, a heading line per day). The file appears whole or not at all: it is made
// in a temporary file beside it (a PDF page by page, as its pages are laid out) and renamed into
// place, so a stopped or failed export leaves no file and an existing file of that name as it was.
#include "DiaryLayout.h"

#include <optional>
#include <string>
#include <string_view>

namespace DiaryExport {

enum class Format { Pdf, Html, Text };

// From the name's extension (.pdf, .html or .htm, .txt; in any case); none for any other.
std::optional<Format> FormatOfFileName(std::string_view fileName);

std::string Html(const std::vector<RangeDay>& days, const DiaryLayout::Options& options);
std::string Text(const std::vector<RangeDay>& days);
// The PDF in memory; empty when stopped.
std::string Pdf(const std::vector<RangeDay>& days, const DiaryLayout::Options& options,
                const DiaryLayout::Progress& progress = {});

enum class Result { Written, Stopped, Failed };

// Writes the days to `path` in `format`, replacing any file there atomically.
Result Write(const std::string& path, Format format, const std::vector<RangeDay>& days,
             const DiaryLayout::Options& options, const DiaryLayout::Progress& progress = {});

// Whether a file may be written at `path` (a new file in a writable folder, or a writable file).
bool MayWrite(const std::string& path);

} // namespace DiaryExport
