// The search over a folder of day files: what it finds, in which order, what it skips, and that it
// sees every change made since the last search.
#include "DaySearch.h"
#include "StoreTestSupport.h"
#include "TextCodec.h"
#include "TextFolding.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <random>
#include <sys/stat.h>

namespace {

std::string Cp932(const std::u16string& text) {
    return TextCodec::Encode(text);
}

std::vector<int> Keys(const DaySearch::Outcome& outcome) {
    std::vector<int> keys;
    for (const DaySearch::Found& found : outcome.days)
        keys.push_back(found.keyNumber);
    return keys;
}

class DaySearchTest : public ::testing::Test {
protected:
    void Write(const char* name, const std::u16string& text) { WriteBytes(dir.File(name), Cp932(text)); }
    DaySearch::Outcome Find(const std::u16string& query,
                            const std::optional<DaySearch::EditedDay>& edited = std::nullopt) {
        return search.Search(query, 2026, edited);
    }

    TemporaryDirectory dir;
    DaySearch search{dir.Path()};
};

TEST_F(DaySearchTest, NewestDayFirstAcrossCenturiesAndOnlyDayFiles) {
    Write("110905.txt", u"雨の日\r\n傘を忘れた");
    Write("991231.txt", u"大晦日。傘");
    Write("260101.txt", u"元日、カサを買う");
    Write("110906.txt", u"晴れ");
    Write("notes.txt", u"傘");
    Write("111340.txt", u"傘"); // no such day
    const DaySearch::Outcome outcome = Find(u"かさ");
    EXPECT_EQ(Keys(outcome), std::vector<int>{260101}); // 傘 is no kana
    EXPECT_EQ(outcome.days.front().date, (CivilDate{2026, 1, 1}));
    EXPECT_EQ(outcome.unreadable, 0u);
    EXPECT_EQ(Keys(Find(u"傘")), (std::vector<int>{110905, 991231}));
    EXPECT_EQ(Find(u"傘").days.back().date, (CivilDate{1999, 12, 31}));
    EXPECT_TRUE(Find(u"").days.empty());
}

TEST_F(DaySearchTest, TheEditedDaysTextCountsInsteadOfItsFile) {
    Write("110905.txt", u"saved words");
    Write("110906.txt", u"other words");
    const DaySearch::EditedDay edited{110905, CivilDate{2011, 9, 5}, Cp932(u"unsaved edit")};
    EXPECT_EQ(Keys(Find(u"saved words", edited)), std::vector<int>{});
    EXPECT_EQ(Keys(Find(u"unsaved", edited)), std::vector<int>{110905});
    EXPECT_EQ(Keys(Find(u"words", edited)), std::vector<int>{110906});
    // A day without a file yet is found by what is being typed into it.
    const DaySearch::EditedDay fresh{110907, CivilDate{2011, 9, 7}, Cp932(u"new words")};
    EXPECT_EQ(Keys(Find(u"words", fresh)), (std::vector<int>{110907, 110906, 110905}));
    EXPECT_EQ(search.TextOf(110907), u"new words");
}

TEST_F(DaySearchTest, CopiesOfADayAreFoundAsRowsOfTheirOwnAfterTheDay) {
    Write("110905.txt", u"傘 here");
    Write("110905.sync-conflict-20261213-041500-ABCDEFG.txt", u"傘 there");
    Write("110905.outside-20261213-041500", u"傘 kept");
    Write("110904 (conflicted copy 2026-12-13 041500).txt", u"傘 only a copy");
    Write("110905.sync-conflict-oops.txt", u"傘 not a copy's name");
    const DaySearch::EditedDay edited{110905, CivilDate{2011, 9, 5}, Cp932(u"nothing")};
    const DaySearch::Outcome outcome = Find(u"傘", edited);
    std::vector<std::pair<int, std::string>> rows;
    for (const DaySearch::Found& found : outcome.days)
        rows.emplace_back(found.keyNumber, found.copyName);
    // The edited day's text stands in for its file only, never for its copies.
    EXPECT_EQ(rows, (std::vector<std::pair<int, std::string>>{
                        {110905, "110905.outside-20261213-041500"},
                        {110905, "110905.sync-conflict-20261213-041500-ABCDEFG.txt"},
                        {110904, "110904 (conflicted copy 2026-12-13 041500).txt"}}));
    EXPECT_EQ(search.TextOf(110905, "110905.outside-20261213-041500"), u"傘 kept");
    EXPECT_EQ(search.TextOf(110905), u"nothing");
    ASSERT_EQ(Find(u"傘 here").days.size(), 1u);
    EXPECT_TRUE(Find(u"傘 here").days[0].copyName.empty());

    // Copies that come and go between searches are seen too.
    ::unlink(dir.File("110905.outside-20261213-041500").c_str());
    Write("110905.outside-20261213-041501", u"傘 later");
    EXPECT_EQ(Find(u"傘 later").days.at(0).copyName, "110905.outside-20261213-041501");
    EXPECT_TRUE(Find(u"傘 kept").days.empty());
}

TEST_F(DaySearchTest, UnreadableDirectoriesAndRandomBytesAreSkippedAndCounted) {
    Write("110905.txt", u"日記");
    ASSERT_EQ(::mkdir(dir.File("110906.txt").c_str(), 0755), 0);
    std::mt19937 random(7);
    std::string noise(1024, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    WriteBytes(dir.File("110907.txt"), noise);
    // A text with a few odd bytes is still a text.
    WriteBytes(dir.File("110908.txt"), Cp932(u"日記") + "\xFF\x81\r" + Cp932(u"です"));
    const DaySearch::Outcome outcome = Find(u"日記");
    EXPECT_EQ(Keys(outcome), (std::vector<int>{110908, 110905}));
    EXPECT_EQ(outcome.unreadable, 2u);
    // Skipped files are counted also when nothing is found.
    EXPECT_EQ(Find(u"zzz").unreadable, 2u);
}

TEST_F(DaySearchTest, ChangesSinceTheLastSearchAreSeen) {
    Write("110905.txt", u"first");
    Write("110906.txt", u"first");
    ASSERT_EQ(Keys(Find(u"first")).size(), 2u);

    Write("110905.txt", u"second"); // a new size
    Write("110906.txt", u"FIRST");  // the same size, a new time
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.File("110906.txt").c_str(), times, 0), 0);
    Write("110907.txt", u"first");
    EXPECT_EQ(Keys(Find(u"first")), (std::vector<int>{110907, 110906}));
    EXPECT_EQ(Keys(Find(u"second")), std::vector<int>{110905});

