#pragma once
// What the window benchmarks share: the program's set-up off screen, a scratch diary folder, texts
// and directories of a given size, an off-screen diary window run with steps inside its modal loop,
// and plain timing.
#include "CDialog.h"
#include "CWinApp.h"
#include "Clock.h"
#include "PlatformSetup.h"
#include "TextCodec.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

using Stopwatch = std::chrono::steady_clock;

// The diary window's surroundings as the program makes them, without a display: Qt on the
// offscreen platform, the platform's set-up, the application object, and "today" fixed on
// 15 June 2030 (day file 300615.txt). Made first in main, it lives as long as the benchmark.
class DiaryProgram {
public:
    DiaryProgram(int& argc, char** argv) : m_qt((qputenv("QT_QPA_PLATFORM", "offscreen"), argc), argv) {
        SetUpPlatform(m_qt);
        m_app.m_pszAppName = "hiyomicho";
        Clock::setTodayForTests(QDate(2030, 6, 15));
    }

private:
    QApplication m_qt;
    CWinApp m_app;
};

inline double Millis(Stopwatch::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

inline double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A fresh directory under /tmp (or $HIYOMICHO_BENCH_DIR), removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        const char* base = std::getenv("HIYOMICHO_BENCH_DIR");
        std::string pattern = std::string(base ? base : "/tmp") + "/hiyomicho-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const {
        const int fd = ::open(file(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("cannot write " + file(name));
        ::close(fd);
    }
    void remove(const std::string& name) const { ::unlink(file(name).c_str()); }

private:
    std::string m_path;
};

// `count` empty day files named 100000.txt upwards (years 10 to 19 of the two-digit key), so they
// never meet the days the benchmarks pick.
inline void MakeDayFiles(const ScratchFolder& folder, int count) {
    for (int i = 0; i < count; ++i) {
        const int fd = ::open(folder.file(std::to_string(100000 + i) + ".txt").c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            throw std::runtime_error("cannot create a day file");
        ::close(fd);
    }
}

// A diary's text of exactly `size` bytes: Japanese sentences with some ASCII, lines of about 60
// bytes ending in CR LF.
inline std::string DiaryText(std::size_t size) {
    // 今日は晴れ。散歩に出かけた。 walk in the park today
    const std::string line =
        "\x8d\xa1\x93\xfa\x82\xcd\x90\xb0\x82\xea\x81\x42\x8e\x55\x95\xe0\x82\xc9\x8f\x6f"
        "\x82\xa9\x82\xaf\x82\xbd\x81\x42 walk in the park today\r\n";
    std::string text;
    text.reserve(size);
    while (text.size() + line.size() <= size)
        text += line;
    text.append(size - text.size(), 'x');
    return text;
}

// The floor of counting day files: listing the directory and touching each name, nothing else.
inline std::size_t BareDirectoryScan(const std::string& dir) {
    std::size_t entries = 0;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            entries += e->d_name[0] != 0;
        ::closedir(d);
    }
    return entries;
}

// Runs `steps` inside the dialog's modal loop, then ends the run.
inline void RunModal(CDialog& dialog, const std::function<void()>& steps) {
    QTimer::singleShot(1, Qt::PreciseTimer, [&dialog, steps] {
        steps();
        if (dialog.IsModalRunning())
            dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
}

// Processes events until `done` holds; false after `limitMs`.
inline bool PumpUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

inline void Pump(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Median time `edit` takes to handle an "a" key press, caret at the end of its middle line, as a
// person adding to an earlier line types.
inline double MedianKeyPress(QPlainTextEdit& edit, int rounds) {
    QTextCursor caret(edit.document()->findBlockByNumber(edit.document()->blockCount() / 2));
    caret.movePosition(QTextCursor::EndOfBlock);
    edit.setTextCursor(caret);
    std::vector<double> times;
    for (int k = 0; k < rounds; ++k) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        const auto start = Stopwatch::now();
        QApplication::sendEvent(&edit, &press);
        times.push_back(Millis(Stopwatch::now() - start));
        QApplication::processEvents();
    }
    return Median(times);
}

// The diary window works in the working directory and the application's settings file.
inline void UseFolder(const ScratchFolder& folder) {
    std::filesystem::current_path(folder.path());
    AfxGetApp()->m_pszProfileName = folder.file("hiyomicho.ini");
}

} // namespace bench
