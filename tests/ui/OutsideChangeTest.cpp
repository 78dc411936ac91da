// The shown day's file changed by another program (a sync tool renaming its copy over it, an editor,
// a second diary): shown at once when nothing was typed, kept in a copy when something was, and
// never written over; a save of the bytes the file holds writes nothing.
#include "BodyEdit.h"
#include "ChangeBalloon.h"
#include "DayCopy.h"
#include "MonthCalendar.h"
#include "OpenDiary.h"
#include "resource.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QScrollBar>
#include <QLabel>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace {

const QString kKeptLine = QStringLiteral("\n変更されていた本文は %1 に残しました");

class OutsideChangeTest : public AskingDiaryFolder {
protected:
    // As sync tools and most editors write: a new file renamed over the old one.
    void Replace(const std::string& name, const std::string& bytes) {
        folder.write(".incoming.tmp", bytes);
        ASSERT_EQ(::rename(folder.file(".incoming.tmp").c_str(), folder.file(name).c_str()), 0);
    }
    // Waits until the window has seen a later change of the folder, and so every one before it: a
    // day file of another day appears and is marked.
    void Settle(OpenDiary& diary) {
        const std::string marker = "1109" + std::to_string(10 + m_markers++) + ".txt";
        folder.write(marker, "x"); // an empty file is no written day, and not bold
        const QDate day = QDate::fromString(QString::fromStdString("20" + marker.substr(0, 6)), "yyyyMMdd");
        ASSERT_TRUE(PumpUntil([&] { return diary.m_calendar.Calendar()->isBold(day); }))
            << "the window never saw " << marker;
    }
    std::vector<std::string> Copies() const {
        std::vector<std::string> copies;
        for (const std::string& name : folder.entries()) {
            if (DayCopy::DayOfCopy(name)) {
                copies.push_back(name);
            }
        }
        return copies;
    }
    ino_t Inode(const std::string& name) const {
        struct stat st {};
        return ::stat(folder.file(name).c_str(), &st) == 0 ? st.st_ino : 0;
    }

private:
    int m_markers = 0;
};

constexpr const char* kChanged = "110905.txt はほかのプログラムで変更されました。その本文を表示しています。";

