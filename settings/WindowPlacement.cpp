#include "WindowPlacement.h"

namespace {
constexpr const char* kWindowSection = "Window";
constexpr const char* kInfoSection = "Info";
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
} // namespace

void RestoreWindowPlacement(const ProfileFile& profile, PlacementWindow& window) {
    Rect rect;
    rect.left = profile.GetProfileInt(kWindowSection, "Left", 0);
    rect.top = profile.GetProfileInt(kWindowSection, "Top", 0);
    rect.right = profile.GetProfileInt(kWindowSection, "Right", 0);
    rect.bottom = profile.GetProfileInt(kWindowSection, "Bottom", 0);

    if (rect.IsEmpty()) {
        window.MoveWindow(0, 0, kDefaultWidth, kDefaultHeight, true);
        window.CenterWindow();
    } else {
        // Applied as stored, even off every screen: the window opens where it was closed.
        window.MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), false);
    }

    // Passed through as read. 0 (hide) and numbers that are no show command leave no trace: the
    // platform shows the window in the normal state once its initialisation is over, as it does for
    // every visible dialog. The platform's other show commands (4 to 11) reach it unchanged.
    window.ShowWindow(profile.GetProfileInt(kWindowSection, "Show", SW_SHOWNORMAL));
    window.UpdateWindow();
}

void StoreWindowPlacement(const ProfileFile& profile, const PlacementWindow& window,
                          const std::string& dayKey) {
    const WindowPlacementRecord placement = window.GetWindowPlacement();
    // Each write stands on its own; a settings file that cannot be written is not worth a message.
    profile.WriteProfileInt(kWindowSection, "Left", placement.rcNormalPosition.left);
    profile.WriteProfileInt(kWindowSection, "Top", placement.rcNormalPosition.top);
    profile.WriteProfileInt(kWindowSection, "Right", placement.rcNormalPosition.right);
    profile.WriteProfileInt(kWindowSection, "Bottom", placement.rcNormalPosition.bottom);
    profile.WriteProfileInt(kWindowSection, "Show", placement.showCmd);
    // A day whose file was never read is no day to come back to: the file keeps the last good one.
    if (!dayKey.empty()) {
        profile.WriteProfileString(kInfoSection, "Date", dayKey);
    }
}
