// Pointer events for the window tests, sent to the program's window through the X server
// as a pointer would make them (motion, press, release), with the times a test chooses.
#pragma once

#include <cstdint>

struct SDL_Window;

// The X server's clock (milliseconds, the machine's monotonic clock cut to 32 bits).
std::uint32_t x_server_time_now();

// Sends, in this order, a motion to (x, y), a press of `button` (1 the primary) at
// `press_ms` and its release at `release_ms` to the window; false when there is no X
// display or window.
bool send_x_click(SDL_Window* window, int x, int y, unsigned button, std::uint32_t press_ms,
                  std::uint32_t release_ms);
