#pragma once
// Remembering where the diary window was: restored at the window's initialisation, stored at its
// destruction, through the settings file and a small interface of window operations.
#include "Geometry.h"
#include "ProfileFile.h"

#include <string>

enum ShowCommand {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
};

struct WindowPlacementRecord {
    Rect rcNormalPosition; // outer rectangle in the normal (restored) state
    int showCmd = SW_SHOWNORMAL;
};

// What the placement rules need of a window; the platform binds it to a real one.
class PlacementWindow {
public:
    virtual ~PlacementWindow() = default;
    virtual WindowPlacementRecord GetWindowPlacement() const = 0;
    virtual void MoveWindow(int x, int y, int width, int height, bool repaint) = 0;
    virtual Rect WorkArea() const = 0; // of the primary screen
    virtual void CenterWindow() = 0;   // centre on the work area, keeping the size
    virtual void ShowWindow(int showCommand) = 0;
    virtual void UpdateWindow() = 0;
};

// Reads Left, Top, Right, Bottom, then Show of [Window]; an empty rectangle gives 640 x 480 centred
// on the work area; otherwise the rectangle is applied unchanged. Then shows with the stored command
// and paints at once.
void RestoreWindowPlacement(const ProfileFile& profile, PlacementWindow& window);

// Writes Left, Top, Right, Bottom, Show of [Window], then Date of [Info], in that order; Date only
// when `dayKey` is not empty.
void StoreWindowPlacement(const ProfileFile& profile, const PlacementWindow& window,
                          const std::string& dayKey);