TEST_F(OutsideChangeTest, WithoutEditsTheNewTextIsShownAtOnceAndTheCloseLeavesIt) {
    struct Case {
        const char* what;
        std::optional<std::string> before;
        std::function<void()> change;
        std::string shown;
        int caret; // where the caret was (5) ends up
        const char* word;
    };
    const Case cases[] = {
        {"renamed over", "written here", [&] { Replace("110905.txt", "written on the other machine"); },
         "written on the other machine", 5, kChanged},
        {"written in place", "written here", [&] { folder.write("110905.txt", "abc"); }, "abc", 3, kChanged},
        {"appeared", std::nullopt, [&] { Replace("110905.txt", "\x82\xA0 new"); }, "\x82\xA0 new", 0,
         kChanged},
        {"vanished", "written here", [&] { ::unlink(folder.file("110905.txt").c_str()); }, "", 0,
         "110905.txt はほかのプログラムで削除されました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(folder.file("110905.txt").c_str());
        if (c.before) {
            folder.write("110905.txt", *c.before);
        }
        shown.clear();
        OpenDiary diary;
        AfxGetApp()->m_pMainWnd = &diary;
        bool followed = false;
        int caret = -1;
        QString size, word;
        bool keyboardKept = false;
        ino_t inode = 0;
        RunModal(diary, [&] {
            diary.m_editBody.Edit()->setFocus();
            QTextCursor cursor = diary.m_editBody.Edit()->textCursor();
            cursor.setPosition(std::min<int>(5, static_cast<int>(diary.m_editBody.GetText().size())));
            diary.m_editBody.Edit()->setTextCursor(cursor);
            c.change();
            followed = PumpUntil([&] { return diary.m_editBody.GetText() == c.shown; });
            caret = diary.m_editBody.Edit()->textCursor().position();
            size = diary.m_staticSize.GetWindowText();
            inode = Inode("110905.txt");
            if (const QLabel* balloon = ChangeBalloon::Shown(diary.m_editBody.Edit()))
                word = balloon->text();
            keyboardKept = QApplication::focusWidget() == diary.m_editBody.Edit();
        });
        // Said beside the text box, the keyboard left where it was.
        EXPECT_EQ(word, QString::fromUtf8(c.word));
        EXPECT_TRUE(keyboardKept);
        EXPECT_TRUE(followed) << diary.m_editBody.GetText();
        EXPECT_EQ(caret, c.caret);
        EXPECT_EQ(size, QStringLiteral("ファイルサイズ： %1 byte").arg(c.shown.size()));
        EXPECT_TRUE(shown.empty());
        // The close saved nothing over it: the file is the other program's, not a rewrite. A day
        // left without a file still gets its (empty) file.
        EXPECT_EQ(folder.read("110905.txt"), c.shown);
        if (inode != 0) {
            EXPECT_EQ(Inode("110905.txt"), inode);
        }
        EXPECT_TRUE(Copies().empty());
    }
}

// A sync tool deletes the day file and renames the new one in a moment later: one change. The text
// box never shows the day empty, and the caret and the view stay where the text before them is
// the same.
TEST_F(OutsideChangeTest, ADeleteThenTheNewFileIsOneChangeKeepingTheCaretAndTheView) {
    std::string before;
    for (int i = 0; i < 300; ++i) {
        before += "line " + std::to_string(i) + "\r\n";
    }
    const std::string after = before + "added on the other machine\r\n";
    folder.write("110905.txt", before);
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::vector<std::string> texts; // every text the box held after the change began
    bool followed = false;
    int caretBefore = 0, caretAfter = -1, scrollBefore = 0, scrollAfter = -1;
    RunModal(diary, [&] {
        diary.GetSafeHwnd()->resize(640, 480);
        BodyEdit* edit = diary.m_editBody.Edit();
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(2000);
        edit->setTextCursor(cursor);
        edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum() / 2);
        caretBefore = edit->textCursor().position();
        scrollBefore = edit->verticalScrollBar()->value();
        QObject::connect(edit->document(), &QTextDocument::contentsChanged, edit,
                         [&] { texts.push_back(diary.m_editBody.GetText()); });
        // However slow the machine, the new file comes "within the moment".
        diary.m_vanishGrace.setInterval(600000);
        ::unlink(folder.file("110905.txt").c_str());
        Settle(diary); // the window has seen the file go
        Replace("110905.txt", after);
        followed = PumpUntil([&] { return diary.m_editBody.GetText() == after; });
        caretAfter = edit->textCursor().position();
        scrollAfter = edit->verticalScrollBar()->value();
    });
    EXPECT_TRUE(followed);
    EXPECT_GT(scrollBefore, 0);
    EXPECT_EQ(caretAfter, caretBefore);
    EXPECT_EQ(scrollAfter, scrollBefore);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string()), 0) << "the day was shown empty";
    EXPECT_TRUE(shown.empty());
}

// The diary folder renamed while the program runs: the close says so and writes the settings file
// where the folder now is.
TEST_F(OutsideChangeTest, AFolderRenamedMeanwhileIsSaidAtTheCloseAndGetsItsSettings) {
    const std::filesystem::path renamed = folder.path() + "-renamed";
    {
        OpenDiary diary;
        AfxGetApp()->m_pMainWnd = &diary;
        answer = IDOK_BUTTON;
        RunModal(diary, [&] {
            Type(diary, QStringLiteral("typed"));
            std::filesystem::rename(folder.path(), renamed);
        });
    }
    const auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string settings = read(renamed / "hiyomicho.ini");
    const std::string dayFile = read(renamed / "110905.txt");
    std::filesystem::rename(renamed, folder.path()); // for the folder's own clean-up
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              QStringLiteral("日記のフォルダー %1 は %2 に移されていました。\n"
                             "ウィンドウの位置と日付はそこに保存します。")
                  .arg(QString::fromStdString(folder.path()), QString::fromStdString(renamed.string())));
    EXPECT_NE(settings.find("Date=110905"), std::string::npos);
    EXPECT_EQ(dayFile, "typed");
}

