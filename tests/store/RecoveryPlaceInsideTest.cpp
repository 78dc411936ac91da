// A locked diary's recovery place is inside the mounted diary, one folder per machine; every other
// diary keeps its place under the state folder.
#include "RecoveryPlace.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// For is read before and after KeepInside. Only the marked mount path moves inside, and a trailing
// slash reaches the same place.
TEST(RecoveryPlaceInside, OnlyTheLockedDiaryKeepsItsRecoveryFilesInsidePerMachine) {
    TempDir state;
    TempDir mounted;
    TempDir plain;
    ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    const std::string plainBefore = RecoveryPlace::For(plain.path());

    RecoveryPlace::KeepInside(mounted.path(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(RecoveryPlace::For(mounted.path()),
              mounted.path() + "/.hiyomicho/recovery-0123456789abcdef0123456789abcdef");
    EXPECT_EQ(RecoveryPlace::For(mounted.path() + "/"), RecoveryPlace::For(mounted.path()));
    EXPECT_EQ(RecoveryPlace::For(plain.path()), plainBefore);
    // The ordinary diary's place starts with the state folder.
    EXPECT_EQ(plainBefore.rfind(state.path(), 0), 0u);

    const std::string made = RecoveryPlace::Make(mounted.path());
    EXPECT_EQ(made, RecoveryPlace::For(mounted.path()));
    EXPECT_TRUE(std::filesystem::is_directory(made));
    // The place made inside the mount is exactly owner read, write and search (0700).
    EXPECT_EQ(std::filesystem::status(made).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // Nothing for the locked diary was put under the state home.
    EXPECT_TRUE(std::filesystem::is_empty(state.path()))
        << "something of the locked diary went under the state folder";
    ::unsetenv("XDG_STATE_HOME");
}

} // namespace
