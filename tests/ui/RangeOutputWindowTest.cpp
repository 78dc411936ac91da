// The print and export windows over the diary window: opened from the window menu on the month
// shown, the edited day's unsaved text in what they write, the preview's pages and paper, and a
// stopped export that leaves no file.
#include "RangeOutputWindow.h"
#include "DateField.h"
#include "DesktopSession.h"
#include "ExportResultRow.h"
#include "MonthCalendar.h"
#include "OpenDiary.h"
#include "resource.h"

#include "PreviewPager.h"
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <optional>

namespace {

// Each test starts with a diary folder holding two days of one month and one day of the next, a
// save dialog replaced by a hook, and a separate folder `out` for what the windows write, so the
// diary folder can be compared before and after.
class RangeOutputWindowTest : public DiaryFolder {
protected:
    void SetUp() override {
        DiaryFolder::SetUp();
        // Two days in the shown month and one in the month after, so a range of the shown month
        // finds two days and stretching it one month finds a third.
        folder.write("110901.txt", "\x8f\x89\x93\xfa"); // 初日
        folder.write("110905.txt", "saved");
        folder.write("111001.txt", "october");
        // Each call appends "suggested | filter" to `asked` and returns `answer` in place of the
        // dialog; an empty `answer` stands for a cancelled dialog, as the last step of the
        // stopped-export test relies on.
        RangeOutputWindow::SetSaveDialogHook(
            [this](QWidget*, const QString& suggested, const QString& filter) {
                asked.push_back(suggested + " | " + filter);
                return answer;
            });
    }
    void TearDown() override {
        // The hook captures this fixture, so it is cleared before the base tear-down rather than
        // being left for the next test.
        RangeOutputWindow::SetSaveDialogHook({});
        DiaryFolder::TearDown();
    }

    // Every day file as it is, to compare before and after.
    std::vector<std::pair<std::string, std::string>> Files() const {
        std::vector<std::pair<std::string, std::string>> files;
        for (const std::string& name : folder.entries())
            files.emplace_back(name, folder.read(name));
        // Sorting by name makes two snapshots equal exactly when the same files hold the same
        // bytes, whatever order `entries()` lists them in.
        std::sort(files.begin(), files.end());
        return files;
    }

    // One entry per save dialog the windows asked for; tests check both the count and the
    // suggestion.
    std::vector<QString> asked;
    QString answer;
    TempDir out;
};

// The diary opens on the 5th, whose file holds "saved", so both windows default to the first and
// last day of that month.
TEST_F(RangeOutputWindowTest, MenuOpensBothOnTheShownMonthAndExportTakesTheUnsavedText) {
    OpenDiary diary;
    answer = QString::fromStdString(out.file("september.txt"));
    const auto before = Files();
    RangeOutputWindow* print = nullptr;
    RangeOutputWindow* exporter = nullptr;
    RangeOutputWindow* again = nullptr;
    std::vector<std::pair<std::string, std::string>> afterExport;
    RunModal(diary, [&] {
        // Typed before either window opens, so the day is edited but not saved; the export must
        // take the text from the text box, not from the file.
        Type(diary, QStringLiteral(" typed"));
        diary.SendMessage(Message::SysCommand(IDM_PRINT));
        diary.SendMessage(Message::SysCommand(IDM_EXPORT));
        // Any visible output window whose title is not 印刷 is taken as the exporter, so only these
        // two may be open here.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* window = dynamic_cast<RangeOutputWindow*>(w);
            if (window != nullptr && window->isVisible())
                (window->windowTitle() == QStringLiteral("印刷") ? print : exporter) = window;
        }
        ASSERT_NE(print, nullptr);
        ASSERT_NE(exporter, nullptr);
        EXPECT_EQ(print->parentWidget(), diary.GetSafeHwnd());
        EXPECT_EQ(print->fromField()->date(), QDate(2011, 9, 1));
        EXPECT_EQ(print->toField()->date(), QDate(2011, 9, 30));
        EXPECT_EQ(exporter->fromField()->date(), QDate(2011, 9, 1));
        EXPECT_EQ(exporter->toField()->date(), QDate(2011, 9, 30));
        exporter->formatField()->setCurrentIndex(2); // text
        exporter->runButton()->click();
        afterExport = Files();
        // Asking for the export window again brings back the one already open, which `OpenExport`
        // returning `exporter` confirms.
        diary.SendMessage(Message::SysCommand(IDM_EXPORT));
        again = diary.OpenExport();
    });
    EXPECT_EQ(again, exporter);
    ASSERT_EQ(asked.size(), 1u);
    // The suggestion is hiyomicho-<first day>-<last day> with the format's extension and filter;
    // only its end is compared, since the folder in front of it is not fixed by this test.
    EXPECT_TRUE(asked[0].endsWith(QStringLiteral("hiyomicho-20110901-20110930.txt | テキスト (*.txt)")))
        << asked[0].toStdString();
    // Days come in date order, each as a heading line and its text, with a blank line between
    // days; the 5th carries the unsaved " typed", and the next month's day is outside the range.
    EXPECT_EQ(out.read("september.txt"), "2011年9月1日(木)\n初日\n\n2011年9月5日(月)\nsaved typed\n");
    // The export wrote nothing into the diary folder (the text box's text is not saved by it).
    EXPECT_EQ(afterExport, before);
}

