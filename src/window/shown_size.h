// The window's inner size as the window system shows it. SDL's own report can be the size
// last asked for instead: on X11 SDL takes an asked size as the window's at once, while a
// window manager may apply it much later (a busy one, seconds later). Frames are laid out
// at the size shown; when it changes at last, the server's exposure of the window brings a
// frame.
// Threads: user-interface thread only.
#pragma once

#include <optional>

struct SDL_Window;

struct ShownSize {
    int width = 0;  // window coordinates
    int height = 0;
};

// The window's inner size as the window system has it now, asked of it; none where SDL's
// report is the size shown (every system but X11).
std::optional<ShownSize> shown_size(SDL_Window* window);
