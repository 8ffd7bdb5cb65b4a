#include "window/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

SDL_Event key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event button(Uint32 type, Uint8 b, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = b;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event text(const char* t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, t, sizeof(e.text.text) - 1);
    return e;
}

SDL_Event wheel(float y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = y;
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.direction = direction;
    return e;
}

SDL_Event window_event(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

FrameInput frame_of(SdlInputCollector& collector, InputState& state, double time) {
    FrameInput frame;
    frame.events = collector.take();
    finish_frame_input(state, frame, time);
    return frame;
}

template <class T>
std::vector<T> all_of(const FrameInput& frame) {
    std::vector<T> out;
    for (const auto& e : frame.events) {
        if (const auto* t = std::get_if<T>(&e)) out.push_back(*t);
    }
    return out;
}

}  // namespace

TEST(InputCollection, PressAndReleaseWithinOneFrameAreBothKept) {
    SdlInputCollector c;
    InputState state;
    EXPECT_TRUE(c.add(key(SDL_KEYDOWN, SDLK_SPACE)));
    EXPECT_TRUE(c.add(key(SDL_KEYUP, SDLK_SPACE)));
    EXPECT_TRUE(c.add(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20)));
    EXPECT_TRUE(c.add(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20)));
    const FrameInput f = frame_of(c, state, 1.0);

    const auto keys = all_of<KeyEvent>(f);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].key, Key::Space);
    EXPECT_TRUE(keys[0].pressed);
    EXPECT_FALSE(keys[1].pressed);

    const auto buttons = all_of<PointerButtonEvent>(f);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_TRUE(buttons[0].pressed);
    EXPECT_FALSE(buttons[1].pressed);
    EXPECT_TRUE(buttons[1].click);
    EXPECT_EQ(buttons[1].position, (InputPoint{10, 20}));
    // The state after the frame: pointer known, nothing held.
    EXPECT_EQ(f.state.pointer, (InputPoint{10, 20}));
    EXPECT_FALSE(f.state.down[0]);
    // Taken: the next frame starts empty.
    EXPECT_TRUE(c.take().empty());
}

TEST(InputCollection, ModifiersAreAnnouncedOnceBeforeTheEventThatCarriesThem) {
    SdlInputCollector c;
    InputState state;
    c.add(key(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL));
    c.add(key(SDL_KEYDOWN, SDLK_s, KMOD_LCTRL));
    c.add(key(SDL_KEYUP, SDLK_s, KMOD_LCTRL));
    c.add(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5));
    FrameInput f = frame_of(c, state, 0.0);
    ASSERT_EQ(f.events.size(), 4u);  // modifiers, S down, S up, button (Ctrl is no key here)
    ASSERT_TRUE(std::holds_alternative<ModifiersEvent>(f.events[0]));
    EXPECT_EQ(std::get<ModifiersEvent>(f.events[0]).modifiers, MODS_CTRL);
    const auto s_down = std::get<KeyEvent>(f.events[1]);
    EXPECT_EQ(s_down.key, Key::S);
    EXPECT_EQ(s_down.modifiers, MODS_CTRL);  // the command key follows Ctrl
    const auto right = std::get<PointerButtonEvent>(f.events[3]);
    EXPECT_EQ(right.button, PointerButton::Secondary);
    EXPECT_EQ(right.modifiers, MODS_CTRL);
    EXPECT_EQ(f.state.modifiers, MODS_CTRL);

    c.add(key(SDL_KEYUP, SDLK_LCTRL, KMOD_NONE));
    c.add(key(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT | KMOD_CAPS));
    f = frame_of(c, state, 0.1);
    ASSERT_EQ(f.events.size(), 2u);
    EXPECT_EQ(std::get<ModifiersEvent>(f.events[0]).modifiers, MODS_NONE);
    EXPECT_EQ(std::get<ModifiersEvent>(f.events[1]).modifiers, MODS_SHIFT);
    EXPECT_TRUE(f.state.modifiers.shift);
}