TEST_F(RangeOutputWindowTest, CtrlPAndCtrlEOpenThemFromTheTextBox) {
    OpenDiary diary;
    const auto shown = [] {
        QStringList titles;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<RangeOutputWindow*>(w) != nullptr && w->isVisible())
                titles << w->windowTitle();
        titles.sort();
        return titles;
    };
    QStringList afterP, afterE;
    std::string typed;
    RunModal(diary, [&] {
        // The keys go to the diary's key target with nothing focused by the test, and each opens
        // its own window beside the one before.
        QTest::keyClick(KeyTarget(diary), Qt::Key_P, Qt::ControlModifier);
        afterP = shown();
        QTest::keyClick(KeyTarget(diary), Qt::Key_E, Qt::ControlModifier);
        afterE = shown();
        typed = diary.m_editBody.GetText();
    });
    EXPECT_EQ(afterP, QStringList{QStringLiteral("印刷")});
    EXPECT_EQ(afterE, (QStringList{QStringLiteral("印刷"), QStringLiteral("書き出し")}));
    // The text is still "saved": the shortcuts were taken by the window and neither letter went
    // into the text.
    EXPECT_EQ(typed, "saved"); // the keys were not typed into the text
}

TEST_F(RangeOutputWindowTest, PreviewPagesFollowTheOptions) {
    // Built with no diary window: the host gives the folder, no edited day, the 5th as the shown
    // day, and no sizes file.
    RangeOutputWindow window(nullptr, RangeOutputWindow::Mode::Print,
                             {folder.path(), {}, QDate(2011, 9, 5), {}});
    window.Present();
    // `Flush` lays out what is pending without waiting out the preview's delay; the lambda then
    // waits up to a minute for the layout to end before reading the count.
    const auto pages = [&] {
        window.preview()->Flush();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.preview()->busy(); }, 60000));
        return window.preview()->pageCount();
    };
    // Worked: the month's two days fit on one page; with a day per page they take two; reaching
    // the next month adds its day for three.
    EXPECT_EQ(pages(), 1);
    window.dayPerPageField()->setChecked(true);
    EXPECT_EQ(pages(), 2);
    window.toField()->setDate(QDate(2011, 10, 31));
    EXPECT_EQ(pages(), 3);
    EXPECT_EQ(window.summaryText(), QStringLiteral("3日分、3ページ"));
    // Index 1 of the paper list is JIS B5; the count stays 3 since each day keeps its own page.
    window.paperField()->setCurrentIndex(1);
    EXPECT_EQ(pages(), 3);
    EXPECT_EQ(window.printer()->pageLayout().pageSize().id(), QPageSize::JisB5);
    // A start after the end turns the run button off and the summary names the reason instead of
    // counting.
    window.fromField()->setDate(QDate(2011, 11, 1));
    EXPECT_FALSE(window.runButton()->isEnabled());
    EXPECT_EQ(window.summaryText(), QStringLiteral("開始日が終了日より後です"));
}

