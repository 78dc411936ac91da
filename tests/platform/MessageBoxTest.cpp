/*
 * Checks the message box function in two ways. The fixture installs a hook that records each
 * request and answers it without showing a window. The RealMessageBoxTest cases run the real
 * QMessageBox and drive it from timers that press keys or click buttons once it is the active
 * modal widget. The hooked tests also check that exceptions thrown by a dialog's command handlers
 * come out as stop boxes captioned with the application name, and that RunGuarded reports whether
 * its body finished. Each real-box test also arms a later timer that ends any box still open, so a
 * failed check cannot block the run.
 */
#include "MessageBox.h"
#include "CDialog.h"
#include "CWinApp.h"
#include "ErrorGuard.h"
#include "FileException.h"
#include "ModalRun.h"
#include "resource.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One recorded request. ownerEnabled is read at the moment of the call, so it shows whether the
// owner was disabled while the box was up.
struct Shown {
    QString text;
    QString caption;
    UINT flags;
    bool ownerEnabled;
};

class MessageBoxFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook reads answer when it is called, not when it is installed, so a test sets answer
        // before calling MessageBox.
        SetMessageBoxHook([this](const QString& text, const QString& caption, UINT flags) {
            shown.push_back({text, caption, flags, owner.isEnabled()});
            return answer;
        });
    }
    // Resets to an empty hook, because the lambda captures this and must not outlive the fixture.
    // The RealMessageBoxTest cases also need no hook in place to reach the real box.
    void TearDown() override { SetMessageBoxHook({}); }

    QWidget owner;
    std::vector<Shown> shown;
    // IDYES unless a test sets another answer.
    int answer = IDYES;
};

TEST_F(MessageBoxFixture, HookGetsTheBoxAndAnswersIt_OwnerDisabledMeanwhile) {
    owner.show();
    answer = IDNO;
    // The answer is set to IDNO, so this return shows the hook's value passing back unchanged.
    EXPECT_EQ(MessageBox(&owner, "削除しますか？", "確認", MB_YESNO | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("削除しますか？"));
    EXPECT_EQ(shown[0].caption, QStringLiteral("確認"));
    EXPECT_EQ(shown[0].flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_FALSE(shown[0].ownerEnabled);
    EXPECT_TRUE(owner.isEnabled());
}

// A dialog whose handlers fail in the ways a handler can.
class ThrowingDialog : public CDialog {
public:
    ThrowingDialog() : CDialog(IDD_DIARY) {}
    std::vector<std::string> log;

    // Chains to CDialog's table, so IDCANCEL still reaches the base handler and can end the run in
    // the test below.
    static const MessageMap* ThisMessageMap() {
        static const MessageMapEntry entries[] = {
            MapCommand<&ThrowingDialog::OnFileError>(100),
            MapCommand<&ThrowingDialog::OnOtherError>(101),
        };
        static const MessageMap map{CDialog::ThisMessageMap(), entries};
        return &map;
    }
    const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }

protected:
    void OnFileError() {
        log.push_back("before");
        // Thrown after "before" is logged, so the log shows the handler ran up to the throw.
        throw CFileException(CFileException::accessDenied, 13, "110905.txt");
        log.push_back("after"); // never reached: the rest of the handler is skipped
    }
    void OnOtherError() { throw std::runtime_error("broken"); }
};

// The handler throws inside the modal run, a box is shown, and the run keeps going. Ending with
// IDCANCEL proves the dialog still handles commands afterwards.
TEST_F(MessageBoxFixture, FileErrorInAHandlerShowsTheStopBoxAndTheWindowGoesOn) {
    ThrowingDialog dialog;
    const INT_PTR result = RunModal(dialog, [&] {
        dialog.SendMessage(Message::Command(100));
        // Still running: the next command is handled as usual.
        EXPECT_TRUE(dialog.IsModalRunning());
        dialog.SendMessage(Message::Command(IDCANCEL));
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dialog.log, std::vector<std::string>{"before"});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].flags, MB_ICONSTOP | MB_OK);
    // The caption is the application object's m_pszAppName, which main() sets.
    EXPECT_EQ(shown[0].caption, QString::fromStdString(AfxGetApp()->m_pszAppName));
    // Compared with the message of an identical, freshly built exception, so the box shows exactly
    // that text.
    EXPECT_EQ(shown[0].text,
              QString::fromStdString(
                  CFileException(CFileException::accessDenied, 13, "110905.txt").ErrorMessage()));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("110905.txt")));
}

TEST_F(MessageBoxFixture, OtherExceptionsShowAGenericStopBox) {
    ThrowingDialog dialog;
    // Sent without a modal run: the handler failure is still caught and reported.
    dialog.SendMessage(Message::Command(101));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].flags, MB_ICONSTOP | MB_OK);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("broken")));
}

TEST_F(MessageBoxFixture, GuardReportsWhetherTheBodyFinished) {
    // A body that returns normally gives true and shows no box. A body throwing a non-standard
    // value such as 42 gives false and shows one box, so the count is 1.
    EXPECT_TRUE(RunGuarded(nullptr, [] {}));
    EXPECT_FALSE(RunGuarded(nullptr, [] { throw 42; }));
    EXPECT_EQ(shown.size(), 1u);
}

