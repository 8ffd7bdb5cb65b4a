/*
 * Turns SDL events into the program's input events, decides how many of them one frame can take,
 * keeps press and click state between frames, and writes a frame's events into ImGui's IO.
 * SdlInputCollector::add appends events (with a ModifiersEvent whenever the modifiers change) and
 * take hands the batch over. frame_event_count splits that batch so one frame never holds two
 * presses of one button or key. finish_frame_input then stamps times and click flags into the
 * button events and updates InputState, and ToolkitInput::write feeds ImGui, keeping a same-frame
 * release back for the next call. A pointer word noted from the window system overrides SDL's
 * position and time for the next matching event only.
 */
#include "window/input.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace {

// Straight-line distance in points, compared with CLICK_MAX_DISTANCE to decide whether a press can
// still become a click.
float distance(InputPoint a, InputPoint b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Joins lambdas into one visitor so std::visit picks the lambda by event type; the deduction guide
// below lets it be built from a braced list of lambdas, and a variant alternative with no matching
// lambda fails to compile.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// KMOD_ALT, KMOD_CTRL and KMOD_SHIFT each cover the left and right keys, so either side counts;
// command simply mirrors ctrl, and no Super key is read.
Modifiers modifiers_from_sdl(std::uint16_t mod) {
    Modifiers m;
    m.alt = (mod & KMOD_ALT) != 0;
    m.ctrl = (mod & KMOD_CTRL) != 0;
    m.shift = (mod & KMOD_SHIFT) != 0;
    m.command = m.ctrl;
    return m;
}

// Only left, right and middle map to buttons; other SDL buttons give nullopt, and add drops their
// events while still reporting them as handled.
std::optional<PointerButton> button_from_sdl(std::uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return PointerButton::Primary;
        case SDL_BUTTON_RIGHT:
            return PointerButton::Secondary;
        case SDL_BUTTON_MIDDLE:
            return PointerButton::Middle;
        default:
            return std::nullopt;
    }
}

}  // namespace

// Counts the leading events one frame can take: at most one pointer button event, plus the release
// that turns it into a click, and no second non-repeat press of any key. Example: move(10,10),
// press L(10,10), release L(10,10), press L(10,10) gives 3, since the second press finds the click
// already complete. Empty input gives 0, and when every event fits the result is the full size.
std::size_t frame_event_count(const std::vector<InputEvent>& events) {
    const PointerButtonEvent* first_button = nullptr;  // the frame's pointer button event
    bool click_complete = false;                       // its press was followed by its release
    bool typing = false;
    // Where the frame's events left the pointer (GCC 12 warns falsely on an optional here).
    bool pointer_known = false;
    InputPoint pointer;
    std::vector<Key> keys_pressed;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const bool fits = std::visit(
            Overloaded{
                [&](const PointerButtonEvent& e) {
                    // Once a key or text event is in the frame, any button event starts the next
                    // frame.
                    if (typing) return false;
                    if (first_button) {
                        // Only the release that makes the frame's press a click joins it.
                        const bool its_release = first_button->pressed && !click_complete &&
                                                 !e.pressed && e.button == first_button->button &&
                                                 e.position == first_button->position;
                        // Set on any later button event, but only a matching release keeps the
                        // frame going, so click_complete is true only right after the frame's own
                        // release.
                        click_complete = its_release;
                        return its_release;
                    }
                    first_button = &e;
                    pointer_known = true;
                    pointer = e.position;
                    return true;
                },
                [&](const PointerMovedEvent& e) {
                    // After the frame's button event, a move fits only when it leaves the pointer
                    // where it was; e.g. press at (5,5) then move to (5,5) fits, move to (6,5)
                    // waits.
                    const bool stays = pointer_known && e.position == pointer;
                    if (first_button && !stays) return false;
                    pointer_known = true;
                    pointer = e.position;
                    return true;
                },
                [&](const PointerGoneEvent&) {
                    if (first_button) return false;
                    pointer_known = false;
                    return true;
                },
                [&](const WheelEvent&) { return first_button == nullptr; },
                [&](const KeyEvent& e) {
                    if (first_button) return false;
                    // Automatic repeats may share a frame: a held key loses nothing by it.
                    if (e.pressed && !e.repeat) {
                        // A key pressed a second time in one frame ends the frame at that press,
                        // so ImGui sees each press on its own frame.
                        if (std::find(keys_pressed.begin(), keys_pressed.end(), e.key) !=
                            keys_pressed.end())
                            return false;
                        keys_pressed.push_back(e.key);
                    }
                    // Releases and repeats also count as typing, and so keep later button events
                    // out of this frame.
                    typing = true;
                    return true;
                },
                [&](const TextEvent&) {
                    if (first_button) return false;
                    typing = true;
                    return true;
                },
                [&](const ModifiersEvent&) { return first_button == nullptr; },
            },
            events[i]);
        // Events from index i on wait for the next frame.
        if (!fits) return i;
    }
    return events.size();
}

