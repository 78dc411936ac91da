// After the search window shows a day: the keyboard stays in it, the selected match stays in view
// beside it, and F3 and Shift+F3 in either window step through the matches of the shown text.
#include "BodyEdit.h"
#include "DiaryFolder.h"
#include "ModalRun.h"
#include "OpenDiary.h"
#include "SearchMatches.h"
#include "SearchWindow.h"
#include "TextCodec.h"
#include "resource.h"

#include <QLineEdit>
#include <QListView>
#include <QTest>

namespace {

// Collects each span's start, in order, so a test can compare every match position as one vector
// and check lengths apart.
std::vector<std::size_t> Starts(const std::vector<TextFolding::Span>& spans) {
    std::vector<std::size_t> starts;
    for (const auto& span : spans)
        starts.push_back(span.start);
    return starts;
}

// The expected starts count in the searched text's own UTF-16 units, not in the folded query's.
// The half-width form takes five units, so と is at 5 and ガッコウ starts at 6. That match ends at 10,
// where the paragraph separator stands, so the next match starts at 11. It runs to 15, where the
// last one starts.
TEST(SearchMatches, EveryMatchOfTheFoldedQueryInTheTextsOwnIndices) {
    const std::u16string query = TextFolding::FoldQuery(u"がっこう");
    // ｶﾞｯｺｳ is five characters in the text and four in the folded query.
    const auto spans = FindAllMatches(u"ｶﾞｯｺｳとガッコウ\u2029がっこうがっこう", query);
    EXPECT_EQ(Starts(spans), (std::vector<std::size_t>{0, 6, 11, 15}));
    EXPECT_EQ(spans[0].length, 5u);
    EXPECT_EQ(spans[1].length, 4u);
    // A text with no folded match gives an empty list, not an error.
    EXPECT_TRUE(FindAllMatches(u"何もない日", query).empty());
    // Matches do not overlap: after the match at 0 of length 2, the next one is looked for from 2,
    // so the one at 1 is never listed.
    EXPECT_EQ(Starts(FindAllMatches(u"aaaa", TextFolding::FoldQuery(u"aa"))),
              (std::vector<std::size_t>{0, 2}));
}

// One step case. position is the caret, or the start of the selection when selected is true.
// forward chooses F3 over Shift+F3, and start is the expected match start, or nullopt for no step.
struct StepCase {
    const char* name;
    std::size_t position;
    bool selected;
    bool forward;
    std::optional<std::size_t> start;
};

// Lets gtest name a failing case by its name field rather than dumping the struct's bytes.
void PrintTo(const StepCase& c, std::ostream* out) {
    *out << c.name;
}

class StepToMatchTest : public ::testing::TestWithParam<StepCase> {};

// Matches are at 2, 10 and 20, each two units long. A selected match is stepped past, but a bare
// caret on a match's start takes that match. A caret at 11, inside the match at 10, goes forward
// to 20. Both directions wrap round the ends.
TEST_P(StepToMatchTest, FromTheCaretOrSelection) {
    const std::vector<TextFolding::Span> matches{{2, 2}, {10, 2}, {20, 2}};
    const StepCase& c = GetParam();
    const auto step = StepToMatch(matches, c.position, c.selected, c.forward);
    // Only the start of the returned match is compared; an empty result maps to nullopt so both
    // sides are optionals.
    EXPECT_EQ(step ? std::optional<std::size_t>(step->start) : std::nullopt, c.start);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StepToMatchTest,
    ::testing::Values(StepCase{"next_after_the_selected_match", 10, true, true, 20},
                      StepCase{"next_from_a_caret_on_a_match_is_that_match", 10, false, true, 10},
                      StepCase{"next_after_the_last_goes_round", 20, true, true, 2},
                      StepCase{"next_from_the_caret_between", 11, false, true, 20},
                      StepCase{"previous_before_the_selected_match", 10, true, false, 2},
                      StepCase{"previous_before_the_first_goes_round", 2, true, false, 20},
                      StepCase{"previous_from_the_end", 30, false, false, 20}),
    [](const auto& info) { return std::string(info.param.name); });

// With no matches there is nothing to step to, so StepToMatch gives nullopt.
TEST(StepToMatchTest, NoMatchesNoStep) {
    EXPECT_EQ(StepToMatch({}, 0, false, true), std::nullopt);
}

// window is the search window's current geometry, match the selected match's screen rectangle, and
// expected the top-left that PlaceClearOf should give.
struct PlaceCase {
    const char* name;
    QRect window;
    QRect match;
    QPoint expected;
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

class PlaceClearOfTest : public ::testing::TestWithParam<PlaceCase> {};

// A diary window at 100,100 (600 x 450) on a 1280 x 1024 work area; the search window is 300 x 200.
TEST_P(PlaceClearOfTest, TheWindowLeavesTheMatchFree) {
    const PlaceCase& c = GetParam();
    const QRect owner(100, 100, 600, 450);
    const QRect work(0, 0, 1280, 1024);
    // Besides the exact point, every case checks two rules: at that point the window leaves the
    // match uncovered and lies wholly inside the work area.
    const QPoint at = PlaceClearOf(c.window, c.match, owner, work);
    EXPECT_EQ(at, c.expected);
    EXPECT_FALSE(QRect(at, c.window.size()).intersects(c.match));
    EXPECT_TRUE(work.contains(QRect(at, c.window.size())));
}

// Worked numbers, with an 8-pixel gap. Beside the diary's right edge at 700 gives x 708. A
// 600-wide window there would end at 1308, so it is pulled back to 1280 - 600 = 680. Below the
// match gives 150 + 16 + 8 = 174. Above a match at 900 gives 900 - 8 - 200 = 692, because below it
// (924 + 200) would pass 1024.
INSTANTIATE_TEST_SUITE_P(
    Places, PlaceClearOfTest,
    ::testing::Values(
        PlaceCase{"covering_nothing_it_stays", {800, 100, 300, 200}, {300, 150, 40, 16}, {800, 100}},
        PlaceCase{"covering_it_moves_beside_the_diary", {250, 120, 300, 200}, {300, 150, 40, 16}, {708, 120}},
        PlaceCase{
            "kept_on_the_work_area_beside_the_diary", {250, 120, 600, 200}, {300, 150, 40, 16}, {680, 120}},
        PlaceCase{"no_room_on_the_right_goes_left", {250, 120, 600, 200}, {690, 150, 40, 16}, {0, 120}},
        PlaceCase{"too_wide_for_either_side_goes_below_the_match",
                  {400, 120, 700, 200},
                  {640, 150, 40, 16},
                  {400, 174}},
        PlaceCase{
            "at_the_bottom_goes_above_the_match", {400, 800, 700, 200}, {640, 900, 40, 16}, {400, 692}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every message box is recorded and answered IDNO. The first day holds three 雨, one per
// CRLF-separated line; the second holds one.
class SearchStepsTest : public DiaryFolder {
protected:
    void SetUp() override {
        DiaryFolder::SetUp();
        SetMessageBoxHook([this](const QString& text, const QString&, UINT) {
            boxes.push_back(text);
            return IDNO;
        });
        folder.write("110901.txt", TextCodec::Encode(u"雨の朝\r\n午後も雨\r\n夜は雨"));
        folder.write("110902.txt", TextCodec::Encode(u"晴れ、ときどき雨"));
    }

    // Presses Ctrl+F in the diary, then takes a visible SearchWindow from the top-level widgets.
    // It types the query one character at a time as text-bearing key events. It returns nullptr
    // when no search window is shown, so callers assert on it.
    static SearchWindow* Search(OpenDiary& diary, const QString& query) {
        QTest::keyClick(KeyTarget(diary), Qt::Key_F, Qt::ControlModifier);
        SearchWindow* search = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = dynamic_cast<SearchWindow*>(w); s != nullptr && s->isVisible())
                search = s;
        if (search != nullptr)
            for (const QChar c : query)
                QTest::sendKeyEvent(QTest::Click, search->queryField(), Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        return search;
    }
    // In the editor each CRLF became one paragraph break, so in the first day the matches start at
    // 0, 7 and 11.
    static int SelectionStart(OpenDiary& diary) {
        return diary.m_editBody.Edit()->textCursor().selectionStart();
    }
    static QString Selected(OpenDiary& diary) { return diary.m_editBody.Edit()->textCursor().selectedText(); }
};

// Typing makes the day modified, so the first pick raises the save question. That box takes the
// activation away, and the test checks that the search window gets it back with focus in the query
// field. The second pick asks nothing, as the day loaded after the answer has no edits.
TEST_F(SearchStepsTest, EnterLeavesTheKeyboardInTheSearchWindowSoArrowsGoOnAndEscapeClosesOnlyIt) {
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::vector<std::string> keys;
    bool activeAfterPick = false, focusInQuery = false, closed = false, diaryRunning = false;
    RunModal(diary, [&] {
        diary.GetSafeHwnd()->activateWindow();
        Type(diary, QStringLiteral("edited")); // a pick asks first: the box takes the activation away
        SearchWindow* search = Search(diary, QStringLiteral("雨"));
        ASSERT_NE(search, nullptr);
        // Keys go to the focus widget, so Return is pressed only once the search window is active.
        ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == search; }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        keys.push_back(diary.m_strDayKey);
        // Activation comes back through the event loop after the box closes, so it is pumped for
        // rather than read at once.
        activeAfterPick = PumpUntil([&] { return QApplication::activeWindow() == search; });
        focusInQuery = QApplication::focusWidget() == search->queryField();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        keys.push_back(diary.m_strDayKey);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        closed = !search->isVisible();
        diaryRunning = diary.IsModalRunning();
    });
    // Results list the newest day first, so Return on the first row picks 110902 and Down, Return
    // picks 110901.
    EXPECT_EQ(keys, (std::vector<std::string>{"110902", "110901"}));
    EXPECT_TRUE(activeAfterPick);
    EXPECT_TRUE(focusInQuery);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(diaryRunning);
    EXPECT_EQ(boxes.size(), 1u); // the question about the edits, once
}

// F3 and Shift+F3, pressed where the keyboard is: first in the search window, then in the text box.
TEST_F(SearchStepsTest, F3AndShiftF3StepThroughTheShownDaysMatchesInEitherWindow) {
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    std::vector<int> starts;
    QStringList selected;
    RunModal(diary, [&] {
        SearchWindow* search = Search(diary, QStringLiteral("雨"));
        ASSERT_NE(search, nullptr);
        // The first row is 110902; Down moves to 110901, whose first match is selected on the
        // pick.
        QTest::keyClick(search->queryField(), Qt::Key_Down); // 2011/09/01, three matches
        QTest::keyClick(search->queryField(), Qt::Key_Return);
        starts.push_back(SelectionStart(diary));
        // Trace from the pick at 0: F3 goes to 7 and then 11, and a third F3 wraps to 0. Shift+F3
        // wraps back to 11. In the text box, Shift+F3 goes to 7 and F3 to 11. After the window
        // closes, F3 wraps to 0.
        for (const auto& [key, mods] : {std::pair{Qt::Key_F3, Qt::NoModifier},
                                        {Qt::Key_F3, Qt::NoModifier},
                                        {Qt::Key_F3, Qt::NoModifier},
                                        {Qt::Key_F3, Qt::ShiftModifier}}) {
            QTest::keyClick(search->queryField(), key, mods);
            starts.push_back(SelectionStart(diary));
            selected << Selected(diary);
        }
        // With focus in the body editor, the next presses go through the diary's key target, not
        // the query field.
        diary.m_editBody.GetSafeHwnd()->setFocus();
        for (const Qt::KeyboardModifier mods : {Qt::ShiftModifier, Qt::NoModifier}) {
            QTest::keyClick(KeyTarget(diary), Qt::Key_F3, mods);
            starts.push_back(SelectionStart(diary));
        }
        QTest::keyClick(search->queryField(), Qt::Key_Escape);
        QTest::keyClick(KeyTarget(diary), Qt::Key_F3); // the last query, with its window closed
        starts.push_back(SelectionStart(diary));
    });
    // 雨の朝 (0) / 午後も雨 (7) / 夜は雨 (11)
    EXPECT_EQ(starts, (std::vector<int>{0, 7, 11, 0, 11, 7, 11, 0}));
    // Each of the four steps made in the search window selects exactly one 雨.
    EXPECT_EQ(selected, QStringList(4, QStringLiteral("雨")));
}

TEST_F(SearchStepsTest, TheSelectedMatchIsNeverUnderTheSearchWindow) {
    OpenDiary diary;
    AfxGetApp()->m_pMainWnd = &diary;
    QRect match, searchFrame;
    RunModal(diary, [&] {
        SearchWindow* search = Search(diary, QStringLiteral("雨"));
        ASSERT_NE(search, nullptr);
        // Over the start of the text box, where the first match will be.
        BodyEdit* box = diary.m_editBody.Edit();
        // Puts the search window's top-left 20 pixels above and left of the text area's origin, so
        // it covers where the first match will be selected.
        search->move(box->viewport()->mapToGlobal(QPoint(0, 0)) - QPoint(20, 20));
        QTest::keyClick(search->queryField(), Qt::Key_Down);
        QTest::keyClick(search->queryField(), Qt::Key_Return);
        // The match's rectangle joins the cursor rectangle at the selection's start with the one
        // at the caret. It is then mapped to global coordinates to compare with the window frame.
        QTextCursor start = box->textCursor();
        start.setPosition(start.selectionStart());
        const QRect local = box->cursorRect(start).united(box->cursorRect());
        match = QRect(box->viewport()->mapToGlobal(local.topLeft()), local.size());
        searchFrame = search->frameGeometry();
    });
    // An empty rectangle intersects nothing and would make the next check pass vacuously.
    ASSERT_FALSE(match.isEmpty());
    EXPECT_FALSE(searchFrame.intersects(match)) << "match " << match.x() << "," << match.y();
}

} // namespace