// The real box, answered by simulated keys and clicks from a timer; a safety timer closes it if a
// check fails, so the test cannot hang.
QMessageBox* OpenBox() {
    // Null when no modal widget is up or it is not a QMessageBox.
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

TEST(RealMessageBoxTest, YesNoBoxIgnoresEscapeDefaultsToYesAndSpeaksJapanese) {
    bool escapeIgnored = false;
    QString defaultText;
    QStringList texts;
    Qt::WindowFlags flags;
    // Set before MessageBox blocks, so it fires inside the box's own event loop about 50 ms later.
    QTimer::singleShot(50, [&] {
        QMessageBox* box = OpenBox();
        // If the box is not up yet, nothing is pressed and the safety timer below ends it with 0.
        // IDNO is then not returned and the test fails.
        if (box == nullptr) {
            return;
        }
        flags = box->windowFlags();
        QTest::keyClick(box, Qt::Key_Escape);
        // Still visible after Escape means Escape did not end the box.
        escapeIgnored = box->isVisible();
        defaultText = box->defaultButton() != nullptr ? box->defaultButton()->text() : QString();
        for (QAbstractButton* button : box->buttons()) {
            texts << button->text();
            // Clicking No ends the box, which makes MessageBox return IDNO.
            if (button->text() == QStringLiteral("いいえ(&N)")) {
                button->click();
            }
        }
    });
    // Safety timer: ends any box still open after 3 s.
    QTimer::singleShot(3000, [] {
        if (QMessageBox* box = OpenBox()) {
            box->done(0);
        }
    });
    EXPECT_EQ(MessageBox(nullptr, "本当に？", "確認", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_TRUE(escapeIgnored);
    EXPECT_EQ(defaultText, QStringLiteral("はい(&Y)"));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")}));
    // Only an answer ends it: no close button, and no minimise or maximise either.
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(flags &
                 (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

TEST(RealMessageBoxTest, YesNoCancelBoxAnswersCancelToEscapeAndReturnToItsDefaultYes) {
    // Two runs: Escape should give the cancel answer, and Return should give the default, Yes.
    for (const auto& [key, expected] :
         {std::pair{Qt::Key_Escape, IDCANCEL_BUTTON}, std::pair{Qt::Key_Return, IDYES}}) {
        QStringList texts;
        // The init-capture copies the structured binding, since a lambda cannot capture one
        // directly before C++20.
        QTimer::singleShot(50, [&, key = key] {
            if (QMessageBox* box = OpenBox()) {
                for (QAbstractButton* button : box->buttons()) {
                    texts << button->text();
                }
                QTest::keyClick(box, key);
            }
        });
        QTimer::singleShot(3000, [] {
            if (QMessageBox* box = OpenBox()) {
                box->done(0);
            }
        });
        EXPECT_EQ(MessageBox(nullptr, "保存しますか?", "確認", MB_YESNOCANCEL | MB_ICONQUESTION), expected);
        texts.sort(); // the box lists its buttons by role, not in the order shown
        QStringList expectedTexts{QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)"),
                                  QStringLiteral("キャンセル")};
        expectedTexts.sort();
        EXPECT_EQ(texts, expectedTexts);
    }
}

TEST(RealMessageBoxTest, AnswersTakeTheirLetterAloneAndAScreenReaderHearsThemWithout) {
    struct Row {
        const char* name;
        UINT buttons;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int expected;
    };
    for (const Row& row : {Row{"YesNo Y", MB_YESNO, Qt::Key_Y, Qt::NoModifier, IDYES},
                           Row{"YesNo N", MB_YESNO, Qt::Key_N, Qt::NoModifier, IDNO},
                           Row{"YesNo Alt+N", MB_YESNO, Qt::Key_N, Qt::AltModifier, IDNO},
                           Row{"YesNoCancel N", MB_YESNOCANCEL, Qt::Key_N, Qt::NoModifier, IDNO},
                           Row{"YesNoCancel C", MB_YESNOCANCEL, Qt::Key_C, Qt::NoModifier, IDCANCEL_BUTTON},
                           Row{"YesNoCancel Y", MB_YESNOCANCEL, Qt::Key_Y, Qt::NoModifier, IDYES}}) {
        QStringList names;
        bool pressed = false;
        // A repeating 10 ms timer rather than a single shot, so it also works when the box is slow
        // to come up. pressed makes sure only one key is sent to each box.
        QTimer waiter;
        // Waits for the box itself, however long it takes to come up.
        QObject::connect(&waiter, &QTimer::timeout, [&] {
            QMessageBox* box = OpenBox();
            if (box == nullptr || pressed)
                return;
            pressed = true;
            for (QAbstractButton* button : box->buttons())
                names << button->accessibleName();
            QTest::keyClick(box, row.key, row.modifiers);
        });
        waiter.start(10);
        QTimer::singleShot(10000, [] {
            if (QMessageBox* box = OpenBox())
                box->done(0);
        });
        EXPECT_EQ(MessageBox(nullptr, "保存しますか?", "確認", row.buttons | MB_ICONQUESTION), row.expected)
            << row.name;
        // Stopped before names is read, so no further callback adds to it.
        waiter.stop();
        names.sort();
        EXPECT_TRUE(names.contains(QStringLiteral("はい")) && names.contains(QStringLiteral("いいえ")))
            << row.name << ": " << names.join(',').toStdString();
    }
}

TEST(RealMessageBoxTest, OkBoxClosesWithEnterAndAnswersOk) {
    Qt::WindowFlags flags;
    QTimer::singleShot(50, [&] {
        if (QMessageBox* box = OpenBox()) {
            flags = box->windowFlags();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    QTimer::singleShot(3000, [] {
        if (QMessageBox* box = OpenBox()) {
            box->done(0);
        }
    });
    // MB_OK returns IDOK_BUTTON when Return is pressed.
    EXPECT_EQ(MessageBox(nullptr, "完了", "情報", MB_OK | MB_ICONINFORMATION), IDOK_BUTTON);
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    // Unlike the Yes/No box, the OK box keeps its close button.
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

} // namespace
