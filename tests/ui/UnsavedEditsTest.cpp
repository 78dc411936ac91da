// Nothing typed is lost: a day pick with unsaved edits asks first, the edited text is kept in a
// recovery file while it differs from its day file, and a text left by an ended program is offered
// back at start and restored into the window.
#include "DiaryFolder.h"
#include "ModalRun.h"
#include "MonthCalendar.h"
#include "OpenDiary.h"
#include "RecoveryFile.h"
#include "RecoveryOffer.h"
#include "RecoveryPlace.h"
#include "resource.h"

#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

class UnsavedEdits : public AskingDiaryFolder {
protected:
    static void PickNextDay(OpenDiary& diary) {
        diary.m_calendar.GetSafeHwnd()->setFocus();
        QTest::keyClick(KeyTarget(diary), Qt::Key_Right);
    }
    static void PickToday(OpenDiary& diary) {
        QTest::mouseClick(diary.m_calendar.Calendar()->todayLink(), Qt::LeftButton);
    }

    // The diary folder's recovery place, as the window works it out.
    std::string Place() const { return RecoveryPlace::For(folder.path()); }
    // Entries of the folder and of its recovery place whose names hold `mark`.
    std::vector<std::string> Named(const std::string& mark) const {
        std::vector<std::string> entries = folder.entries();
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(Place(), ec)) {
            entries.push_back(e.path().filename().string());
        }
        std::vector<std::string> names;
        for (const std::string& entry : entries) {
            if (entry.find(mark) != std::string::npos) {
                names.push_back(entry);
            }
        }
        return names;
    }
    // The path of a file of the folder or, when not there, of its recovery place.
    std::string File(const std::string& name) const {
        return std::filesystem::exists(folder.file(name)) ? folder.file(name) : Place() + "/" + name;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The text of the one recovery file, once there is one holding `bytes`; false after 15 s.
    bool RecoveryHolds(const std::string& bytes) const {
        return PumpUntil(
            [&] {
                const std::vector<std::string> names = Named(".unsaved-");
                return names.size() == 1 && Read(names[0]) == bytes;
            },
            15000);
    }
    bool NoRecovery() const {
        return PumpUntil([&] { return Named(".unsaved-").empty() && Named(".lock").empty(); }, 15000);
    }
};

struct AnswerCase {
    const char* name;
    int answer;
    const char* keyAfter;
    QDate selectedAfter;
    const char* textAfter;
    const char* todayFileAfter;
};

void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

class PickQuestion : public UnsavedEdits, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PickQuestion, EditedTextAsksBeforeThePickAndTheAnswerDecides) {
    const AnswerCase& c = GetParam();
    folder.write("110905.txt", "today");
    folder.write("110906.txt", "tomorrow");
    answer = c.answer;
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::string key, text, todayFile;
    QDate selected;
    RunModal(diary, [&] {
        Type(diary, QStringLiteral("!"));
        PickNextDay(diary);
        key = diary.m_strDayKey;
        text = diary.m_editBody.GetText();
        selected = diary.m_calendar.GetCurSel();
        todayFile = folder.read("110905.txt");
    });
    EXPECT_EQ(shown, std::vector<ShownBox>{SaveQuestion("110905")});
    EXPECT_EQ(key, c.keyAfter);
    EXPECT_EQ(selected, c.selectedAfter);
    EXPECT_EQ(text, c.textAfter);
    EXPECT_EQ(todayFile, c.todayFileAfter);
    EXPECT_EQ(folder.read("110906.txt"), "tomorrow");
}

