// Points and rectangles of the window, in pixels (one pixel per point).
// Pixel i covers [i, i + 1]; a rectangle includes its edges.
#pragma once

#include <limits>

// The window's inner size at start, and the pictures' size, unless "--size" says otherwise.
inline constexpr float DEFAULT_WINDOW_WIDTH = 1366.0f;
inline constexpr float DEFAULT_WINDOW_HEIGHT = 768.0f;

struct Point {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    float min_x = 0.0f;
    float min_y = 0.0f;
    float max_x = 0.0f;
    float max_y = 0.0f;

    // The empty rectangle: contains nothing, and extending it by a point gives that point.
    static constexpr Rect nothing() {
        constexpr float inf = std::numeric_limits<float>::infinity();
        return {inf, inf, -inf, -inf};
    }
    static constexpr Rect from_size(float x, float y, float w, float h) {
        return {x, y, x + w, y + h};
    }

    constexpr float width() const { return max_x - min_x; }
    constexpr float height() const { return max_y - min_y; }
    constexpr Point centre() const { return {(min_x + max_x) * 0.5f, (min_y + max_y) * 0.5f}; }
    constexpr bool contains(Point p) const {
        return p.x >= min_x && p.x <= max_x && p.y >= min_y && p.y <= max_y;
    }
    constexpr Rect grown(float d) const { return {min_x - d, min_y - d, max_x + d, max_y + d}; }
    constexpr Rect shrunk(float d) const { return grown(-d); }

    friend bool operator==(const Rect&, const Rect&) = default;
};