TEST_F(RangeOutputWindowTest, PreviewWaitsForTheRangeToSettleStopsOnCancelAndZooms) {
    RangeOutputWindow window(nullptr, RangeOutputWindow::Mode::Print,
                             {folder.path(), {}, QDate(2011, 9, 5), {}});
    window.Present();
    PreviewPager* preview = window.preview();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !preview->busy(); }, 60000));
    ASSERT_EQ(preview->pageCount(), 1);
    // Each change of the range waits for the next: the preview is laid out once, for the last.
    preview->setDelay(std::chrono::hours(1));
    window.toField()->setDate(QDate(2011, 10, 31));
    window.dayPerPageField()->setChecked(true);
    EXPECT_TRUE(preview->busy());
    EXPECT_EQ(preview->pageCount(), 1); // the pages shown meanwhile stay
    preview->Flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !preview->busy(); }, 60000));
    EXPECT_EQ(preview->pageCount(), 3);

    // キャンセル while it works: nothing of that work is shown, whenever it ends.
    window.fromField()->setDate(QDate(2011, 9, 2));
    preview->Flush();
    // Cancelled right after `Flush` starts work: the preview is idle at once and shows no pages,
    // and a layout that ends later must not bring its pages back.
    preview->cancelButton()->click();
    EXPECT_FALSE(preview->busy());
    EXPECT_EQ(preview->pageCount(), 0);
    EXPECT_EQ(window.summaryText(), QStringLiteral("プレビューを止めました"));

    // The next change lays out again; the view zooms from the keyboard and names itself.
    window.fromField()->setDate(QDate(2011, 9, 1));
    preview->Flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !preview->busy(); }, 60000));
    EXPECT_EQ(preview->pageCount(), 3);
    const double zoom = preview->zoom();
    // One Ctrl+Plus raises the zoom; two Ctrl+Minus then take it below where it began, which one
    // would not show.
    QTest::keyClick(preview->pageView(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_GT(preview->zoom(), zoom);
    QTest::keyClick(preview->pageView(), Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(preview->pageView(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_LT(preview->zoom(), zoom);
    EXPECT_EQ(preview->pageView()->accessibleName(), QStringLiteral("プレビュー"));
    EXPECT_TRUE(preview->pageView()->accessibleDescription().startsWith(QStringLiteral("1 / 3 ページ")))
        << preview->pageView()->accessibleDescription().toStdString();
    EXPECT_EQ(preview->pageView()->focusPolicy(), Qt::StrongFocus);

    // The pages in view are painted on the preview's thread and then shown, text and all.
    const auto dark = [&] {
        // Counts pixels with a gray level under 80 as a measure of how much text is drawn in the
        // view.
        const QImage shown = preview->pageView()->grab().toImage();
        int count = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                count += qGray(shown.pixel(x, y)) < 80 ? 1 : 0;
        return count;
    };
    preview->resize(400, 900);
    // Taken right after the resize, before any page picture has come back from the preview's
    // thread, so only the empty sheets are counted.
    const int blank = dark(); // the sheets alone: their pictures are asked for now
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->paintedPages() > 0; }, 60000));
    // At least 20 more dark pixels than the empty sheets shows painted text arrived; no more than
    // the range's three pages can have been painted.
    EXPECT_GT(dark(), blank + 20);
    EXPECT_LE(preview->paintedPages(), 3);
}

// 28 days in each of 12 months, 600 bytes each, 336 files in all.
TEST_F(RangeOutputWindowTest, StoppedExportLeavesNoFileAndFailuresAreShown) {
    // Enough days for the work to report its progress many times.
    for (int day = 1; day <= 28; ++day)
        for (int month = 1; month <= 12; ++month)
            folder.write(QStringLiteral("11%1%2.txt")
                             .arg(month, 2, 10, QChar('0'))
                             .arg(day, 2, 10, QChar('0'))
                             .toStdString(),
                         std::string(600, 'a'));
    RangeOutputWindow window(nullptr, RangeOutputWindow::Mode::Export,
                             {folder.path(), {}, QDate(2011, 9, 5), {}});
    window.Present();
    window.fromField()->setDate(QDate(2011, 1, 1));
    window.toField()->setDate(QDate(2011, 12, 31));
    // With no delay the progress bar and cancel button show as soon as the run starts, so the
    // timer's first ticks can find them.
    window.setProgressDelay(std::chrono::milliseconds(0));
    answer = QString::fromStdString(out.file("year.pdf"));
    bool sawProgress = false;
    QTimer stopper;
    // The timer is stopped as soon as `click()` returns, so it can only fire on events handled
    // during the run; that is how cancel gets clicked in the middle of the export.
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (window.cancelButton()->isVisible()) {
            sawProgress = window.progressBar()->isVisible();
            window.cancelButton()->click();
        }
    });
    stopper.start(0);
    window.runButton()->click();
    stopper.stop();
    EXPECT_TRUE(sawProgress);
    // The stopped export left no partial file, and the window is ready to run again.
    EXPECT_TRUE(out.entries().empty());
    EXPECT_FALSE(window.cancelButton()->isVisible());
    EXPECT_TRUE(window.runButton()->isEnabled());

    // Not stopped, with the progress shown and the window kept painted all along: every day is there.
    answer = QString::fromStdString(out.file("year.pdf"));
    window.runButton()->click();
    ASSERT_EQ(out.entries(), std::vector<std::string>{"year.pdf"});
    // The first and last days of the range are found in the PDF's text; the 28th is the last day
    // written in any month.
    const std::string text = Capture("pdftotext -enc UTF-8 " + out.file("year.pdf") + " -");
    EXPECT_NE(text.find("2011年1月1日(土)"), std::string::npos);
    EXPECT_NE(text.find("2011年12月28日(水)"), std::string::npos);
    std::filesystem::remove(out.file("year.pdf"));

    // A path under a folder that does not exist cannot be written, which gives exactly one box
    // starting with the write-failure text.
    answer = QString::fromStdString(out.file("missing/year.pdf"));
    window.runButton()->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("ファイルに書き込めません: "))) << boxes[0].toStdString();

    // No box is added and no file written when the save dialog gives nothing back.
    answer.clear(); // the save dialog cancelled
    window.runButton()->click();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(out.entries().empty());
}

