// A locked diary (a gocryptfs cipher folder) through the real program and the real engine under
// FUSE: the 日記の鍵 window takes the password (a wrong one is said and asked again, キャンセル ends
// with nothing changed), the text typed is kept only inside the cipher folder while the program
// runs and after it is killed, the next start offers it back, and the close leaves no mount.
#include "ProgramRun.h"

#include <fstream>
#include <regex>
#include <sstream>

#include <sys/stat.h>

namespace {

bool IsCipherFolder(const std::string& folder) {
    return std::filesystem::is_regular_file(folder + "/gocryptfs.conf");
}

constexpr const char* kPassword = "hiyomi-pass";

// The mounts under `prefix`, from the kernel's table.
std::vector<std::string> MountsUnder(const std::string& prefix) {
    std::vector<std::string> points;
    std::ifstream in("/proc/self/mountinfo");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 5 && fields >> field; ++i) {
        }
        if (field.rfind(prefix, 0) == 0)
            points.push_back(field);
    }
    return points;
}

void UnmountAllUnder(const std::string& prefix) {
    for (const std::string& point : MountsUnder(prefix))
        Capture("fusermount3 -uz " + point);
}

class LockedDiary : public ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        ::chmod(m_runtime.path().c_str(), 0700);
        std::filesystem::create_directory(Cipher());
        Capture("printf '%s\\n' " + std::string(kPassword) + " | gocryptfs -q -init " + Cipher());
        ASSERT_TRUE(std::filesystem::exists(Cipher() + "/gocryptfs.conf"))
            << "gocryptfs could not make a cipher folder (is the gocryptfs package installed?)";
    }
    void TearDown() override {
        // Before the folders go: removing a live mount's files would go through to the cipher.
        UnmountAllUnder(m_runtime.path());
        UnmountAllUnder(m_byHand.path());
        ProgramRun::TearDown();
    }

    std::string Cipher() const { return m_home.file("hiyomicho"); }

    std::unique_ptr<Child> Start(const std::string& diary = {}) {
        std::vector<std::string> env = Environment();
        env.push_back("HOME=" + m_home.path());
        env.push_back("XDG_RUNTIME_DIR=" + m_runtime.path());
        env.push_back("XDG_CONFIG_HOME=" + m_home.file(".config"));
        return std::make_unique<Child>(
            std::vector<std::string>{HIYOMICHO_BINARY, "--dir", diary.empty() ? Cipher() : diary}, env, "/");
    }

    // Types `password` into the 日記の鍵 window and presses Return.
    static void EnterPassword(const std::string& window, const std::string& password) {
        Capture("xdotool windowactivate --sync " + window + " type --clearmodifiers --delay 20 '" + password +
                "'");
        Press(window, "Return");
    }

    bool LabelShown(const std::string& line) const {
        return WaitFor(
            [&] {
                const std::vector<std::string> labels = Logged("label", 0, 0ms);
                return std::find(labels.begin(), labels.end(), line) != labels.end();
            },
            30000ms);
    }

    // The cipher folder mounted by hand (the test's own mount), to read what the program wrote.
    std::string MountByHand() {
        const std::string point = m_byHand.file("plain");
        std::filesystem::create_directories(point);
        Capture("printf '%s\\n' " + std::string(kPassword) + " | gocryptfs -q " + Cipher() + " " + point);
        return point;
    }

    // Regular files outside any other file system below `roots` whose bytes hold `word`.
    static std::vector<std::string> FilesHolding(const std::vector<std::string>& roots,
                                                 const std::string& word) {
        std::vector<std::string> found;
        for (const std::string& root : roots) {
            // -xdev: a live mount of the diary is another file system and holds it in plain, as it should.
            std::istringstream lines(
                Capture("find " + root +
                        " -xdev -type f -size -64M ! -name boxes.log -print0 | xargs -0 -r grep -lF -- '" +
                        word + "'"));
            for (std::string line; std::getline(lines, line);)
                found.push_back(line);
        }
        return found;
    }

    // Starts the program and unlocks the diary; its diary window, or empty.
    std::string StartUnlocked(std::unique_ptr<Child>& app) {
        app = Start();
        const std::string key = WaitForWindow(*app, "日記の鍵", 30000ms);
        if (key.empty())
            return {};
        EnterPassword(key, kPassword);
        return WaitForDiaryWindow(*app);
    }

    // The engine serving the program's mount.
    pid_t EnginePid() const {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string cmdline = ReadFile(entry.path().string() + "/cmdline");
            if (cmdline.rfind("/usr/bin/gocryptfs", 0) == 0 &&
                cmdline.find(m_runtime.path()) != std::string::npos)
                return static_cast<pid_t>(std::stol(entry.path().filename().string()));
        }
        return -1;
    }

    bool TextAtClose(const std::string& text) const {
        const std::vector<std::string> texts = Logged("text", 1);
        return std::find(texts.begin(), texts.end(), "ひよみ帳\t" + text) != texts.end();
    }

    TempDir m_home;
    TempDir m_runtime;
    TempDir m_byHand;
};

