// The 十年日記 choice of the print and export windows: the preview's pages and paper, and the
// export, which offers it for PDF alone.
#include "DateField.h"
#include "DesktopSession.h"
#include "DiaryFolder.h"
#include "PreviewPager.h"
#include "RangeOutputWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

namespace {

// Writes the 5 September texts of 2011 and 2010. The hook answers every save dialog with
// out/ten.pdf, so Export writes there without asking, and TearDown clears the hook again.
class TenYearOutputWindowTest : public DiaryFolder {
protected:
    void SetUp() override {
        DiaryFolder::SetUp();
        folder.write("110905.txt", "saved");
        folder.write("100905.txt", "a year before");
        RangeOutputWindow::SetSaveDialogHook([this](QWidget*, const QString&, const QString&) {
            return QString::fromStdString(out.file("ten.pdf"));
        });
    }
    void TearDown() override {
        RangeOutputWindow::SetSaveDialogHook({});
        DiaryFolder::TearDown();
    }
    TempDir out;
};

TEST_F(TenYearOutputWindowTest, PreviewHasAPagePerDateOnTheChosenPaper) {
    RangeOutputWindow window(nullptr, RangeOutputWindow::Mode::Print,
                             {folder.path(), {}, QDate(2011, 9, 5), {}});
    window.Present();
    // Flushes the preview and waits up to 60 s for it to stop being busy before reading its page
    // count.
    const auto pages = [&] {
        window.preview()->Flush();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.preview()->busy(); }, 60000));
        return window.preview()->pageCount();
    };
    // Layout 1 gives one page per calendar date, 29 February included (366), and disables the
    // day-per-page choice. Paper index 2 is expected to be A5, and layout 0 on the single date
    // gives 1 page.
    window.layoutField()->setCurrentIndex(1);
    window.paperField()->setCurrentIndex(2);
    EXPECT_EQ(pages(), 366);
    EXPECT_EQ(window.printer()->pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_FALSE(window.dayPerPageField()->isEnabled());
    window.layoutField()->setCurrentIndex(0);
    EXPECT_EQ(pages(), 1);
    EXPECT_TRUE(window.dayPerPageField()->isEnabled());
}

TEST_F(TenYearOutputWindowTest, ExportOffersItForPdfAlone) {
    RangeOutputWindow window(nullptr, RangeOutputWindow::Mode::Export,
                             {folder.path(), {}, QDate(2011, 9, 5), {}});
    window.Present();
    // Starting in 2001 checks that the page shows 2002 to 2011 but not 2001.
    window.fromField()->setDate(QDate(2001, 1, 1));
    window.formatField()->setCurrentIndex(1); // HTML
    EXPECT_FALSE(window.layoutField()->isEnabled());
    window.formatField()->setCurrentIndex(0); // PDF
    EXPECT_TRUE(window.layoutField()->isEnabled());
    window.layoutField()->setCurrentIndex(1);
    window.runButton()->click();
    // Capture runs the external pdfinfo and pdftotext tools on the written PDF.
    const std::string info = Capture("pdfinfo '" + out.file("ten.pdf") + "'");
    EXPECT_NE(info.find("Pages:           366\n"), std::string::npos) << info;
    // 5 September is the 249th date; the years 2002 to 2011 stand on it, with both texts.
    const std::string page = Capture("pdftotext -enc UTF-8 -f 249 -l 249 '" + out.file("ten.pdf") + "' -");
    EXPECT_NE(page.find("9月5日"), std::string::npos) << page;
    EXPECT_NE(page.find("2002年"), std::string::npos) << page;
    EXPECT_EQ(page.find("2001年"), std::string::npos) << page;
    EXPECT_NE(page.find("a year before"), std::string::npos) << page;
    EXPECT_NE(page.find("saved"), std::string::npos) << page;
}

} // namespace
