#pragma once
// Dialog templates as data: style, position and size in dialog units, font, caption and controls.
// The platform converts dialog units with the template font's metrics and builds the widgets.
#include <cstdint>
#include <string_view>
#include <vector>

enum class ControlKind {
    MonthCalendar, // "SysMonthCal32"
    Edit,
    PushButton,
    Static,     // text
    StaticIcon, // SS_ICON: `text` is empty, `imageId` names the icon group
};

struct DialogControl {
    ControlKind kind;
    int id;                // -1 for none
    std::string_view text; // UTF-8
    int x, y, cx, cy;      // dialog units
    std::uint32_t style;
    std::uint32_t exStyle = 0;
    int imageId = 0;
};

struct DialogTemplate {
    int id;
    bool extended; // DIALOGEX form
    std::uint32_t style;
    std::uint32_t exStyle;
    int x, y, cx, cy; // dialog units
    std::string_view caption;
    int fontPointSize;
    std::string_view fontFace; // UTF-8
    int fontWeight;
    bool fontItalic;
    int fontCharset;
    std::vector<DialogControl> controls;
};

// Window styles the platform looks at.
namespace ws {
constexpr std::uint32_t POPUP = 0x80000000;
constexpr std::uint32_t CHILD = 0x40000000;
constexpr std::uint32_t VISIBLE = 0x10000000;
constexpr std::uint32_t CAPTION = 0x00C00000;
constexpr std::uint32_t BORDER = 0x00800000;
constexpr std::uint32_t VSCROLL = 0x00200000;
constexpr std::uint32_t SYSMENU = 0x00080000;
constexpr std::uint32_t THICKFRAME = 0x00040000;
constexpr std::uint32_t GROUP = 0x00020000;
constexpr std::uint32_t TABSTOP = 0x00010000;
constexpr std::uint32_t MINIMIZEBOX = 0x00020000;
constexpr std::uint32_t MAXIMIZEBOX = 0x00010000;
constexpr std::uint32_t DS_MODALFRAME = 0x80;
constexpr std::uint32_t DS_SETFONT = 0x40;
constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x1;
constexpr std::uint32_t SS_ICON = 0x3;
constexpr std::uint32_t SS_NOPREFIX = 0x80;
constexpr std::uint32_t EX_STATICEDGE = 0x00020000;
constexpr std::uint32_t EX_APPWINDOW = 0x00040000;
} // namespace ws