INSTANTIATE_TEST_SUITE_P(Table, PickQuestion,
                         ::testing::Values(AnswerCase{"yes_saves_then_picks", IDYES, "110906",
                                                      QDate(2011, 9, 6), "tomorrow", "today!"},
                                           AnswerCase{"no_discards_and_picks", IDNO, "110906",
                                                      QDate(2011, 9, 6), "tomorrow", "today"},
                                           AnswerCase{"cancel_changes_nothing", IDCANCEL_BUTTON, "110905",
                                                      QDate(2011, 9, 5), "today!", "today"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnsavedEdits, FailingSaveBehindYesShowsTheErrorAndStaysOnTheTextsDay) {
    folder.write("110905.txt", "keep");
    ::chmod(folder.file("110905.txt").c_str(), 0444);
    answer = IDYES;
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::string key, text;
    QDate selected;
    RunModal(diary, [&] {
        Type(diary, QStringLiteral("!"));
        PickNextDay(diary);
        key = diary.m_strDayKey;
        text = diary.m_editBody.GetText();
        selected = diary.m_calendar.GetCurSel();
    });
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], SaveQuestion("110905"));
    EXPECT_EQ(shown[1].text, QStringLiteral("110905.txt へのアクセスは拒否されました。"));
    EXPECT_EQ(key, "110905");
    EXPECT_EQ(selected, Today());
    EXPECT_EQ(text, "keep!");
    EXPECT_EQ(folder.read("110905.txt"), "keep");
}

TEST_F(UnsavedEdits, SameDayAgainAsksAndYesSavesThenReloads) {
    folder.write("110905.txt", "today");
    answer = IDYES;
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::string text, saved;
    RunModal(diary, [&] {
        Type(diary, QStringLiteral(" again"));
        PickToday(diary);
        text = diary.m_editBody.GetText();
        saved = folder.read("110905.txt");
    });
    EXPECT_EQ(shown, std::vector<ShownBox>{SaveQuestion("110905")});
    EXPECT_EQ(text, "today again");
    EXPECT_EQ(saved, "today again");
}

TEST_F(UnsavedEdits, TextThatMatchesItsDayFileAsksNothing) {
    folder.write("110905.txt", "today");
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::vector<std::string> keys;
    RunModal(diary, [&] {
        PickNextDay(diary); // unedited
        keys.push_back(diary.m_strDayKey);
        Click(diary, IDC_CLEAR); // the empty text of a day without a file
        PickToday(diary);
        keys.push_back(diary.m_strDayKey);
        Type(diary, QStringLiteral("x"));
        QTest::keyClick(KeyTarget(diary), Qt::Key_Backspace); // typed back to the saved text
        PickNextDay(diary);
        keys.push_back(diary.m_strDayKey);
        PickToday(diary);
        Type(diary, QStringLiteral("xy"));
        QTest::keyClick(KeyTarget(diary), Qt::Key_Z, Qt::ControlModifier); // undone back
        QTest::keyClick(KeyTarget(diary), Qt::Key_Z, Qt::ControlModifier);
        PickNextDay(diary);
        keys.push_back(diary.m_strDayKey);
    });
    EXPECT_EQ(keys, (std::vector<std::string>{"110906", "110905", "110906", "110906"}));
    EXPECT_TRUE(shown.empty());
}

TEST_F(UnsavedEdits, RecoveryFileFollowsTheEditsAndGoesWhenTheTextMatchesItsDayFile) {
    folder.write("110905.txt", "day");
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    bool kept = false, goneAfterUndo = false, keptAgain = false, goneAfterSave = false;
    mode_t mode = 0;
    RunModal(diary, [&] {
        Type(diary, QStringLiteral("abc"));
        QTest::keyClick(KeyTarget(diary), Qt::Key_Return);
        kept = RecoveryHolds("dayabc\r\n");
        struct stat st {};
        if (kept && ::stat(File(Named(".unsaved-")[0]).c_str(), &st) == 0) {
            mode = st.st_mode & 07777;
        }
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(KeyTarget(diary), Qt::Key_Backspace);
        }
        goneAfterUndo = NoRecovery();
        Click(diary, IDC_CLEAR);
        keptAgain = RecoveryHolds("");
        Click(diary, IDC_SAVE);
        goneAfterSave = NoRecovery();
        Type(diary, QStringLiteral("closed"));
        RecoveryHolds("closed");
    });
    EXPECT_TRUE(kept);
    EXPECT_EQ(mode, 0600u) << "the unsaved text is not its owner's alone";
    EXPECT_TRUE(goneAfterUndo);
    EXPECT_TRUE(keptAgain);
    EXPECT_TRUE(goneAfterSave);
    EXPECT_EQ(folder.read("110905.txt"), "closed");
    EXPECT_TRUE(Named(".unsaved-").empty()) << "the close left a recovery file";
    EXPECT_TRUE(Named(".lock").empty());
    EXPECT_TRUE(Named(".tmp").empty());
}

