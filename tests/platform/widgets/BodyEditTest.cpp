/*
 * Tests a text box that holds raw bytes, not characters. Text given by the program through
 * setBytes must come back unchanged from bytes() and be counted exactly by byteLength(), and it
 * never raises userEdited. Each user action, such as a key, a paste, a drop or an input-method
 * commit, raises userEdited exactly once and is undone in one step. Line breaks are stored as
 * "\r\n", characters are converted as they enter, and Escape goes on to the parent widget. The
 * tests also check that lines do not wrap and that kept bytes get a format of their own.
 */
#include "BodyEdit.h"
#include "KeyRecorder.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Each test gets a fresh box inside a KeyRecorder parent, so a test can also check which keys were
// passed on instead of used.
class BodyEditTest : public ::testing::Test {
protected:
    // The parent is shown so the box gets a real viewport size. The scroll-bar, cursor-rectangle
    // and visibility checks depend on that size.
    void SetUp() override {
        parent = std::make_unique<KeyRecorder>();
        edit = new BodyEdit(parent.get());
        edit->setGeometry(0, 0, 300, 200);
        parent->resize(320, 220);
        parent->show();
        // The spy starts after the box is built, so userEdited signals raised during construction
        // are never counted.
        spy = std::make_unique<QSignalSpy>(edit, &BodyEdit::userEdited);
    }
    // The spy is dropped before the parent. Destroying the parent also deletes the box, because
    // the box is its Qt child and is never deleted on its own.
    void TearDown() override {
        spy.reset();
        parent.reset();
    }

    // Sends one input-method event with the given preedit text and no attributes. A commit string
    // is set only when it is non-empty, so an empty commit sends a pure composition update.
    void sendInputMethod(const QString& preedit, const QString& commit) {
        QInputMethodEvent event(preedit, {});
        if (!commit.isEmpty())
            event.setCommitString(commit);
        QApplication::sendEvent(edit, &event);
    }

    std::unique_ptr<KeyRecorder> parent;
    // Owned by the parent through Qt's parent–child link, not by the fixture.
    BodyEdit* edit = nullptr;
    std::unique_ptr<QSignalSpy> spy;
};

struct RoundTripCase {
    const char* name;
    std::string bytes;
};

// Lets gtest print a case by its name and size instead of dumping up to 196608 raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* out) {
    *out << c.name << " (" << c.bytes.size() << " bytes)";
}

std::string everySingleByte() {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

// The result holds 256 × 256 pairs of 3 bytes each: 196608 bytes, which is exactly what is
// reserved.
std::string everyBytePair() {
    std::string bytes;
    bytes.reserve(2 * 65536 + 65536);
    for (int lead = 0; lead < 256; ++lead)
        for (int trail = 0; trail < 256; ++trail) {
            bytes += static_cast<char>(lead);
            bytes += static_cast<char>(trail);
            bytes += ' '; // so that each pair is read as a pair, not joined with its neighbour
        }
    return bytes;
}

// With a fixed seed and the same standard library, each case gets the same bytes on every run, so
// a failure can be repeated.
std::string randomBytes(unsigned seed, std::size_t size) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i)
        bytes += static_cast<char>(byte(random));
    return bytes;
}

// Random text made mostly of the bytes that matter to line handling and double-byte codes.
std::string randomTricky(unsigned seed, std::size_t size) {
    static const char pool[] = {'\r',   '\n',   '\0',   'a',    '\x81', '\x82',
                                '\xa0', '\xed', '\x87', '\x40', '\xfc', '\x7f'};
    std::mt19937 random(seed);
    // The range is 0 to 11, one index for each of the 12 entries in the pool.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof pool - 1);
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i)
        bytes += pool[pick(random)];
    return bytes;
}

class BodyEditRoundTrip : public BodyEditTest, public ::testing::WithParamInterface<RoundTripCase> {};

