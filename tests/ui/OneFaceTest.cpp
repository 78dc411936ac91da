// Every window, box and menu the program makes shows its text in one proportional face, the one
// that stands in for the templates' font: no Japanese of the program in a fixed-width fallback.
#include "BodyEdit.h"
#include "DiaryFolder.h"
#include "ModalRun.h"
#include "OpenDiary.h"
#include "PlatformSetup.h"
#include "SearchWindow.h"
#include "WindowMenu.h"
#include "resource.h"

#include <QApplication>
#include <QFontInfo>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QToolTip>

#include <map>
#include <memory>

namespace {

// Plain fixture, so the diary runs with a fresh folder and answered boxes.
class OneFaceTest : public DiaryFolder {};

TEST_F(OneFaceTest, WindowsBoxesAndMenusShareTheDiarysProportionalFace) {
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    // Fonts are keyed by where they come from, so a failing entry is named in the trace.
    std::map<std::string, QFont> fonts;
    RunModal(diary, [&] {
        fonts["diary label"] = diary.m_staticSize.GetSafeHwnd()->font();
        fonts["diary button"] = diary.GetDlgItem(IDC_SAVE)->GetSafeHwnd()->font();
        fonts["calendar"] = diary.m_calendar.GetSafeHwnd()->font();
        QMenu windowMenu;
        FillWindowMenu(windowMenu, diary);
        fonts["window menu"] = windowMenu.font();
        const std::unique_ptr<QMenu> textMenu(diary.m_editBody.Edit()->createStandardContextMenu());
        fonts["text box menu"] = textMenu->font();
        QMessageBox box(QMessageBox::Question, QStringLiteral("確認"), QStringLiteral("保存しますか?"));
        fonts["message box"] = box.font();
        fonts["tooltip"] = QToolTip::font();
        diary.OpenSearch();
        // OpenSearch leaves its window among the top-level widgets, where it is found by type.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* search = dynamic_cast<SearchWindow*>(w)) {
                fonts["search field"] = search->queryField()->font();
                fonts["search results"] = search->resultList()->font();
            }
        }
    });
    // Nine entries are expected; fewer means the search window was not found.
    ASSERT_EQ(fonts.size(), 9u);
    for (const auto& [name, font] : fonts) {
        SCOPED_TRACE(name);
        // QFontInfo reports the font actually resolved, so a face replaced by a fallback fails the
        // family and pitch checks.
        const QFontInfo shown(font);
        EXPECT_EQ(shown.family(), QString::fromUtf8(kSubstituteFontFace));
        EXPECT_FALSE(shown.fixedPitch());
        // Each font must also keep the templates' point size.
        EXPECT_EQ(shown.pointSize(), kTemplateFontPoints);
    }
}

} // namespace