TEST(InputCollection, RepeatsTextWheelAndKeys) {
    SdlInputCollector c;
    InputState state;
    c.add(key(SDL_KEYDOWN, SDLK_UP));
    c.add(key(SDL_KEYDOWN, SDLK_UP, KMOD_NONE, 1));
    c.add(key(SDL_KEYDOWN, SDLK_KP_ENTER));
    c.add(key(SDL_KEYDOWN, SDLK_CAPSLOCK));  // no key of the program: dropped
    c.add(text("\xc3\xa9t\xc3\xa9"));
    c.add(wheel(1.0f));
    c.add(wheel(0.5f, SDL_MOUSEWHEEL_FLIPPED));
    const FrameInput f = frame_of(c, state, 0.0);
    const auto keys = all_of<KeyEvent>(f);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_FALSE(keys[0].repeat);
    EXPECT_TRUE(keys[1].repeat);
    EXPECT_TRUE(keys[1].pressed);
    EXPECT_EQ(keys[2].key, Key::Enter);
    ASSERT_EQ(all_of<TextEvent>(f).size(), 1u);
    EXPECT_EQ(all_of<TextEvent>(f)[0].text, "\xc3\xa9t\xc3\xa9");
    const auto wheels = all_of<WheelEvent>(f);
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(wheels[0].dy, 1.0f);
    EXPECT_EQ(wheels[1].dy, -0.5f);
}

TEST(InputCollection, WindowEventsAreTheRunnersExceptLeaving) {
    SdlInputCollector c;
    InputState state;
    EXPECT_FALSE(c.add(window_event(SDL_WINDOWEVENT_FOCUS_LOST)));
    EXPECT_FALSE(c.add(window_event(SDL_WINDOWEVENT_CLOSE)));
    c.add(motion(3, 4));
    FrameInput f = frame_of(c, state, 0.0);
    EXPECT_EQ(f.state.pointer, (InputPoint{3, 4}));
    // Losing the focus keeps the pointer; leaving the window drops it.
    EXPECT_TRUE(c.add(window_event(SDL_WINDOWEVENT_LEAVE)));
    f = frame_of(c, state, 0.1);
    EXPECT_FALSE(f.state.pointer);
}

TEST(InputCollection, KeyNames) {
    EXPECT_EQ(key_from_sdl_keycode(SDLK_a), Key::A);
    EXPECT_EQ(key_from_sdl_keycode(SDLK_z), Key::Z);
    EXPECT_EQ(key_from_sdl_keycode(SDLK_0), Key::Num0);
    EXPECT_EQ(key_from_sdl_keycode(SDLK_F2), Key::F2);
    EXPECT_EQ(key_from_sdl_keycode(SDLK_F12), Key::F12);
    EXPECT_EQ(key_from_sdl_keycode(SDLK_HOME), Key::Home);
    EXPECT_EQ(key_from_sdl_keycode(SDLK_RIGHT), Key::ArrowRight);
    EXPECT_EQ(key_from_sdl_keycode(SDLK_F13), Key::None);
}

TEST(InputClicks, DragEndsNoClickAndTwoQuickClicksMakeADouble) {
    InputState state;
    const auto press = [](float x, bool down) {
        return PointerButtonEvent{{x, 0}, PointerButton::Primary, MODS_NONE, down};
    };
    const auto release_of = [](const FrameInput& f) {
        return all_of<PointerButtonEvent>(f).back();
    };

    FrameInput f{{press(0, true), PointerMovedEvent{{7, 0}}, press(7, false)}, {}};
    finish_frame_input(state, f, 0.0);
    EXPECT_FALSE(release_of(f).click);  // moved 7 points away

    f = {{press(0, true)}, {}};
    finish_frame_input(state, f, 1.0);
    EXPECT_TRUE(f.state.down[0]);
    f = {{press(2, false)}, {}};
    finish_frame_input(state, f, 1.1);
    EXPECT_TRUE(release_of(f).click);
    EXPECT_FALSE(release_of(f).double_click);
    f = {{press(2, true), press(2, false)}, {}};
    finish_frame_input(state, f, 1.3);
    EXPECT_TRUE(release_of(f).double_click);
    // A third quick click starts a new pair.
    f = {{press(2, true), press(2, false)}, {}};
    finish_frame_input(state, f, 1.4);
    EXPECT_TRUE(release_of(f).click);
    EXPECT_FALSE(release_of(f).double_click);
    // A long press is no click.
    f = {{press(2, true)}, {}};
    finish_frame_input(state, f, 5.0);
    f = {{press(2, false)}, {}};
    finish_frame_input(state, f, 6.0);
    EXPECT_FALSE(release_of(f).click);
}