TEST_F(UnsavedEdits, RecoveryFileIsWrittenWhileTypingGoesOnWithoutAPause) {
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    QString typed;
    bool appeared = false;
    std::string held;
    RunModal(diary, [&] {
        for (int i = 0; i < 300 && !appeared; ++i) { // a key every 50 ms: never a pause of 0.1 s
            const QString key(QChar(u'a' + i % 26));
            Type(diary, key);
            typed += key;
            Pump(50);
            const std::vector<std::string> names = Named(".unsaved-");
            appeared = !names.empty();
            held = appeared ? Read(names[0]) : std::string();
        }
    });
    EXPECT_TRUE(appeared);
    EXPECT_FALSE(held.empty());
    EXPECT_EQ(typed.toStdString().substr(0, held.size()), held);
}

TEST_F(UnsavedEdits, FailingSaveAtTheCloseLeavesTheTextInTheRecoveryFile) {
    folder.write("110905.txt", "keep");
    ::chmod(folder.file("110905.txt").c_str(), 0444);
    {
        OpenDiary diary;
        AfxGetApp()->m_pMainWnd = &diary;
        RunModal(diary, [&] { Type(diary, QStringLiteral(" and new")); });
    }
    ASSERT_EQ(shown.size(), 1u); // the close's access-denied box
    const std::vector<std::string> left = Named(".unsaved-");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(Read(left[0]), "keep and new");
    EXPECT_EQ(FindLeftRecoveries(Place()).size(), 1u) << "not offered at the next start";
}

// A recovery file as a program that was killed leaves it.
// `base`: what the day file held when the text was begun.
void LeaveRecovery(const std::string& directory, const std::string& dayKey, const std::string& bytes,
                   std::time_t modified = 0, const RecoveryBase& base = {}) {
    RecoveryFile file(directory);
    file.Write(dayKey, bytes, base);
    if (modified != 0) {
        const std::string path = directory + "/" + RecoveryName::Recovery(dayKey, file.InstanceId());
        const utimbuf times{modified, modified};
        ::utime(path.c_str(), &times);
    }
}