// Printing to a file: the file is suggested outside the diary folder (which a sync tool shares),
// a stopped print leaves none, and a finished one is there whole. A range without days says so,
// for printing and export alike, and asks for no file.
TEST_F(RangeOutputWindowTest, PrintToAFileIsSuggestedAtHomeAndAStoppedOneLeavesNoFile) {
    // 28 days of 3000 bytes each give the print enough pages for the cancel to land while it runs.
    for (int day = 1; day <= 28; ++day)
        folder.write(QStringLiteral("1109%1.txt").arg(day, 2, 10, QChar('0')).toStdString(),
                     std::string(3000, 'a'));
    const QString home = QString::fromStdString(out.path());
    // HOME points at `out`, so the suggestion made outside the diary folder lands in a folder this
    // test owns and empties.
    qputenv("HOME", home.toUtf8());
    QString suggested;
    QString target = QString::fromStdString(out.file("september.pdf"));
    // Stands in for the print dialog: records the file the printer was offered, swaps in `target`,
    // and returns true as an accepted dialog.
    RangeOutputWindow::SetPrintDialogHook([&](QWidget*, QPrinter* printer) {
        suggested = printer->outputFileName();
        printer->setOutputFileName(target);
        return true;
    });
    RangeOutputWindow window(nullptr, RangeOutputWindow::Mode::Print,
                             {folder.path(), {}, QDate(2011, 9, 5), {}});
    window.Present();
    window.setProgressDelay(std::chrono::milliseconds(0));
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (window.cancelButton()->isVisible()) {
            window.cancelButton()->click();
        }
    });
    stopper.start(0);
    window.runButton()->click();
    stopper.stop();
    // The first suggestion is the home folder plus the same range name an export uses, with .pdf.
    EXPECT_EQ(suggested, home + QStringLiteral("/hiyomicho-20110901-20110930.pdf"));
    EXPECT_TRUE(out.entries().empty()) << out.entries().front();
    EXPECT_TRUE(boxes.empty());

    window.runButton()->click();
    EXPECT_EQ(out.entries(), std::vector<std::string>{"september.pdf"});
    const std::string text = Capture("pdftotext -enc UTF-8 " + out.file("september.pdf") + " -");
    EXPECT_NE(text.find("2011年9月28日(水)"), std::string::npos);
    // After a finished print, the next run offers the file chosen last.
    EXPECT_EQ(suggested, target) << "the file chosen last is offered again";

    // A print to a file in the diary folder is not offered again.
    target = QString::fromStdString(folder.file("print.pdf"));
    // The first run prints into the diary folder; the second shows that this path is not offered
    // again and the home name is back.
    window.runButton()->click();
    window.runButton()->click();
    EXPECT_EQ(suggested, home + QStringLiteral("/hiyomicho-20110901-20110930.pdf"));
    std::filesystem::remove(folder.file("print.pdf"));

    RangeOutputWindow::SetPrintDialogHook({});
    qunsetenv("HOME");
}

