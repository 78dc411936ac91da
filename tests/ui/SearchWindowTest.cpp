// The search window over the diary window: what it lists and in which order, picking a result,
// skipped files, the text being edited, and how it is opened and closed.
#include "SearchWindow.h"
#include "BodyEdit.h"
#include "DiaryFolder.h"
#include "ModalRun.h"
#include "MonthCalendar.h"
#include "OpenDiary.h"
#include "SearchResultModel.h"
#include "TextCodec.h"
#include "resource.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <fstream>
#include <ostream>
#include <random>
#include <sys/stat.h>

namespace {

// Gives the file bytes for a text through TextCodec::Encode, so written files and later reads
// compare byte for byte.
std::string Sjis(const std::u16string& text) {
    return TextCodec::Encode(text);
}

// Typed key by key, as a keyboard or an input method delivers text.
void TypeInto(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // Key_unknown carries the character only as text, which also delivers characters no key
        // code covers.
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Only a shown window counts; a hidden SearchWindow that still exists gives nullptr.
SearchWindow* OpenSearchWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* search = dynamic_cast<SearchWindow*>(w); search != nullptr && search->isVisible())
            return search;
    return nullptr;
}

// Counts every SearchWindow top-level, hidden or shown. This shows that reopening reuses one
// window and that none is left afterwards.
int SearchWindows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += dynamic_cast<SearchWindow*>(w) != nullptr;
    return n;
}

// Reads each row's display text from column 0 of the list's model.
QStringList Rows(SearchWindow& search) {
    QStringList rows;
    QAbstractItemModel* model = search.resultList()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString();
    return rows;
}

// Cuts the row's bold part out of its line, using the match start and length carried under
// kLineRole.
QString BoldPart(SearchWindow& search, int row) {
    const auto line = search.resultList()
                          ->model()
                          ->index(row, 0)
                          .data(SearchResultModel::kLineRole)
                          .value<SearchResultModel::RowLine>();
    return line.text.mid(line.matchStart, line.matchLength);
}

// Boxes are recorded and answered with answer, IDNO unless a test sets it. Three days hold the
// same word in three forms. 110902 matches nothing, and notes.txt does not follow the day-name
// pattern the other files use.
class SearchWindowTest : public DiaryFolder {
protected:
    void SetUp() override {
        DiaryFolder::SetUp();
        SetMessageBoxHook([this](const QString& text, const QString&, UINT) {
            boxes.push_back(text);
            return answer;
        });
        folder.write("110901.txt", Sjis(u"朝から雨\r\n友達とｶﾞｯｺｳへ行った"));
        folder.write("100315.txt", Sjis(u"がっこうの話"));
        folder.write("991231.txt", Sjis(u"大晦日\r\n学校はガッコウ"));
        folder.write("110902.txt", Sjis(u"何もない日"));
        folder.write("notes.txt", Sjis(u"がっこう"));
    }

    static SearchWindow* CtrlF(OpenDiary& diary) {
        QTest::keyClick(KeyTarget(diary), Qt::Key_F, Qt::ControlModifier);
        return OpenSearchWindow();
    }

    // The reply every hooked message box gets; tests set it before the diary runs.
    int answer = IDNO;
};

// The half-width query finds all three forms. 991231 is listed as 1999, after 2010. A row shows
// the line holding the match, such as the second line of 991231, and notes.txt is never listed.
TEST_F(SearchWindowTest, ResultsNewestFirstWithTheirCountDateAndBoldMatch) {
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    QStringList rows;
    QString count, skipped, bold0, bold2, emptyCount;
    RunModal(diary, [&] {
        SearchWindow* search = CtrlF(diary);
        ASSERT_NE(search, nullptr);
        TypeInto(search->queryField(), QStringLiteral("ｶﾞｯｺｳ"));
        rows = Rows(*search);
        count = search->countText();
        skipped = search->skippedText();
        bold0 = BoldPart(*search, 0);
        bold2 = BoldPart(*search, 2);
        search->queryField()->clear();
        // Clearing the query empties both the count text and the list, which join into "0".
        emptyCount = search->countText() + QString::number(Rows(*search).size());
    });
    EXPECT_EQ(rows, (QStringList{QStringLiteral("2011/09/01 (木)  友達とｶﾞｯｺｳへ行った"),
                                 QStringLiteral("2010/03/15 (月)  がっこうの話"),
                                 QStringLiteral("1999/12/31 (金)  学校はガッコウ")}));
    EXPECT_EQ(count, QStringLiteral("3 日見つかりました"));
    EXPECT_EQ(skipped, QString());
    EXPECT_EQ(bold0, QStringLiteral("ｶﾞｯｺｳ"));
    EXPECT_EQ(bold2, QStringLiteral("ガッコウ"));
    EXPECT_EQ(emptyCount, QStringLiteral("0"));
}

