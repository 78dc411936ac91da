// The settings file of a diary named with --dir: under the configuration folder, read once from the
// diary folder when only the old one is there, the old file and a link left alone.
#include "MachineSettings.h"

#include "../support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

class MachineSettingsFile : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", m_config.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }
    TempDir m_config;
    TempDir m_diary;
};

TEST_F(MachineSettingsFile, PathFollowsTheConfigurationFolderOrHome) {
    EXPECT_EQ(MachineSettings::Path(), m_config.path() + "/hiyomicho/hiyomicho.ini");
    ::setenv("XDG_CONFIG_HOME", "relative/path", 1);
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        EXPECT_EQ(MachineSettings::Path(), std::string(home) + "/.config/hiyomicho/hiyomicho.ini");
    }
}

TEST_F(MachineSettingsFile, OldSettingsAreReadOnceAndLeftAsTheyAre) {
    m_diary.write("hiyomicho.ini", "[Old]\r\nA=1\r\n");
    const std::string file = MachineSettings::Path();
    ASSERT_TRUE(MachineSettings::Prepare(file, m_diary.path()));
    EXPECT_EQ(m_config.read("hiyomicho/hiyomicho.ini"), "[Old]\r\nA=1\r\n");
    EXPECT_EQ(m_diary.read("hiyomicho.ini"), "[Old]\r\nA=1\r\n");
    EXPECT_EQ(std::filesystem::status(m_config.path() + "/hiyomicho").permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    // Once the machine has its own, the diary's is never read again.
    m_config.write("hiyomicho/hiyomicho.ini", "[New]\r\n");
    m_diary.write("hiyomicho.ini", "[Changed]\r\n");
    ASSERT_TRUE(MachineSettings::Prepare(file, m_diary.path()));
    EXPECT_EQ(m_config.read("hiyomicho/hiyomicho.ini"), "[New]\r\n");
}

TEST_F(MachineSettingsFile, NothingToReadOrALinkGivesNoFile) {
    const std::string file = MachineSettings::Path();
    ASSERT_TRUE(MachineSettings::Prepare(file, m_diary.path()));
    EXPECT_FALSE(std::filesystem::exists(file));

    // A sync peer's link to another file is not followed.
    TempDir elsewhere;
    elsewhere.write("secret", "[S]\r\nKey=private\r\n");
    ASSERT_EQ(::symlink(elsewhere.file("secret").c_str(), m_diary.file("hiyomicho.ini").c_str()), 0);
    ASSERT_TRUE(MachineSettings::Prepare(file, m_diary.path()));
    EXPECT_FALSE(std::filesystem::exists(file));
}

} // namespace
