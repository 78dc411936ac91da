// Started where no display can be reached (a shell over ssh, a console, a display that has gone):
// the real program says so in one Japanese line and ends with status 1, writing nothing.
#include "ChildProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct NoDisplayCase {
    const char* name;
    std::vector<std::string> environment;
    const char* named; // what the line names, or empty
};

void PrintTo(const NoDisplayCase& c, std::ostream* out) {
    *out << c.name;
}

class NoDisplayTest : public testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplayTest, OneJapaneseLineOnStandardErrorAndStatus1) {
    TempDir folder;
    TempDir logs;
    const std::string program = folder.file("hiyomicho");
    std::filesystem::copy_file(HIYOMICHO_BINARY, program);
    std::vector<std::string> env = {
        "QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=" + logs.path(),
        std::string("LSAN_OPTIONS=suppressions=") + HIYOMICHO_TEST_DATA + "/app/lsan-system-libraries.supp"};
    env = WithVariables(env, GetParam().environment);
    Child app({program}, env, folder.path(), -1, logs.file("stderr"));
    ASSERT_GT(app.pid(), 0);
    ASSERT_TRUE(app.waitExit(60000ms)) << "the program did not end";
    ASSERT_TRUE(app.status().has_value());
    ASSERT_TRUE(WIFEXITED(*app.status())) << "ended by signal " << WTERMSIG(*app.status());
    EXPECT_EQ(WEXITSTATUS(*app.status()), 1);

    const std::string said = logs.read("stderr");
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "more than one line:\n" << said;
    EXPECT_EQ(said.rfind("ひよみ帳: 画面", 0), 0u) << said;
    EXPECT_NE(said.find(GetParam().named), std::string::npos) << said;
    EXPECT_EQ(said.find("plugin"), std::string::npos) << said;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"hiyomicho"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, NoDisplayTest,
    testing::Values(NoDisplayCase{"NothingSet", {}, "DISPLAY"},
                    // No X server listens there: the display of a session that has ended.
                    NoDisplayCase{"XDisplayGone", {"DISPLAY=:189"}, "DISPLAY=:189"},
                    NoDisplayCase{
                        "WaylandDisplayGone", {"WAYLAND_DISPLAY=wayland-189"}, "WAYLAND_DISPLAY=wayland-189"},
                    NoDisplayCase{"XChosenByName", {"QT_QPA_PLATFORM=xcb"}, "DISPLAY"}),
    [](const testing::TestParamInfo<NoDisplayCase>& info) { return std::string(info.param.name); });

} // namespace
