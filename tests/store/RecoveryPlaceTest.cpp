// Where a diary folder's recovery files live: under the state home, one place per diary folder,
// the same place however the folder is reached, and the folder itself when no place can be made.
#include "RecoveryPlace.h"
#include "RecoveryFile.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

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

// A recovery place that others can write in, or that is not the person's own, may hold anyone's
// forgery, offered back as "保存されていない本文": it is not used, and the diary folder is, as when
// there is no home. Rows: what another user (or a sync peer, or a careless script) did to it.
struct UntrustedPlaceCase {
    const char* name;
    std::function<std::string(const std::string& stateHome, const std::string& place)> spoil; // the refused
};

class UntrustedPlaceTest : public RecoveryPlaceTest,
                           public testing::WithParamInterface<UntrustedPlaceCase> {};

TEST_P(UntrustedPlaceTest, NotUsedNorLookedIntoAndSaidWhich) {
    const std::string diary = m_diaries.Path();
    const std::string place = RecoveryPlace::For(diary);
    const std::string refusedFolder = GetParam().spoil(m_state.Path(), place);
    std::string refused;
    EXPECT_EQ(RecoveryPlace::Make(diary, &refused), diary);
    EXPECT_EQ(refused, refusedFolder);
    EXPECT_EQ(RecoveryPlace::Trusted(diary), "");
}

INSTANTIATE_TEST_SUITE_P(
    Places, UntrustedPlaceTest,
    testing::Values(
        UntrustedPlaceCase{"WorldWritablePlace",
                           [](const std::string& state, const std::string& place) {
                               ::mkdir((state + "/hiyomicho").c_str(), 0700);
                               ::mkdir(place.c_str(), 0700);
                               ::chmod(place.c_str(), 0777);
                               return place;
                           }},
        UntrustedPlaceCase{"GroupWritableProgramFolder",
                           [](const std::string& state, const std::string&) {
                               const std::string folder = state + "/hiyomicho";
                               ::mkdir(folder.c_str(), 0700);
                               ::chmod(folder.c_str(), 0770);
                               return folder;
                           }},
        UntrustedPlaceCase{"ForeignOwnedPlace",
                           [](const std::string& state, const std::string& place) {
                               ::mkdir((state + "/hiyomicho").c_str(), 0700);
                               ::mkdir(place.c_str(), 0700);
                               // Another user's: only root can give it away, and the tests run as root.
                               EXPECT_EQ(::chown(place.c_str(), ::geteuid() + 4242, ::getegid() + 4242), 0);
                               return place;
                           }},
        UntrustedPlaceCase{"ProgramFolderALinkToAWorldWritableOne",
                           [](const std::string& state, const std::string&) {
                               const std::string shared = state + "/shared";
                               ::mkdir(shared.c_str(), 0777);
                               ::chmod(shared.c_str(), 0777);
                               EXPECT_EQ(::symlink(shared.c_str(), (state + "/hiyomicho").c_str()), 0);
                               return state + "/hiyomicho";
                           }}),
    [](const testing::TestParamInfo<UntrustedPlaceCase>& info) { return std::string(info.param.name); });

// Even in a private place (made before, or reached through a shared mount), a file of another
// owner is never offered as the person's own text; the person's file beside it is.
TEST_F(RecoveryPlaceTest, ARecoveryFileOfAnotherOwnerIsNeverFound) {
    const std::string place = RecoveryPlace::Make(m_diaries.Path());
    WriteBytes(place + "/261213.unsaved-4711-forged", "forged");
    ASSERT_EQ(::chown((place + "/261213.unsaved-4711-forged").c_str(), ::geteuid() + 4242, ::getegid()), 0);
    WriteBytes(place + "/261212.unsaved-4712-ownown", "own");
    const std::vector<LeftRecovery> left = FindLeftRecoveries(place);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "261212.unsaved-4712-ownown");
    EXPECT_EQ(ReadBytes(place + "/261213.unsaved-4711-forged"), "forged"); // left as it is
}

// Earlier versions kept recovery files in the diary folder, where a sync peer can leave anything:
// a sparse terabyte under such a name is reported unreadable, never read into memory.
TEST_F(RecoveryPlaceTest, ATerabyteRecoveryFileIsUnreadableAndNotRead) {
    WriteBytes(m_diaries.File("261213.unsaved-4711-sparse"), "x");
    ASSERT_EQ(::truncate(m_diaries.File("261213.unsaved-4711-sparse").c_str(), std::int64_t{1} << 40), 0);
    const std::vector<LeftRecovery> left = FindLeftRecoveries(m_diaries.Path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].problem, LeftRecovery::Problem::Unreadable);
    EXPECT_FALSE(ReadLeftRecovery(m_diaries.Path(), left[0]));
}

TEST_F(RecoveryPlaceTest, APrivatePlaceIsTrusted) {
    const std::string place = RecoveryPlace::Make(m_diaries.Path());
    EXPECT_EQ(RecoveryPlace::Trusted(m_diaries.Path()), place);
    std::string refused = "stale";
    EXPECT_EQ(RecoveryPlace::Make(m_diaries.Path(), &refused), place);
    EXPECT_EQ(refused, "");
    EXPECT_TRUE(RecoveryPlace::IsPrivate(place));
}

} // namespace