    ASSERT_EQ(::unlink(dir.File("110907.txt").c_str()), 0);
    EXPECT_EQ(Keys(Find(u"first")), std::vector<int>{110906});
}

TEST(MatchLine, TheLineOfTheMatchCutAroundIt) {
    const std::u16string text = u"一行目\u2029二行目に傘\u2028三行目";
    const MatchLine line = LineOfFirstMatch(text, u"傘", 40);
    EXPECT_EQ(line.text, u"二行目に傘");
    EXPECT_EQ(line.matchStart, 4u);
    EXPECT_EQ(line.matchLength, 1u);

    const std::u16string longLine = std::u16string(100, u'a') + u"ｶﾞｯｺｳ" + std::u16string(100, u'b');
    const MatchLine cut = LineOfFirstMatch(longLine, TextFolding::FoldQuery(u"がっこう"), 30);
    EXPECT_EQ(cut.text.substr(0, 1), u"…");
    EXPECT_EQ(cut.text.substr(cut.matchStart, cut.matchLength), u"ｶﾞｯｺｳ");
    EXPECT_EQ(cut.text.back(), u'…');
    EXPECT_LE(cut.text.size(), 32u);

    const MatchLine kept = LineOfFirstMatch(TextCodec::Decode("\xFF"
                                                              "abc"),
                                            u"b", 40);
    EXPECT_EQ(kept.text, u"\uFFFDabc");
}

TEST_F(DaySearchTest, ARowsLineIsTheWholeTextsLineOfTheRecordedMatch) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string query;
    };
    // ｶﾞｯｺｳ folds to fewer characters than it has, so indices differ before the match's line.
    const std::string before = Cp932(u"ｶﾞｯｺｳ ﾃﾞｽ\r\n") + "\xFF\r" + "\n";
    const Case cases[] = {
        {"FirstLine", Cp932(u"傘を忘れた\r\n二行目"), u"傘"},
        {"AfterCrLfAndKeptBytes", before + Cp932(u"雨の日にカサ\r\nまたかさ"), u"かさ"},
        {"AfterALoneLf", Cp932(u"一行目") + "\n" + Cp932(u"二行目の傘"), u"傘"},
        {"LoneCrInsideTheLine", Cp932(u"一行目\r\n") + "a\rb" + Cp932(u"傘") + "\r\n", u"傘"},
        {"LastLineWithoutBreak", std::string(3000, 'x') + "\r\n" + Cp932(u"ｶﾞｯｺｳ"), u"がっこう"},
    };
    int key = 110901;
    for (const Case& c : cases) {
        WriteBytes(dir.File(std::to_string(key) + ".txt"), c.bytes);
        DaySearch fresh(dir.Path());
        const DaySearch::Outcome outcome = fresh.Search(c.query, 2026, std::nullopt);
        ASSERT_EQ(outcome.days.size(), 1u) << c.name;
        const std::u16string folded = TextFolding::FoldQuery(c.query);
        const MatchLine whole = LineOfFirstMatch(fresh.TextOf(key), folded, 40);
        const MatchLine row = fresh.LineOfMatch(outcome.days[0], folded, 40);
        EXPECT_FALSE(row.text.empty()) << c.name;
        EXPECT_EQ(row.text, whole.text) << c.name;
        EXPECT_EQ(row.matchStart, whole.matchStart) << c.name;
        EXPECT_EQ(row.matchLength, whole.matchLength) << c.name;
        ::unlink(dir.File(std::to_string(key) + ".txt").c_str());
        ++key;
    }
    // The edited day's row comes from its text, not from its file.
    Write("110930.txt", u"ファイルの傘");
    const DaySearch::Outcome edited =
        Find(u"傘", DaySearch::EditedDay{110930, {2011, 9, 30}, Cp932(u"一\r\n編集中の傘")});
    ASSERT_EQ(edited.days.size(), 1u);
    EXPECT_EQ(search.LineOfMatch(edited.days[0], u"傘", 40).text, u"編集中の傘");
}

// A row is read from the line's place in the file only while the file is the one searched: a
// day saved again since gives a line of its text as it is now, never bytes from the old places
// (here they would hold "傘ZZ", a piece of another line).
TEST_F(DaySearchTest, ARowOfADaySavedAgainSinceItsSearchIsALineOfItsTextNow) {
    Write("110905.txt", u"AAAA\r\nBBBB\r\nCC傘");
    const DaySearch::Outcome outcome = Find(u"傘");
    ASSERT_EQ(outcome.days.size(), 1u);
    EXPECT_EQ(search.LineOfMatch(outcome.days[0], u"傘", 40).text, u"CC傘");

    Write("110905.txt", u"X\r\nY\r\nZZZZZZ傘ZZZZZZ");
    EXPECT_EQ(search.LineOfMatch(outcome.days[0], u"傘", 40).text, u"ZZZZZZ傘ZZZZZZ");
}

} // namespace
