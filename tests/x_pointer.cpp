// Compiled alone: the X11 headers define names such as None and Bool as macros.
#include "x_pointer.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <time.h>

#include <initializer_list>

// Reads CLOCK_MONOTONIC in milliseconds; the 64-bit product is cut to 32 bits, so the result wraps
// after about 49.7 days.
std::uint32_t x_server_time_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000u);
}

// Opens its own display connection and sends a motion, a press and a release straight to the
// window as synthetic events. Returns false when the window is null, has no window-system info, is
// not X11, or when the display cannot be opened.
bool send_x_click(SDL_Window* window, int x, int y, unsigned button, std::uint32_t press_ms,
                  std::uint32_t release_ms) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Window target = info.info.x11.window;
    const Window root = DefaultRootWindow(display);

    XEvent motion{};
    motion.xmotion.type = MotionNotify;
    motion.xmotion.display = display;
    motion.xmotion.window = target;
    motion.xmotion.root = root;
    motion.xmotion.time = press_ms;
    motion.xmotion.x = x;
    motion.xmotion.y = y;
    motion.xmotion.same_screen = True;
    // The motion comes first, stamped with the press time, so the pointer's position is (x, y)
    // before the button events.
    XSendEvent(display, target, False, PointerMotionMask, &motion);

    for (const bool press : {true, false}) {
        XEvent e{};
        e.xbutton.type = press ? ButtonPress : ButtonRelease;
        e.xbutton.display = display;
        e.xbutton.window = target;
        e.xbutton.root = root;
        e.xbutton.time = press ? press_ms : release_ms;
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.button = button;
        // The press reports no buttons held; the release reports Button1Mask as held.
        e.xbutton.state = press ? 0 : Button1Mask;
        e.xbutton.same_screen = True;
        XSendEvent(display, target, False, press ? ButtonPressMask : ButtonReleaseMask, &e);
    }
    // Waits until the server has processed the sent events before the connection is closed.
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}
