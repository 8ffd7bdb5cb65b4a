// The program's own per-frame input: events collected from SDL (or injected by the
// self-test), the pointer and modifier state they lead to, and the glue that writes them
// into Dear ImGui's input.
// Threads: user-interface thread only.
//
// Why not the stock SDL backend of ImGui 1.86: it loses a press and release that fall into
// one frame, reads the real mouse and modifier state (scripted input would be lost), and
// drops the pointer when the window has no focus. Here every event is kept in order in the
// frame's list; the App reads and consumes from it, and only what is left reaches ImGui.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/click_rules.h"
#include "base/geometry.h"

union SDL_Event;
struct ImGuiIO;

// Keys the program and its text fields use, by their logical meaning (the layout's letter,
// not the physical position). The values index ImGui's key-down array.
enum class Key : std::uint16_t {
    None = 0,
    A = 1,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0 = 30,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    F1 = 40,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Space = 60,
    Tab,
    Enter,
    Escape,
    Backspace,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    ArrowDown,
    Minus,
    Plus,
    Equals,
    Count
};

// The platform's command key is Ctrl on Linux and Windows: `command` follows `ctrl`.
struct Modifiers {
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool command = false;
    bool operator==(const Modifiers&) const = default;
    bool any() const { return alt || ctrl || shift || command; }
};

inline constexpr Modifiers MODS_NONE{};
inline constexpr Modifiers MODS_SHIFT{false, false, true, false};
inline constexpr Modifiers MODS_CTRL{false, true, false, true};
inline constexpr Modifiers MODS_CTRL_SHIFT{false, true, true, true};

// Pointer buttons as the toolkit numbers them.
enum class PointerButton : std::uint8_t { Primary = 0, Secondary = 1, Middle = 2 };
inline constexpr std::size_t POINTER_BUTTON_COUNT = 3;

struct InputPoint {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const InputPoint&) const = default;
};

struct KeyEvent {
    Key key = Key::None;
    bool pressed = true;
    bool repeat = false;  // an automatic repeat of a held key (still a press)
    Modifiers modifiers;
};

struct PointerMovedEvent {
    InputPoint position;
};

struct PointerButtonEvent {
    InputPoint position;
    PointerButton button = PointerButton::Primary;
    Modifiers modifiers;
    bool pressed = true;
    // Filled when the frame is finished, for releases: the press and release count as a
    // click (the pointer stayed near the press), and the click was the second of a double
    // click.
    bool click = false;
    bool double_click = false;
    // When it happened, seconds on the runner's clock, so that clicks are timed by when
    // they were made, not by the frames that read them: the window system's time of the
    // event where it tells (WindowSystemPointer), else the time SDL took it from the window
    // system. None for scripted events: they happen at their frame's time (filled in then).
    std::optional<double> time = std::nullopt;
};

// The pointer left the window: its position is no longer known.
struct PointerGoneEvent {};

// Wheel movement in lines; y is positive when the wheel turns away from the user.
struct WheelEvent {
    float dx = 0.0f;
    float dy = 0.0f;
};

struct TextEvent {
    std::string text;  // UTF-8
};

// The modifier keys changed (announced before the key or pointer event that carries them).
struct ModifiersEvent {
    Modifiers modifiers;
};

// Append with emplace_back: GCC 12 at -O2 warns falsely (maybe-uninitialized) on
// push_back of a temporary alternative.
using InputEvent = std::variant<KeyEvent, PointerMovedEvent, PointerButtonEvent, PointerGoneEvent,
                                WheelEvent, TextEvent, ModifiersEvent>;

// Events as a script or a test composes them.
inline InputEvent key_event(Key key, Modifiers mods = MODS_NONE, bool pressed = true) {
    KeyEvent e;
    e.key = key;
    e.modifiers = mods;
    e.pressed = pressed;
    return e;
}
inline InputEvent pointer_moved_event(Point p) {
    return PointerMovedEvent{InputPoint{p.x, p.y}};
}
inline InputEvent pointer_button_event(Point p, bool pressed,
                                       PointerButton button = PointerButton::Primary,
                                       Modifiers mods = MODS_NONE) {
    PointerButtonEvent e;
    e.position = InputPoint{p.x, p.y};
    e.button = button;
    e.modifiers = mods;
    e.pressed = pressed;
    return e;
}

// What the events so far say, carried from frame to frame.
struct InputState {
    std::optional<InputPoint> pointer;  // the latest known position; none when unknown
    Modifiers modifiers;
    std::array<bool, POINTER_BUTTON_COUNT> down{};
    // Click detection, per button.
    std::array<InputPoint, POINTER_BUTTON_COUNT> press_position{};
    std::array<double, POINTER_BUTTON_COUNT> press_time{};
    std::array<bool, POINTER_BUTTON_COUNT> could_be_click{};
    std::array<double, POINTER_BUTTON_COUNT> last_click_time{-1e9, -1e9, -1e9};
    std::array<InputPoint, POINTER_BUTTON_COUNT> last_click_position{};
};

