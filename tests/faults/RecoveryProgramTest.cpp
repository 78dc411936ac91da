// The real program ended without its closing sequence (SIGKILL, its X server killed under it) keeps
// what was typed in its recovery file, and the next start offers it back: はい restores it into the
// window, いいえ keeps it under its kept name. Two programs on one folder leave each other's files
// alone, and a recovery file that cannot be read is reported without harm.
#include "ProgramRun.h"
#include "RecoveryPlace.h"

#include <algorithm>

namespace {

// Fixture that runs the program with the test's own state home and looks for recovery files both
// in the diary folder and in the recovery place that RecoveryPlace::For works out from that home.
class Recovery : public ProgramRun {
protected:
    void SetUp() override {
        // The base class is set up before the variable is set in the test's own process; Place()
        // runs here rather than in a child, so only this setenv lets it find the same place the
        // programs use.
        ProgramRun::SetUp();
        ::setenv("XDG_STATE_HOME", m_stateHome.path().c_str(), 1); // so that Place() finds the programs'
    }
    void TearDown() override {
        ::unsetenv("XDG_STATE_HOME");
        // The variable is removed before the base is torn down, so no later fixture in this
        // process inherits this test's state home.
        ProgramRun::TearDown();
    }

    // The folder's recovery place, as the program works it out.
    static std::string Place(const TempDir& folder) { return RecoveryPlace::For(folder.path()); }

    // Entries of the folder and of its recovery place whose names hold `mark`.
    static std::vector<std::string> Named(const TempDir& folder, const std::string& mark) {
        // Returns names only, not paths; a name present in both places is listed twice.
        std::vector<std::string> names;
        std::vector<std::string> entries = folder.entries();
        // The error_code overload yields no entries when the recovery place does not exist yet,
        // instead of throwing.
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(Place(folder), ec))
            entries.push_back(e.path().filename().string());
        for (const std::string& entry : entries) {
            if (entry.find(mark) != std::string::npos)
                names.push_back(entry);
        }
        // Sorted so results compare with an expected vector regardless of directory order.
        std::sort(names.begin(), names.end());
        return names;
    }
    // A file of the folder or, when not there, of its recovery place.
    static std::string Read(const TempDir& folder, const std::string& name) {
        // The folder wins when both places hold the name.
        return std::filesystem::exists(folder.file(name)) ? folder.read(name)
                                                          : ReadFile(Place(folder) + "/" + name);
    }

    // The recovery file that holds exactly `bytes`, once one does; empty when none came.
    static std::string WaitForRecovery(const TempDir& folder, const std::string& bytes) {
        // Polls for up to 15 s; the match must be exact, so a file holding only part of the typed
        // text does not end the wait. When several files match, the last one in sorted order is
        // returned.
        std::string found;
        WaitFor(
            [&] {
                for (const std::string& name : Named(folder, ".unsaved-")) {
                    if (Read(folder, name) == bytes)
                        found = name;
                }
                return !found.empty();
            },
            15000ms);
        return found;
    }

    // Presses `keys` on the box `box` (titled `title`) until it has gone.
    static bool Answer(const std::string& box, const std::string& title, const std::string& keys) {
        // `keys` may be a sequence such as "Tab space", passed whole to one xdotool key command;
        // the box counts as gone once no visible window titled `title` has its id.
        return PressUntil(
            box, keys,
            [&] {
                return Capture("xdotool search --onlyvisible --name '^" + title + "$'").find(box) ==
                       std::string::npos;
            },
            15000ms);
    }

    // `changed`: the day file was saved by another program after the text was begun.
    static std::string OfferLine(const std::string& dayFile, std::size_t bytes, bool changed = false) {
        // Line breaks are written as the two characters backslash and n, because the log keeps one
        // box per line. For example, OfferLine("110905.txt", 24) ends "(110905.txt, 24
        // byte)。\n復元しますか?" with that escaped break.
        const std::string said =
            changed
                ? "\\n" + dayFile + " はこの本文を書き始めたあとで、ほかのプログラムで保存されています。\\n" +
                      "復元して保存すると、いまの " + dayFile + " の本文はコピーに残します。"
                : std::string();
        return "確認\t保存されていない本文が見つかりました (" + dayFile + ", " + std::to_string(bytes) +
               " byte)。" + said + "\\n復元しますか?";
    }

    // The program's copies of the day's text that another program wrote (yymmdd.outside-...).
    static std::vector<std::string> OutsideCopies(const TempDir& folder) {
        // Only the folder is read here, so these copies are expected beside the day file, not in
        // the recovery place.
        std::vector<std::string> texts;
        for (const std::string& name : Named(folder, TodayKey() + ".outside-"))
            texts.push_back(folder.read(name));
        return texts;
    }

