#pragma once
// Window messages as the windows' event tables see them: a number and the few typed parameters
// that the windows read. Numbers are those of the window system the windows were written for.
#include <QIcon>

#include <cstdint>

using UINT = unsigned int;
using UINT_PTR = std::uintptr_t;
using LRESULT = std::intptr_t;
using INT_PTR = std::intptr_t;

// Message numbers
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_ICONERASEBKGND = 0x0027;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;

// Notification codes
constexpr int BN_CLICKED = 0;
constexpr int EN_CHANGE = 0x0300;
constexpr int MCN_SELECT = -746;

// WM_SIZE kinds
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;

// Window-menu commands (WM_SYSCOMMAND); the low four bits are the system's own.
constexpr UINT SC_SIZE = 0xF000;
constexpr UINT SC_MOVE = 0xF010;
constexpr UINT SC_MINIMIZE = 0xF020;
constexpr UINT SC_MAXIMIZE = 0xF030;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_KEYMENU = 0xF100;
constexpr UINT SC_RESTORE = 0xF120;

// Extended window style the banner adds while it fades.
constexpr std::uint32_t WS_EX_LAYERED = 0x00080000;

class QEvent;
class QPainter;
class QWidget;

// Size limits that WM_GETMINMAXINFO lets a window adjust; pixels, frame included.
struct MinMaxInfo {
    int minTrackWidth = 0;
    int minTrackHeight = 0;
    int maxTrackWidth = 0; // 0: no limit
    int maxTrackHeight = 0;
};

struct Message {
    UINT message = 0;
    int id = 0;                       // WM_COMMAND, WM_NOTIFY: the control's id
    int code = 0;                     // WM_COMMAND, WM_NOTIFY: the notification code
    UINT sizeType = 0;                // WM_SIZE
    int cx = 0;                       // WM_SIZE: client width
    int cy = 0;                       // WM_SIZE: client height
    UINT_PTR timerId = 0;             // WM_TIMER
    UINT sysCommand = 0;              // WM_SYSCOMMAND
    MinMaxInfo* minMaxInfo = nullptr; // WM_GETMINMAXINFO
    QEvent* event = nullptr;          // input handed to PreTranslateMessage
    QWidget* target = nullptr;        // the widget the input is aimed at
    LRESULT result = 0;               // a handler's answer (WM_NOTIFY)
    QIcon icon;                       // WM_QUERYDRAGICON's answer
    QPainter* painter = nullptr;      // WM_ICONERASEBKGND: the paint device context

    static Message Command(int id, int code = BN_CLICKED) {
        Message m;
        m.message = WM_COMMAND;
        m.id = id;
        m.code = code;
        return m;
    }
    static Message Notify(int id, int code) {
        Message m;
        m.message = WM_NOTIFY;
        m.id = id;
        m.code = code;
        return m;
    }
    static Message Size(UINT type, int cx, int cy) {
        Message m;
        m.message = WM_SIZE;
        m.sizeType = type;
        m.cx = cx;
        m.cy = cy;
        return m;
    }
    static Message Timer(UINT_PTR id) {
        Message m;
        m.message = WM_TIMER;
        m.timerId = id;
        return m;
    }
    static Message SysCommand(UINT command) {
        Message m;
        m.message = WM_SYSCOMMAND;
        m.sysCommand = command;
        return m;
    }
    static Message GetMinMaxInfo(MinMaxInfo* info) {
        Message m;
        m.message = WM_GETMINMAXINFO;
        m.minMaxInfo = info;
        return m;
    }
    static Message Plain(UINT number) {
        Message m;
        m.message = number;
        return m;
    }
};