// The round trip must hold for any byte sequence, including zero bytes, lone CR or LF, and lead
// bytes with no trail. Setting the text must raise no edit.
TEST_P(BodyEditRoundTrip, BytesComeBackUnchangedAndAreCountedExactly) {
    const std::string& bytes = GetParam().bytes;
    edit->setBytes(bytes);
    EXPECT_EQ(edit->bytes(), bytes);
    EXPECT_EQ(edit->byteLength(), bytes.size());
    EXPECT_EQ(spy->count(), 0);
}

// Each case is named by its name field, so every name must be a valid test-name identifier.
// "ZeroBytes" uses the s suffix so the embedded zero bytes stay part of the string.
INSTANTIATE_TEST_SUITE_P(
    Texts, BodyEditRoundTrip,
    ::testing::Values(
        RoundTripCase{"Empty", ""}, RoundTripCase{"Ascii", "abc"},
        RoundTripCase{"Japanese", "\x93\xfa\x96\x7b\x8c\xea\xb1\xb2"}, RoundTripCase{"CrLfOnly", "\r\n"},
        RoundTripCase{"CrLfAtStartAndEnd", "\r\nmiddle\r\n"}, RoundTripCase{"EmptyLines", "\r\n\r\n\r\n"},
        RoundTripCase{"LoneCr", "a\rb\r"}, RoundTripCase{"LoneLf", "\na\nb"},
        RoundTripCase{"CrCrLfLf", "\r\r\n\n"}, RoundTripCase{"LfCr", "\n\r"},
        RoundTripCase{"ZeroBytes", "\0a\0\0b\0"s}, RoundTripCase{"LeadByteBeforeCrLf", "\x81\r\n"},
        RoundTripCase{"LeadByteAtEnd", "ab\x81"},
        RoundTripCase{"NecIbmDuplicates", "\xed\x40\x87\x90\xfa\x40"},
        RoundTripCase{"UserDefinedArea", "\xf0\x40\xf9\xfc"},
        RoundTripCase{"EverySingleByte", everySingleByte()}, RoundTripCase{"EveryBytePair", everyBytePair()},
        RoundTripCase{"LongLine", std::string(6000, 'x') + "\r\n" + std::string(5000, '\x82')},
        RoundTripCase{"Random1", randomBytes(1, 4000)}, RoundTripCase{"Random2", randomBytes(2, 4000)},
        RoundTripCase{"Random3", randomBytes(3, 50)}, RoundTripCase{"Tricky1", randomTricky(4, 3000)},
        RoundTripCase{"Tricky2", randomTricky(5, 3000)}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// Neither emptying the text, changing the font nor setting new text may count as a user edit. None
// of them may leave an undo step that would bring back the previous text.
TEST_F(BodyEditTest, ReplacingTheTextByProgramRaisesNoEdit) {
    edit->setBytes("first\r\nday");
    edit->setBytes("");
    // Changing the font between two setBytes calls checks that a font change does not count as an
    // edit either.
    edit->setFont(QFont(QStringLiteral("IPAPGothic"), 12));
    edit->setBytes("\x80 kept");
    EXPECT_EQ(spy->count(), 0);
    EXPECT_FALSE(edit->document()->isUndoAvailable()) << "undo must not reach a text the program replaced";
}

// 200 lines of 300 'w' are both taller and wider than the 300 × 200 box. Moving to the end of the
// second-to-last line therefore scrolls both bars away from 0.
TEST_F(BodyEditTest, NewTextIsShownFromItsStart) {
    std::string lines;
    for (int i = 0; i < 200; ++i)
        lines += std::string(300, 'w') + "\r\n";
    edit->setBytes(lines);
    edit->moveCursor(QTextCursor::End);
    edit->moveCursor(QTextCursor::StartOfLine);
    edit->moveCursor(QTextCursor::Up);
    edit->moveCursor(QTextCursor::EndOfLine);
    ASSERT_GT(edit->verticalScrollBar()->value(), 0);
    ASSERT_GT(edit->horizontalScrollBar()->value(), 0);
    // The same text is set again, so the cursor and scroll reset must happen even when the content
    // does not change.
    edit->setBytes(lines);
    EXPECT_EQ(edit->textCursor().position(), 0);
    EXPECT_EQ(edit->verticalScrollBar()->value(), 0);
    EXPECT_EQ(edit->horizontalScrollBar()->value(), 0);
}

TEST_F(BodyEditTest, EachTypedKeyIsOneEdit) {
    QTest::keyClicks(edit, "abc");
    EXPECT_EQ(spy->count(), 3);
    EXPECT_EQ(edit->bytes(), "abc");
    EXPECT_EQ(edit->byteLength(), 3u);
}

// Return, Shift+Return and keypad Enter each store one "\r\n". Three breaks plus three letters
// make 6 edits, and none of these keys may reach the parent.
TEST_F(BodyEditTest, ReturnAndShiftReturnBothBreakTheParagraph) {
    QTest::keyClicks(edit, "a");
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, "b");
    QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(edit, "c");
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(edit->bytes(), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(spy->count(), 6);
    EXPECT_EQ(std::count(parent->keys.begin(), parent->keys.end(), Qt::Key_Return), 0);
    EXPECT_EQ(std::count(parent->keys.begin(), parent->keys.end(), Qt::Key_Enter), 0);
}

// Each user action below is one edit, whatever the editor does inside: on an empty line Qt resets
// the paragraph's format before breaking it, which used to be reported as two changes.
struct OneEditCase {
    const char* name;
    std::string before;
    int caret; // in characters of the box (a line break is one); -1: the whole text selected
    void (*act)(BodyEdit*);
    std::string after;
};

void PrintTo(const OneEditCase& c, std::ostream* out) {
    *out << c.name;
}

class BodyEditOneEdit : public BodyEditTest, public ::testing::WithParamInterface<OneEditCase> {};

// Places the caret or selects all, runs one action, and expects exactly one edit. Ctrl+Z must then
// restore the earlier bytes as a second edit.
TEST_P(BodyEditOneEdit, ActionIsReportedOnceAndUndoneInOneStep) {
    const OneEditCase& c = GetParam();
    edit->setBytes(c.before);
    // A negative caret means the whole text is selected, so the action replaces it.
    if (c.caret < 0) {
        edit->selectAll();
    } else {
        QTextCursor cursor = edit->textCursor();
        // Positions count a stored "\r\n" as one character. For "a\r\n", caret 2 is the start of
        // the empty last line.
        cursor.setPosition(c.caret);
        edit->setTextCursor(cursor);
    }
    c.act(edit);
    EXPECT_EQ(edit->bytes(), c.after);
    EXPECT_EQ(edit->byteLength(), c.after.size());
    EXPECT_EQ(spy->count(), 1);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->bytes(), c.before);
    EXPECT_EQ(spy->count(), 2);
}

void pressReturn(BodyEdit* e) {
    QTest::keyClick(e, Qt::Key_Return);
}
void pressShiftReturn(BodyEdit* e) {
    QTest::keyClick(e, Qt::Key_Return, Qt::ShiftModifier);
}
void pressKeypadEnter(BodyEdit* e) {
    QTest::keyClick(e, Qt::Key_Enter, Qt::KeypadModifier);
}
void pressBackspace(BodyEdit* e) {
    QTest::keyClick(e, Qt::Key_Backspace);
}
void typeX(BodyEdit* e) {
    QTest::keyClick(e, Qt::Key_X);
}
void pasteTwoLines(BodyEdit* e) {
    // The clipboard holds a bare "\n". The expected result "p\r\nq" shows it is stored as a "\r\n"
    // break.
    QApplication::clipboard()->setText(QStringLiteral("p\nq"));
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
}

// "ReturnOnAnEmptyLastLine" and "ReturnOnAnEmptyMiddleLine" cover the empty-line case described
// above the struct, where one Return must still count as exactly one edit.
INSTANTIATE_TEST_SUITE_P(
    Actions, BodyEditOneEdit,
    ::testing::Values(OneEditCase{"ReturnInAnEmptyBox", "", 0, pressReturn, "\r\n"},
                      OneEditCase{"ReturnOnAnEmptyLastLine", "a\r\n", 2, pressReturn, "a\r\n\r\n"},
                      OneEditCase{"ReturnOnAnEmptyMiddleLine", "a\r\n\r\nb", 2, pressReturn,
                                  "a\r\n\r\n\r\nb"},
                      OneEditCase{"ReturnInsideALine", "ab", 1, pressReturn, "a\r\nb"},
                      OneEditCase{"ReturnOverASelection", "abc", -1, pressReturn, "\r\n"},
                      OneEditCase{"ShiftReturnOnAnEmptyLine", "a\r\n", 2, pressShiftReturn, "a\r\n\r\n"},
                      OneEditCase{"KeypadEnterInAnEmptyBox", "", 0, pressKeypadEnter, "\r\n"},
                      OneEditCase{"BackspaceJoiningLines", "a\r\nb", 2, pressBackspace, "ab"},
                      OneEditCase{"TypingOverASelection", "a\r\nb", -1, typeX, "x"},
                      OneEditCase{"PastingOverASelection", "abc", -1, pasteTwoLines, "p\r\nq"}),
    [](const ::testing::TestParamInfo<OneEditCase>& info) { return std::string(info.param.name); });

// The line holds 1 << 20 = 1048576 bytes. Typing "ab" at position 1000 and then pressing Backspace
// leaves only 'a' inserted, over three edits, one per key.
TEST_F(BodyEditTest, TypingInsideAMegabyteLineIsExact) {
    const std::string line(1u << 20, 'w');
    edit->setBytes(line + "\r\nnext");
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(1000);
    edit->setTextCursor(cursor);
    QTest::keyClicks(edit, "ab");
    QTest::keyClick(edit, Qt::Key_Backspace);
    std::string expected = line + "\r\nnext";
    expected.insert(1000, "a");
    EXPECT_EQ(edit->bytes(), expected);
    EXPECT_EQ(edit->byteLength(), expected.size());
    EXPECT_EQ(spy->count(), 3);
}

// Backspace, undo, Delete and a cut of the whole selection are each counted as one edit, so the
// count goes 1, 2, 3, 4.
TEST_F(BodyEditTest, DeletingAndUndoingAreEdits) {
    edit->setBytes("xy");
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->bytes(), "x");
    EXPECT_EQ(spy->count(), 1);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->bytes(), "xy");
    EXPECT_EQ(spy->count(), 2);
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->bytes(), "y");
    EXPECT_EQ(spy->count(), 3);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->bytes(), "");
    EXPECT_EQ(spy->count(), 4);
}

