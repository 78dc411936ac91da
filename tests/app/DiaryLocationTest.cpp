// --dir taken out of the arguments before anything else sees them, and the diary and settings
// file it names.
#include "DiaryLocation.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

// Builds a writable argv over owned strings: each pointer points into the matching string's
// buffer, a trailing nullptr ends the array, and argc counts the strings without that nullptr, as
// in a real argv. TakeOption may move pointers down and lower argc, so the strings themselves must
// stay untouched while the pointers are in use.
struct Args {
    explicit Args(std::vector<std::string> given) : strings(std::move(given)) {
        for (std::string& s : strings)
            pointers.push_back(s.data());
        pointers.push_back(nullptr);
        argc = static_cast<int>(strings.size());
    }
    // Reads back what TakeOption left: only the first argc pointers, turned into strings.
    std::vector<std::string> rest() const { return {pointers.begin(), pointers.begin() + argc}; }
    std::vector<std::string> strings;
    std::vector<char*> pointers;
    int argc;
};

TEST(DiaryLocation, DirOptionIsTakenOutOfTheArguments) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::optional<std::string> dir;
        std::vector<std::string> rest;
        bool error;
    };
    // A joined value keeps its space ("/d e"). Each error case expects no folder, and its
    // remaining arguments are not checked.
    const Case cases[] = {
        {"none", {"p", "-platform", "xcb"}, std::nullopt, {"p", "-platform", "xcb"}, false},
        {"separate value",
         {"p", "--dir", "/d", "--export", "x.txt"},
         "/d",
         {"p", "--export", "x.txt"},
         false},
        {"joined value", {"p", "--dir=/d e", "-style", "fusion"}, "/d e", {"p", "-style", "fusion"}, false},
        {"last, no value", {"p", "--dir"}, std::nullopt, {}, true},
        {"empty value", {"p", "--dir="}, std::nullopt, {}, true},
        {"twice", {"p", "--dir", "/a", "--dir", "/b"}, std::nullopt, {}, true},
    };
    for (const Case& c : cases) {
        Args args(c.args);
        std::string error;
        const std::optional<std::string> dir =
            DiaryLocation::TakeOption(args.argc, args.pointers.data(), error);
        EXPECT_EQ(dir, c.dir) << c.name;
        EXPECT_EQ(!error.empty(), c.error) << c.name;
        if (!c.error) {
            EXPECT_EQ(args.rest(), c.rest) << c.name;
            // After the option is removed, argv[argc] must still be nullptr, as code that walks
            // argv to its end expects.
            EXPECT_EQ(args.pointers[static_cast<std::size_t>(args.argc)], nullptr) << c.name;
        }
    }
}

TEST(DiaryLocation, NamedDiaryIsMadeClosedWithItsSettingsInTheConfigurationFolder) {
    TempDir home;
    ::setenv("XDG_CONFIG_HOME", home.file("config").c_str(), 1);
    // The trailing slash is given on purpose: the folder comes back without it, while the settings
    // go under XDG_CONFIG_HOME/hiyomicho/hiyomicho.ini rather than into the diary folder.
    const DiaryLocation named = DiaryLocation::For(home.file("hiyomicho/"));
    EXPECT_TRUE(named.named);
    EXPECT_EQ(named.folder, home.file("hiyomicho"));
    EXPECT_EQ(named.settingsFile, home.file("config/hiyomicho/hiyomicho.ini"));
    std::string error;
    ASSERT_TRUE(named.Prepare(error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(named.folder.c_str(), &st), 0);
    // Masking with 0777 drops the file-type bits, so only the permission bits are compared: the
    // folder Prepare made is owner-only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A file in the folder's place is no diary.
    home.write("file", "x");
    EXPECT_FALSE(DiaryLocation::For(home.file("file")).Prepare(error));
    EXPECT_FALSE(error.empty());

    // Without --dir: the program file's folder, settings file beside it, nothing made.
    const DiaryLocation own = DiaryLocation::For(std::nullopt);
    EXPECT_FALSE(own.named);
    // The settings file is compared with the folder's path rather than a fixed one, since the
    // folder is wherever the test binary runs from.
    EXPECT_EQ(own.settingsFile, own.folder + "/hiyomicho.ini");
    ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