// Applies the frame's events in order to the lasting InputState and writes click and double_click
// into each release event; the frame gets a copy of the state after its last event.
void finish_frame_input(InputState& state, FrameInput& frame, double time) {
    for (InputEvent& event : frame.events) {
        std::visit(
            Overloaded{
                [&](PointerMovedEvent& e) {
                    state.pointer = e.position;
                    // A held button stops being a click candidate once the pointer strays beyond
                    // CLICK_MAX_DISTANCE from its press, even if it later returns.
                    for (std::size_t b = 0; b < POINTER_BUTTON_COUNT; ++b) {
                        if (state.down[b] &&
                            distance(e.position, state.press_position[b]) > CLICK_MAX_DISTANCE)
                            state.could_be_click[b] = false;
                    }
                },
                [&](PointerGoneEvent&) { state.pointer.reset(); },
                [&](PointerButtonEvent& e) {
                    state.pointer = e.position;
                    const auto b = static_cast<std::size_t>(e.button);
                    // An event without its own time takes the frame's time.
                    if (!e.time) e.time = time;
                    const double at = *e.time;
                    if (e.pressed) {
                        state.down[b] = true;
                        state.press_position[b] = e.position;
                        state.press_time[b] = at;
                        state.could_be_click[b] = true;
                        return;
                    }
                    // A release without a recorded press (down false) is never a click, nor is one
                    // held longer than CLICK_MAX_SECONDS or ending away from its press.
                    e.click = state.down[b] && state.could_be_click[b] &&
                              at - state.press_time[b] <= CLICK_MAX_SECONDS &&
                              distance(e.position, state.press_position[b]) <= CLICK_MAX_DISTANCE;
                    // Compares with the previous click of the same button only.
                    e.double_click =
                        e.click && at - state.last_click_time[b] <= DOUBLE_CLICK_SECONDS &&
                        distance(e.position, state.last_click_position[b]) <= CLICK_MAX_DISTANCE;
                    // A double click ends the pair: a third click starts a new one.
                    if (e.click) {
                        // With both gaps within DOUBLE_CLICK_SECONDS, clicks at 1.0, 1.2 and 1.4
                        // give single, double, single: -1e9 puts the last click so far back that
                        // the third cannot pair with the second.
                        state.last_click_time[b] = e.double_click ? -1e9 : at;
                        state.last_click_position[b] = e.position;
                    }
                    // Cleared so a second release of the same button cannot click again.
                    state.down[b] = false;
                    state.could_be_click[b] = false;
                },
                [&](ModifiersEvent& e) { state.modifiers = e.modifiers; },
                [](KeyEvent&) {},
                [](WheelEvent&) {},
                [](TextEvent&) {},
            },
            event);
    }
    frame.state = state;
}

// Letters, digits and F1 to F12 rely on contiguous ranges in both SDL keycodes and Key, so Key::A
// to Z, Num0 to Num9 and F1 to F12 must stay in that order. Keypad Enter, minus and plus merge
// with the main keys; every other key gives None.
Key key_from_sdl_keycode(std::int32_t keycode) {
    if (keycode >= SDLK_a && keycode <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + (keycode - SDLK_a));
    if (keycode >= SDLK_0 && keycode <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Num0) + (keycode - SDLK_0));
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (keycode - SDLK_F1));
    switch (keycode) {
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_INSERT:
            return Key::Insert;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_PAGEUP:
            return Key::PageUp;
        case SDLK_PAGEDOWN:
            return Key::PageDown;
        case SDLK_LEFT:
            return Key::ArrowLeft;
        case SDLK_RIGHT:
            return Key::ArrowRight;
        case SDLK_UP:
            return Key::ArrowUp;
        case SDLK_DOWN:
            return Key::ArrowDown;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            return Key::Minus;
        case SDLK_PLUS:
        case SDLK_KP_PLUS:
            return Key::Plus;
        case SDLK_EQUALS:
            return Key::Equals;
        default:
            return Key::None;
    }
}