// Left in the recovery place, or in the diary folder by an earlier version: either way the window
// takes it into its own place, and the diary folder holds no recovery file afterwards.
TEST_F(UnsavedEdits, RecoveredTextStartsTheWindowOnItsDayAsAnUnsavedEdit) {
    for (const bool earlierVersion : {false, true}) {
        SCOPED_TRACE(earlierVersion ? "left in the diary folder" : "left in the recovery place");
        shown.clear();
        answer = IDNO;
        folder.write("110904.txt", "as saved");
        const std::string leftIn = earlierVersion ? folder.path() : RecoveryPlace::Make(folder.path());
        ASSERT_NE(leftIn, earlierVersion ? std::string() : folder.path());
        // An earlier version noted nothing of the day file's text.
        LeaveRecovery(leftIn, "110904", "as typed", 0,
                      earlierVersion ? RecoveryBase{} : RecoveryBase::Of("as saved"));
        std::vector<LeftRecovery> left = FindLeftRecoveries(leftIn);
        ASSERT_EQ(left.size(), 1u);
        const std::string leftName = left[0].name;
        OpenDiary diary;
        AfxGetApp()->m_pMainWnd = &diary;
        diary.StartWithRecoveredText(
            RecoveredText{std::move(left[0]), leftIn, QDate(2011, 9, 4), "as typed"});
        left.clear();
        std::string key, text, dayFile;
        QDate selected;
        QString size;
        std::vector<std::string> recoveries, inFolder;
        std::string recovered;
        RunModal(diary, [&] {
            key = diary.m_strDayKey;
            text = diary.m_editBody.GetText();
            selected = diary.m_calendar.GetCurSel();
            size = diary.m_staticSize.GetWindowText();
            dayFile = folder.read("110904.txt");
            recoveries = Named(".unsaved-");
            recovered = recoveries.size() == 1 ? Read(recoveries[0]) : std::string();
            for (const std::string& name : folder.entries()) {
                if (name.find(".unsaved-") != std::string::npos || name.find(".lock") != std::string::npos) {
                    inFolder.push_back(name);
                }
            }
            answer = IDCANCEL_BUTTON;
            PickToday(diary);
        });
        EXPECT_EQ(key, "110904");
        EXPECT_EQ(text, "as typed");
        EXPECT_EQ(selected, QDate(2011, 9, 4));
        EXPECT_EQ(size, QStringLiteral("ファイルサイズ： 8 byte"));
        EXPECT_EQ(dayFile, "as saved");
        ASSERT_EQ(recoveries.size(), 1u);
        EXPECT_NE(recoveries[0], leftName) << "the window did not take the file as its own";
        EXPECT_EQ(recovered, "as typed");
        EXPECT_TRUE(inFolder.empty()) << inFolder.front();
        EXPECT_EQ(shown, std::vector<ShownBox>{SaveQuestion("110904")}); // it is an edit like any other
        EXPECT_EQ(folder.read("110904.txt"), "as typed");
        EXPECT_TRUE(Named(".unsaved-").empty());
        EXPECT_TRUE(Named(".lock").empty());
        // The day file held what the text was begun on (known in the recovery place; an earlier
        // version's file says nothing, so its day file is kept to be safe).
        EXPECT_EQ(Named(".outside-").size(), earlierVersion ? 1u : 0u);
        for (const std::string& copy : Named(".outside-")) {
            std::filesystem::remove(folder.file(copy));
        }
    }
}

// Another program saved the day after the text was begun (before a crash): the offer says so, and
// the save of the restored text keeps that save in a copy first, with the usual message.
TEST_F(UnsavedEdits, RestoredTextOverADayFileSavedSinceKeepsThatSaveInACopy) {
    folder.write("110904.txt", "saved by another program");
    LeaveRecovery(RecoveryPlace::Make(folder.path()), "110904", "typed before the crash", 0,
                  RecoveryBase::Of("as it was begun"));
    answer = IDYES;
    std::optional<RecoveredText> restored = OfferLeftRecoveries(folder.path());
    ASSERT_TRUE(restored.has_value());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              QStringLiteral("保存されていない本文が見つかりました (110904.txt, 22 byte)。\n"
                             "110904.txt はこの本文を書き始めたあとで、ほかのプログラムで保存されています。\n"
                             "復元して保存すると、いまの 110904.txt の本文はコピーに残します。\n"
                             "復元しますか?"));
    shown.clear();
    answer = IDOK_BUTTON;
    std::string afterSave;
    {
        OpenDiary diary;
        AfxGetApp()->m_pMainWnd = &diary;
        diary.StartWithRecoveredText(std::move(*restored));
        restored.reset();
        RunModal(diary, [&] {
            Click(diary, IDC_SAVE);
            afterSave = folder.read("110904.txt");
        });
    }
    EXPECT_EQ(afterSave, "typed before the crash");
    const std::vector<std::string> copies = Named(".outside-");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(folder.read(copies[0]), "saved by another program");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(QString::fromStdString(copies[0]))) << shown[0].text.toStdString();
    EXPECT_EQ(folder.read("110904.txt"), "typed before the crash"); // the close writes nothing more
    EXPECT_EQ(Named(".outside-").size(), 1u);
}

