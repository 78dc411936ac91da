#pragma once
// What the Qt application needs before the first window: Qt's own texts in Japanese, the Japanese
// locale, the substitute for the windows' font face, and no automatic quit (the program ends when
// its start-up returns, never because no window is showing between the banner and the diary).
class QApplication;

void SetUpPlatform(QApplication& app);

// The face the templates and the text box name, and what stands in for it here.
inline constexpr const char* kTemplateFontFace = "ＭＳ Ｐゴシック";
inline constexpr const char* kSubstituteFontFace = "IPAPGothic";