TEST_F(RangeOutputWindowTest, ARangeWithoutDaysIsSaidAndAsksForNoFile) {
    int printDialogs = 0;
    // The count rises on every call and the hook always accepts; zero calls at the end proves the
    // print dialog never opened.
    RangeOutputWindow::SetPrintDialogHook([&](QWidget*, QPrinter*) { return ++printDialogs > 0; });
    for (const auto mode : {RangeOutputWindow::Mode::Print, RangeOutputWindow::Mode::Export}) {
        boxes.clear();
        // No day files exist in the month of the 1st given here, so both modes stop before asking
        // for a file.
        RangeOutputWindow window(nullptr, mode, {folder.path(), {}, QDate(2011, 11, 1), {}});
        window.Present();
        answer = QString::fromStdString(out.file("november.txt"));
        window.runButton()->click();
        EXPECT_EQ(boxes, std::vector<QString>{QStringLiteral("この範囲に日記はありません。")});
    }
    EXPECT_EQ(printDialogs, 0);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(out.entries().empty());
    RangeOutputWindow::SetPrintDialogHook({});
}

TEST_F(RangeOutputWindowTest, ExportCountsTheDaysOffersWhatTheFormatUsesAndSaysWhereItWrote) {
    std::vector<QString> opened;
    ExportResultRow::SetOpenerHook([&](const QString& path) {
        opened.push_back(path);
        return true;
    });
    // A day file of zero bytes is not counted as a day.
    folder.write("110910.txt", ""); // an empty day file holds nothing written
    RangeOutputWindow window(nullptr, RangeOutputWindow::Mode::Export,
                             {folder.path(),
                              [] {
                                  // The edited day is the 20th, holding unsaved "typed" with no
                                  // file of its own; it is counted all the same.
                                  return EditedRangeDay{110920, "typed"};
                              },
                              QDate(2011, 9, 5),
                              {}});
    window.Present();
    // 110901, 110905 and the edited 110920, unsaved.
    EXPECT_EQ(window.summaryText(), QStringLiteral("3日分"));
    window.toField()->setDate(QDate(2011, 10, 31));
    EXPECT_EQ(window.summaryText(), QStringLiteral("4日分"));

    struct Offered {
        int format;
        bool paper;
        bool dayPerPage;
    };
    // Each row is the format index, whether paper can be chosen, and whether a day per page can:
    // index 1 takes a day per page only, 2 (text) neither, 0 both.
    for (const Offered& row : {Offered{1, false, true}, Offered{2, false, false}, Offered{0, true, true}}) {
        window.formatField()->setCurrentIndex(row.format);
        EXPECT_EQ(window.paperField()->isEnabled(), row.paper) << row.format;
        EXPECT_EQ(window.dayPerPageField()->isEnabled(), row.dayPerPage) << row.format;
    }

    window.formatField()->setCurrentIndex(2);
    answer = QString::fromStdString(out.file("two months.txt"));
    EXPECT_TRUE(window.resultRow()->text().isEmpty());
    window.runButton()->click();
    // After a run the row names the written file; its two buttons pass the file and then its
    // folder to the opener hook, in that order.
    EXPECT_EQ(window.resultRow()->text(), QStringLiteral("書き出しました: ") + answer);
    window.resultRow()->openFileButton()->click();
    window.resultRow()->openFolderButton()->click();
    EXPECT_EQ(opened, (std::vector<QString>{answer, QString::fromStdString(out.path())}));
    // A new range is not what was written.
    window.toField()->setDate(QDate(2011, 9, 30));
    EXPECT_TRUE(window.resultRow()->text().isEmpty());
    ExportResultRow::SetOpenerHook({});
}

