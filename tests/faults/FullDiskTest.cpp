// A disk that fills up while a day file and the settings file are written: the day file's save
// fails with "disk full", the settings write fails quietly, and both old files stay whole.
#include "DayFileStore.h"
#include "FileException.h"
#include "ProfileFile.h"
#include "SmallTmpfs.h"

#include <gtest/gtest.h>

#include <string>

TEST(FullDisk, OldDayFileAndSettingsSurviveWhole) {
    SmallTmpfs fs("96k");
    if (!fs.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    }
    const TempDir& dir = fs.dir();
    const std::string oldDay(20 * 1024, 'x');
    DayFileStore store(dir.path());
    store.Save("110905.txt", oldDay);
    ProfileFile profile(dir.file("hiyomicho.ini"));
    ASSERT_TRUE(profile.WriteProfileString("Mine", "keep", std::string(8 * 1024, 'k')));
    ASSERT_TRUE(profile.WriteProfileInt("Window", "Left", 10));
    const std::string settingsBefore = dir.read("hiyomicho.ini");

    // Fill what is left, so the next writes run out of space part-way.
    dir.write("filler.bin", std::string(256 * 1024, 'f'));

    try {
        store.Save("110905.txt", std::string(64 * 1024, 'y'));
        FAIL() << "saving onto a full disk reported success";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::diskFull);
        EXPECT_NE(e.ErrorMessage().find("110905.txt"), std::string::npos);
    }
    EXPECT_FALSE(profile.WriteProfileString("Mine", "grow", std::string(64 * 1024, 'g')));

    EXPECT_EQ(dir.read("110905.txt"), oldDay);
    EXPECT_EQ(dir.read("hiyomicho.ini"), settingsBefore);
    for (const std::string& entry : dir.entries()) {
        EXPECT_TRUE(entry == "110905.txt" || entry == "hiyomicho.ini" || entry == "filler.bin")
            << "left behind: " << entry;
    }
}
