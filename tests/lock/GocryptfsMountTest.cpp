// The engine as a stand-in script that records what it was given: the password arrives on its
// standard input and nowhere else, and its exit statuses become the right outcomes. The mount point
// is a private place under the runtime folder, never one that others can enter.
#include "GocryptfsMount.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

constexpr const char* kPassword = "s3cret-Pass word";

class StandInEngine : public ::testing::Test {
protected:
    void SetUp() override {
        ::chmod(m_runtime.path().c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
        std::filesystem::create_directory(m_cipher.file("diary"));
        m_cipher.write("diary/gocryptfs.conf", "{}");
    }
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }

    // A script that writes its arguments, environment and standard input beside itself and ends
    // with `status`.
    std::string Engine(int status) const {
        const std::string path = m_tools.file("engine");
        m_tools.write("engine", "#!/bin/sh\n"
                                "printf '%s\\n' \"$@\" > " +
                                    m_tools.file("args") + "\n" + "env > " + m_tools.file("env") + "\n" +
                                    "cat > " + m_tools.file("stdin") + "\n" + "exit " +
                                    std::to_string(status) + "\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }

    std::string MountPoint() const {
        std::string error;
        const std::string point = GocryptfsMount::MountPointFor(m_cipher.file("diary"), error);
        EXPECT_FALSE(point.empty()) << error;
        return point;
    }

    TempDir m_runtime;
    TempDir m_cipher;
    TempDir m_tools;
};

TEST_F(StandInEngine, PasswordReachesTheEngineOnlyThroughItsStandardInput) {
    ::setenv("HIYOMICHO_PROBE", "x", 1); // the environment is the program's, with nothing added
    GocryptfsMount mount(m_cipher.file("diary"), MountPoint(), Engine(12));
    const GocryptfsMount::Result result = mount.Mount(kPassword);
    ::unsetenv("HIYOMICHO_PROBE");
    EXPECT_EQ(result.outcome, GocryptfsMount::Outcome::WrongPassword);
    EXPECT_EQ(m_tools.read("stdin"), std::string(kPassword) + "\n");
    const std::string args = m_tools.read("args");
    EXPECT_EQ(args.find("s3cret"), std::string::npos) << args;
    EXPECT_NE(args.find(MountPoint()), std::string::npos) << args;
    const std::string env = m_tools.read("env");
    EXPECT_EQ(env.find("s3cret"), std::string::npos);
    EXPECT_NE(env.find("HIYOMICHO_PROBE=x"), std::string::npos);
    for (const std::string& arg : mount.MountArguments())
        EXPECT_EQ(arg.find("s3cret"), std::string::npos);
    EXPECT_FALSE(mount.Mounted());
    EXPECT_FALSE(std::filesystem::exists(MountPoint())) << "a failed mount left its mount point";
}

TEST_F(StandInEngine, ExitStatusesBecomeOutcomes) {
    struct Case {
        const char* name;
        int status;
        GocryptfsMount::Outcome outcome;
        const char* says;
    };
    const Case cases[] = {
        {"wrong password", 12, GocryptfsMount::Outcome::WrongPassword, ""},
        {"unreadable config", 23, GocryptfsMount::Outcome::Failed, "gocryptfs.conf"},
        {"other failure", 1, GocryptfsMount::Outcome::Failed, "終了状態 1"},
        // Ended well, but nothing is mounted there: not taken for a mount.
        {"nothing mounted", 0, GocryptfsMount::Outcome::Failed, "終了状態 0"},
    };
    for (const Case& c : cases) {
        GocryptfsMount mount(m_cipher.file("diary"), MountPoint(), Engine(c.status));
        const GocryptfsMount::Result result = mount.Mount(kPassword);
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        EXPECT_NE(result.message.find(c.says), std::string::npos) << c.name << ": " << result.message;
        EXPECT_FALSE(mount.Mounted()) << c.name;
    }
}

TEST_F(StandInEngine, MissingEngineSaysWhatToInstall) {
    GocryptfsMount mount(m_cipher.file("diary"), MountPoint(), m_tools.file("no-such-engine"));
    const GocryptfsMount::Result result = mount.Mount(kPassword);
    EXPECT_EQ(result.outcome, GocryptfsMount::Outcome::Failed);
    EXPECT_NE(result.message.find("apt install gocryptfs"), std::string::npos) << result.message;
}

TEST_F(StandInEngine, MountPointIsPrivateAndUnderTheRuntimeFolderOnly) {
    const std::string point = MountPoint();
    EXPECT_EQ(point.rfind(m_runtime.path() + "/hiyomicho/diary-", 0), 0u) << point;
    struct stat st {};
    ASSERT_EQ(::stat((m_runtime.path() + "/hiyomicho").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A runtime folder that others may enter is refused, as is a missing one: never the home.
    ::chmod(m_runtime.path().c_str(), 0755);
    std::string error;
    EXPECT_EQ(GocryptfsMount::MountPointFor(m_cipher.file("diary"), error), "");
    EXPECT_NE(error.find("XDG_RUNTIME_DIR"), std::string::npos);
    ::setenv("XDG_RUNTIME_DIR", m_runtime.file("missing").c_str(), 1);
    EXPECT_EQ(GocryptfsMount::MountPointFor(m_cipher.file("diary"), error), "");
}

TEST_F(StandInEngine, CipherFolderIsOneThatHoldsTheEngineConfig) {
    EXPECT_TRUE(GocryptfsMount::IsCipherFolder(m_cipher.file("diary")));
    EXPECT_FALSE(GocryptfsMount::IsCipherFolder(m_cipher.path()));
    // A directory of that name is no config.
    std::filesystem::create_directories(m_cipher.file("other/gocryptfs.conf"));
    EXPECT_FALSE(GocryptfsMount::IsCipherFolder(m_cipher.file("other")));
}

TEST_F(StandInEngine, PlaceThatHoldsFilesIsNeverUsedOrCleared) {
    const std::string point = MountPoint();
    std::filesystem::create_directories(point);
    m_runtime.write(point.substr(m_runtime.path().size() + 1) + "/left.txt", "x");
    GocryptfsMount mount(m_cipher.file("diary"), point, Engine(0));
    std::string error;
    EXPECT_EQ(mount.ClearLeftover(error), GocryptfsMount::Leftover::Failed);
    EXPECT_NE(error.find("空ではありません"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::exists(point + "/left.txt"));
}

} // namespace