// The copy's name begins 110901, so it is listed under that date as a row of its own, after the
// day's row and marked with its file name.
TEST_F(SearchWindowTest, ACopyOfADayIsItsOwnMarkedRowAndOpensReadOnly) {
    const std::string copyName = "110901.sync-conflict-20261213-041500-ABCDEFG.txt";
    const std::string copyBytes = Sjis(u"別の機械で\r\nｶﾞｯｺｳを休んだ");
    folder.write(copyName, copyBytes);
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    QStringList rows;
    std::string key;
    bool opened = false, readOnly = false, closedByEscape = false;
    QString shownText, title, selected, count;
    QPoint viewerCentre, diaryCentre;
    RunModal(diary, [&] {
        SearchWindow* search = CtrlF(diary);
        ASSERT_NE(search, nullptr);
        TypeInto(search->queryField(), QStringLiteral("ｶﾞｯｺｳ"));
        rows = Rows(*search);
        count = search->countText();
        // Down moves to the copy's row. Picking it opens the viewer instead of changing the
        // diary's day, so the key stays on today.
        QTest::keyClick(search->queryField(), Qt::Key_Down);
        QTest::keyClick(search->queryField(), Qt::Key_Return);
        key = diary.m_strDayKey;
        QPlainTextEdit* viewer = search->copyViewer();
        opened = viewer != nullptr && viewer->isVisible();
        if (viewer != nullptr) {
            readOnly = viewer->isReadOnly();
            shownText = viewer->toPlainText();
            title = viewer->windowTitle();
            selected = viewer->textCursor().selectedText();
            viewerCentre = viewer->frameGeometry().center();
            diaryCentre = diary.GetSafeHwnd()->frameGeometry().center();
            viewer->selectAll();
            // A cut and a typed A both leave the viewer's text as it was, which the joined
            // shownText checks.
            QTest::keyClick(viewer, Qt::Key_X, Qt::ControlModifier); // a cut does nothing here
            QTest::keyClick(viewer, Qt::Key_A);
            shownText += QStringLiteral("|") + viewer->toPlainText();
            QTest::keyClick(viewer, Qt::Key_Escape);
            closedByEscape = !viewer->isVisible();
        }
    });
    EXPECT_EQ(rows, (QStringList{QStringLiteral("2011/09/01 (木)  友達とｶﾞｯｺｳへ行った"),
                                 QStringLiteral("2011/09/01 (木) [コピー: %1]  ｶﾞｯｺｳを休んだ")
                                     .arg(QString::fromStdString(copyName)),
                                 QStringLiteral("2010/03/15 (月)  がっこうの話"),
                                 QStringLiteral("1999/12/31 (金)  学校はガッコウ")}));
    EXPECT_EQ(key, "110905") << "a copy's row is no pick of its day";
    // A day and its copy are counted apart.
    EXPECT_EQ(count, QStringLiteral("3 日、コピー 1 件見つかりました"));
    EXPECT_TRUE(opened);
    // Over the diary window, with the match selected; Escape closes it.
    EXPECT_LE((viewerCentre - diaryCentre).manhattanLength(), 8); // the frame once shown
    EXPECT_EQ(selected, QStringLiteral("ｶﾞｯｺｳ"));
    EXPECT_TRUE(closedByEscape);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(title, QStringLiteral("ひよみ帳 - ") + QString::fromStdString(copyName));
    EXPECT_EQ(shownText, QStringLiteral("別の機械で\nｶﾞｯｺｳを休んだ|別の機械で\nｶﾞｯｺｳを休んだ"));
    // Viewing never writes the copy: its bytes, CRLF included, are unchanged, though the viewer
    // shows a single \n.
    EXPECT_EQ(folder.read(copyName), copyBytes);
    EXPECT_TRUE(boxes.empty());
}