TEST_F(LockedDiary, UnlockTypeKillSearchTheDiskRecoverAndCloseUnmounted) {
    const std::string word = "zqxlocked" + std::to_string(::getpid());
    const std::string dayFile = TodayKey() + ".txt";
    {
        auto app = Start();
        const std::string key = WaitForWindow(*app, "日記の鍵", 30000ms);
        ASSERT_FALSE(key.empty()) << "no password window";
        EXPECT_TRUE(MountsUnder(m_runtime.path()).empty()) << "mounted before the password";
        EnterPassword(key, "not-the-password");
        ASSERT_TRUE(LabelShown("日記の鍵\tパスワードが違います。もう一度入れてください。"))
            << "a wrong password was not said";
        EXPECT_TRUE(MountsUnder(m_runtime.path()).empty());
        EnterPassword(key, kPassword);
        const std::string window = WaitForDiaryWindow(*app);
        ASSERT_FALSE(window.empty()) << "no diary window after the right password";
        const std::vector<std::string> mounts = MountsUnder(m_runtime.path() + "/hiyomicho/");
        ASSERT_EQ(mounts.size(), 1u) << "not mounted under XDG_RUNTIME_DIR";
        TypeAtEnd(window, word);
        // The recovery file, inside the mounted diary, holds what was typed.
        std::string recovery;
        ASSERT_TRUE(WaitFor(
            [&] {
                recovery = Capture("grep -rlF -- '" + word + "' " + mounts[0] + "/.hiyomicho");
                return !recovery.empty();
            },
            15000ms))
            << "no recovery file inside the locked diary";
        ::kill(app->pid(), SIGKILL);
        app->waitExit(15000ms);
    }
    // Nowhere outside the cipher folder in plain: not the recovery place under the state folder,
    // not the settings, not the runtime folder, not a temporary file.
    EXPECT_EQ(FilesHolding(
                  {"/tmp", "/var/tmp", "/root", "/dev/shm", "/run", m_home.path(), m_stateHome.path()}, word),
              std::vector<std::string>{});
    EXPECT_EQ(Capture("grep -rlF -- '" + word + "' " + Cipher()), "");

    // The next start cleans the mount the killed program left, asks again and offers the text back.
    {
        auto app = Start();
        const std::string key = WaitForWindow(*app, "日記の鍵", 30000ms);
        ASSERT_FALSE(key.empty()) << "no password window on the next start";
        EnterPassword(key, kPassword);
        const std::vector<std::string> boxes = Boxes(1, 30000ms);
        ASSERT_EQ(boxes.size(), 1u) << "no offer of the typed text";
        EXPECT_EQ(boxes[0], "確認\t保存されていない本文が見つかりました (" + dayFile + ", " +
                                std::to_string(word.size()) + " byte)。\\n復元しますか?");
        const std::string box = WaitForWindow(*app, "確認", 15000ms);
        ASSERT_FALSE(box.empty());
        PressUntil(
            box, "Return", [&] { return !WaitForDiaryWindow(*app).empty(); }, 30000ms);
        const std::string window = WaitForDiaryWindow(*app);
        ASSERT_FALSE(window.empty());
        ASSERT_TRUE(CloseAndEnd(*app, window, 30000ms)) << "the program did not end normally";
    }
    EXPECT_TRUE(MountsUnder(m_runtime.path()).empty()) << "the close left the diary mounted";
    EXPECT_TRUE(std::filesystem::is_empty(m_runtime.path() + "/hiyomicho")) << "the mount point stayed";
    EXPECT_EQ(Capture("grep -rlF -- '" + word + "' " + Cipher()), "");
    const std::string plain = MountByHand();
    EXPECT_EQ(ReadFile(plain + "/" + dayFile), word);
    // Only cipher names beside the engine's own files.
    for (const auto& entry : std::filesystem::directory_iterator(Cipher())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "gocryptfs.conf" || name == "gocryptfs.diriv" ||
                    (name.size() >= 22 && name.find(".txt") == std::string::npos && name[0] != '.'))
            << "a plain name in the cipher folder: " << name;
    }
}

