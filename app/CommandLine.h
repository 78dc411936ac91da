#pragma once
// The program's own options: `--export FILE [--from YYYY-MM-DD] [--to YYYY-MM-DD]` writes a range of
// days without any window (and without a display), `--help` lists the options, `--version` prints the
// version. Handled before any Qt platform is chosen; with none of them the program starts as it always has.
#include <optional>
#include <string>
#include <vector>

// The exit status when the arguments name an option of the program's own; none when the program is
// to start its windows. Messages go to stderr as one Japanese line, the help to stdout.
std::optional<int> RunCommandLine(int argc, char** argv);

// What the arguments ask for, before anything is read or written.
struct ExportRequest {
    bool help = false;
    bool version = false;
    std::string file;
    std::optional<std::string> from; // YYYY-MM-DD as given
    std::optional<std::string> to;
    std::optional<std::string> on;     // MM-DD: the same day of every year, to stdout
    std::optional<std::string> layout; // "days" or "ten-year"
};

// None when no argument is one of the program's options; otherwise the request or `error` (the
// message's text).
std::optional<ExportRequest> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
