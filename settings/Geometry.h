#pragma once
// Rectangles in pixels, edges as Win32 gives them: right and bottom lie outside (width = right - left).
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // Signed comparisons: right <= left or bottom <= top.
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const Rect&) const = default;
};

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// Top-left corner that centres a width x height window over `over` and then pulls it back inside
// `workArea` edge by edge: before the left (top) edge -> that edge; else beyond the right (bottom)
// edge -> that edge minus the size. Divisions are signed and truncate toward zero.
Point CentreWithin(int width, int height, const Rect& over, const Rect& workArea);