TEST_F(LockedDiary, CancelEndsTheProgramWithNothingChanged) {
    const std::string before = Capture("cd " + Cipher() + " && ls -lA --time-style=full-iso && sha256sum *");
    auto app = Start();
    const std::string key = WaitForWindow(*app, "日記の鍵", 30000ms);
    ASSERT_FALSE(key.empty());
    PressUntil(
        key, "Escape", [&] { return !app->running(); }, 30000ms);
    ASSERT_TRUE(EndedNormally(*app, 15000ms));
    EXPECT_EQ(Capture("cd " + Cipher() + " && ls -lA --time-style=full-iso && sha256sum *"), before);
    EXPECT_TRUE(MountsUnder(m_runtime.path()).empty());
    EXPECT_TRUE(WaitForDiaryWindow(*app).empty());
}

// Another machine's save arrives as a sync tool brings it: a new cipher file renamed into the
// cipher folder, unseen by the mount. The unedited window takes the text.
TEST_F(LockedDiary, DayArrivingInTheCipherFolderIsShown) {
    const std::string dayFile = TodayKey() + ".txt";
    // The other machine: a copy of the cipher folder (the same keys and names), written through a
    // mount of its own.
    const std::string other = m_byHand.file("other");
    Capture("cp -a " + Cipher() + " " + other);
    const std::string point = m_byHand.file("other-plain");
    std::filesystem::create_directories(point);
    Capture("printf '%s\\n' " + std::string(kPassword) + " | gocryptfs -q " + other + " " + point);
    std::ofstream(point + "/" + dayFile, std::ios::binary) << "from the other machine";
    Capture("fusermount3 -u " + point);
    std::string cipherName;
    for (const auto& entry : std::filesystem::directory_iterator(other)) {
        const std::string name = entry.path().filename().string();
        if (!std::filesystem::exists(Cipher() + "/" + name))
            cipherName = name;
    }
    ASSERT_FALSE(cipherName.empty()) << "the other machine wrote no cipher file";

    std::unique_ptr<Child> app;
    const std::string window = StartUnlocked(app);
    ASSERT_FALSE(window.empty());
    std::filesystem::copy_file(other + "/" + cipherName, Cipher() + "/.syncthing." + cipherName + ".tmp");
    const auto arrived = std::chrono::steady_clock::now();
    std::filesystem::rename(Cipher() + "/.syncthing." + cipherName + ".tmp", Cipher() + "/" + cipherName);
    ASSERT_TRUE(LabelShown("ひよみ帳\tファイルサイズ： 22 byte"))
        << "the window did not take the arriving day";
    RecordProperty("noticed_after_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                            std::chrono::steady_clock::now() - arrived)
                                                            .count()));
    ASSERT_TRUE(CloseAndEnd(*app, window, 30000ms));
    EXPECT_TRUE(TextAtClose("from the other machine"));
    EXPECT_EQ(ReadFile(MountByHand() + "/" + dayFile), "from the other machine");
}

