// The window system's own word on pointer events (WindowSystemPointer, window/input.h):
// on X11 the X events that SDL hands on as SDL_SYSWMEVENTs, each just before the SDL event
// it makes of it; on Windows the time of each mouse button message, which SDL's message
// hook hands on as an event of the runner's own type just before SDL dispatches the
// message.
// Threads: user-interface thread only (SDL calls the hook there, inside its event pump).
#pragma once

#include <cstdint>
#include <optional>

#include "window/input.h"

union SDL_Event;

// Asks SDL for those events; `hook_event` is an event type registered for the Windows
// message hook. Call once SDL's video is started.
void watch_window_system(std::uint32_t hook_event);
// Removes the message hook (Windows); the X events stay on while SDL runs.
void stop_watching_window_system();

// The window system's word that `event` carries (a pointer event of the program's own
// window), else none.
std::optional<WindowSystemPointer> window_system_pointer(const SDL_Event& event,
                                                         std::uint32_t hook_event);