// Returns true for input events it consumed (even ones it adds nothing for) and false for any
// other type, including window events other than leave. Button events carry the last announced
// modifiers.
bool SdlInputCollector::add(const SDL_Event& event) {
    const auto announce = [&](Modifiers m) {
        // Only a change is announced, so held or repeated keys add no ModifiersEvent.
        if (m != announced) {
            announced = m;
            events.emplace_back(ModifiersEvent{m});
        }
    };
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            announce(modifiers_from_sdl(event.key.keysym.mod));
            const Key key = key_from_sdl_keycode(event.key.keysym.sym);
            // A key with no Key mapping still updates the modifiers: pressing Shift alone adds
            // only a ModifiersEvent.
            if (key != Key::None) {
                events.emplace_back(
                    KeyEvent{key, event.type == SDL_KEYDOWN, event.key.repeat != 0, announced});
            }
            return true;
        }
        case SDL_TEXTINPUT:
            events.emplace_back(TextEvent{event.text.text});
            return true;
        case SDL_MOUSEMOTION: {
            // SDL also moves the pointer to a press or release that brings the window the
            // pointer's focus: that word stays for the button event, and says where.
            std::optional<InputPoint> system_position;
            // A noted press or release word is left in place for its button event and only lends
            // its position here; a Motion word is taken and used up.
            if (window_system_ && window_system_->word.kind != WindowSystemPointer::Kind::Motion)
                system_position = window_system_->word.position;
            else if (const auto system = take_window_system(WindowSystemPointer::Kind::Motion, 0))
                system_position = system->word.position;
            events.emplace_back(PointerMovedEvent{system_position.value_or(InputPoint{
                static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)})});
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
            // Taken whatever it holds: a word that does not match is still dropped, so it never
            // applies to a later event.
            const auto system = take_window_system(
                pressed ? WindowSystemPointer::Kind::Press : WindowSystemPointer::Kind::Release,
                event.button.button);
            const auto button = button_from_sdl(event.button.button);
            if (button) {
                PointerButtonEvent e{
                    {static_cast<float>(event.button.x), static_cast<float>(event.button.y)},
                    *button,
                    announced,
                    pressed};
                // A matching word overrides the time always and the position when it has one.
                if (system && system->word.position) e.position = *system->word.position;
                if (system) {
                    e.time = system->time;
                } else {
                    // Milliseconds from `ticks`, either way (the tick count wraps after 49
                    // days).
                    const auto since = static_cast<std::int32_t>(event.button.timestamp - ticks);
                    // Example: ticks 1000, timestamp 1250 gives clock_at_ticks + 0.25; the signed
                    // cast makes an event before ticks land earlier rather than far in the future.
                    e.time = clock_at_ticks + static_cast<double>(since) / 1000.0;
                }
                events.emplace_back(e);
            }
            return true;
        }
        case SDL_MOUSEWHEEL: {
            // A wheel event drops any noted word.
            window_system_.reset();
            // With SDL_MOUSEWHEEL_FLIPPED the reported values are inverted, so negating them gives
            // one meaning to the deltas.
            const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            events.emplace_back(
                WheelEvent{event.wheel.preciseX * flip, event.wheel.preciseY * flip});
            return true;
        }
        case SDL_WINDOWEVENT:
            // Only the pointer leaving the window becomes an event.
            if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
                events.emplace_back(PointerGoneEvent{});
                return true;
            }
            return false;
        default:
            return false;
    }
}

// Stores the word with its time on the runner's clock, replacing any word not yet taken.
void SdlInputCollector::note_window_system(const WindowSystemPointer& word, double now) {
    window_system_ = NotedWord{
        word, window_system_clock_.to_runner_clock(word.time_ms, word.system_now_ms, now)};
}