    // Starts the program in `folder`, answers the offer of `bytes` for today with `keys`, and
    // returns the program with its diary window.
    std::string StartAndAnswerOffer(std::unique_ptr<Child>& app, const std::string& program,
                                    const TempDir& folder, std::size_t bytes, const std::string& keys,
                                    std::size_t boxesBefore = 0, bool changed = false) {
        // The child is handed back through `app` so the caller owns it after this returns.
        app = std::make_unique<Child>(std::vector<std::string>{program}, Environment(), folder.path());
        const std::string box = WaitForWindow(*app, "確認", 15000ms);
        EXPECT_FALSE(box.empty()) << "no offer at start";
        // On no offer within 15 s the failure is only recorded and an empty window is returned;
        // callers assert on it.
        if (box.empty())
            return {};
        // The log accumulates over the whole test, so the offer is the line at index
        // `boxesBefore`, after any earlier boxes.
        const std::vector<std::string> shown = Boxes(boxesBefore + 1);
        EXPECT_EQ(shown.size(), boxesBefore + 1);
        if (shown.size() > boxesBefore) {
            EXPECT_EQ(shown[boxesBefore], OfferLine(TodayKey() + ".txt", bytes, changed));
        }
        EXPECT_TRUE(Answer(box, "確認", keys));
        return WaitForDiaryWindow(*app);
    }

    // Types into a fresh program on `folder` until its recovery file holds the text; the expected
    // text of the day and the program.
    std::string TypeUntilKept(Child& app, const TempDir& folder, const std::string& before,
                              const std::string& typed) {
        const std::string window = WaitForDiaryWindow(app);
        EXPECT_FALSE(window.empty()) << "the diary window did not appear";
        TypeAtEnd(window, typed);
        // For example, before "old line\r\n" and typed "typed before the kill" give the 31 bytes
        // the recovery file must hold.
        const std::string expected = before + typed;
        EXPECT_FALSE(WaitForRecovery(folder, expected).empty()) << "no recovery file with the typed text";
        return expected;
    }
};

TEST_F(Recovery, SigkillThenYesRestoresTheTextAndTheCloseWritesItByteForByte) {
    TempDir folder;
    const std::string program = Install(folder.path());
    const std::string dayFile = TodayKey() + ".txt";
    folder.write(dayFile, "old line\r\n");
    std::string expected;
    {
        Child app({program}, Environment(), folder.path());
        expected = TypeUntilKept(app, folder, "old line\r\n", "typed before the kill");
        // Stops before the kill when the text never reached a recovery file, so later checks do
        // not fail for an unrelated reason.
        ASSERT_FALSE(HasFailure());
        ::kill(app.pid(), SIGKILL);
        ASSERT_TRUE(app.waitExit(15000ms));
    }
    ASSERT_EQ(Named(folder, ".unsaved-").size(), 1u);

    std::unique_ptr<Child> again;
    const std::string window = StartAndAnswerOffer(again, program, folder, expected.size(), "Return");
    ASSERT_FALSE(window.empty()) << "the diary window did not appear after はい";
    // はい puts the text back into the window only; the day file keeps its old bytes until the close
    // saves.
    EXPECT_EQ(folder.read(dayFile), "old line\r\n") << "the day file changed before Save or the close";
    ASSERT_TRUE(CloseAndEnd(*again, window, 15000ms));
    // The close must remove the recovery file and the lock as well as write the text.
    EXPECT_TRUE(folder.read(dayFile) == expected) << folder.read(dayFile);
    EXPECT_TRUE(Named(folder, ".unsaved-").empty());
    EXPECT_TRUE(Named(folder, ".lock").empty());
}

TEST_F(Recovery, XServerKilledUnderTheProgramThenYesRestoresTheText) {
    TempDir folder;
    const std::string program = Install(folder.path());
    const std::string dayFile = TodayKey() + ".txt";
    std::string expected;
    {
        Child app({program}, Environment(), folder.path());
        expected = TypeUntilKept(app, folder, "", "lost display");
        ASSERT_FALSE(HasFailure());
        // The program must end with its display; no day file afterwards shows nothing was saved at
        // the loss.
        KillDisplayServer();
        ASSERT_TRUE(app.waitExit(15000ms)) << "the program did not end with its display";
    }
    EXPECT_FALSE(std::filesystem::exists(folder.file(dayFile))) << "nothing was saved at the loss";
    // A new desktop is needed before the next start can show its windows.
    ASSERT_TRUE(RestartDesktop());

    std::unique_ptr<Child> again;
    const std::string window = StartAndAnswerOffer(again, program, folder, expected.size(), "Return");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(CloseAndEnd(*again, window, 15000ms));
    EXPECT_EQ(folder.read(dayFile), expected);
    EXPECT_TRUE(Named(folder, ".unsaved-").empty());
}

