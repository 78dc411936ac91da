#pragma once
// What the Qt application needs before the first window: Qt's own texts in Japanese, the Japanese
// locale, the substitute for the windows' font face, and no automatic quit (the program ends when
// its start-up returns, never because no window is showing between the banner and the diary).
#include <string>

class QApplication;

void SetUpPlatform(QApplication& app);

// The Qt platform to ask for, given the environment's QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY
// (null when unset): a platform the person chose stands; otherwise X wherever an X display is named,
// through XWayland on a Wayland desktop, because only there can the window be put where the settings
// file says, and Wayland where that display cannot be reached. Empty: Qt chooses.
std::string PlatformPluginFor(const char* requested, const char* display, const char* waylandDisplay);

// Asks Qt for that platform. Called before the Qt application exists.
void ChoosePlatformPlugin();

// The face the templates and the text box name, and what stands in for it here.
inline constexpr const char* kTemplateFontFace = "ＭＳ Ｐゴシック";
inline constexpr const char* kSubstituteFontFace = "IPAPGothic";
// The templates' size of it, the face of everything the program shows but the text box.
inline constexpr int kTemplateFontPoints = 9;
