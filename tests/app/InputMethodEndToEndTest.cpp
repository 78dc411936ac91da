// Japanese typed as people type it: through ibus and through fcitx5, each with its anthy engine,
// romaji in, kana and kanji out. Only committed text is the diary's: what is still being composed is neither
// counted by the panel nor saved, also when the window goes while it is open.
#include "InfoPanel.h"
#include "InputMethodSession.h"
#include "ProgramRun.h"

#include <algorithm>

namespace {

const std::string kNihongo = "\x93\xfa\x96\x7b\x8c\xea"; // 日本語

class InputMethodEndToEnd : public ProgramRun, public testing::WithParamInterface<InputMethodFramework> {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_ime = std::make_unique<InputMethodSession>(GetParam());
        ASSERT_EQ(m_ime->problem(), "");
        m_program = Install(m_folder.path());
        m_dayFile = TodayKey() + ".txt";
    }

    // Starts the program and puts the caret into its text box; false when its window did not come.
    bool Start() {
        m_app = std::make_unique<Child>(std::vector<std::string>{m_program},
                                        WithVariables(Environment(), m_ime->ClientEnvironment()),
                                        m_folder.path());
        m_window = WaitForDiaryWindow(*m_app);
        if (m_window.empty())
            return false;
        WaitFor([&] { return Capture("xdotool getactivewindow").find(m_window) == 0; }, 15000ms);
        Capture("xdotool mousemove --window " + m_window + " 400 200 click 1");
        return m_ime->TurnOn();
    }
    void Type(const std::string& text) const {
        Capture("xdotool windowactivate --sync " + m_window + " type --clearmodifiers --delay 40 '" + text +
                "'");
    }
    void Key(const std::string& key) const {
        Capture("xdotool windowactivate --sync " + m_window + " key --clearmodifiers " + key);
    }

    // Waits until the program has had from the input method a composition of `preedit` (with nothing
    // committed), or the commit of `commit`.
    bool Composed(const std::string& preedit) const { return Logs("im", {preedit + "\t"}); }
    bool Committed(const std::string& commit) const { return Logs("im", {"\t" + commit}); }
    // Waits until the log holds a line of `kind` that is one of `any`.
    bool Logs(const std::string& kind, const std::vector<std::string>& any) const {
        return WaitFor(
            [&] {
                for (const std::string& line : Logged(kind, 0, 0ms)) {
                    if (std::find(any.begin(), any.end(), line) != any.end())
                        return true;
                }
                return false;
            },
            15000ms);
    }

    // Every size the panel has shown (the template's bare caption is no size).
    std::vector<std::string> SizesShown() const {
        std::vector<std::string> sizes;
        const std::string prefix = InfoPanel::SizeLabel(0).substr(0, InfoPanel::SizeLabel(0).find('0'));
        for (const std::string& line : Logged("label", 0, 0ms)) {
            const std::string text = line.substr(line.find('\t') + 1);
            if (text.rfind(prefix, 0) == 0 && std::find(sizes.begin(), sizes.end(), text) == sizes.end())
                sizes.push_back(text);
        }
        return sizes;
    }

    bool Ended() const { return EndedNormally(*m_app, 20000ms); }

    std::unique_ptr<InputMethodSession> m_ime;
    TempDir m_folder;
    std::string m_program;
    std::string m_dayFile;
    std::unique_ptr<Child> m_app;
    std::string m_window;
};

TEST_P(InputMethodEndToEnd, KanjiConvertedAndCommittedAreCountedAndSavedAndAnOpenCompositionIsNot) {
    ASSERT_TRUE(Start()) << "the diary window did not appear or the input method did not turn on";
    Type("nihongo");
    ASSERT_TRUE(Composed("にほんご")) << "anthy composed no hiragana";
    Key("space");
    ASSERT_TRUE(Composed("日本語")) << "no conversion to kanji";
    Key("Return");
    ASSERT_TRUE(Committed("日本語"));
    EXPECT_TRUE(Logs("label", {"ひよみ帳\t" + InfoPanel::SizeLabel(6)})) << "the panel did not count 6 bytes";

    // Left open as the window is closed (by the window manager: Escape would end the composition).
    Type("ka");
    ASSERT_TRUE(Composed("か"));
    Key("alt+F4");
    ASSERT_TRUE(Ended()) << "the program did not end normally";

    EXPECT_TRUE(m_folder.read(m_dayFile) == kNihongo) << "the day file holds " << m_folder.read(m_dayFile);
    EXPECT_EQ(SizesShown(), (std::vector<std::string>{InfoPanel::SizeLabel(0), InfoPanel::SizeLabel(6)}));
}

TEST_P(InputMethodEndToEnd, ACompositionOpenAtTheEndOfTheSessionIsNeitherCountedNorSaved) {
    ASSERT_TRUE(Start()) << "the diary window did not appear or the input method did not turn on";
    Type("nihongo");
    ASSERT_TRUE(Composed("にほんご")) << "anthy composed no hiragana";
    ::kill(m_app->pid(), SIGTERM);
    ASSERT_TRUE(Ended()) << "the program did not end normally";

    EXPECT_TRUE(std::filesystem::exists(m_folder.file(m_dayFile)));
    EXPECT_EQ(m_folder.read(m_dayFile), "");
    EXPECT_EQ(SizesShown(), std::vector<std::string>{InfoPanel::SizeLabel(0)});
}

// fcitx5's anthy composes "~" as it is (the ASCII tilde, saved as 7E); ibus's gives a full-width form.
class FullWidthTilde : public InputMethodEndToEnd {};

TEST_P(FullWidthTilde, TildeTypedThroughTheInputMethodShowsAsTheFullWidthTildeAndSavesAs8160) {
    ASSERT_TRUE(Start()) << "the diary window did not appear or the input method did not turn on";
    Type("~");
    // Input methods give the wave dash (U+301C) or the full-width tilde (U+FF5E).
    ASSERT_TRUE(Logs("im", {"〜\t", "～\t"}))
        << "anthy composed " << ::testing::PrintToString(Logged("im", 0, 0ms));
    Key("Return");
    ASSERT_TRUE(Logs("im", {"\t〜", "\t～"}));
    Key("Escape");
    ASSERT_TRUE(Ended()) << "the program did not end normally";

    EXPECT_EQ(Logged("text", 1, 0ms), std::vector<std::string>{"ひよみ帳\t～"});
    EXPECT_EQ(m_folder.read(m_dayFile), "\x81\x60");
}

INSTANTIATE_TEST_SUITE_P(Frameworks, InputMethodEndToEnd,
                         testing::Values(InputMethodFramework::IBus, InputMethodFramework::Fcitx5),
                         [](const testing::TestParamInfo<InputMethodFramework>& info) {
                             return info.param == InputMethodFramework::IBus ? "IBus" : "Fcitx5";
                         });

INSTANTIATE_TEST_SUITE_P(Frameworks, FullWidthTilde, testing::Values(InputMethodFramework::IBus),
                         [](const testing::TestParamInfo<InputMethodFramework>&) { return "IBus"; });

} // namespace
