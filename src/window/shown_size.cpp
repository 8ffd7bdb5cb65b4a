// Built outside the library's unity unit: the X11 headers define names such as None and
// Bool as macros.
#include "window/shown_size.h"

#include <SDL.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>

std::optional<ShownSize> shown_size(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &width, &height,
                      &border, &depth))
        return std::nullopt;
    return ShownSize{static_cast<int>(width), static_cast<int>(height)};
}

#else

std::optional<ShownSize> shown_size(SDL_Window*) {
    return std::nullopt;
}

#endif
