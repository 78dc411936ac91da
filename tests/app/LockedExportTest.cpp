// --export and --on of a locked diary through the real program and engine, with no display: the
// password is one line of standard input, the days are read through a mount that is gone
// afterwards, and a wrong password writes nothing.
#include "ChildProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <tuple>

#include <sys/stat.h>

namespace {

// Returns everything the command writes to standard output, read in 4096-byte chunks until fread
// gives 0; its standard error is not captured, and a popen that fails gives an empty string.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// True when any line of the kernel's mount table has a field starting with `prefix` (a mount point
// is one such field), so a mount nested anywhere below the folder counts.
bool MountedUnder(const std::string& prefix) {
    std::ifstream in("/proc/self/mountinfo");
    for (std::string line; std::getline(in, line);) {
        if (line.find(" " + prefix) != std::string::npos)
            return true;
    }
    return false;
}

class LockedExport : public ::testing::Test {
protected:
    // The XDG base directory specification expects XDG_RUNTIME_DIR to be private, mode 0700, and
    // the program mounts the diary under it.
    void SetUp() override {
        ::chmod(m_runtime.path().c_str(), 0700);
        std::filesystem::create_directory(m_home.file("diary"));
        // The password goes to gocryptfs as one line on standard input, so the cipher folder's
        // password is "pw-123".
        Shell("printf 'pw-123\\n' | gocryptfs -q -init " + m_home.file("diary") + " >/dev/null 2>&1");
        ASSERT_TRUE(std::filesystem::exists(m_home.file("diary/gocryptfs.conf")))
            << "gocryptfs could not make a cipher folder (is the gocryptfs package installed?)";
        // Two days written through a mount of the test's own.
        std::filesystem::create_directory(m_home.file("plain"));
        // Both days are in September 2011, inside the range Export asks for; only 110905 matches
        // the --on 09-05 in SameDay.
        Shell("printf 'pw-123\\n' | gocryptfs -q " + m_home.file("diary") + " " + m_home.file("plain"));
        std::ofstream(m_home.file("plain/110905.txt"), std::ios::binary) << "first day";
        std::ofstream(m_home.file("plain/110906.txt"), std::ios::binary) << "second day";
        Shell("fusermount3 -u " + m_home.file("plain"));
        // The test's own mount must be gone before any test runs, so that a later MountedUnder
        // check can only see a mount left by the program.
        ASSERT_FALSE(MountedUnder(m_home.path()));
    }
    // Lazily unmounts every mount point below each folder that a failed test may have left.
    void TearDown() override {
        for (const std::string& prefix : {m_home.path(), m_runtime.path()}) {
            if (MountedUnder(prefix))
                Shell("grep -o ' " + prefix + "[^ ]*' /proc/self/mountinfo | xargs -r -n1 fusermount3 -uz");
        }
    }

    // Runs the export with `input` on standard input; its status and standard error.
    std::pair<int, std::string> Export(const std::string& input, const std::string& file) {
        // `input` becomes printf's format, so a literal backslash-n turns into the newline ending
        // the password. The trailing echo makes the program's exit status the last thing Shell
        // reads.
        const std::string command =
            "printf '" + input + "' | env HOME=" + m_home.path() + " XDG_RUNTIME_DIR=" + m_runtime.path() +
            " " + HIYOMICHO_BINARY + " --dir " + m_home.file("diary") + " --export " + file +
            " --from 2011-09-01 --to 2011-09-30 2>" + m_home.file("stderr") + "; echo $?";
        const int status = std::stoi(Shell(command));
        return {status, m_home.read("stderr")};
    }

    // Runs --on with `input` on standard input; its status, standard output and standard error.
    std::tuple<int, std::string, std::string> SameDay(const std::string& input) {
        const std::string command =
            "printf '" + input + "' | env HOME=" + m_home.path() + " XDG_RUNTIME_DIR=" + m_runtime.path() +
            " " + HIYOMICHO_BINARY + " --dir " + m_home.file("diary") + " --on 09-05 >" + m_home.file("stdout") +
            " 2>" + m_home.file("stderr") + "; echo $?";
        const int status = std::stoi(Shell(command));
        return {status, m_home.read("stdout"), m_home.read("stderr")};
    }

    TempDir m_home;
    TempDir m_runtime;
    TempDir m_out;
};

TEST_F(LockedExport, PasswordOnStandardInputExportsAndUnmounts) {
    // In C++ "pw-123\\n" is a backslash and an n, which printf then prints as a newline.
    const auto [status, error] = Export("pw-123\\n", m_out.file("days.txt"));
    ASSERT_EQ(status, 0) << error;
    const std::string text = m_out.read("days.txt");
    EXPECT_NE(text.find("first day"), std::string::npos) << text;
    EXPECT_NE(text.find("second day"), std::string::npos) << text;
    EXPECT_FALSE(MountedUnder(m_runtime.path())) << "the export left the diary mounted";
}

TEST_F(LockedExport, WrongOrMissingPasswordWritesNothing) {
    // The empty input gives the program end of file with no password line at all.
    for (const char* input : {"wrong\\n", ""}) {
        const auto [status, error] = Export(input, m_out.file("days.txt"));
        EXPECT_EQ(status, 2) << input;
        EXPECT_NE(error.find("パスワード"), std::string::npos) << error;
        // Status 2 must come with no output file created, not even an empty one.
        EXPECT_FALSE(std::filesystem::exists(m_out.file("days.txt"))) << input;
        EXPECT_FALSE(MountedUnder(m_runtime.path())) << input;
    }
}

TEST_F(LockedExport, SameDayOfEveryYearReadThroughTheMount) {
    const auto [status, out, error] = SameDay("pw-123\\n");
    ASSERT_EQ(status, 0) << error;
    // 5 September 2011 was a Monday, hence 月.
    EXPECT_NE(out.find("2011年9月5日(月)"), std::string::npos) << out;
    EXPECT_NE(out.find("first day"), std::string::npos) << out;
    EXPECT_EQ(out.find("second day"), std::string::npos) << out;
    EXPECT_FALSE(MountedUnder(m_runtime.path())) << "--on left the diary mounted";

    // The diary still holds its day, so an empty stdout shows that nothing was read without the
    // password.
    const auto [wrongStatus, wrongOut, wrongError] = SameDay("wrong\\n");
    EXPECT_EQ(wrongStatus, 2);
    EXPECT_EQ(wrongOut, "");
    EXPECT_NE(wrongError.find("パスワード"), std::string::npos) << wrongError;
    EXPECT_FALSE(MountedUnder(m_runtime.path()));
}

} // namespace
