// The diary window on a folder that works against it: a disk that fills up while the day file and
// the settings file are written, and a folder of 200,000 entries.
#include "CDiaryDlg.h"
#include "CWinApp.h"
#include "Clock.h"
#include "InfoPanel.h"
#include "MessageBox.h"
#include "SmallTmpfs.h"
#include "resource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct Box {
    QString text;
    QString caption;
};

// Each test works in a folder of its choosing, with today fixed and every box recorded and answered.
class DiaryWindowFaults : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setTodayForTests(QDate(2011, 9, 5));
        m_previous = std::filesystem::current_path();
        SetMessageBoxHook([this](const QString& text, const QString& caption, UINT) {
            boxes.push_back({text, caption});
            return IDOK;
        });
    }
    void TearDown() override {
        SetMessageBoxHook({});
        AfxGetApp()->m_pMainWnd = nullptr;
        std::filesystem::current_path(m_previous);
        Clock::setTodayForTests(std::nullopt);
    }

    static void WorkIn(const TempDir& dir) {
        std::filesystem::current_path(dir.path());
        AfxGetApp()->m_pszProfileName = dir.file("hiyomicho.ini");
    }

    // Runs `steps` inside the window's modal run, then closes it as the user would.
    static void Run(CDiaryDlg& diary, const std::function<void()>& steps) {
        AfxGetApp()->m_pMainWnd = &diary;
        QTimer::singleShot(1, [&diary, steps] {
            steps();
            if (diary.IsModalRunning())
                diary.SendMessage(Message::Command(IDCANCEL));
        });
        diary.DoModal();
    }

    static QString LabelText(CDiaryDlg& diary, int id) { return diary.GetDlgItem(id)->GetWindowText(); }

    std::vector<Box> boxes;

private:
    std::filesystem::path m_previous;
};

void FillTheDisk(const TempDir& dir) {
    const int fd = ::open(dir.file("filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const std::string chunk(4096, 'f');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    ::close(fd);
}

TEST_F(DiaryWindowFaults, FullDiskWhileSavingShowsDiskFullAndKeepsTheOldDayFileAndSettingsWhole) {
    SmallTmpfs disk("64k");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const TempDir& dir = disk.dir();
    const std::string oldDay(20 * 1024, 'd');
    dir.write("110905.txt", oldDay);
    // The person's own lines and an earlier placement, both to be kept byte for byte.
    const std::string oldSettings =
        "; mine\r\n[Window]\r\nLeft=10\r\nTop=20\r\nRight=650\r\nBottom=500\r\nShow=1\r\n"
        "[Info]\r\nDate=110901\r\n[Mine]\r\nkeep=" +
        std::string(6000, 'k') + "\r\n";
    dir.write("hiyomicho.ini", oldSettings);
    WorkIn(dir);

    CDiaryDlg diary;
    bool stillOpen = false;
    Run(diary, [&] {
        QWidget* body = diary.GetDlgItem(IDC_BODY)->GetSafeHwnd();
        body->setFocus();
        QTest::keyClicks(body, QString(200, QLatin1Char('n')));
        FillTheDisk(dir);
        static_cast<QAbstractButton*>(diary.GetDlgItem(IDC_SAVE)->GetSafeHwnd())->click();
        stillOpen = diary.IsModalRunning();
    });

    EXPECT_TRUE(stillOpen) << "a failed save must leave the window open";
    // The message names the day file, by its name or by its whole path.
    const std::string message = " へのアクセス中にディスクがいっぱいになりました。";
    const std::string byName = "110905.txt" + message;
    const std::string byPath = dir.file("110905.txt") + message;
    ASSERT_EQ(boxes.size(), 2u) << "the Save button's save and the save at closing";
    for (const Box& box : boxes) {
        EXPECT_TRUE(box.text.toStdString() == byName || box.text.toStdString() == byPath)
            << box.text.toStdString();
        EXPECT_EQ(box.caption.toStdString(), "hiyomicho");
    }
    EXPECT_TRUE(dir.read("110905.txt") == oldDay);
    EXPECT_TRUE(dir.read("hiyomicho.ini") == oldSettings);
    std::vector<std::string> entries = dir.entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"110905.txt", "filler", "hiyomicho.ini"}))
        << "no temporary file may be left behind";
}

TEST_F(DiaryWindowFaults, FolderOfTwoHundredThousandEntriesIsCountedAtStartAndAtEveryKey) {
    // Creating this many files on a journalling disk takes half a minute; a tmpfs takes seconds.
    SmallTmpfs fs("128m");
    TempDir fallback;
    const TempDir& dir = fs.mounted() ? fs.dir() : fallback;
    for (int i = 0; i < 200000; ++i) {
        const std::string name = dir.file("e" + std::to_string(i) + (i % 2 ? ".txt" : ".dat"));
        const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    dir.write("110905.txt", "abc");
    WorkIn(dir);

    CDiaryDlg diary;
    QString countAtStart, countAfterKey, sizeAfterKey;
    Run(diary, [&] {
        countAtStart = LabelText(diary, IDC_COUNT_LABEL);
        dir.write("new.txt", {});
        QWidget* body = diary.GetDlgItem(IDC_BODY)->GetSafeHwnd();
        body->setFocus();
        QTest::keyClick(body, Qt::Key_X);
        countAfterKey = LabelText(diary, IDC_COUNT_LABEL);
        sizeAfterKey = LabelText(diary, IDC_SIZE_LABEL);
    });

    EXPECT_EQ(countAtStart.toStdString(), InfoPanel::CountLabel(100001));
    EXPECT_EQ(countAfterKey.toStdString(), InfoPanel::CountLabel(100002));
    EXPECT_EQ(sizeAfterKey.toStdString(), InfoPanel::SizeLabel(4));
    EXPECT_TRUE(boxes.empty());
}

} // namespace