// The drag is sent as enter, move and then drop, because a Qt viewport normally accepts a drop
// only after it has accepted the enter and move events. The dropped character must arrive as the
// two bytes shown, with "\r\n" kept as one break.
TEST_F(BodyEditTest, DroppedTextIsCleanedAndIsOneEdit) {
    QMimeData data;
    data.setText(QStringLiteral("〜\r\n"));
    const QPoint at = edit->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit->viewport(), &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit->viewport(), &drop);
    EXPECT_EQ(edit->bytes(), "\x81\x60\r\n");
    EXPECT_EQ(spy->count(), 1);
}

// The pasted character that the byte conversion cannot hold becomes '?'. toPlainText then shows
// what the stored bytes read back as, so the box displays exactly what a save would keep.
TEST_F(BodyEditTest, PastedTextIsWhatASaveKeeps) {
    QApplication::clipboard()->setText(QStringLiteral("〜😀\n"));
    edit->paste();
    EXPECT_EQ(edit->bytes(), "\x81\x60?\r\n");
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("～?\n"));
    EXPECT_EQ(spy->count(), 1);
}

TEST_F(BodyEditTest, TypedCharacterOutsideTheCodePageIsReplacedAsItEnters) {
    // The key event carries only text and no known key code, so the conversion must happen on the
    // text itself.
    QKeyEvent wave(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("〜"));
    QApplication::sendEvent(edit, &wave);
    EXPECT_EQ(edit->bytes(), "\x81\x60");
    EXPECT_EQ(spy->count(), 1);
}

