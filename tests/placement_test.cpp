/*
 * Checks the two window-sizing helpers against tables of cases. place_window gives the top-left
 * corner of a window's inner area so that the window and its frame sit centred in the usable
 * screen area, or pinned to the top or left edge on a side where they are too large. fit_window
 * shrinks a window, keeping its proportions, until it and its frame fit. The second test also
 * places each shrunk size and checks that it lands inside the area, which ties the two functions
 * together.
 */
#include "window/placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(PlaceWindow, KeepsTheWholeWindowInTheUsableArea) {
    const FrameBorders none{};
    const FrameBorders frame{30, 8, 8, 8};  // a title bar and thin borders
    struct Case {
        std::string what;
        ScreenRect usable;
        int width, height;
        FrameBorders borders;
        ScreenPoint inner;
    };
    // The frame adds 16 across and 38 down, so 1536x960 becomes 1552x998. Centred, its corner is
    // at 184,41, and the inner corner is 192,71. When a side does not fit, the frame starts at the
    // area's edge, so the inner corner is that edge plus the border: 8 across or 30 down. An empty
    // area gives its corner plus the borders, 108,80.
    const std::vector<Case> cases = {
        {"fits: centred", {0, 0, 1920, 1080}, 1280, 800, none, {320, 140}},
        {"fits with its frame: the frame centred", {0, 0, 1920, 1080}, 1536, 960, frame, {192, 71}},
        {"exactly as large as the area", {0, 0, 1920, 1080}, 1904, 1042, frame, {8, 30}},
        {"too tall: at the top, still centred across",
         {0, 0, 1920, 1080},
         1792,
         1120,
         frame,
         {64, 30}},
        {"too wide: at the left, still centred down",
         {0, 0, 1920, 1080},
         2000,
         800,
         frame,
         {8, 151}},
        {"too tall and too wide: the top-left corner",
         {0, 0, 1920, 1080},
         2048,
         1280,
         frame,
         {8, 30}},
        {"a taskbar on top", {0, 40, 1920, 1040}, 1536, 960, none, {192, 80}},
        {"a taskbar on top, too tall", {0, 40, 1920, 1040}, 1536, 1040, frame, {192, 70}},
        {"a taskbar on the left", {60, 0, 1860, 1080}, 1536, 960, none, {222, 60}},
        {"a display left of and above the first",
         {-1920, -200, 1920, 1040},
         1536,
         960,
         none,
         {-1728, -160}},
        {"a second display, too tall for it", {1920, 0, 1280, 984}, 1024, 1000, frame, {2048, 30}},
        {"an empty area: its corner", {100, 50, 0, 0}, 1024, 640, frame, {108, 80}},
    };
    for (const Case& c : cases) {
        const ScreenPoint p = place_window(c.usable, c.width, c.height, c.borders);
        EXPECT_EQ(p.x, c.inner.x) << c.what;
        EXPECT_EQ(p.y, c.inner.y) << c.what;
    }
}

TEST(FitWindow, AsksForTheLargestSizeOfItsProportionsThatFits) {
    const FrameBorders none{};
    const FrameBorders frame{30, 8, 8, 8};  // a title bar and thin borders
    const ScreenRect small{0, 0, 1366, 768};
    struct Case {
        std::string what;
        ScreenRect usable;
        int width, height;
        FrameBorders borders;
        ScreenSize fitted;
    };
    // The room is the area less the frame, which is 1350x730 on the small screen. The limiting
    // side fills it and the other side is scaled and rounded down: 1366x768 becomes 730 tall and
    // 1366*730/768 = 1298.4 wide, which gives 1298. A scaled side below one pixel stays 1. An area
    // with no room for the frame leaves the size as asked.
    const std::vector<Case> cases = {
        {"fits: unchanged", {0, 0, 1920, 1080}, 1280, 800, frame, {1280, 800}},
        {"fits exactly with its frame", {0, 0, 1920, 1080}, 1904, 1042, frame, {1904, 1042}},
        {"as large as the area without a frame", small, 1366, 768, none, {1366, 768}},
        {"the start size on a screen of that size", small, 1366, 768, frame, {1298, 730}},
        {"120 % on a 1366x768 screen: too tall", small, 1280, 800, frame, {1168, 730}},
        {"150 % on a 1366x768 screen: too wide and too tall", small, 1536, 960, frame, {1168, 730}},
        {"150 % on 1600x900 with a taskbar", {0, 0, 1600, 860}, 1536, 960, frame, {1315, 822}},
        {"175 % on 1920x1080 with a taskbar", {0, 0, 1920, 1040}, 1792, 1120, frame, {1603, 1002}},
        {"too wide only: the width fills its room",
         {0, 0, 1920, 1080},
         2000,
         800,
         frame,
         {1904, 761}},
        {"a second display", {1920, 0, 1280, 984}, 1536, 960, frame, {1264, 790}},
        {"a sliver keeps at least one pixel", small, 16384, 1, frame, {1350, 1}},
        {"an empty area tells nothing", {100, 50, 0, 0}, 1536, 960, frame, {1536, 960}},
        {"no room for the frame tells nothing", {0, 0, 12, 20}, 1536, 960, frame, {1536, 960}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fit_window(c.usable, c.width, c.height, c.borders), c.fitted) << c.what;
        // What fits is placed whole in the area.
        const ScreenSize s = fit_window(c.usable, c.width, c.height, c.borders);
        // Only sizes that were shrunk in a non-empty area are placed. The top, bottom and right
        // edges of the framed window must then stay inside the area.
        if (c.usable.width > 0 && s.width < c.width) {
            const ScreenPoint p = place_window(c.usable, s.width, s.height, c.borders);
            EXPECT_GE(p.y - c.borders.top, c.usable.y) << c.what;
            EXPECT_LE(p.y + s.height + c.borders.bottom, c.usable.y + c.usable.height) << c.what;
            EXPECT_LE(p.x + s.width + c.borders.right, c.usable.x + c.usable.width) << c.what;
        }
    }
}
