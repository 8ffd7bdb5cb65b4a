// Compiled alone: the X11 and Windows headers define names such as None, Bool and min as
// macros.
#include "window/window_system_events.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(_WIN32)
#include <windows.h>
#elif defined(SDL_VIDEO_DRIVER_X11)
#include <time.h>
#endif

namespace {

WindowSystemPointer pointer(WindowSystemPointer::Kind kind, std::uint8_t sdl_button,
                            std::uint32_t time_ms) {
    WindowSystemPointer p;
    p.kind = kind;
    p.sdl_button = sdl_button;
    p.time_ms = time_ms;
    return p;
}

#if defined(_WIN32)

// The mouse button messages whose times are noted, as SDL numbers their buttons.
struct ButtonMessage {
    UINT message;
    WindowSystemPointer::Kind kind;
    std::uint8_t sdl_button;
};
constexpr ButtonMessage BUTTON_MESSAGES[] = {
    {WM_LBUTTONDOWN, WindowSystemPointer::Kind::Press, SDL_BUTTON_LEFT},
    {WM_LBUTTONUP, WindowSystemPointer::Kind::Release, SDL_BUTTON_LEFT},
    {WM_RBUTTONDOWN, WindowSystemPointer::Kind::Press, SDL_BUTTON_RIGHT},
    {WM_RBUTTONUP, WindowSystemPointer::Kind::Release, SDL_BUTTON_RIGHT},
    {WM_MBUTTONDOWN, WindowSystemPointer::Kind::Press, SDL_BUTTON_MIDDLE},
    {WM_MBUTTONUP, WindowSystemPointer::Kind::Release, SDL_BUTTON_MIDDLE},
};

const ButtonMessage* button_message(UINT message) {
    for (const ButtonMessage& m : BUTTON_MESSAGES) {
        if (m.message == message) return &m;
    }
    return nullptr;
}

// Runs inside SDL's event pump for each message it takes, before it dispatches it: the
// message's time goes into the event queue just ahead of the SDL event the message makes.
void SDLCALL note_message_time(void* userdata, void*, unsigned int message, Uint64, Sint64) {
    if (!button_message(message)) return;
    SDL_Event e{};
    e.type = static_cast<Uint32>(reinterpret_cast<std::uintptr_t>(userdata));
    e.user.code = static_cast<Sint32>(message);
    e.user.data1 = reinterpret_cast<void*>(
        static_cast<std::uintptr_t>(static_cast<std::uint32_t>(GetMessageTime())));
    SDL_PushEvent(&e);
}

#elif defined(SDL_VIDEO_DRIVER_X11)

// The X server's clock: the machine's monotonic clock in milliseconds, cut to 32 bits, when
// the server runs on this machine (an X server elsewhere has another clock, which
// WindowSystemClock notices).
std::uint32_t x_server_clock_here() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000u);
}

// SDL's number for an X pointer button; none for the wheel's buttons 4 to 7.
std::optional<std::uint8_t> sdl_button_from_x(unsigned int button) {
    if (button >= 1 && button <= 3) {
        constexpr std::uint8_t BUTTONS[] = {SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT};
        return BUTTONS[button - 1];
    }
    if (button > 7) return static_cast<std::uint8_t>(button - (8 - SDL_BUTTON_X1));
    return std::nullopt;
}

#endif

}  // namespace

void watch_window_system(std::uint32_t hook_event) {
#if defined(_WIN32)
    if (hook_event == static_cast<std::uint32_t>(-1)) return;  // no event type left
    SDL_SetWindowsMessageHook(note_message_time,
                              reinterpret_cast<void*>(static_cast<std::uintptr_t>(hook_event)));
#else
    (void)hook_event;
#if defined(SDL_VIDEO_DRIVER_X11)
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && SDL_strcmp(driver, "x11") == 0) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
#endif
}

void stop_watching_window_system() {
#if defined(_WIN32)
    SDL_SetWindowsMessageHook(nullptr, nullptr);
#endif
}

std::optional<WindowSystemPointer> window_system_pointer(const SDL_Event& event,
                                                         std::uint32_t hook_event) {
#if defined(_WIN32)
    if (event.type != hook_event) return std::nullopt;
    const ButtonMessage* m = button_message(static_cast<UINT>(event.user.code));
    if (!m) return std::nullopt;
    WindowSystemPointer p =
        pointer(m->kind, m->sdl_button,
                static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(event.user.data1)));
    // The message time is the system's tick count when it was made.
    p.system_now_ms = static_cast<std::uint32_t>(GetTickCount());
    return p;
#elif defined(SDL_VIDEO_DRIVER_X11)
    (void)hook_event;
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    using Kind = WindowSystemPointer::Kind;
    std::optional<WindowSystemPointer> p;
    if (x.type == ButtonPress || x.type == ButtonRelease) {
        const auto button = sdl_button_from_x(x.xbutton.button);
        if (!button) return std::nullopt;
        p = pointer(x.type == ButtonPress ? Kind::Press : Kind::Release, *button,
                    static_cast<std::uint32_t>(x.xbutton.time));
        p->position = InputPoint{static_cast<float>(x.xbutton.x), static_cast<float>(x.xbutton.y)};
    } else if (x.type == MotionNotify) {
        p = pointer(Kind::Motion, 0, static_cast<std::uint32_t>(x.xmotion.time));
        p->position = InputPoint{static_cast<float>(x.xmotion.x), static_cast<float>(x.xmotion.y)};
    } else {
        return std::nullopt;
    }
    p->system_now_ms = x_server_clock_here();
    return p;
#else
    (void)event;
    (void)hook_event;
    return std::nullopt;
#endif
}