TEST(InputClicks, TwoQuickClicksFarApartAreTwoSingleClicks) {
    InputState state;
    const auto press = [](float x, bool down) {
        return PointerButtonEvent{{x, 0}, PointerButton::Primary, MODS_NONE, down};
    };
    FrameInput f{{press(10, true), press(10, false)}, {}};
    finish_frame_input(state, f, 1.0);
    EXPECT_TRUE(all_of<PointerButtonEvent>(f).back().click);
    // The second click lands on another row of a list, 0.1 s later.
    f = {{press(60, true), press(60, false)}, {}};
    finish_frame_input(state, f, 1.1);
    EXPECT_TRUE(all_of<PointerButtonEvent>(f).back().click);
    EXPECT_FALSE(all_of<PointerButtonEvent>(f).back().double_click);
    // A quick third click beside the second makes the double.
    f = {{press(63, true), press(63, false)}, {}};
    finish_frame_input(state, f, 1.2);
    EXPECT_TRUE(all_of<PointerButtonEvent>(f).back().double_click);
}

// Both clicks of a double click may wait in the queue while a slow frame takes the first:
// the clicks are timed by their events, not by the frames that read them.
TEST(InputClicks, DoubleClicksAreTimedByTheirEventsNotTheirFrames) {
    struct Case {
        double first_event, second_event;  // when each click was made
        double first_frame, second_frame;  // when the frames that read them began
        bool double_click;
    };
    const Case cases[] = {
        {10.0, 10.2, 10.5, 11.0, true},    // a slow frame between them
        {10.0, 10.4, 10.45, 10.5, false},  // too slow a second click, in quick frames
        {10.0, 10.2, 10.3, 10.3, true},    // both in one late frame's queue
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second_event);
        InputState state;
        const auto click = [](double at) {
            std::vector<InputEvent> events;
            for (const bool down : {true, false}) {
                PointerButtonEvent e{{4, 4}, PointerButton::Primary, MODS_NONE, down};
                e.time = at;
                events.emplace_back(e);
            }
            return events;
        };
        FrameInput f{click(c.first_event), {}};
        finish_frame_input(state, f, c.first_frame);
        ASSERT_TRUE(all_of<PointerButtonEvent>(f).back().click);
        f = {click(c.second_event), {}};
        finish_frame_input(state, f, c.second_frame);
        EXPECT_TRUE(all_of<PointerButtonEvent>(f).back().click);
        EXPECT_EQ(all_of<PointerButtonEvent>(f).back().double_click, c.double_click);
    }
    // A scripted event carries no time: it counts at its frame's.
    InputState state;
    FrameInput f{{PointerButtonEvent{{4, 4}, PointerButton::Primary, MODS_NONE, true}}, {}};
    finish_frame_input(state, f, 3.5);
    EXPECT_EQ(all_of<PointerButtonEvent>(f).back().time, 3.5);
}

// SDL's event times (milliseconds of its tick count) come over to the runner's clock.
TEST(InputCollection, ButtonEventsCarryTheirTimeOnTheRunnersClock) {
    SdlInputCollector c;
    c.clock_at_ticks = 20.0;
    c.ticks = 5000;
    SDL_Event down = button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1);
    down.button.timestamp = 4600;
    SDL_Event up = button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 1);
    up.button.timestamp = 4800;
    c.add(down);
    c.add(up);
    // Across the tick count's wrap: 100 ms before tick 50.
    c.ticks = 50;
    SDL_Event late = button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1);
    late.button.timestamp = static_cast<Uint32>(-50);
    c.add(late);
    const auto events = c.take();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_DOUBLE_EQ(*std::get<PointerButtonEvent>(events[0]).time, 19.6);
    EXPECT_DOUBLE_EQ(*std::get<PointerButtonEvent>(events[1]).time, 19.8);
    EXPECT_DOUBLE_EQ(*std::get<PointerButtonEvent>(events[2]).time, 19.9);
}

