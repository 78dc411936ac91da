#pragma once
// The program's pictures, drawn with Qt: the banner and the two icons. Every picture is drawn afresh
// at the size asked for, so that small icons are not blurred copies of large ones.
#include <QColor>
#include <QImage>

namespace Pictures {

// Colours that the palettes must hold exactly.
inline const QColor kBannerGround{0x5F, 0x74, 0x92}; // grey-blue
inline const QColor kBannerLetters{0xF4, 0xF7, 0xFB};
inline const QColor kFrameBlue{0x1F, 0x4F, 0xB4};
inline const QColor kCoverBlue{0x17, 0x24, 0x5C};

// Loads the Japanese Gothic face that the pictures are set in; false when it cannot be found.
bool LoadFont();

QImage Banner();                // 413 x 72, opaque
QImage MainframeIcon(int size); // a white square in a blue frame holding ひ
QImage DiaryIcon(int size);     // an open book, white pages on a dark blue cover

} // namespace Pictures
