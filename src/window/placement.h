// Where the runner puts its window after a resize: pure maths in window coordinates, no SDL.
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

// The position of the inner area (width x height) that keeps the whole window, frame
// included, in the usable area: centred along each axis where it fits; where it does not,
// the frame starts at the usable area's top or left edge, so the title bar stays reachable.
ScreenPoint place_window(ScreenRect usable, int width, int height, FrameBorders borders);
