// The diary window at work: the start, typing, day picks, Save, Clear, Delete and their boxes,
// closing, and file errors, each against the real working folder.
#include "ChildProcess.h"
#include "DiaryFolder.h"
#include "ModalRun.h"
#include "MonthCalendar.h"
#include "OpenDiary.h"
#include "SmallTmpfs.h"
#include "SystemMetrics.h"
#include "resource.h"

#include <QCalendarWidget>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <sys/file.h>
#include <sys/stat.h>

namespace {

// The same text that Size(0) gives, kept as a constant for the fresh-start check.
const QString kSizeZero = QStringLiteral("ファイルサイズ： 0 byte");

// The size label as the window should show it; the expectations below count a line break as two
// bytes and 日 as two, so "abc", Return and 日 read 3, 5 and 7.
QString Size(std::size_t bytes) {
    return QStringLiteral("ファイルサイズ： %1 byte").arg(bytes);
}
// The count label as the window should show it for a given number of day files.
QString Count(int files) {
    return QStringLiteral("日記数： %1 file").arg(files);
}

// Every file failure in these tests is reported in this one form: the file's message, the caption
// hiyomicho, a stop icon and a single OK.
ShownBox ErrorBox(const QString& text) {
    return {text, QStringLiteral("hiyomicho"), MB_ICONSTOP | MB_OK};
}
ShownBox AccessDenied(const char* name) {
    return ErrorBox(QStringLiteral("%1 へのアクセスは拒否されました。").arg(QLatin1String(name)));
}
// The question Delete asks first; the fixture's `answer` decides what it gets back.
ShownBox Confirmation(const char* key) {
    return {QStringLiteral("ファイル: %1.txt を削除しますか?").arg(QLatin1String(key)),
            QStringLiteral("確認"), MB_YESNO | MB_ICONQUESTION};
}
// Shown after a Delete answered yes has removed the file.
ShownBox Done(const char* key) {
    return {QStringLiteral("ファイル: %1.txt を削除しました").arg(QLatin1String(key)), QStringLiteral("確認"),
            MB_OK | MB_ICONINFORMATION};
}
// Shown by Delete instead of the question when the day has no file.
ShownBox NotFound(const char* key) {
    return {QStringLiteral("ファイル: %1.txt は存在しません").arg(QLatin1String(key)),
            QStringLiteral("エラー"), MB_OK | MB_ICONWARNING};
}

// Another program holding a day file open without sharing (an exclusive lock), until it goes.
class LockHolder {
public:
    // The shell's descriptor carries the lock into `sleep`, one process that holds it until killed.
    explicit LockHolder(const std::string& path)
        : m_child({"sh", "-c", "exec 9<\"$0\" && flock -x 9 && exec sleep 60", path}, {}) {
        // Locked once a lock of our own on another open of the file is refused.
        const auto end = std::chrono::steady_clock::now() + 15s;
        // Polls for up to 15 seconds, because the child takes the lock at some point after it is
        // started.
        while (std::chrono::steady_clock::now() < end) {
            // A fresh open gives a separate open file description, so flock on it conflicts with
            // the child's lock even though both are in view of this process.
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            // LOCK_NB makes a refusal come back at once instead of waiting for the child to let
            // go.
            const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            // Closing drops our own lock when we got one, so the child can still take it on its
            // next try.
            if (fd >= 0) {
                ::close(fd);
            }
            // A failed open (fd < 0) proves nothing, since the file may not be visible yet; only
            // an open file whose lock is refused counts as locked.
            if (fd >= 0 && !free) {
                m_locked = true;
                return;
            }
            // 20 ms between tries gives about 750 tries before the time runs out.
            std::this_thread::sleep_for(20ms);
        }
    }
    // False when the 15 seconds ran out; Block hands this to an ASSERT_TRUE.
    bool locked() const { return m_locked; }

private:
    // The shell process that holds the lock; it lives as long as this holder.
    Child m_child;
    bool m_locked = false;
};

class DiaryTest : public AskingDiaryFolder {
protected:
    // The file of the day `days` after today.
    static std::string DayFile(int days = 0) {
        // addDays carries over month ends, so DayFile(1) is always the next calendar day.
        const QDate day = Today().addDays(days);
        // Two digits each for year, month and day, so the days the tests expect as keys 110905 and
        // 110906 name 110905.txt and 110906.txt.
        return day.toString(QStringLiteral("yyMMdd")).toStdString() + ".txt";
    }