// Always clears the stored word; returns it only when its kind matches and, for a press or
// release, its SDL button number too.
std::optional<SdlInputCollector::NotedWord> SdlInputCollector::take_window_system(
    WindowSystemPointer::Kind kind, std::uint8_t sdl_button) {
    std::optional<NotedWord> noted = std::exchange(window_system_, std::nullopt);
    if (!noted || noted->word.kind != kind) return std::nullopt;
    if (kind != WindowSystemPointer::Kind::Motion && noted->word.sdl_button != sdl_button)
        return std::nullopt;
    return noted;
}

// The first call decides once whether the system's clock readings are used. If they are, each
// event with a plausible age is placed at now minus that age; otherwise it advances from the
// previous event. Example: system_now_ms 5000, time_ms 4980, now 10.0 gives 9.98; a next event at
// time_ms 5030 with no system reading gives 10.03.
double WindowSystemClock::to_runner_clock(std::uint32_t time_ms,
                                          std::optional<std::uint32_t> system_now_ms, double now) {
    // The age of an event, read on the system's own clock, is trusted when it is one that
    // an event can have: not negative and less than a minute.
    const auto age_ms = [&]() -> std::optional<std::int32_t> {
        if (!system_now_ms) return std::nullopt;
        // Unsigned subtraction cast to int32 keeps the age signed and correct across a wrap of the
        // 32-bit clock.
        const auto age = static_cast<std::int32_t>(*system_now_ms - time_ms);
        if (age < 0 || age > 60'000) return std::nullopt;
        return age;
    };
    if (!started) {
        started = true;
        // Fixed for good: if the first word lacks a usable age, later readings are never
        // consulted.
        reads_system_clock = age_ms().has_value();
        last_ms = time_ms;
        last_time = now - static_cast<double>(age_ms().value_or(0)) / 1000.0;
        return last_time;
    }
    if (reads_system_clock) {
        if (const auto age = age_ms()) {
            last_ms = time_ms;
            last_time = now - static_cast<double>(*age) / 1000.0;
            return last_time;
        }
    }
    // Milliseconds from the latest event, either way, so that the wrap of the system's
    // clock changes nothing.
    last_time += static_cast<double>(static_cast<std::int32_t>(time_ms - last_ms)) / 1000.0;
    last_ms = time_ms;
    return last_time;
}

// The swap leaves the collector empty for the next batch.
std::vector<InputEvent> SdlInputCollector::take() {
    std::vector<InputEvent> out;
    out.swap(events);
    return out;
}

// Fills ImGui's KeyMap so that io.KeysDown is indexed by the program's Key values; only these keys
// reach ImGui's navigation and its text-field shortcuts, and both Enter keys map to Key::Enter as
// key_from_sdl_keycode merges them.
void ToolkitInput::configure(ImGuiIO& io) {
    const auto map = [&](ImGuiKey imgui_key, Key key) {
        io.KeyMap[imgui_key] = static_cast<int>(key);
    };
    map(ImGuiKey_Tab, Key::Tab);
    map(ImGuiKey_LeftArrow, Key::ArrowLeft);
    map(ImGuiKey_RightArrow, Key::ArrowRight);
    map(ImGuiKey_UpArrow, Key::ArrowUp);
    map(ImGuiKey_DownArrow, Key::ArrowDown);
    map(ImGuiKey_PageUp, Key::PageUp);
    map(ImGuiKey_PageDown, Key::PageDown);
    map(ImGuiKey_Home, Key::Home);
    map(ImGuiKey_End, Key::End);
    map(ImGuiKey_Insert, Key::Insert);
    map(ImGuiKey_Delete, Key::Delete);
    map(ImGuiKey_Backspace, Key::Backspace);
    map(ImGuiKey_Space, Key::Space);
    map(ImGuiKey_Enter, Key::Enter);
    map(ImGuiKey_Escape, Key::Escape);
    map(ImGuiKey_KeyPadEnter, Key::Enter);
    map(ImGuiKey_A, Key::A);
    map(ImGuiKey_C, Key::C);
    map(ImGuiKey_V, Key::V);
    map(ImGuiKey_X, Key::X);
    map(ImGuiKey_Y, Key::Y);
    map(ImGuiKey_Z, Key::Z);
}

// A release of a button or key pressed within the same frame is kept back and applied at the start
// of the next call, so ImGui sees it held for one frame; the frame driver asks for that frame
// through has_held_back_releases.
void ToolkitInput::write(ImGuiIO& io, const FrameInput& frame) {
    // Releases held back from the previous frame come first.
    for (std::size_t b = 0; b < POINTER_BUTTON_COUNT; ++b) {
        if (release_buttons_[b]) io.MouseDown[b] = false;
    }
    release_buttons_ = {};
    for (Key key : release_keys_) io.KeysDown[static_cast<int>(key)] = false;
    release_keys_.clear();

    std::array<bool, POINTER_BUTTON_COUNT> pressed_now{};
    std::vector<Key> keys_pressed_now;
    std::optional<Modifiers> press_modifiers;
    // Wheel deltas are zeroed each frame and summed over its events.
    io.MouseWheel = 0.0f;
    io.MouseWheelH = 0.0f;
    for (const InputEvent& event : frame.events) {
        std::visit(Overloaded{
                       [&](const PointerMovedEvent& e) {
                           io.MousePos = ImVec2(e.position.x, e.position.y);
                       },
                       [&](const PointerGoneEvent&) { io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX); },
                       [&](const PointerButtonEvent& e) {
                           io.MousePos = ImVec2(e.position.x, e.position.y);
                           const auto b = static_cast<std::size_t>(e.button);
                           if (e.pressed) {
                               io.MouseDown[b] = true;
                               pressed_now[b] = true;
                           } else if (pressed_now[b]) {
                               release_buttons_[b] = true;
                           } else {
                               io.MouseDown[b] = false;
                           }
                       },
                       [&](const WheelEvent& e) {
                           io.MouseWheel += e.dy;
                           io.MouseWheelH += e.dx;
                       },
                       [&](const KeyEvent& e) {
                           const int index = static_cast<int>(e.key);
                           if (e.key == Key::None) return;
                           const bool pressed_in_frame =
                               std::find(keys_pressed_now.begin(), keys_pressed_now.end(), e.key) !=
                               keys_pressed_now.end();
                           if (e.pressed) {
                               // ImGui repeats held keys itself; a repeat of a key it does not hold
                               // (its first press was taken by the program) stays away from it.
                               if (e.repeat && !io.KeysDown[index]) return;
                               // Pressed keys are recorded once each, so a second press in one
                               // frame still holds back only one release.
                               io.KeysDown[index] = true;
                               if (!pressed_in_frame) keys_pressed_now.push_back(e.key);
                               // Each press overwrites it, so the last press of the frame decides
                               // the modifiers below.
                               press_modifiers = e.modifiers;
                           } else if (pressed_in_frame) {
                               release_keys_.push_back(e.key);
                           } else {
                               io.KeysDown[index] = false;
                           }
                       },
                       [&](const TextEvent& e) { io.AddInputCharactersUTF8(e.text.c_str()); },
                       [](const ModifiersEvent&) {},
                   },
                   event);
    }
    // The modifiers that came with this frame's last key press, else the current ones, so
    // that Ctrl+A pressed and released within one frame still reaches a text field as such.
    const Modifiers m = press_modifiers.value_or(frame.state.modifiers);
    io.KeyCtrl = m.ctrl;
    io.KeyShift = m.shift;
    io.KeyAlt = m.alt;
    io.KeySuper = false;
}

void ToolkitInput::cancel_key_press(ImGuiIO& io, Key key) {
    const int index = static_cast<int>(key);
    // None and out-of-range keys are ignored; only a key whose press is new this frame (duration
    // exactly zero) is changed.
    if (key == Key::None || index >= static_cast<int>(Key::Count)) return;
    // A duration above zero reads as "held for a while": no press now, none next frame.
    if (io.KeysDownDuration[index] == 0.0f) io.KeysDownDuration[index] = FLT_MIN;
}

// True while a kept-back release waits for the next write; run_frame then asks for a repaint so
// that write comes.
bool ToolkitInput::has_held_back_releases() const {
    return !release_keys_.empty() ||
           std::any_of(release_buttons_.begin(), release_buttons_.end(), [](bool r) { return r; });
}