// The engine killed under the running program: Save and the close give the error box, the text
// stays in the window, and the program ends normally with the dead mount cleaned.
TEST_F(LockedDiary, MountDyingUnderTheProgramGivesTheErrorBox) {
    const std::string dayFile = TodayKey() + ".txt";
    std::unique_ptr<Child> app;
    const std::string window = StartUnlocked(app);
    ASSERT_FALSE(window.empty());
    const pid_t engine = EnginePid();
    ASSERT_GT(engine, 0) << "no engine found";
    ::kill(engine, SIGKILL);
    TypeAtEnd(window, "typed after");
    Press(window, "alt+s");
    std::vector<std::string> boxes = Boxes(1, 30000ms);
    ASSERT_EQ(boxes.size(), 1u) << "Save gave no error box";
    EXPECT_EQ(boxes[0], "hiyomicho\t" + dayFile + " へのアクセス中に原因不明のエラーが発生しました。");
    ASSERT_TRUE(Dismiss(WaitForWindow(*app, "hiyomicho", 15000ms)));
    Press(window, "Escape");
    boxes = Boxes(2, 30000ms);
    ASSERT_EQ(boxes.size(), 2u) << "the close gave no error box";
    ASSERT_TRUE(Dismiss(WaitForWindow(*app, "hiyomicho", 15000ms)));
    ASSERT_TRUE(EndedNormally(*app, 30000ms)) << "the program did not end normally";
    EXPECT_TRUE(TextAtClose("typed after"));
    EXPECT_TRUE(MountsUnder(m_runtime.path()).empty()) << "the dead mount stayed";
}

// A plain diary locked from the window menu: the password twice, the master key shown once, and
// the program back on the locked diary, asking for the password; every day still there.
TEST_F(LockedDiary, PlainDiaryLockedFromTheWindowMenu) {
    const std::string diary = m_home.file("plain");
    std::filesystem::create_directory(diary);
    std::ofstream(diary + "/110905.txt", std::ios::binary) << "\x93\xfa\x8b\x4c";
    std::ofstream(diary + "/110906.txt", std::ios::binary) << "second day";
    auto app = Start(diary);
    const std::string window = WaitForDiaryWindow(*app);
    ASSERT_FALSE(window.empty());
    std::string asking;
    PressUntil(
        window, "Menu l",
        [&] {
            asking = FirstLine(Capture("xdotool search --onlyvisible --name '^日記に鍵をかける$'"));
            return !asking.empty();
        },
        30000ms);
    ASSERT_FALSE(asking.empty()) << "no 日記に鍵をかける window from the window menu";
    Capture("xdotool windowactivate --sync " + asking + " type --delay 20 'menu-pass'");
    Capture("xdotool key Tab type --delay 20 'menu-pass'");
    Press(asking, "Return");
    const std::vector<std::string> boxes = Boxes(1, 60000ms);
    ASSERT_EQ(boxes.size(), 1u) << "no word of the locking";
    EXPECT_TRUE(std::regex_search(
        boxes[0], std::regex("^日記の鍵\t日記に鍵をかけました。.*([0-9a-f]{8}-){7}[0-9a-f]{8}")))
        << boxes[0];
    const std::string box = WaitForWindow(*app, "日記の鍵", 15000ms);
    ASSERT_FALSE(box.empty());
    PressUntil(
        box, "Return",
        [&] {
            return Capture("xdotool search --onlyvisible --name '^日記の鍵$'").find(box) == std::string::npos;
        },
        15000ms);
    EXPECT_TRUE(IsCipherFolder(diary));
    // The same program again, on the locked diary.
    const std::string key = WaitForWindow(*app, "日記の鍵", 30000ms);
    ASSERT_FALSE(key.empty()) << "the program did not come back asking for the password";
    EnterPassword(key, "menu-pass");
    const std::string again = WaitForDiaryWindow(*app);
    ASSERT_FALSE(again.empty());
    ASSERT_TRUE(CloseAndEnd(*app, again, 30000ms));
    for (const auto& entry : std::filesystem::directory_iterator(diary))
        EXPECT_EQ(entry.path().filename().string().find("1109"), std::string::npos) << entry.path();
    const std::string point = m_byHand.file("menu-plain");
    std::filesystem::create_directories(point);
    Capture("printf 'menu-pass\\n' | gocryptfs -q " + diary + " " + point);
    EXPECT_EQ(ReadFile(point + "/110905.txt"), "\x93\xfa\x8b\x4c");
    EXPECT_EQ(ReadFile(point + "/110906.txt"), "second day");
}

} // namespace
