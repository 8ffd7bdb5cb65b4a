// Where the runner puts its window and how large it lets it be: pure maths in window
// coordinates, no SDL.
#pragma once

// A rectangle of the desktop, such as a display's usable area (without its taskbars).
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The window's frame around its inner area (title bar and borders); zero where unknown.
struct FrameBorders {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

struct ScreenSize {
    int width = 0;
    int height = 0;
    bool operator==(const ScreenSize&) const = default;
};

// The inner size the window takes when width x height is asked for: that size where the
// window, frame included, fits in the usable area; else the largest size of the same
// proportions (rounded down, at least 1 x 1) that fits there. An area with no room for
// the frame tells nothing: the size asked for stands.
ScreenSize fit_window(ScreenRect usable, int width, int height, FrameBorders borders);

// The position of the inner area (width x height) that keeps the whole window, frame
// included, in the usable area: centred along each axis where it fits; where it does not,
// the frame starts at the usable area's top or left edge, so the title bar stays reachable.
ScreenPoint place_window(ScreenRect usable, int width, int height, FrameBorders borders);
