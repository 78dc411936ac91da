// The information panel's labels never cut their text: wider than the template's label, a label
// grows to the right into the window's free space, where it stood.
#include "DiaryFolder.h"
#include "InfoPanel.h"
#include "ModalRun.h"
#include "OpenDiary.h"
#include "resource.h"

#include <QLabel>

namespace {

// One row of the label table: the name printed for the test and used as its suffix, the id of the
// label to fill, and the text to put in it.
struct LabelCase {
    const char* name;
    int id;
    std::string text;
};

// Lets gtest print the row's name in failures instead of a byte dump of the struct.
void PrintTo(const LabelCase& c, std::ostream* out) {
    *out << c.name;
}

// Adds the LabelCase parameter to the fixture's fresh folder, fixed today and answered boxes.
class DiaryLabelsTest : public DiaryFolder, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(DiaryLabelsTest, TheWholeTextShowsWhereTheTemplatePutTheLabel) {
    const LabelCase& c = GetParam();
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    QRect before, after, maximised, body;
    int textWidth = 0;
    qreal spacing = 0;
    // The label is measured before and after its text is set, then again after the window is
    // maximised. The last check shows that maximising neither moves nor resizes it.
    RunModal(diary, [&] {
        auto* label = qobject_cast<QLabel*>(diary.GetDlgItem(c.id)->GetSafeHwnd());
        ASSERT_NE(label, nullptr);
        before = label->geometry();
        diary.GetDlgItem(c.id)->SetWindowText(QString::fromStdString(c.text));
        after = label->geometry();
        body = diary.m_editBody.GetSafeHwnd()->geometry();
        // The text's width in the label's own font; a narrower label would cut the text.
        textWidth = QFontMetrics(label->font()).horizontalAdvance(label->text());
        spacing = label->font().letterSpacing();
        diary.ShowWindow(SW_SHOWMAXIMIZED);
        maximised = label->geometry();
    });
    EXPECT_EQ(after.topLeft(), before.topLeft());
    EXPECT_EQ(after.height(), before.height());
    EXPECT_GE(after.width(), before.width());
    EXPECT_GE(after.width(), textWidth) << "cut";
    EXPECT_FALSE(after.intersects(body)) << "under the text box";
    EXPECT_EQ(maximised, after);
    EXPECT_GE(spacing, -1.0) << "letters closed up no more than a pixel";
}

// Each label gets its zero and its widest expected value, and the size label also gets a typical
// value. The lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    Texts, DiaryLabelsTest,
    ::testing::Values(LabelCase{"size_zero", IDC_SIZE_LABEL, InfoPanel::SizeLabel(0)},
                      LabelCase{"size_13310", IDC_SIZE_LABEL, InfoPanel::SizeLabel(13310)},
                      LabelCase{"size_ten_digits", IDC_SIZE_LABEL, InfoPanel::SizeLabel(9999999999ULL)},
                      LabelCase{"count_zero", IDC_COUNT_LABEL, InfoPanel::CountLabel(0)},
                      LabelCase{"count_six_digits", IDC_COUNT_LABEL, InfoPanel::CountLabel(999999)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
