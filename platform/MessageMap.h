#pragma once
// Event tables: per window class a static array of entries (message, id, notification code,
// handler), searched in order; the first match wins; an unmatched message goes to the base class's
// table, then to the window's default handling. Handlers are member functions with a signature per
// kind of message; the Map...() makers below adapt each signature to one calling form.
#include "Messages.h"

#include <span>

class CWnd;

using MessageHandler = LRESULT (*)(CWnd& window, Message& message);

struct MessageMapEntry {
    UINT message;
    int id;   // compared for WM_COMMAND and WM_NOTIFY only
    int code; // compared for WM_COMMAND and WM_NOTIFY only
    MessageHandler handler;

    bool Matches(const Message& m) const {
        if (m.message != message) {
            return false;
        }
        if (message == WM_COMMAND || message == WM_NOTIFY) {
            return m.id == id && m.code == code;
        }
        return true;
    }
};

struct MessageMap {
    const MessageMap* base; // null at the root
    std::span<const MessageMapEntry> entries;
};

namespace message_map_detail {
template <class F> struct MemberOf;
template <class C, class R, class... A> struct MemberOf<R (C::*)(A...)> { using Class = C; };
template <auto F> using ClassOf = typename MemberOf<decltype(F)>::Class;
} // namespace message_map_detail

// void OnSomething() for a command (button click, menu item) from control `id`.
template <auto F> constexpr MessageMapEntry MapCommand(int id) {
    using C = message_map_detail::ClassOf<F>;
    return {WM_COMMAND, id, BN_CLICKED, [](CWnd& w, Message&) -> LRESULT {
                (static_cast<C&>(w).*F)();
                return 0;
            }};
}

// void OnChange() for a command notification such as EN_CHANGE from control `id`.
template <auto F> constexpr MessageMapEntry MapCommandCode(int code, int id) {
    using C = message_map_detail::ClassOf<F>;
    return {WM_COMMAND, id, code, [](CWnd& w, Message&) -> LRESULT {
                (static_cast<C&>(w).*F)();
                return 0;
            }};
}

// void OnNotification(LRESULT* result) for WM_NOTIFY `code` from control `id`.
template <auto F> constexpr MessageMapEntry MapNotify(int code, int id) {
    using C = message_map_detail::ClassOf<F>;
    return {WM_NOTIFY, id, code, [](CWnd& w, Message& m) -> LRESULT {
                (static_cast<C&>(w).*F)(&m.result);
                return m.result;
            }};
}

// void OnSize(UINT type, int cx, int cy)
template <auto F> constexpr MessageMapEntry MapSize() {
    using C = message_map_detail::ClassOf<F>;
    return {WM_SIZE, 0, 0, [](CWnd& w, Message& m) -> LRESULT {
                (static_cast<C&>(w).*F)(m.sizeType, m.cx, m.cy);
                return 0;
            }};
}

// void OnGetMinMaxInfo(MinMaxInfo* info)
template <auto F> constexpr MessageMapEntry MapGetMinMaxInfo() {
    using C = message_map_detail::ClassOf<F>;
    return {WM_GETMINMAXINFO, 0, 0, [](CWnd& w, Message& m) -> LRESULT {
                (static_cast<C&>(w).*F)(m.minMaxInfo);
                return 0;
            }};
}

// void OnTimer(UINT_PTR id)
template <auto F> constexpr MessageMapEntry MapTimer() {
    using C = message_map_detail::ClassOf<F>;
    return {WM_TIMER, 0, 0, [](CWnd& w, Message& m) -> LRESULT {
                (static_cast<C&>(w).*F)(m.timerId);
                return 0;
            }};
}

// void OnSysCommand(UINT command)
template <auto F> constexpr MessageMapEntry MapSysCommand() {
    using C = message_map_detail::ClassOf<F>;
    return {WM_SYSCOMMAND, 0, 0, [](CWnd& w, Message& m) -> LRESULT {
                (static_cast<C&>(w).*F)(m.sysCommand);
                return 0;
            }};
}

// QIcon OnQueryDragIcon()
template <auto F> constexpr MessageMapEntry MapQueryDragIcon() {
    using C = message_map_detail::ClassOf<F>;
    return {WM_QUERYDRAGICON, 0, 0, [](CWnd& w, Message& m) -> LRESULT {
                m.icon = (static_cast<C&>(w).*F)();
                return m.icon.isNull() ? 0 : 1;
            }};
}

// void OnPaint(), void OnDestroy() and other messages without parameters.
template <auto F> constexpr MessageMapEntry MapPlain(UINT message) {
    using C = message_map_detail::ClassOf<F>;
    return {message, 0, 0, [](CWnd& w, Message&) -> LRESULT {
                (static_cast<C&>(w).*F)();
                return 0;
            }};
}
template <auto F> constexpr MessageMapEntry MapPaint() {
    return MapPlain<F>(WM_PAINT);
}
template <auto F> constexpr MessageMapEntry MapDestroy() {
    return MapPlain<F>(WM_DESTROY);
}
