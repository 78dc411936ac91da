/*
 * Centres a window over a rectangle, then pulls each axis into the work area separately through
 * Clamp.
 */
#include "Geometry.h"

namespace {
int Clamp(int start, int size, int low, int high) {
    if (start < low) {
        return low;
    }
    // Example: start 950 with size 100 and high 1000 overflows, giving 900.
    if (start + size > high) {
        return high - size;
    }
    return start;
}
} // namespace

Point CentreWithin(int width, int height, const Rect& over, const Rect& workArea) {
    // C++ division truncates toward zero, as the placement rules ask.
    const int left = (over.left + over.right) / 2 - width / 2;
    const int top = (over.top + over.bottom) / 2 - height / 2;
    return {Clamp(left, width, workArea.left, workArea.right),
            Clamp(top, height, workArea.top, workArea.bottom)};
}