// Copies that a sync peer may put in the folder, through the copy viewer: any name that is listed
// opens, by the bytes of its name; a link leading outside the folder and a file too large to be a
// day are not listed, counted as skipped, and never read.
struct HostileCopyCase {
    const char* label;
    std::string fileName;
    // Text writes a real copy. LinkOutside makes a symlink to a file in another directory. Sparse
    // extends a small file with truncate to 2^40 bytes without writing them.
    enum { Text, LinkOutside, Sparse } kind;
    QString shownName; // as the row and the viewer's title show it; empty: not listed
};

void PrintTo(const HostileCopyCase& c, std::ostream* out) {
    *out << c.label;
}

// elsewhere is a second temporary directory, outside the diary folder, that holds the symlink's
// target.
class HostileCopyTest : public SearchWindowTest, public testing::WithParamInterface<HostileCopyCase> {
protected:
    TempDir elsewhere;
};

// The outside file contains 秘密 too, so listing the link would show that the search had followed
// it; the last check confirms the file was not changed.
TEST_P(HostileCopyTest, ListedCopiesOpenByTheirBytesOthersAreSkipped) {
    const HostileCopyCase& c = GetParam();
    const std::string path = folder.file(c.fileName);
    const std::string secret = Sjis(u"秘密の外");
    std::filesystem::path outside = elsewhere.path();
    outside /= "secret.txt";
    { std::ofstream(outside, std::ios::binary) << secret; }
    if (c.kind == HostileCopyCase::Text) {
        folder.write(c.fileName, Sjis(u"秘密の話"));
    } else if (c.kind == HostileCopyCase::LinkOutside) {
        ASSERT_EQ(::symlink(outside.c_str(), path.c_str()), 0);
    } else {
        folder.write(c.fileName, Sjis(u"秘密"));
        ASSERT_EQ(::truncate(path.c_str(), std::int64_t{1} << 40), 0);
    }
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    QStringList rows;
    QString skipped, shown, title;
    RunModal(diary, [&] {
        SearchWindow* search = CtrlF(diary);
        ASSERT_NE(search, nullptr);
        TypeInto(search->queryField(), QStringLiteral("秘密"));
        rows = Rows(*search);
        skipped = search->skippedText();
        // Return picks the first row; for a listed copy this opens the viewer, which is read and
        // then closed.
        QTest::keyClick(search->queryField(), Qt::Key_Return);
        if (QPlainTextEdit* viewer = search->copyViewer()) {
            shown = viewer->toPlainText();
            title = viewer->windowTitle();
            viewer->close();
        }
    });
    // An unlisted case leaves no rows and one skipped file, and no viewer ever opens. A listed
    // case shows the name with each undecodable or control byte as U+FFFD. Its text still appears,
    // so the file was opened by its raw name.
    if (c.shownName.isEmpty()) {
        EXPECT_TRUE(rows.isEmpty()) << rows.join(u'|').toStdString();
        EXPECT_EQ(skipped, QStringLiteral("1 件のファイルを読めませんでした"));
        EXPECT_TRUE(shown.isEmpty());
    } else {
        EXPECT_EQ(rows,
                  QStringList{QStringLiteral("2011/09/01 (木) [コピー: %1]  秘密の話").arg(c.shownName)});
        EXPECT_EQ(shown, QStringLiteral("秘密の話"));
        EXPECT_EQ(title, QStringLiteral("ひよみ帳 - ") + c.shownName);
        EXPECT_EQ(folder.read(c.fileName), Sjis(u"秘密の話"));
    }
    std::ifstream in(outside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), secret);
    EXPECT_TRUE(boxes.empty());
}