// What one frame takes of the waiting events: everything, unless a press or release would
// be merged with another, or read at a pointer position it never had.
TEST(FrameEvents, EachPressAndReleaseIsReadWhereAndWhenItHappened) {
    const auto at = [](float x, bool down, PointerButton b = PointerButton::Primary) {
        return InputEvent{PointerButtonEvent{{x, 5}, b, MODS_NONE, down}};
    };
    const auto moved = [](float x) { return InputEvent{PointerMovedEvent{{x, 5}}}; };
    const auto key = [](Key k, bool down = true, bool repeat = false) {
        return InputEvent{KeyEvent{k, down, repeat, MODS_NONE}};
    };
    const InputEvent typed = TextEvent{"1"};
    const InputEvent wheel = WheelEvent{0, 1};
    const InputEvent shift = ModifiersEvent{MODS_SHIFT};
    struct Case {
        const char* what;
        std::vector<InputEvent> events;
        std::size_t taken;
    };
    const Case cases[] = {
        {"nothing", {}, 0},
        {"a click in one frame stays one", {moved(10), at(10, true), at(10, false)}, 3},
        {"a move onto the same place stays", {at(10, true), moved(10), at(10, false)}, 3},
        {"two clicks: the second waits",
         {at(10, true), at(10, false), at(10, true), at(10, false)},
         2},
        {"a drag from the press: the moves wait", {at(10, true), moved(40), at(40, false)}, 1},
        {"a release away from the press waits", {at(10, true), at(40, false)}, 1},
        {"a release then a press", {at(10, false), at(10, true)}, 1},
        {"another button's release", {at(10, true), at(10, false, PointerButton::Secondary)}, 1},
        {"a move after a release", {at(10, false), moved(90)}, 1},
        {"a wheel step after a press", {at(10, true), wheel}, 1},
        {"modifiers after a press", {at(10, true), shift}, 1},
        {"moves, modifiers and a wheel before a press",
         {moved(3), shift, wheel, moved(10), at(10, true)},
         5},
        {"typing, then a click", {typed, key(Key::Enter), at(10, true)}, 2},
        {"a click, then typing", {at(10, true), at(10, false), typed}, 2},
        {"the same key twice", {key(Key::ArrowUp), key(Key::ArrowUp, false), key(Key::ArrowUp)}, 2},
        {"automatic repeats", {key(Key::Backspace), key(Key::Backspace, true, true)}, 2},
        {"two keys and text", {key(Key::A), typed, key(Key::B), typed}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(frame_event_count(c.events), c.taken);
    }
}

// The window system's word on a pointer event, noted just before SDL's event for it, gives
// that event its position and time; it speaks of that one event only.
TEST(InputCollection, TheWindowSystemsPositionAndTimeReplaceSdls) {
    using Kind = WindowSystemPointer::Kind;
    const auto word = [](Kind kind, Uint8 sdl_button, std::uint32_t time_ms,
                         std::optional<InputPoint> at) {
        WindowSystemPointer p;
        p.kind = kind;
        p.sdl_button = sdl_button;
        p.time_ms = time_ms;
        p.system_now_ms = time_ms + 300;  // each taken 0.3 s after it happened
        p.position = at;
        return p;
    };
    SdlInputCollector c;
    c.clock_at_ticks = 50.0;
    c.ticks = 9000;
    const double now = 50.0;
    // SDL squeezed the press into the size it believed (600 x 360); the window system
    // says where it was.
    c.note_window_system(word(Kind::Motion, 0, 1000, InputPoint{620, 380}), now);
    c.add(motion(599, 359));
    c.note_window_system(word(Kind::Press, SDL_BUTTON_LEFT, 1000, InputPoint{620, 380}), now);
    // SDL may put the pointer's entry and a move to the press in between.
    c.add(window_event(SDL_WINDOWEVENT_ENTER));
    c.add(motion(599, 359));
    c.add(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 599, 359));
    // Another button's word, or another kind's, is not this event's: SDL's own stand.
    c.note_window_system(word(Kind::Press, SDL_BUTTON_RIGHT, 1100, InputPoint{1, 1}), now);
    SDL_Event up = button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 599, 359);
    up.button.timestamp = 8900;
    c.add(up);
    // A word is used once, and a wheel event ends one.
    c.note_window_system(word(Kind::Release, SDL_BUTTON_LEFT, 1200, InputPoint{2, 2}), now);
    c.add(wheel(1.0f));
    c.add(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 7, 7));
    // Windows tells times only.
    c.note_window_system(word(Kind::Press, SDL_BUTTON_RIGHT, 1500, std::nullopt), now);
    c.add(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 30, 40));

    const auto events = c.take();
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(std::get<PointerMovedEvent>(events[0]).position, (InputPoint{620, 380}));
    EXPECT_EQ(std::get<PointerMovedEvent>(events[1]).position, (InputPoint{620, 380}));
    const auto& press = std::get<PointerButtonEvent>(events[2]);
    EXPECT_EQ(press.position, (InputPoint{620, 380}));
    EXPECT_DOUBLE_EQ(*press.time, 49.7);
    const auto& up_by_sdl = std::get<PointerButtonEvent>(events[3]);
    EXPECT_EQ(up_by_sdl.position, (InputPoint{599, 359}));
    EXPECT_DOUBLE_EQ(*up_by_sdl.time, 49.9);
    EXPECT_EQ(std::get<PointerButtonEvent>(events[5]).position, (InputPoint{7, 7}));
    const auto& right = std::get<PointerButtonEvent>(events[6]);
    EXPECT_EQ(right.position, (InputPoint{30, 40}));
    EXPECT_DOUBLE_EQ(*right.time, 49.7);
}

