#pragma once
// Sizes the windows ask the system for. Only the standard icon size is needed.
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;

// 0 for what the platform does not know.
inline int GetSystemMetrics(int index) {
    return index == SM_CXICON || index == SM_CYICON ? 32 : 0;
}