// The invalid name's two bytes each become one U+FFFD, as do the newline and the \x01 byte in the
// second name.
INSTANTIATE_TEST_SUITE_P(
    Copies, HostileCopyTest,
    testing::Values(HostileCopyCase{"InvalidUtf8Name", "110901.sync-conflict-20261213-041500-\xFF\xFE.txt",
                                    HostileCopyCase::Text,
                                    QStringLiteral("110901.sync-conflict-20261213-041500-\uFFFD\uFFFD.txt")},
                    HostileCopyCase{"LineBreakAndControlBytesInName",
                                    "110901 (a\nb\x01 conflicted copy 2026-12-13).txt", HostileCopyCase::Text,
                                    QStringLiteral("110901 (a\uFFFDb\uFFFD conflicted copy 2026-12-13).txt")},
                    HostileCopyCase{"LinkOutsideTheFolder",
                                    "110901.sync-conflict-20261213-041500-EVILDEV.txt",
                                    HostileCopyCase::LinkOutside, QString()},
                    HostileCopyCase{"SparseTerabyte", "110901.sync-conflict-20261213-041500-BIGDEV.txt",
                                    HostileCopyCase::Sparse, QString()}),
    [](const testing::TestParamInfo<HostileCopyCase>& info) { return std::string(info.param.label); });

// Rows run 110901, 100315, 991231, so Down then Return picks 2010/03/15. The body, the calendar's
// selection and the selected match all follow, and the search window stays open. No box appears
// because nothing was edited.
TEST_F(SearchWindowTest, EnterPicksTheDayMovesTheCalendarAndSelectsTheMatch) {
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::string key, text;
    QDate selected;
    QString selection;
    bool searchStillOpen = false;
    RunModal(diary, [&] {
        SearchWindow* search = CtrlF(diary);
        ASSERT_NE(search, nullptr);
        TypeInto(search->queryField(), QStringLiteral("がっこう"));
        QTest::keyClick(search->queryField(), Qt::Key_Down);
        QTest::keyClick(search->queryField(), Qt::Key_Return);
        key = diary.m_strDayKey;
        text = diary.m_editBody.GetText();
        selected = diary.m_calendar.GetCurSel();
        selection = diary.m_editBody.Edit()->textCursor().selectedText();
        searchStillOpen = search->isVisible();
    });
    EXPECT_EQ(key, "100315");
    EXPECT_EQ(text, Sjis(u"がっこうの話"));
    EXPECT_EQ(selected, QDate(2010, 3, 15));
    EXPECT_EQ(selection, QStringLiteral("がっこう"));
    EXPECT_TRUE(searchStillOpen);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SearchWindowTest, DoubleClickPicksAndTheSelectionLiesOnTheMatchInALaterLine) {
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::string key;
    int selectionStart = -1;
    QString selection;
    RunModal(diary, [&] {
        SearchWindow* search = CtrlF(diary);
        ASSERT_NE(search, nullptr);
        TypeInto(search->queryField(), QStringLiteral("ガッコウ"));
        QListView* list = search->resultList();
        // The first row has no valid rectangle until the list has been laid out, so the test pumps
        // events before clicking.
        ASSERT_TRUE(PumpUntil([&] { return list->visualRect(list->model()->index(0, 0)).isValid(); }));
        const QRect first = list->visualRect(list->model()->index(0, 0));
        // The first press and release of a double-click, then the second.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
        key = diary.m_strDayKey;
        const QTextCursor cursor = diary.m_editBody.Edit()->textCursor();
        selectionStart = cursor.selectionStart();
        selection = cursor.selectedText();
    });
    EXPECT_EQ(key, "110901");
    // 4 + 1 + 3 = 8: the first line, its paragraph break, then three characters before the match.
    EXPECT_EQ(selectionStart, 8); // 朝から雨, the paragraph break, 友達と
    EXPECT_EQ(selection, QStringLiteral("ｶﾞｯｺｳ"));
}

