// Two copies of the program at once on one folder, and a day file that another program holds open
// (an exclusive lock, as the diary itself holds a file during an operation): the settings file holds
// the values of the last close, and a held file gives the sharing-violation box instead of a loss.
#include "ProgramRun.h"

#include <sys/file.h>

namespace {

using TwoPrograms = ProgramRun;

// Another program that holds a file open without sharing, for as long as this object lives.
class HeldOpen {
public:
    explicit HeldOpen(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        m_locked = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldOpen() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    bool locked() const { return m_locked; }

private:
    int m_fd;
    bool m_locked = false;
};

long IniValue(const std::string& ini, const std::string& key) {
    std::smatch m;
    if (!std::regex_search(ini, m, std::regex("\r\n" + key + "=(-?[0-9]+)\r\n")))
        return -99999;
    return std::stol(m[1]);
}

TEST_F(TwoPrograms, BothOpenAndCloseAndTheLastCloseLeavesItsPlacement) {
    TempDir folder;
    const std::string program = Install(folder.path());
    Child first({program}, Environment(), folder.path());
    const std::string firstWindow = WaitForDiaryWindow(first);
    ASSERT_FALSE(firstWindow.empty()) << "the first program's window did not appear";

    Child second({program}, Environment(), folder.path());
    const std::string secondWindow = WaitForAnotherDiaryWindow(second, firstWindow);
    ASSERT_FALSE(secondWindow.empty()) << "the second program's window did not appear";
    EXPECT_TRUE(first.running());

    // The second one is moved and resized, and closed last: its placement must be the one kept.
    // A window places itself once more when its frame arrives, which can undo a resize made
    // before; so the resize is made again until it holds.
    std::optional<Box> placed;
    WaitFor(
        [&] {
            placed = OuterOf(secondWindow);
            if (placed && placed->w != 640)
                return true;
            Capture("xdotool windowsize --sync " + secondWindow + " 700 520");
            Capture("xdotool windowmove --sync " + secondWindow + " 37 45");
            return false;
        },
        15000ms);
    ASSERT_TRUE(placed.has_value());
    ASSERT_NE(placed->w, 640) << "the window manager did not resize the second window";

    ASSERT_TRUE(CloseAndEnd(first, firstWindow, 15000ms)) << "the first program did not end normally";
    const std::optional<Box> last = OuterOf(secondWindow);
    ASSERT_TRUE(last.has_value());
    ASSERT_TRUE(CloseAndEnd(second, secondWindow, 15000ms)) << "the second program did not end normally";

    const std::string ini = folder.read("hiyomicho.ini");
    EXPECT_EQ(IniValue(ini, "Left"), last->x) << ini;
    EXPECT_EQ(IniValue(ini, "Top"), last->y) << ini;
    EXPECT_EQ(IniValue(ini, "Right"), last->x + last->w) << ini;
    EXPECT_EQ(IniValue(ini, "Bottom"), last->y + last->h) << ini;
    EXPECT_NE(ini.find("\r\nDate=" + TodayKey() + "\r\n"), std::string::npos) << ini;
    // Whole: each key once, nothing torn.
    for (const char* key : {"Left=", "Top=", "Right=", "Bottom=", "Show=", "Date="}) {
        std::size_t n = 0;
        for (std::size_t at = ini.find(key); at != std::string::npos; at = ini.find(key, at + 1))
            ++n;
        EXPECT_EQ(n, 1u) << key << " in " << ini;
    }
    for (const std::string& entry : folder.entries()) {
        EXPECT_TRUE(entry == "hiyomicho" || entry == "hiyomicho.ini" || entry == TodayKey() + ".txt")
            << "left behind: " << entry;
    }
}

TEST_F(TwoPrograms, DayFileHeldOpenAtStartGivesTheSharingViolationBoxAndIsLeftAlone) {
    TempDir folder;
    const std::string program = Install(folder.path());
    const std::string dayFile = TodayKey() + ".txt";
    folder.write(dayFile, "held text");
    HeldOpen holder(folder.file(dayFile));
    ASSERT_TRUE(holder.locked());

    Child app({program}, Environment(), folder.path());
    const std::string box = WaitForWindow(app, "hiyomicho", 15000ms);
    ASSERT_FALSE(box.empty()) << "no error box at start";
    EXPECT_EQ(Boxes(1), std::vector<std::string>{"hiyomicho\t" + dayFile +
                                                 " へのアクセス中に共有違反が発生しました。"});
    ASSERT_TRUE(Dismiss(box));

    // The program goes on with its window and ends normally; the held file is not touched.
    const std::string window = WaitForDiaryWindow(app);
    ASSERT_FALSE(window.empty()) << "the diary window did not appear after the box";
    EXPECT_TRUE(CloseAndEnd(app, window, 15000ms));
    EXPECT_EQ(folder.read(dayFile), "held text");
}

// A failed first load keeps its day: what is typed after the box is never dropped, the held file
// is never written over, and once it can be read its text is kept in a copy before the typed text
// is written. The settings file keeps the last day that was shown.
TEST_F(TwoPrograms, TextTypedAfterAFailedStartIsKeptAndTheHeldFileNeverOverwrittenUnseen) {
    TempDir folder;
    const std::string program = Install(folder.path());
    const std::string dayFile = TodayKey() + ".txt";
    folder.write(dayFile, "held text");
    folder.write("hiyomicho.ini", "[Info]\r\nDate=110905\r\n");
    const auto boxShown = [] {
        return !Capture("xdotool search --onlyvisible --name '^hiyomicho$'").empty();
    };
    {
        HeldOpen holder(folder.file(dayFile));
        ASSERT_TRUE(holder.locked());
        Child app({program}, Environment(), folder.path());
        const std::string box = WaitForWindow(app, "hiyomicho", 15000ms);
        ASSERT_FALSE(box.empty()) << "no error box at start";
        ASSERT_TRUE(Dismiss(box));
        const std::string window = WaitForDiaryWindow(app);
        ASSERT_FALSE(window.empty());
        TypeAtEnd(window, "typed after the box");
        // The close's save meets the held file again: the box says so.
        PressUntil(window, "Escape", boxShown, 15000ms);
        const std::string closeBox = WaitForWindow(app, "hiyomicho", 15000ms);
        ASSERT_FALSE(closeBox.empty()) << "the close wrote nothing and said nothing";
        EXPECT_TRUE(Dismiss(closeBox));
        EXPECT_TRUE(EndedNormally(app, 10000ms));
    }
    EXPECT_EQ(folder.read(dayFile), "held text");
    EXPECT_NE(folder.read("hiyomicho.ini").find("Date=110905\r\n"), std::string::npos)
        << "a day never shown replaced the last one that was";

    // The next start offers the typed text; saved, it keeps the file's text in a copy first.
    Child again({program}, Environment(), folder.path());
    const std::string offer = WaitForWindow(again, "確認", 15000ms);
    ASSERT_FALSE(offer.empty()) << "the typed text was kept nowhere";
    const std::vector<std::string> boxes = Boxes(3);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(
        boxes[2],
        "確認\t保存されていない本文が見つかりました (" + dayFile + ", 19 byte)。\\n" + dayFile +
            " がこの本文を書き始めたあとで変更されたかどうか分かりません。\\n復元して保存すると、いまの " +
            dayFile + " の本文はコピーに残します。\\n復元しますか?");
    ASSERT_TRUE(PressUntil(
        offer, "Return",
        [&] {
            return Capture("xdotool search --onlyvisible --name '^確認$'").find(offer) == std::string::npos;
        },
        15000ms));
    const std::string window = WaitForDiaryWindow(again);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(CloseAndEnd(again, window, 15000ms));
    EXPECT_EQ(folder.read(dayFile), "typed after the box");
    std::vector<std::string> copies;
    for (const std::string& name : folder.entries()) {
        if (name.rfind(TodayKey() + ".outside-", 0) == 0)
            copies.push_back(folder.read(name));
    }
    EXPECT_EQ(copies, std::vector<std::string>{"held text"});
}

TEST_F(TwoPrograms, DayFileHeldOpenWhenTheWindowClosesGivesTheSharingViolationBox) {
    TempDir folder;
    const std::string program = Install(folder.path());
    const std::string dayFile = TodayKey() + ".txt";
    folder.write(dayFile, "old text");

    Child app({program}, Environment(), folder.path());
    const std::string window = WaitForDiaryWindow(app);
    ASSERT_FALSE(window.empty());
    {
        HeldOpen holder(folder.file(dayFile));
        ASSERT_TRUE(holder.locked());
        // Closing saves.
        PressUntil(
            window, "Escape",
            [&] { return !Capture("xdotool search --onlyvisible --name '^hiyomicho$'").empty(); }, 15000ms);
        const std::string box = WaitForWindow(app, "hiyomicho", 15000ms);
        ASSERT_FALSE(box.empty()) << "no error box when the save at closing met the held file";
        EXPECT_EQ(Boxes(1), std::vector<std::string>{"hiyomicho\t" + dayFile +
                                                     " へのアクセス中に共有違反が発生しました。"});
        EXPECT_EQ(folder.read(dayFile), "old text");
        EXPECT_TRUE(Dismiss(box));
    }
    EXPECT_TRUE(EndedNormally(app, 10000ms));
    EXPECT_EQ(folder.read(dayFile), "old text");
    EXPECT_NE(folder.read("hiyomicho.ini").find("Date=" + TodayKey()), std::string::npos)
        << "the placement and the day key are stored before the save";
}

// Two programs on one folder are each other's outside writer: one's save is shown by the other at
// once, and when both edited the day, the last close keeps the other's text in a copy.
TEST_F(TwoPrograms, EachFollowsTheOthersSaveAndNeitherUndoesTheOther) {
    TempDir folder;
    const std::string program = Install(folder.path());
    const std::string dayFile = TodayKey() + ".txt";
    const auto copies = [&] {
        std::vector<std::string> found;
        for (const std::string& name : folder.entries()) {
            if (name.find(".outside-") != std::string::npos)
                found.push_back(name);
        }
        return found;
    };
    folder.write(dayFile, "first");

    // A saves by closing; B, unedited, shows A's text, so its edit goes on after it.
    {
        Child a({program}, Environment(), folder.path());
        const std::string aWindow = WaitForDiaryWindow(a);
        ASSERT_FALSE(aWindow.empty());
        Child b({program}, Environment(), folder.path());
        const std::string bWindow = WaitForAnotherDiaryWindow(b, aWindow);
        ASSERT_FALSE(bWindow.empty());
        TypeAtEnd(aWindow, " A");
        ASSERT_TRUE(CloseAndEnd(a, aWindow, 15000ms));
        EXPECT_EQ(folder.read(dayFile), "first A");
        TypeAtEnd(bWindow, " B");
        ASSERT_TRUE(CloseAndEnd(b, bWindow, 15000ms));
        EXPECT_EQ(folder.read(dayFile), "first A B");
        EXPECT_TRUE(copies().empty());
    }

    // Both edit the same day: the last close writes its text and keeps the other's.
    {
        Child a({program}, Environment(), folder.path());
        const std::string aWindow = WaitForDiaryWindow(a);
        ASSERT_FALSE(aWindow.empty());
        Child b({program}, Environment(), folder.path());
        const std::string bWindow = WaitForAnotherDiaryWindow(b, aWindow);
        ASSERT_FALSE(bWindow.empty());
        TypeAtEnd(aWindow, " A2");
        TypeAtEnd(bWindow, " B2");
        ASSERT_TRUE(CloseAndEnd(a, aWindow, 15000ms));
        ASSERT_TRUE(CloseAndEnd(b, bWindow, 15000ms));
        EXPECT_EQ(folder.read(dayFile), "first A B B2");
        const std::vector<std::string> kept = copies();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(folder.read(kept[0]), "first A B A2");
    }
}

} // namespace