// Preedit updates change neither the bytes nor the edit count. Only the commit inserts text, and
// its whole string counts as one edit.
TEST_F(BodyEditTest, PreeditIsNoEditAndTheCommitIsOne) {
    edit->setBytes("a");
    edit->moveCursor(QTextCursor::End);
    sendInputMethod(QStringLiteral("にほん"), {});
    sendInputMethod(QStringLiteral("日本"), {});
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(edit->bytes(), "a");
    sendInputMethod({}, QStringLiteral("日本〜"));
    EXPECT_EQ(spy->count(), 1);
    EXPECT_EQ(edit->bytes(), "a\x93\xfa\x96\x7b\x81\x60");
}

// The box does not consume Escape: the parent records it, and no edit is raised.
TEST_F(BodyEditTest, EscapeGoesOnToTheParent) {
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(parent->keys, std::vector<int>{Qt::Key_Escape});
    EXPECT_EQ(spy->count(), 0);
}

// Lines do not wrap, the horizontal scroll bar is hidden, and Tab moves focus instead of inserting
// a tab. With 400 'w' on one line, the view must still scroll sideways so the caret stays inside
// the viewport.
TEST_F(BodyEditTest, LinesDoNotWrapAndTheViewFollowsTheCaretSideways) {
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(edit->tabChangesFocus());

    edit->setBytes(std::string(400, 'w'));
    edit->moveCursor(QTextCursor::End);
    EXPECT_EQ(edit->document()->blockCount(), 1);
    EXPECT_GT(edit->horizontalScrollBar()->value(), 0);
    EXPECT_FALSE(edit->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(edit->viewport()->rect().contains(edit->cursorRect()));
}

TEST_F(BodyEditTest, KeptBytesAreShownWithAFormatOfTheirOwn) {
    // The literal is split so that "\xa0" is not read together with the next 'c' as one longer hex
    // escape. The two kept bytes sit at positions 2 and 3, so the one range starts at 2 with
    // length 2.
    edit->setBytes("ab\x80\xa0"
                   "c");
    const QList<QTextLayout::FormatRange> ranges = edit->document()->firstBlock().layout()->formats();
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges[0].start, 2);
    EXPECT_EQ(ranges[0].length, 2);
    EXPECT_EQ(ranges[0].format.background().style(), Qt::SolidPattern);
}

} // namespace