// The search's pick is the calendar's pick: whatever a click asks and does with unsaved edits, the
// search's pick asks and does the same.
TEST_F(SearchWindowTest, APickWithUnsavedEditsGoesTheWayOfACalendarClick) {
    struct Seen {
        std::vector<QString> boxes;
        std::string key;
        std::string todayFile;
        bool operator==(const Seen&) const = default;
    };
    // Answered IDYES for the first two runs, so the save question saves the edit and the pick goes
    // ahead.
    answer = IDYES;
    auto run = [&](bool bySearch) {
        // Each run rewrites today's file because a yes in an earlier run saved the edit over it.
        folder.write("110905.txt", "before");
        boxes.clear();
        OpenDiary diary;
        AfxGetApp()->m_pMainWnd = &diary;
        Seen seen;
        RunModal(diary, [&] {
            diary.m_editBody.GetSafeHwnd()->setFocus();
            TypeInto(KeyTarget(diary), QStringLiteral("edited"));
            if (bySearch) {
                SearchWindow* search = CtrlF(diary);
                ASSERT_NE(search, nullptr);
                // がっこうの matches only 2010/03/15, so Return on the first row picks the same day the
                // click path picks.
                TypeInto(search->queryField(), QStringLiteral("がっこうの"));
                QTest::keyClick(search->queryField(), Qt::Key_Return);
            } else {
                diary.m_calendar.Calendar()->calendarWidget()->setCurrentPage(2010, 3);
                diary.m_calendar.SetCurSel(QDate(2010, 3, 15));
                // The calendar is set to the day and its clicked signal is emitted, as a user's
                // click would emit it.
                emit diary.m_calendar.Calendar()->calendarWidget()->clicked(QDate(2010, 3, 15));
            }
            seen.boxes = boxes;
            seen.key = diary.m_strDayKey;
            seen.todayFile = folder.read("110905.txt");
        });
        return seen;
    };
    const Seen byClick = run(false);
    const Seen bySearch = run(true);
    EXPECT_EQ(bySearch, byClick);
    EXPECT_EQ(bySearch.key, "100315");
    EXPECT_EQ(bySearch.boxes, std::vector<QString>{QStringLiteral(
                                  "ファイル: 110905.txt は変更されています。\n保存しますか?")});
    EXPECT_NE(bySearch.todayFile, "before"); // はい saved the edit before the pick

    // Cancel asks once and then leaves the diary on today, with the file still holding its old
    // bytes.
    answer = IDCANCEL_BUTTON;
    const Seen cancelled = run(true);
    EXPECT_EQ(cancelled.boxes.size(), 1u);
    EXPECT_EQ(cancelled.key, kTodayKey);
    EXPECT_EQ(cancelled.todayFile, "before");
}

TEST_F(SearchWindowTest, APickThatCannotLoadLeavesTheDiaryOnItsDayAndSelectsNothing) {
    ::mkdir(folder.file("100316.txt").c_str(), 0755);
    folder.write("100317.txt", Sjis(u"がっこう"));
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    bool picked = true;
    std::string key;
    RunModal(diary, [&] {
        SearchWindow* search = CtrlF(diary);
        ASSERT_NE(search, nullptr);
        TypeInto(search->queryField(), QStringLiteral("がっこう"));
        // A directory took the place of the found day's file after the search.
        ::unlink(folder.file("100317.txt").c_str());
        ::mkdir(folder.file("100317.txt").c_str(), 0755);
        // The row's line is read from the file when shown (the search keeps only folded text):
        // found by its date.
        const int row = Rows(*search).indexOf(QRegularExpression(QStringLiteral("^2010/03/17 \\(水\\)  .*")));
        ASSERT_GE(row, 0);
        search->resultList()->setCurrentIndex(search->resultList()->model()->index(row, 0));
        // PickCurrent reports the failed load with false; the one box names the file, and the
        // diary stays on today.
        picked = search->PickCurrent();
        key = diary.m_strDayKey;
    });
    EXPECT_FALSE(picked);
    EXPECT_EQ(key, kTodayKey);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("100317.txt"))) << boxes[0].toStdString();
}

