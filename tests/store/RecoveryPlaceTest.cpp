// Where a diary folder's recovery files live: under the state home, one place per diary folder,
// the same place however the folder is reached, and the folder itself when no place can be made.
#include "RecoveryPlace.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

class RecoveryPlaceTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_STATE_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("XDG_STATE_HOME", m_state.Path().c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    TemporaryDirectory m_state;
    TemporaryDirectory m_diaries;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(RecoveryPlaceTest, OnePlacePerDiaryFolderUnderTheStateHome) {
    ::mkdir(m_diaries.File("diary").c_str(), 0755);
    ::mkdir(m_diaries.File("other").c_str(), 0755);
    ::symlink(m_diaries.File("diary").c_str(), m_diaries.File("link").c_str());
    const std::string place = RecoveryPlace::For(m_diaries.File("diary"));
    EXPECT_EQ(place.rfind(m_state.Path() + "/hiyomicho/diary-", 0), 0u) << place;
    EXPECT_NE(RecoveryPlace::For(m_diaries.File("other")), place);
    EXPECT_EQ(RecoveryPlace::For(m_diaries.File("link")), place);
    EXPECT_EQ(RecoveryPlace::For(m_diaries.File("diary") + "/"), place);

    EXPECT_EQ(RecoveryPlace::Make(m_diaries.File("diary")), place);
    struct stat st {};
    ASSERT_EQ(::stat(place.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(RecoveryPlaceTest, WithoutAUsableStateHomeTheDefaultOrTheDiaryFolderItself) {
    ::setenv("XDG_STATE_HOME", "relative/state", 1); // not absolute: ignored, as the rule says
    ::setenv("HOME", m_state.Path().c_str(), 1);
    EXPECT_EQ(RecoveryPlace::For(m_diaries.Path()).rfind(m_state.Path() + "/.local/state/hiyomicho/", 0), 0u);

    WriteBytes(m_state.File("file"), "");
    ::setenv("XDG_STATE_HOME", m_state.File("file").c_str(), 1); // a file where a folder must be
    EXPECT_EQ(RecoveryPlace::Make(m_diaries.Path()), m_diaries.Path());
}

} // namespace