// The window system's times on the runner's clock: by their age where the program reads
// the system's clock, else by one offset that keeps the times between events exact.
TEST(InputCollection, WindowSystemTimesComeOverToTheRunnersClock) {
    struct Seen {
        std::uint32_t time_ms;
        std::optional<std::uint32_t> system_now_ms;
        double now;   // the runner's clock when the runner took the event
        double time;  // where it lands on the runner's clock
    };
    struct Case {
        std::string what;
        std::vector<Seen> events;
    };
    const std::uint32_t wrap = 0xFFFFFF00u;  // 256 ms before the system's clock wraps
    const std::vector<Case> cases = {
        {"by age: a click taken after a slow frame keeps its time",
         {{1000, 1010, 5.0, 4.99}, {1200, 1800, 5.6, 5.0}}},
        {"by age across the wrap", {{wrap, wrap + 50, 2.0, 1.95}, {wrap + 456, 300, 2.1, 2.0}}},
        {"a foreign clock: the first event sets the offset",
         {{70000, 5, 9.0, 9.0}, {70200, 5, 9.7, 9.2}, {69950, 5, 9.8, 8.95}}},
        {"no clock to read, across the wrap",
         {{wrap, std::nullopt, 3.0, 3.0}, {wrap + 456, std::nullopt, 4.0, 3.456}}},
        {"an age read later that makes no sense leaves the offset",
         {{1000, 1100, 1.0, 0.9}, {1300, 90000, 2.0, 1.2}}},
    };
    for (const Case& c : cases) {
        WindowSystemClock clock;
        for (const Seen& e : c.events) {
            EXPECT_NEAR(clock.to_runner_clock(e.time_ms, e.system_now_ms, e.now), e.time, 1e-9)
                << c.what << " at " << e.time_ms;
        }
    }
}