TEST_F(SearchWindowTest, UnreadableFilesAreSkippedAndCountedBelowTheList) {
    ::mkdir(folder.file("100101.txt").c_str(), 0755);
    // A fixed seed makes the 2048 noise bytes the same on every run; together with the directory,
    // they are the two skipped files the test expects.
    std::mt19937 random(3);
    std::string noise(2048, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    folder.write("100102.txt", noise);
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    QString skipped, count;
    RunModal(diary, [&] {
        SearchWindow* search = CtrlF(diary);
        ASSERT_NE(search, nullptr);
        TypeInto(search->queryField(), QStringLiteral("学校"));
        skipped = search->skippedText();
        count = search->countText();
    });
    EXPECT_EQ(skipped, QStringLiteral("2 件のファイルを読めませんでした"));
    // 学校 appears only in 991231, so one day is counted.
    EXPECT_EQ(count, QStringLiteral("1 日見つかりました"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SearchWindowTest, TheTextBeingEditedCountsInsteadOfItsFile) {
    folder.write("110905.txt", Sjis(u"保存した言葉"));
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    QStringList unsaved, saved;
    RunModal(diary, [&] {
        diary.m_editBody.GetSafeHwnd()->setFocus();
        // Ctrl+A then typing replaces today's whole body, so the saved text no longer exists in
        // the editor.
        QTest::keyClick(KeyTarget(diary), Qt::Key_A, Qt::ControlModifier);
        TypeInto(KeyTarget(diary), QStringLiteral("まだ保存していない"));
        SearchWindow* search = CtrlF(diary);
        ASSERT_NE(search, nullptr);
        TypeInto(search->queryField(), QStringLiteral("保存して"));
        unsaved = Rows(*search);
        // setText replaces the query in one change. The saved words are then found in no day,
        // because today's entry is searched in its edited text.
        search->queryField()->setText(QStringLiteral("保存した"));
        saved = Rows(*search);
    });
    EXPECT_EQ(unsaved, QStringList{QStringLiteral("2011/09/05 (月)  まだ保存していない")});
    EXPECT_EQ(saved, QStringList{});
}

TEST_F(SearchWindowTest, OpenedByCtrlFOrTheWindowMenuOnceModelessAndClosedByEscape) {
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    SearchWindow* first = nullptr;
    SearchWindow* second = nullptr;
    SearchWindow* fromMenu = nullptr;
    int windows = 0;
    bool owned = false, diaryUsable = false, closed = false, diaryStillRunning = false;
    std::string typedInDiary;
    QRect frame, work;
    RunModal(diary, [&] {
        first = CtrlF(diary);
        ASSERT_NE(first, nullptr);
        frame = first->frameGeometry();
        work = first->screen()->availableGeometry();
        owned = first->parentWidget() == diary.GetSafeHwnd();
        EXPECT_EQ(first->windowTitle(), QStringLiteral("検索"));
        // The diary takes input while the search window is open.
        diaryUsable = diary.GetSafeHwnd()->isEnabled();
        diary.m_editBody.GetSafeHwnd()->setFocus();
        TypeInto(KeyTarget(diary), QStringLiteral("x"));
        typedInDiary = diary.m_editBody.GetText();
        // A second Ctrl+F returns the same window rather than opening another.
        second = CtrlF(diary);
        QTest::keyClick(second->queryField(), Qt::Key_Escape);
        closed = OpenSearchWindow() == nullptr;
        diaryStillRunning = diary.IsModalRunning();
        // The window menu's search command reopens the same object after Escape hid it.
        diary.SendMessage(Message::SysCommand(IDM_SEARCH));
        fromMenu = OpenSearchWindow();
        windows = SearchWindows();
    });
    EXPECT_TRUE(owned);
    // Whole on the screen, beside the diary or at the screen's edge.
    EXPECT_TRUE(work.contains(frame)) << frame.x() << "," << frame.y() << " in " << work.width();
    EXPECT_TRUE(diaryUsable);
    EXPECT_EQ(typedInDiary, "x");
    EXPECT_EQ(second, first);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(diaryStillRunning);
    EXPECT_EQ(fromMenu, first);
    EXPECT_EQ(windows, 1);
    // Checked after RunModal has returned, when no SearchWindow top-level remains.
    EXPECT_EQ(SearchWindows(), 0); // gone with the diary window
}

} // namespace
