// When a press and release of a pointer button make a click, and two clicks a double
// click. The window's input glue marks clicks by these rules; widgets that must tell the
// second press of a double click from a new press use the same numbers.
#pragma once

// The pointer stays within this distance of the press and the button is released within
// this time; a second click within the double-click time makes a double.
inline constexpr float CLICK_MAX_DISTANCE = 6.0f;
inline constexpr double CLICK_MAX_SECONDS = 0.8;
inline constexpr double DOUBLE_CLICK_SECONDS = 0.3;
