// Which Qt platform the program asks for, from the environment it was started in.
#include "PlatformSetup.h"

#include <gtest/gtest.h>

namespace {

// One environment. A null pointer means the variable is unset, and the empty_ cases show that an
// empty value counts as unset as well.
struct PlatformCase {
    const char* name;
    const char* requested; // QT_QPA_PLATFORM, null when unset
    const char* display;
    const char* waylandDisplay;
    std::string expected; // empty: left to Qt
};
void PrintTo(const PlatformCase& row, std::ostream* out) {
    *out << row.name;
}

class PlatformChoice : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(PlatformChoice, FollowsThePersonThenX) {
    const PlatformCase& row = GetParam();
    // With an X display set, the answer puts xcb before wayland. With only a Wayland display it is
    // wayland alone. A non-empty request, or no display at all, gives an empty string.
    EXPECT_EQ(PlatformPluginFor(row.requested, row.display, row.waylandDisplay), row.expected);
}

// The last argument names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    Environments, PlatformChoice,
    ::testing::Values(PlatformCase{"wayland_desktop_with_xwayland", nullptr, ":0", "wayland-0",
                                   "xcb;wayland"},
                      PlatformCase{"empty_choice_counts_as_none", "", ":0", "wayland-0", "xcb;wayland"},
                      PlatformCase{"x_desktop", nullptr, ":1", nullptr, "xcb;wayland"},
                      PlatformCase{"wayland_alone", nullptr, nullptr, "wayland-0", "wayland"},
                      PlatformCase{"empty_display_is_none", nullptr, "", "wayland-0", "wayland"},
                      PlatformCase{"persons_wayland_kept", "wayland", ":0", "wayland-0", ""},
                      PlatformCase{"persons_offscreen_kept", "offscreen", nullptr, nullptr, ""},
                      PlatformCase{"no_desktop_left_to_qt", nullptr, nullptr, nullptr, ""}),
    [](const ::testing::TestParamInfo<PlatformCase>& info) { return info.param.name; });

} // namespace