    // The focus goes to the calendar first, so the arrow key moves its selection, which the window
    // treats as a pick.
    static void CalendarKey(OpenDiary& diary, Qt::Key key) {
        diary.m_calendar.GetSafeHwnd()->setFocus();
        QTest::keyClick(KeyTarget(diary), key);
    }
    // Read from the static controls themselves, so a test sees only what the panel shows.
    static QString SizeLabel(OpenDiary& diary) { return diary.m_staticSize.GetWindowText(); }
    static QString CountLabel(OpenDiary& diary) { return diary.m_staticCount.GetWindowText(); }
};

TEST_F(DiaryTest, FreshStartShowsTodayEmptyAndClosingLeavesAnEmptyDayFileAndTheSettings) {
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    // Starts non-empty so that the empty-text check fails if the lambda never ran.
    std::string text = "not read";
    QString size, count;
    QDate selected;
    QRect outer;
    // The lambda runs while the window is modal; when RunModal returns the window has closed, and
    // the checks after it see what the close wrote.
    RunModal(diary, [&] {
        text = diary.m_editBody.GetText();
        size = SizeLabel(diary);
        count = CountLabel(diary);
        selected = diary.m_calendar.GetCurSel();
        // Taken while the window is open, to compare against the rectangle the close stores.
        outer = diary.GetWindowRect();
    });
    EXPECT_EQ(text, "");
    EXPECT_EQ(size, kSizeZero);
    EXPECT_EQ(count, Count(0));
    EXPECT_EQ(selected, Today());
    EXPECT_EQ(diary.m_strDayKey, kTodayKey);
    // A fresh start asks nothing and reports nothing.
    EXPECT_TRUE(shown.empty());

    // Closing saved the empty text and stored the six keys, in order.
    EXPECT_EQ(folder.entries().size(), 2u);
    // The two entries are this empty day file and the settings file.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.file(DayFile())));
    EXPECT_EQ(std::filesystem::file_size(folder.file(DayFile())), 0u);
    // Right and Bottom are worked out as left + width and top + height, because QRect::right() is
    // one less; a window at 40 that is 600 wide stores Right=640.
    const std::string expected =
        "[Window]\r\nLeft=" + std::to_string(outer.left()) + "\r\nTop=" + std::to_string(outer.top()) +
        "\r\nRight=" + std::to_string(outer.left() + outer.width()) +
        "\r\nBottom=" + std::to_string(outer.top() + outer.height()) + "\r\nShow=1\r\n";
    const std::string settings = folder.read("hiyomicho.ini");
    // The [Window] section must come first, with exactly these keys and CRLF line ends.
    EXPECT_EQ(settings.substr(0, expected.size()), expected);
    // [Info] comes after the window section and holds the day key that was shown.
    EXPECT_NE(settings.find("[Info]\r\nDate=110905\r\n", expected.size()), std::string::npos) << settings;

    // The next start counts that file.
    OpenDiary again;
    AfxGetApp()->m_pMainWnd = &again;
    // The second window's count reads 1, because the first close created the day file.
    RunModal(again, [&] { count = CountLabel(again); });
    EXPECT_EQ(count, Count(1));
}

TEST_F(DiaryTest, StartLoadsTodaysFileByteForByteAndClosingWritesItBackUnchanged) {
    // Read in binary so that CR, LF and zero bytes reach the check unaltered.
    std::ifstream in(HIYOMICHO_TEST_DATA "/store/every-kind-of-byte.txt", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_NE(bytes.find('\0'), std::string::npos); // zero bytes are kept, not dropped
    folder.write(DayFile(), bytes);
    // Two .txt files that are not named like a day.
    folder.write("notes.txt", "x");
    folder.write("readme.txt", "x");
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::string text;
    QString size, count;
    RunModal(diary, [&] {
        text = diary.m_editBody.GetText();
        size = SizeLabel(diary);
        count = CountLabel(diary);
    });
    EXPECT_TRUE(text == bytes);
    EXPECT_EQ(size, Size(bytes.size()));
    // Three .txt files are present but the label reads 2, so the count does not take every .txt
    // file.
    EXPECT_EQ(count, Count(2));
    // Closing with nothing typed writes the loaded bytes back exactly.
    EXPECT_TRUE(folder.read(DayFile()) == bytes);
}

TEST_F(DiaryTest, EveryEditRefreshesThePanelFromTheTextBoxAndTheFolder) {
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::vector<QString> sizes;
    QString countAfterNewFile;
    RunModal(diary, [&] {
        Type(diary, QStringLiteral("abc"));
        sizes.push_back(SizeLabel(diary));
        // Return adds a CR LF pair: 3 bytes become 5.
        QTest::keyClick(KeyTarget(diary), Qt::Key_Return);
        sizes.push_back(SizeLabel(diary));
        folder.write("110101.txt", "x"); // seen at the next edit, not before
        // The count is pushed into the same list as the sizes; it still reads 0, because nothing
        // has refreshed it since the file appeared.
        sizes.push_back(CountLabel(diary));
        // 日 adds two bytes: 5 becomes 7, and this edit also recounts the folder.
        Type(diary, QStringLiteral("日"));
        sizes.push_back(SizeLabel(diary));
        countAfterNewFile = CountLabel(diary);
        // Backspace takes the whole character off, so the size goes from 7 back to 5.
        QTest::keyClick(KeyTarget(diary), Qt::Key_Backspace);
        sizes.push_back(SizeLabel(diary));
    });
    EXPECT_EQ(sizes, (std::vector<QString>{Size(3), Size(5), Count(0), Size(7), Size(5)}));
    EXPECT_EQ(countAfterNewFile, Count(1));
    // The close saved the text with its line break stored as CR LF.
    EXPECT_EQ(folder.read(DayFile()), "abc\r\n");
}

TEST_F(DiaryTest, PickAfterEditsAnsweredNoLoadsTheDayDiscardingThemAndTheSameDayReloads) {
    folder.write(DayFile(), "today");
    folder.write(DayFile(1), "tomorrow\r\n");
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::vector<std::string> texts;
    std::vector<std::string> keys;
    std::vector<QString> sizes;
    LRESULT pickResult = -1;
    RunModal(diary, [&] {
        Type(diary, QStringLiteral("edit"));
        // The typed "edit" makes the pick ask about saving today; with the fixture's own answer
        // nothing is saved and tomorrow's file loads.
        CalendarKey(diary, Qt::Key_Right); // a keyboard move is a pick
        texts.push_back(diary.m_editBody.GetText());
        keys.push_back(diary.m_strDayKey);
        // "tomorrow\r\n" is 10 bytes.
        sizes.push_back(SizeLabel(diary));

        Type(diary, QStringLiteral("lost"));
        // The today link is a pick of today; the typed "lost" raises the question for 110906
        // first.
        QTest::mouseClick(diary.m_calendar.Calendar()->todayLink(), Qt::LeftButton);
        texts.push_back(diary.m_editBody.GetText());
        keys.push_back(diary.m_strDayKey);

        // Even though the day does not change, the edit makes the pick ask again and then reload
        // the file.
        Type(diary, QStringLiteral("lost again")); // the same day picked again reloads
        QTest::mouseClick(diary.m_calendar.Calendar()->todayLink(), Qt::LeftButton);
        texts.push_back(diary.m_editBody.GetText());
        // "today" is 5 bytes.
        sizes.push_back(SizeLabel(diary));

        // A select notice sent straight to the window, with no edits since the reload; its handler
        // returns 0.
        pickResult = diary.SendMessage(Message::Notify(IDC_CALENDAR, MCN_SELECT));
    });
    EXPECT_EQ(texts, (std::vector<std::string>{"tomorrow\r\n", "today", "today"}));
    EXPECT_EQ(keys, (std::vector<std::string>{"110906", "110905"}));
    EXPECT_EQ(sizes, (std::vector<QString>{Size(10), Size(5)}));
    EXPECT_EQ(pickResult, 0);
    EXPECT_EQ(folder.read(DayFile(1)), "tomorrow\r\n"); // いいえ saves nothing
    EXPECT_EQ(folder.read(DayFile()), "today");
    // The last pick found the text as its day file holds it: no question.
    EXPECT_EQ(shown, (std::vector<ShownBox>{SaveQuestion("110905"), SaveQuestion("110906"),
                                            SaveQuestion("110905")}));
}

TEST_F(DiaryTest, ScrollingToAnotherMonthChangesNothingAndSaveWritesTheDayShown) {
    folder.write(DayFile(), "today");
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::string text;
    QString size;
    RunModal(diary, [&] {
        // "today!" is 6 bytes.
        Type(diary, QStringLiteral("!"));
        QCalendarWidget* calendar = diary.m_calendar.Calendar()->calendarWidget();
        // Paging the calendar only changes the month it displays; it is not a pick, so no question
        // is asked and the day key stays today.
        calendar->showNextMonth();
        calendar->showNextMonth();
        text = diary.m_editBody.GetText();
        size = SizeLabel(diary);
        // Save writes the day whose text is shown, not a day from the month now displayed.
        Click(diary, IDC_SAVE);
    });
    EXPECT_EQ(text, "today!");
    EXPECT_EQ(size, Size(6));
    EXPECT_EQ(diary.m_strDayKey, kTodayKey);
    EXPECT_EQ(folder.read(DayFile()), "today!");
    // Only the day file and the settings: paging created no file for another month.
    EXPECT_EQ(folder.entries().size(), 2u);
}

TEST_F(DiaryTest, SaveWritesTheTextAndLeavesThePanelAsItWas) {
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::string saved;
    QString size, count;
    bool running = false;
    RunModal(diary, [&] {
        Type(diary, QStringLiteral("ab"));
        // The text becomes "ab\r\nc", 5 bytes, the size the panel shows before Save.
        QTest::keyClick(KeyTarget(diary), Qt::Key_Return);
        Type(diary, QStringLiteral("c"));
        Click(diary, IDC_SAVE);
        saved = folder.read(DayFile());
        size = SizeLabel(diary);
        count = CountLabel(diary); // the new file is not counted until the next refresh
        // Save keeps the window running instead of closing it.
        running = diary.IsModalRunning();
    });
    EXPECT_EQ(saved, "ab\r\nc");
    EXPECT_EQ(size, Size(5));
    EXPECT_EQ(count, Count(0));
    EXPECT_TRUE(running);
    // A successful Save shows no box.
    EXPECT_TRUE(shown.empty());
}

TEST_F(DiaryTest, ClearEmptiesTheTextBoxOnlyAndAPickAfterItKeepsTheFile) {
    folder.write(DayFile(), "keep");
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::string textAfterClear, textAfterPick;
    QString size, count;
    RunModal(diary, [&] {
        // "keep!" is 5 bytes, the size the panel then shows.
        Type(diary, QStringLiteral("!"));
        // Clear empties the text box without touching the file or the panel.
        Click(diary, IDC_CLEAR);
        textAfterClear = diary.m_editBody.GetText();
        size = SizeLabel(diary);
        count = CountLabel(diary);
        // The empty box no longer matches the file, so this pick asks about saving; with the
        // fixture's answer, the file is reloaded as "keep".
        QTest::mouseClick(diary.m_calendar.Calendar()->todayLink(), Qt::LeftButton);
        textAfterPick = diary.m_editBody.GetText();
        Click(diary, IDC_CLEAR); // then closing saves the empty text
    });
    EXPECT_EQ(textAfterClear, "");
    EXPECT_EQ(size, Size(5)); // the panel keeps its figures
    EXPECT_EQ(count, Count(1));
    EXPECT_EQ(textAfterPick, "keep");
    // The close saved the empty text without asking.
    EXPECT_EQ(folder.read(DayFile()), "");
    EXPECT_EQ(shown, std::vector<ShownBox>{SaveQuestion("110905")}); // Clear is an edit like any other
}

struct DeleteCase {
    // Used as the test name and printed by PrintTo.
    const char* name;
    // Whether the day file exists before the window starts.
    bool fileExists;
    // The reply the fixture gives to Delete's question.
    int answer;
    std::vector<ShownBox> boxes;
    // The text box after Delete: emptied only when the file was removed.
    const char* textAfter;
    // How many day files the count label shows right after Delete.
    int countAfter;
};

// Makes gtest print a case by its name instead of dumping its fields.
void PrintTo(const DeleteCase& c, std::ostream* out) {
    *out << c.name;
}

class DiaryDeleteTest : public DiaryTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DiaryDeleteTest, DeleteAsksRemovesRefreshesThenEmpties) {
    const DeleteCase& c = GetParam();
    // A second day file, so the count differs depending on whether today's file goes.
    folder.write("110101.txt", "another day");
    if (c.fileExists) {
        folder.write(DayFile(), "abc\r\nde");
    }
    // Set before the window starts so Delete's question gets this reply.
    answer = c.answer;
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::string text;
    QString size, count;
    RunModal(diary, [&] {
        diary.m_editBody.SetText("abc\r\nde");
        // "abc\r\nde!" is 8 bytes, and this edit refreshes the panel.
        Type(diary, QStringLiteral("!")); // the panel now shows 8 bytes
        Click(diary, IDC_DELETE);
        text = diary.m_editBody.GetText();
        size = SizeLabel(diary);
        count = CountLabel(diary);
        // The box is emptied by hand, so the close writes an empty day file in every case,
        // whatever Delete did.
        diary.m_editBody.SetText("");
        diary.m_editBody.GetSafeHwnd()->setFocus();
    });
    EXPECT_EQ(shown, c.boxes);
    EXPECT_EQ(text, c.textAfter);
    // After a removal Delete empties the text but the size label keeps its figure.
    EXPECT_EQ(size, Size(8)); // the size of the text before it was emptied
    EXPECT_EQ(count, Count(c.countAfter));
    EXPECT_EQ(diary.m_strDayKey, kTodayKey);
    EXPECT_EQ(folder.read(DayFile()), ""); // the close saves the emptied box in every case
}

INSTANTIATE_TEST_SUITE_P(
    Table, DiaryDeleteTest,
    ::testing::Values(DeleteCase{"yes_removes", true, IDYES, {Confirmation("110905"), Done("110905")}, "", 1},
                      DeleteCase{"no_changes_nothing", true, IDNO, {Confirmation("110905")}, "abc\r\nde!", 2},
                      DeleteCase{"no_day_file", false, IDYES, {NotFound("110905")}, "abc\r\nde!", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiaryTest, MaximisedOrMinimisedCloseStoresTheShowStateAndTheNormalRectangle) {
    // Each state gets a fresh window, and each close rewrites the settings.
    for (const int show : {SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED}) {
        OpenDiary diary;
        AfxGetApp()->m_pMainWnd = &diary;
        RunModal(diary, [&] {
            // The normal rectangle: 40 + 600 gives Right=640 and 50 + 420 gives Bottom=470.
            diary.MoveWindow(40, 50, 600, 420, true);
            Pump(20);
            diary.ShowWindow(show);
            // Waits until the window reports the new state, so the close sees it.
            PumpUntil([&] { return diary.GetWindowPlacement().showCmd == show; }, 2000);
        });
        const std::string settings = folder.read("hiyomicho.ini");
        // The close stores the normal rectangle set above, not the maximised or minimised one,
        // together with the show command.
        EXPECT_NE(
            settings.find("Left=40\r\nTop=50\r\nRight=640\r\nBottom=470\r\nShow=" + std::to_string(show)),
            std::string::npos)
            << settings;
    }
}

TEST_F(DiaryTest, MinimisedWindowPaintsItsIconCentred) {
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    QImage painted, icon;
    QPoint at;
    QIcon dragIcon;
    RunModal(diary, [&] {
        diary.MoveWindow(40, 50, 601, 421, true); // odd sizes: the halves are truncated
        Pump(20);
        diary.ShowWindow(SW_SHOWMINIMIZED);
        PumpUntil([&] { return diary.IsIconic(); }, 2000);
        QWidget* window = diary.GetSafeHwnd();
        painted = QImage(window->size(), QImage::Format_ARGB32_Premultiplied);
        // Black fill, so that any pixel the render leaves alone cannot pass for the icon.
        painted.fill(Qt::black);
        window->render(&painted, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        const int size = GetSystemMetrics(SM_CXICON);
        // Integer division truncates, as the odd sizes above make it do.
        at = QPoint((window->width() - size) / 2, (window->height() - size) / 2);
        icon = QImage(size, size, QImage::Format_ARGB32_Premultiplied);
        // The expected image is the icon drawn over the window's background colour, as the window
        // paints it.
        icon.fill(window->palette().window().color());
        QPainter(&icon).drawPixmap(0, 0, diary.m_hIcon.pixmap(size, size));
        Message query = Message::Plain(WM_QUERYDRAGICON);
        // The window puts its answer to WM_QUERYDRAGICON into the message's icon field.
        diary.SendMessage(query);
        dragIcon = query.icon;
    });
    ASSERT_FALSE(painted.isNull());
    EXPECT_EQ(painted.copy(QRect(at, icon.size())), icon);
    // The same compare one pixel further right must fail, so the match pins the exact centre.
    EXPECT_NE(painted.copy(QRect(at + QPoint(1, 0), icon.size())), icon);
    // The drag icon must be the window's own icon object.
    EXPECT_EQ(dragIcon.cacheKey(), diary.m_hIcon.cacheKey());
}

// ---- File errors: the handler ends, the box says why, the window goes on, nothing is overwritten.

TEST_F(DiaryTest, ReadOnlyDayFileLoadsButSaveAndDeleteAreDeniedAndItKeepsItsContent) {
    folder.write(DayFile(), "keep");
    ::chmod(folder.file(DayFile()).c_str(), 0444);
    // Yes, so that Delete goes on to remove the file and is refused.
    answer = IDYES;
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::string text;
    bool running = false;
    RunModal(diary, [&] {
        // A read-only file still loads.
        text = diary.m_editBody.GetText();
        Type(diary, QStringLiteral("!"));
        Click(diary, IDC_SAVE);
        Click(diary, IDC_DELETE);
        running = diary.IsModalRunning();
    });
    EXPECT_EQ(text, "keep");
    // The window keeps running after the refused Save and Delete.
    EXPECT_TRUE(running);
    // Save, Delete after its question, and the save at closing.
    EXPECT_EQ(shown, (std::vector<ShownBox>{AccessDenied("110905.txt"), Confirmation("110905"),
                                            AccessDenied("110905.txt"), AccessDenied("110905.txt")}));
    // Neither the refused writes nor the refused removal changed the file.
    EXPECT_EQ(folder.read(DayFile()), "keep");
    // The failed day-file save at closing did not stop the settings from being stored.
    EXPECT_NE(folder.read("hiyomicho.ini").find("Date=110905"), std::string::npos);
}

TEST_F(DiaryTest, DirectoryNamedLikeTheDayFileDeniesSaveAndDelete) {
    answer = IDYES;
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::string text;
    RunModal(diary, [&] {
        // Made after the start, so the load at start has already succeeded.
        std::filesystem::create_directory(folder.file(DayFile()));
        Type(diary, QStringLiteral("abc"));
        Click(diary, IDC_SAVE);
        Click(diary, IDC_DELETE);
        text = diary.m_editBody.GetText();
    });
    EXPECT_EQ(text, "abc");
    // Save, Delete's question, Delete's refusal and the save at closing.
    ASSERT_EQ(shown.size(), 4u);
    // The first and last boxes are checked only for the refusal wording, not for the name they
    // give.
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("へのアクセスは拒否されました。")));
    EXPECT_EQ(shown[1], Confirmation("110905"));
    EXPECT_EQ(shown[2], AccessDenied("110905.txt"));
    EXPECT_TRUE(shown[3].text.contains(QStringLiteral("へのアクセスは拒否されました。")));
    // The directory is neither replaced nor removed.
    EXPECT_TRUE(std::filesystem::is_directory(folder.file(DayFile())));
}

TEST_F(DiaryTest, FullDiskShowsTheDiskFullBoxAndTheCloseStillStoresTheSettings) {
    // A 64k tmpfs that these tests can fill up.
    SmallTmpfs disk("64k");
    if (!disk.mounted()) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    // The diary works in the current folder, so its day files go to the small disk.
    std::filesystem::current_path(disk.dir().path());
    // The earlier content that the failed saves must leave intact.
    disk.dir().write(DayFile(), "old");
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    bool running = false;
    RunModal(diary, [&] {
        Type(diary, QString(200, QLatin1Char('x')));
        // The filler is written in 4096-byte chunks until write stops succeeding, so the disk is
        // full before Save.
        const int fd = ::open(disk.dir().file("filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const std::string chunk(4096, 'f');
        while (::write(fd, chunk.data(), chunk.size()) > 0) {
        }
        ::close(fd);
        // With no room, Save fails and shows the disk-full box.
        Click(diary, IDC_SAVE);
        running = diary.IsModalRunning();
    });
    EXPECT_TRUE(running);
    // The close retries the save and fails the same way, giving the second box.
    ASSERT_EQ(shown.size(), 2u); // Save, then the save at closing
    for (const ShownBox& box : shown) {
        EXPECT_TRUE(box.text.contains(QStringLiteral("ディスクがいっぱい"))) << box;
        EXPECT_TRUE(box.text.contains(QStringLiteral("110905.txt"))) << box;
        EXPECT_EQ(box.caption, QStringLiteral("hiyomicho"));
    }
    // A failed save leaves the old bytes whole rather than a truncated file.
    EXPECT_EQ(disk.dir().read(DayFile()), "old");
    EXPECT_NE(folder.read("hiyomicho.ini").find("Date=110905"), std::string::npos);
    // Puts the working folder back for the fixture.
    std::filesystem::current_path(folder.path());
}

enum class Blocker { Directory, Lock };

struct BlockedCase {
    const char* name;
    Blocker blocker;
    // A message with %1 where the file name goes.
    QString boxText;
};

void PrintTo(const BlockedCase& c, std::ostream* out) {
    *out << c.name;
}

class DiaryBlockedLoadTest : public DiaryTest, public ::testing::WithParamInterface<BlockedCase> {
protected:
    // Makes the day file unreadable in the case's way; false when the machine cannot.
    bool Block(const std::string& name) {
        // The day file is replaced by a directory of that name; false when it cannot be created.
        if (GetParam().blocker == Blocker::Directory) {
            return std::filesystem::create_directory(folder.file(name));
        }
        folder.write(name, "locked away");
        // Kept in the fixture so the lock lasts for the whole test.
        m_lock = std::make_unique<LockHolder>(folder.file(name));
        return m_lock->locked();
    }
    // Describes the blocked file in a form that can be compared: whether it is still a directory,
    // or the locked file's content.
    std::string Blocked(const std::string& name) {
        return GetParam().blocker == Blocker::Directory
                   ? (std::filesystem::is_directory(folder.file(name)) ? "directory" : "not a directory")
                   : folder.read(name);
    }
    // What Blocked gives when nothing has touched the file.
    std::string Unblocked() const {
        return GetParam().blocker == Blocker::Directory ? "directory" : "locked away";
    }

    // Stays null in the directory case.
    std::unique_ptr<LockHolder> m_lock;
};

TEST_P(DiaryBlockedLoadTest, FailedPickPutsTheDayBackAndNothingOverwritesTheFile) {
    folder.write(DayFile(), "today");
    // Tomorrow's file is the one that cannot be read.
    ASSERT_TRUE(Block(DayFile(1)));
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::string key, text;
    QDate selected;
    QString size;
    RunModal(diary, [&] {
        Type(diary, QStringLiteral("!"));
        // The edit raises the save question, and the fixture's answer saves nothing; then
        // tomorrow's load fails, its error box shows, and the pick is undone.
        CalendarKey(diary, Qt::Key_Right);
        key = diary.m_strDayKey;
        text = diary.m_editBody.GetText();
        selected = diary.m_calendar.GetCurSel();
        size = SizeLabel(diary);
    });
    EXPECT_EQ(shown, (std::vector<ShownBox>{SaveQuestion("110905"),
                                            ErrorBox(GetParam().boxText.arg(QLatin1String("110906.txt")))}));
    EXPECT_EQ(key, kTodayKey);
    EXPECT_EQ(selected, Today());
    EXPECT_EQ(text, "today!");
    // The panel still shows "today!", 6 bytes.
    EXPECT_EQ(size, Size(6));
    EXPECT_EQ(Blocked(DayFile(1)), Unblocked());
    EXPECT_EQ(folder.read(DayFile()), "today!"); // the close saved the day the text belongs to
}

// The day stays the one whose file failed, so that what is typed belongs to it (the failed-start
// tests of the unsaved edits and of two programs follow that text); with nothing typed, Save reads
// the file again and says again why it cannot, and the close writes nothing.
TEST_P(DiaryBlockedLoadTest, FailedLoadAtStartKeepsItsDayAndWithNothingTypedWritesNothing) {
    // Today's own file is blocked, so the load at start fails.
    ASSERT_TRUE(Block(DayFile()));
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::string key, text;
    bool visible = false;
    QString size;
    RunModal(diary, [&] {
        key = diary.m_strDayKey;
        text = diary.m_editBody.GetText();
        visible = diary.IsWindowVisible();
        size = SizeLabel(diary);
        // Nothing has been typed, so Save reads the file again instead of writing and fails with
        // the same box.
        Click(diary, IDC_SAVE);
    });
    const ShownBox failed = ErrorBox(GetParam().boxText.arg(QLatin1String("110905.txt")));
    // One box from the start and one from Save; the close, with nothing typed, writes nothing and
    // shows nothing.
    EXPECT_EQ(shown, (std::vector<ShownBox>{failed, failed}));
    EXPECT_EQ(key, kTodayKey);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(visible);
    EXPECT_EQ(size, QStringLiteral("ファイルサイズ：")); // the rest of the start was skipped
    EXPECT_EQ(Blocked(DayFile()), Unblocked());
    EXPECT_EQ(folder.entries().size(), 2u); // the blocked file and the settings
}

INSTANTIATE_TEST_SUITE_P(
    Table, DiaryBlockedLoadTest,
    ::testing::Values(BlockedCase{"directory", Blocker::Directory,
                                  QStringLiteral("%1 へのアクセスは拒否されました。")},
                      BlockedCase{"lock_held_by_another_process", Blocker::Lock,
                                  QStringLiteral("%1 へのアクセス中に共有違反が発生しました。")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