// A long range shows its first pages while the rest is laid out, and they are the same pages as
// those of the whole (only the foot gains the count): days one after another, and the 十年日記,
// whose January comes before the other months are laid out.
TEST_F(RangeOutputWindowTest, ALongRangeShowsItsFirstPagesBeforeTheWholeIsLaidOut) {
    std::string lines;
    for (int i = 0; i < 30; ++i)
        lines += "line " + std::to_string(i) + "\r\n";
    // Every month of the year, days 1 to 28, each with 30 lines, so the whole layout takes long
    // enough for first pages to come before it ends.
    for (int day = 1; day <= 28; ++day)
        for (int month = 1; month <= 12; ++month) {
            char name[16];
            std::snprintf(name, sizeof name, "10%02d%02d.txt", month, day);
            folder.write(name, lines);
        }
    DiaryLayout::Options tenYears(DiaryLayout::Paper::JisB5, false);
    // The ten-year layout limited to the single year the files cover.
    tenYears.tenYears = DiaryLayout::YearSpan{2010, 2010};
    for (const DiaryLayout::Options& options :
         {DiaryLayout::Options(DiaryLayout::Paper::A4, false), tenYears}) {
        SCOPED_TRACE(options.tenYears ? "十年日記" : "days one after another");
        PreviewPager pager;
        pager.setDelay(std::chrono::milliseconds(0));
        pager.resize(400, 600);
        pager.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pager));
        bool firstShownWhileBusy = false;
        int firstPages = 0;
        QImage firstPage;
        // Runs when the first pages are ready; `busy()` read here proves they came before the
        // whole layout ended, and the first page image is kept to compare.
        pager.onFirstPages = [&] {
            firstShownWhileBusy = pager.busy();
            firstPages = pager.pageCount();
            firstPage = pager.pageImage(0);
        };
        PreviewPager::Request request{folder.path(), {2010, 1, 1}, {2010, 12, 31},
                                      std::nullopt,  options,      2011};
        pager.Show(request);
        pager.Flush();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pager.busy(); }, 120000));
        ASSERT_TRUE(firstShownWhileBusy);
        EXPECT_GE(firstPages, 1);
        EXPECT_LT(firstPages, pager.pageCount());
        ASSERT_FALSE(firstPage.isNull());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pager.pageImage(0).isNull(); }, 60000));
        const QImage whole = pager.pageImage(0);
        ASSERT_EQ(whole.size(), firstPage.size());
        // Everything above the foot is the same, pixel for pixel; the foot differs.
        const int foot = whole.height() * 85 / 100;
        EXPECT_EQ(whole.copy(0, 0, whole.width(), foot), firstPage.copy(0, 0, whole.width(), foot));
        EXPECT_NE(whole, firstPage);
    }
}

} // namespace

namespace {

// The size the person gave each window comes back in the next session, the other window's kept
// beside it; a window only fitted to the screen or left as it was keeps nothing.
TEST_F(RangeOutputWindowTest, TheSizeThePersonGaveComesBackNextSession) {
    // The sizes file goes under `out`, in a config folder the window must create.
    const std::string sizes = out.file("config/hiyomicho/windows.ini");
    const RangeOutputWindow::Host host{folder.path(), {}, QDate(2011, 9, 5), sizes};
    // One session: open the window, resize it if asked, close it, and return the size it opened at
    // and the size it had when closed.
    const auto session = [&](RangeOutputWindow::Mode mode, std::optional<QSize> resized) {
        RangeOutputWindow window(nullptr, mode, host);
        window.Present();
        const QSize opened = window.size();
        if (resized) {
            window.resize(*resized);
        }
        const QSize given = window.size();
        window.close();
        return std::pair{opened, given};
    };
    // A session left at its opening size writes no sizes file at all.
    session(RangeOutputWindow::Mode::Print, std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(sizes));

    const QSize print = session(RangeOutputWindow::Mode::Print, QSize(610, 630)).second;
    const QSize exporter = session(RangeOutputWindow::Mode::Export, QSize(640, 420)).second;
    // Print is written first and export second in one file; the export session kept the print line
    // beside its own.
    EXPECT_EQ(out.read("config/hiyomicho/windows.ini"), QStringLiteral("print=%1x%2\nexport=%3x%4\n")
                                                            .arg(print.width())
                                                            .arg(print.height())
                                                            .arg(exporter.width())
                                                            .arg(exporter.height())
                                                            .toStdString());
    // The config folder is made readable only by its owner: its permission bits, masked to all,
    // equal owner_all (0700).
    EXPECT_EQ(std::filesystem::status(out.file("config/hiyomicho")).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // The next session of each window opens at the size given to it before.
    EXPECT_EQ(session(RangeOutputWindow::Mode::Print, std::nullopt).first, print);
    EXPECT_EQ(session(RangeOutputWindow::Mode::Export, std::nullopt).first, exporter);
}

} // namespace