namespace {

// The kept-byte colouring is a change of formats, which the document reports as a change of its
// contents; none of it may reach the window as an edit of the user's.
TEST_F(BodyEditTest, ColouringKeptBytesIsNoEditAndGoesWithTheNextText) {
    // The split after "\x80" keeps 'c' from joining the hex escape. The first block holds one kept
    // byte, so its layout holds one range.
    edit->setBytes("ab\x80"
                   "c\r\nplain\r\n\xff");
    // Processing pending events lets any queued format work finish before the edit count and the
    // formats are read.
    QApplication::processEvents();
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(edit->document()->firstBlock().layout()->formats().size(), 1);

    edit->setBytes("no kept bytes\r\nat all");
    QApplication::processEvents();
    EXPECT_EQ(spy->count(), 0);
    // A block that was never laid out can have no layout, so a null layout counts as having no
    // formats.
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        EXPECT_TRUE(block.layout() == nullptr || block.layout()->formats().isEmpty()) << block.blockNumber();
    }
    EXPECT_EQ(edit->bytes(), "no kept bytes\r\nat all");

    // Typed into a coloured text, a character takes no colour and is one edit.
    edit->setBytes("\x80");
    // The box now holds only a kept byte at position 0. The typed 'a' follows it, and the range
    // must stay at start 0, length 1.
    QApplication::processEvents();
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_A);
    QApplication::processEvents();
    EXPECT_EQ(spy->count(), 1);
    const QList<QTextLayout::FormatRange> ranges = edit->document()->firstBlock().layout()->formats();
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges[0].start, 0);
    EXPECT_EQ(ranges[0].length, 1);
}

} // namespace