TEST_F(Recovery, NoKeepsTheTextUnderItsKeptNameAndItIsNotOfferedAgain) {
    TempDir folder;
    const std::string program = Install(folder.path());
    const std::string dayFile = TodayKey() + ".txt";
    folder.write(dayFile, "saved");
    std::string expected;
    std::string recoveryName;
    {
        Child app({program}, Environment(), folder.path());
        expected = TypeUntilKept(app, folder, "saved", " and more");
        ASSERT_FALSE(HasFailure());
        // The name is taken before the kill, to derive the kept name after いいえ.
        recoveryName = Named(folder, ".unsaved-").at(0);
        ::kill(app.pid(), SIGKILL);
        ASSERT_TRUE(app.waitExit(15000ms));
    }
    std::unique_ptr<Child> again;
    // Tab moves to いいえ and space presses it.
    const std::string window = StartAndAnswerOffer(again, program, folder, expected.size(), "Tab space");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(CloseAndEnd(*again, window, 15000ms));
    EXPECT_EQ(folder.read(dayFile), "saved");
    // 110905.unsaved-<id> becomes 110905.kept-<id>, as the README says.
    std::string kept = recoveryName;
    // 9 is the length of ".unsaved-".
    kept.replace(kept.find(".unsaved-"), 9, ".kept-");
    EXPECT_EQ(Named(folder, ".kept-"), std::vector<std::string>{kept});
    EXPECT_EQ(folder.read(kept), expected);

    Child third({program}, Environment(), folder.path());
    const std::string thirdWindow = WaitForDiaryWindow(third);
    ASSERT_FALSE(thirdWindow.empty());
    // The log still holds only the second start's offer, so the third start showed no box;
    // Boxes(1) returns at once because that line is already there.
    EXPECT_EQ(Boxes(1).size(), 1u) << "offered again";
    EXPECT_TRUE(CloseAndEnd(third, thirdWindow, 15000ms));
}

TEST_F(Recovery, TwoProgramsOnOneFolderLeaveEachOthersRecoveryFileAlone) {
    TempDir folder;
    const std::string program = Install(folder.path());
    const std::string dayFile = TodayKey() + ".txt";
    // Both programs run on the same folder at once.
    Child first({program}, Environment(), folder.path());
    const std::string firstText = TypeUntilKept(first, folder, "", "first");
    ASSERT_FALSE(HasFailure());
    const std::string firstWindow = WaitForDiaryWindow(first);

    Child second({program}, Environment(), folder.path());
    // Both windows have the same title, so the second one is told apart by its id.
    const std::string secondWindow = WaitForAnotherDiaryWindow(second, firstWindow);
    ASSERT_FALSE(secondWindow.empty()) << "the second program's window did not appear";
    // The first program is still running, so its recovery file must not be offered to the second.
    EXPECT_TRUE(Boxes(0, 0ms).empty()) << "the running program's text was offered";
    TypeAtEnd(secondWindow, "second");
    // The first program never saved, so the second one's whole text is just "second".
    ASSERT_FALSE(WaitForRecovery(folder, "second").empty());
    EXPECT_EQ(Named(folder, ".unsaved-").size(), 2u);

    ASSERT_TRUE(CloseAndEnd(second, secondWindow, 15000ms));
    EXPECT_EQ(folder.read(dayFile), "second");
    const std::vector<std::string> left = Named(folder, ".unsaved-");
    ASSERT_EQ(left.size(), 1u) << "the second program took the first one's file, or left its own";
    // Closing the second program removed only its own recovery file.
    EXPECT_EQ(Read(folder, left[0]), firstText);

    // The first program's text was begun before the second one's save: restoring it must not
    // write over that save unseen.
    ::kill(first.pid(), SIGKILL);
    ASSERT_TRUE(first.waitExit(15000ms));
    // The day file was saved by the second program after the first one's text was begun, so the
    // offer carries the extra warning (changed = true).
    std::unique_ptr<Child> third;
    const std::string window =
        StartAndAnswerOffer(third, program, folder, firstText.size(), "Return", 0, true);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(CloseAndEnd(*third, window, 15000ms));
    EXPECT_EQ(folder.read(dayFile), firstText);
    // The second program's save survives as an outside copy while the restored text takes the day
    // file.
    EXPECT_EQ(OutsideCopies(folder), std::vector<std::string>{"second"});
}