TEST_F(OutsideChangeTest, WithEditsTypingGoesOnAndTheNextWriteKeepsTheOtherTextInACopy) {
    struct Case {
        const char* what;
        std::function<void(OpenDiary&)> write;
        bool box;
    };
    const Case cases[] = {
        {"Save", [](OpenDiary& diary) { Click(diary, IDC_SAVE); }, true},
        {"pick, saved", [](OpenDiary& diary) { diary.PickDay(QDate(2011, 9, 6)); }, true},
        {"close", [](OpenDiary&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : folder.entries()) {
            if (name != "hiyomicho.ini") {
                ::unlink(folder.file(name).c_str());
            }
        }
        folder.write("110905.txt", "written here");
        shown.clear();
        answer = IDYES;
        OpenDiary diary;
        AfxGetApp()->m_pMainWnd = &diary;
        std::string during;
        RunModal(diary, [&] {
            Type(diary, QStringLiteral(" and here"));
            Replace("110905.txt", "written on the other machine");
            Settle(diary);
            Type(diary, QStringLiteral("!"));
            during = diary.m_editBody.GetText();
            c.write(diary);
        });
        EXPECT_EQ(during, "written here and here!");
        EXPECT_EQ(folder.read("110905.txt"), "written here and here!");
        const std::vector<std::string> copies = Copies();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(folder.read(copies[0]), "written on the other machine");
        std::vector<ShownBox> expected;
        if (c.what == std::string("pick, saved")) {
            expected.push_back(SaveQuestion("110905"));
        }
        if (c.box) {
            expected.push_back(
                {QStringLiteral("ファイル: 110905.txt はほかのプログラムで変更されていました。") +
                     kKeptLine.arg(QString::fromStdString(copies[0])),
                 QStringLiteral("確認"), MB_OK | MB_ICONINFORMATION});
        }
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(OutsideChangeTest, DeleteSaysTheFileChangedAndKeepsTheOtherText) {
    folder.write("110905.txt", "written here");
    answer = IDYES;
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    RunModal(diary, [&] {
        Type(diary, QStringLiteral("!"));
        Replace("110905.txt", "written on the other machine");
        Settle(diary);
        Click(diary, IDC_DELETE);
        diary.PickDay(QDate(2011, 9, 6)); // no closing save over the emptied day
    });
    const std::vector<std::string> copies = Copies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(folder.read(copies[0]), "written on the other machine");
    EXPECT_FALSE(std::filesystem::exists(folder.file("110905.txt")));
    EXPECT_EQ(
        shown,
        (std::vector<ShownBox>{
            {QStringLiteral("ファイル: 110905.txt はほかのプログラムで変更されています。\n削除しますか?"),
             QStringLiteral("確認"), MB_YESNO | MB_ICONQUESTION},
            {QStringLiteral("ファイル: 110905.txt を削除しました") +
                 kKeptLine.arg(QString::fromStdString(copies[0])),
             QStringLiteral("確認"), MB_OK | MB_ICONINFORMATION}}));
}

TEST_F(OutsideChangeTest, SavingTheBytesTheFileHoldsWritesNothingButAReadOnlyFileIsStillDenied) {
    folder.write("110905.txt", "written here");
    folder.write("110906.txt", "read only");
    ::chmod(folder.file("110906.txt").c_str(), 0444);
    const ino_t inode = Inode("110905.txt");
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    RunModal(diary, [&] {
        Click(diary, IDC_SAVE);
        Type(diary, QStringLiteral("!"));
        QTest::keyClick(KeyTarget(diary), Qt::Key_Backspace);
        Click(diary, IDC_SAVE);
        diary.PickDay(QDate(2011, 9, 6));
        Click(diary, IDC_SAVE);
    });
    EXPECT_EQ(Inode("110905.txt"), inode);
    EXPECT_EQ(folder.read("110905.txt"), "written here");
    const ShownBox denied{QStringLiteral("110906.txt へのアクセスは拒否されました。"),
                          QStringLiteral("hiyomicho"), MB_ICONSTOP | MB_OK};
    EXPECT_EQ(shown, (std::vector<ShownBox>{denied, denied})); // Save, and the close
}

TEST_F(OutsideChangeTest, TheWordNamesTheCopyASyncToolKeptThisWindowsLostSaveIn) {
    folder.write("110905.txt", "saved here");
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    QString word;
    RunModal(diary, [&] {
        // The other machine's save won the conflict; ours went into the sync tool's copy.
        folder.write("110905.sync-conflict-20261213-041500-ABCDEFG.txt", "saved here");
        Replace("110905.txt", "saved there");
        ASSERT_TRUE(PumpUntil([&] { return diary.m_editBody.GetText() == "saved there"; }));
        if (const QLabel* balloon = ChangeBalloon::Shown(diary.m_editBody.Edit()))
            word = balloon->text();
    });
    EXPECT_EQ(
        word,
        QString::fromUtf8(kChanged) +
            QStringLiteral("\n前の本文は 110905.sync-conflict-20261213-041500-ABCDEFG.txt に残っています。"));
}

} // namespace