// A first load that fails keeps its day: typing goes to that day, Save says again why the file
// cannot be read, and once it can, the file's text is kept in a copy before the typed one goes in.
TEST_F(UnsavedEdits, TypedAfterAFailedFirstLoadIsSavedOnceTheFileCanBeReadKeepingItsText) {
    const std::string today = std::string(kTodayKey) + ".txt";
    folder.write(today, "held by another program");
    std::optional<int> holder(::open(folder.file(today).c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(*holder, LOCK_EX | LOCK_NB), 0);
    answer = IDOK_BUTTON;
    std::string key, dayFileWhileHeld, dayFileAfter;
    std::size_t boxesWhileHeld = 0;
    bool keptTyping = false;
    {
        OpenDiary diary;
        AfxGetApp()->m_pMainWnd = &diary;
        RunModal(diary, [&] {
            key = diary.m_strDayKey;
            Type(diary, QStringLiteral("typed after the box"));
            keptTyping = RecoveryHolds("typed after the box");
            Click(diary, IDC_SAVE);
            boxesWhileHeld = shown.size();
            dayFileWhileHeld = folder.read(today);
            ::close(*holder);
            holder.reset();
            QTest::keyClick(KeyTarget(diary), Qt::Key_S, Qt::ControlModifier);
            dayFileAfter = folder.read(today);
        });
    }
    EXPECT_EQ(key + ".txt", today);
    EXPECT_TRUE(keptTyping) << "the typed text was in no recovery file";
    EXPECT_EQ(boxesWhileHeld, 2u); // the start's sharing violation, and Save's
    EXPECT_EQ(dayFileWhileHeld, "held by another program");
    EXPECT_EQ(dayFileAfter, "typed after the box");
    const std::vector<std::string> copies = Named(".outside-");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(folder.read(copies[0]), "held by another program");
    EXPECT_EQ(shown.size(), 3u); // and where the file's text was kept
    EXPECT_TRUE(NoRecovery());
}

TEST_F(UnsavedEdits, OfferAsksNewestFirstKeepsDeclinedTextsAndReportsUnreadableOnes) {
    LeaveRecovery(folder.path(), "110901", "older", 1000000000);
    LeaveRecovery(folder.path(), "110902", "newer text", 1100000000);
    std::filesystem::create_directory(folder.file("110903.unsaved-9-zzzzzz"));
    answer = IDNO;
    const std::optional<RecoveredText> chosen = OfferLeftRecoveries(folder.path());
    EXPECT_FALSE(chosen.has_value());
    const QString offer =
        QStringLiteral("保存されていない本文が見つかりました (%1.txt, %2 byte)。\n復元しますか?");
    EXPECT_EQ(
        shown,
        (std::vector<ShownBox>{
            {offer.arg("110902").arg(10), QStringLiteral("確認"), MB_YESNO | MB_ICONQUESTION},
            {offer.arg("110901").arg(5), QStringLiteral("確認"), MB_YESNO | MB_ICONQUESTION},
            {QStringLiteral("保存されていない本文のファイル: 110903.unsaved-9-zzzzzz を読み込めません。\n"
                            "このファイルには手を付けずに残します。"),
             QStringLiteral("エラー"), MB_OK | MB_ICONWARNING}}));
    std::vector<std::string> kept = Named(".kept-");
    std::sort(kept.begin(), kept.end());
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(folder.read(kept[0]), "older");
    EXPECT_EQ(folder.read(kept[1]), "newer text");
    EXPECT_EQ(Named(".unsaved-"), std::vector<std::string>{"110903.unsaved-9-zzzzzz"});

    // はい to the first ends the offer; the others stay for the next start.
    LeaveRecovery(folder.path(), "110901", "one", 1000000000);
    LeaveRecovery(folder.path(), "110902", "two", 1100000000);
    shown.clear();
    answer = IDYES;
    const std::optional<RecoveredText> restored = OfferLeftRecoveries(folder.path());
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->bytes, "two");
    EXPECT_EQ(restored->day, QDate(2011, 9, 2));
    EXPECT_EQ(shown.size(), 2u); // the offer and the report

    // Another start meanwhile: the chosen text is taken, so only the other one is offered.
    shown.clear();
    answer = IDNO;
    EXPECT_FALSE(OfferLeftRecoveries(folder.path()).has_value());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].text, offer.arg("110901").arg(3));
    EXPECT_EQ(shown.size(), 2u);
}

} // namespace