TEST_F(Recovery, KilledWhileTypingThenAnotherProgramSavesThenYesKeepsBothTexts) {
    TempDir folder;
    const std::string program = Install(folder.path());
    const std::string dayFile = TodayKey() + ".txt";
    folder.write(dayFile, "old line\r\n");
    std::string expected;
    {
        Child app({program}, Environment(), folder.path());
        expected = TypeUntilKept(app, folder, "old line\r\n", "typed by A");
        ASSERT_FALSE(HasFailure());
        ::kill(app.pid(), SIGKILL);
        ASSERT_TRUE(app.waitExit(15000ms));
    }
    // Another program (or a sync tool bringing another machine's save) replaces the day file.
    folder.write(".sync.tmp", "saved by B\r\n");
    // A rename replaces the day file in one step, as a sync tool or another program would.
    std::filesystem::rename(folder.file(".sync.tmp"), folder.file(dayFile));

    std::unique_ptr<Child> again;
    const std::string window =
        StartAndAnswerOffer(again, program, folder, expected.size(), "Return", 0, true);
    ASSERT_FALSE(window.empty());
    // Before the close the day file still holds the other program's save.
    EXPECT_EQ(folder.read(dayFile), "saved by B\r\n") << "the day file changed before Save or the close";
    ASSERT_TRUE(CloseAndEnd(*again, window, 15000ms));
    EXPECT_EQ(folder.read(dayFile), expected);
    EXPECT_EQ(OutsideCopies(folder), std::vector<std::string>{"saved by B\r\n"});
    EXPECT_TRUE(Named(folder, ".unsaved-").empty());
}

TEST_F(Recovery, GarbageRecoveryFilesAreReportedLeftAloneAndAnyBytesAreOfferedExactly) {
    TempDir folder;
    const std::string program = Install(folder.path());
    // All 256 byte values, to check the offer counts and keeps the bytes exactly.
    std::string everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte += static_cast<char>(b);
    const std::string badName = "991399.unsaved-1-abcdef";
    // A directory named like a recovery file cannot be read as one.
    const std::string directory = TodayKey() + ".unsaved-2-abcdef";
    const std::string bytesName = TodayKey() + ".unsaved-3-abcdef";
    folder.write(badName, "\xff\xfe garbage");
    std::filesystem::create_directory(folder.file(directory));
    folder.write(bytesName, everyByte);

    std::unique_ptr<Child> app;
    app = std::make_unique<Child>(std::vector<std::string>{program}, Environment(), folder.path());
    const std::string offer = WaitForWindow(*app, "確認", 15000ms);
    ASSERT_FALSE(offer.empty()) << "the readable one was not offered";
    EXPECT_EQ(Boxes(1).at(0), OfferLine(TodayKey() + ".txt", 256));
    // いいえ, so the readable file must end up under its kept name.
    ASSERT_TRUE(Answer(offer, "確認", "Tab space"));
    // Two reports follow, one for each unreadable entry; their order is not fixed.
    for (int i = 0; i < 2; ++i) {
        const std::string report = WaitForWindow(*app, "エラー", 15000ms);
        ASSERT_FALSE(report.empty()) << "report " << i << " missing";
        ASSERT_TRUE(Answer(report, "エラー", "Return"));
    }
    const std::vector<std::string> boxes = Boxes(3);
    ASSERT_EQ(boxes.size(), 3u);
    std::vector<std::string> reports(boxes.begin() + 1, boxes.end());
    // Sorted and searched because the reports may come in either order.
    std::sort(reports.begin(), reports.end());
    for (const std::string& name : {directory, badName}) {
        const std::string line = "エラー\t保存されていない本文のファイル: " + name +
                                 " を読み込めません。\\nこのファイルには手を付けずに残します。";
        EXPECT_NE(std::find(reports.begin(), reports.end(), line), reports.end()) << line;
    }
    const std::string window = WaitForDiaryWindow(*app);
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(CloseAndEnd(*app, window, 15000ms));
    // Both unreadable entries stay as they were.
    EXPECT_EQ(folder.read(badName), "\xff\xfe garbage");
    EXPECT_TRUE(std::filesystem::is_directory(folder.file(directory)));
    // The 256-byte file was renamed to its kept name with every byte intact.
    EXPECT_TRUE(folder.read(TodayKey() + ".kept-3-abcdef") == everyByte);
}

} // namespace