// One frame's input: its events in order and the state after all of them.
struct FrameInput {
    std::vector<InputEvent> events;
    InputState state;
};

// How many of the waiting events, from the front, the coming frame takes; the rest wait
// for the next frame. The program reads one pointer position, one set of button flags and
// one modifier state per frame, so events that would be merged into something else go to
// a frame of their own: after a pointer button event the frame takes only the release
// that ends its press where it went down (a click) and moves that leave the pointer where
// it is; typing (keys, text) and a button event never share a frame (a click may move the
// keyboard to another field); and a second press of the same key waits (automatic
// repeats excepted). Never 0 while events wait.
std::size_t frame_event_count(const std::vector<InputEvent>& events);

// Runs the frame's events through `state` (position, modifiers, held buttons, clicks),
// marks the releases that end clicks and double clicks, and copies the resulting state
// into the frame. `time` is the frame's time in seconds: the time of the button events
// that carry none.
void finish_frame_input(InputState& state, FrameInput& frame, double time);

// What the window system itself says of one pointer event, where SDL's word falls short:
// SDL stamps an event when it takes it from the window system, which may be a slow frame
// after it happened; and on X11, SDL keeps positions within the size it last asked for,
// even while a window manager still holds that size back. The runner notes it just before
// the SDL event that SDL makes of it (window/window_system_events.h).
struct WindowSystemPointer {
    enum class Kind : std::uint8_t { Press, Release, Motion };
    Kind kind = Kind::Motion;
    std::uint8_t sdl_button = 0;         // presses and releases: SDL's number of the button
    std::optional<InputPoint> position;  // window coordinates, where the system gives them
    std::uint32_t time_ms = 0;           // the event's time on the window system's clock
    // That clock when the runner took the event, where the program can read it (the X
    // server's clock is the machine's monotonic clock when it runs on this machine).
    std::optional<std::uint32_t> system_now_ms;
};

// Carries the window system's millisecond times over to the runner's clock. Where the
// program reads the system's clock, an event's time is its age subtracted from the
// runner's time; elsewhere (an X server on another machine) one offset, taken at the
// first event, keeps the time between events exactly the system's. The mode is chosen at
// the first event, so that times never mix the two. The clock wraps after 49 days.
struct WindowSystemClock {
    double to_runner_clock(std::uint32_t time_ms, std::optional<std::uint32_t> system_now_ms,
                           double now);

    bool started = false;
    bool reads_system_clock = false;
    std::uint32_t last_ms = 0;  // the latest event's time and where it went
    double last_time = 0.0;
};

// Turns SDL events into input events. Keeps the modifier state it announced last, so that
// a change of modifiers is announced once, as a ModifiersEvent, before the event that
// carries it.
struct SdlInputCollector {
    std::vector<InputEvent> events;
    Modifiers announced;
    // The runner's clock (seconds) at SDL's tick count `ticks` (milliseconds): SDL's event
    // times are carried over to the runner's clock through this pair.
    double clock_at_ticks = 0.0;
    std::uint32_t ticks = 0;

    // Notes the window system's word on the SDL pointer event that comes next, taken at
    // `now` on the runner's clock: if it is that event (kind and button), its position and
    // time replace SDL's.
    void note_window_system(const WindowSystemPointer& word, double now);

    // Appends the input events of one SDL event; returns false when it is no input event
    // (window, quit and other events are the runner's).
    bool add(const SDL_Event& event);
    std::vector<InputEvent> take();

  private:
    struct NotedWord {
        WindowSystemPointer word;
        double time = 0.0;  // the word's time on the runner's clock
    };
    // The noted word when it is the word on an SDL event of this kind and button; it is
    // taken either way, since it speaks only of the SDL event right after it.
    std::optional<NotedWord> take_window_system(WindowSystemPointer::Kind kind,
                                                std::uint8_t sdl_button);

    std::optional<NotedWord> window_system_;
    WindowSystemClock window_system_clock_;
};

Key key_from_sdl_keycode(std::int32_t keycode);

// Writes frames of input events into ImGui's input state. ImGui 1.86 keeps only the
// current up/down state, so a press and release of one button or key within one frame is
// shown to ImGui as held for this frame and released at the start of the next one.
class ToolkitInput {
  public:
    // Sets up the key map; call once for the ImGui context.
    static void configure(ImGuiIO& io);
    // Writes the (remaining) events of a frame; call before ImGui::NewFrame.
    void write(ImGuiIO& io, const FrameInput& frame);
    // A key press was taken by the program after ImGui started its frame: ImGui must not
    // treat it as a new press in this frame or the next.
    static void cancel_key_press(ImGuiIO& io, Key key);
    // Releases wait for the next frame: that frame must come soon.
    bool has_held_back_releases() const;

  private:
    std::array<bool, POINTER_BUTTON_COUNT> release_buttons_{};
    std::vector<Key> release_keys_;
};
