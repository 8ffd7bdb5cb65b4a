/*
 * Turns one frame's window input into the two views the widgets read. ui_input_from_frame fills a
 * UiInput with the pointer position and held buttons as they stand, then walks the frame's events
 * to set the per-button press, release, click and double-click flags and their times, summing any
 * wheel steps. text_keys_from_frame walks the same events in order and keeps typed text, clipboard
 * shortcuts and the editing keys that command_of recognises. Every other event is dropped.
 */
#include "app/screen_frame.h"

#include <optional>
#include <variant>

#include "window/window_context.h"

namespace {
// Maps a key to a text-editing command. Ctrl switches the arrows to word steps, and Ctrl+A selects
// all only when Alt is not held; any other key gives nothing.
std::optional<EditCommand> command_of(Key key, const Modifiers& mods) {
    switch (key) {
        case Key::ArrowLeft:
            return mods.ctrl ? EditCommand::WordLeft : EditCommand::Left;
        case Key::ArrowRight:
            return mods.ctrl ? EditCommand::WordRight : EditCommand::Right;
        case Key::Home:
            return EditCommand::Home;
        case Key::End:
            return EditCommand::End;
        case Key::Backspace:
            return EditCommand::Backspace;
        case Key::Delete:
            return EditCommand::Delete;
        case Key::A:
            if (mods.ctrl && !mods.alt) return EditCommand::SelectAll;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}
}  // namespace

UiInput ui_input_from_frame(const FrameContext& ctx) {
    UiInput in;
    in.time = ctx.time;
    in.dt = ctx.dt;
    const InputState& state = ctx.input.state;
    if (state.pointer) in.pointer = Point{state.pointer->x, state.pointer->y};
    // Both limits are checked, so the copy never passes the end of either button array.
    for (std::size_t b = 0; b < POINTER_BUTTONS && b < POINTER_BUTTON_COUNT; ++b) {
        in.down[b] = state.down[b];
    }
    in.shift = state.modifiers.shift;
    in.ctrl = state.modifiers.ctrl;
    in.alt = state.modifiers.alt;
    // Flags are only ever set within one frame, so a press and its release in the same frame both
    // show. The times keep the last such event.
    for (const InputEvent& event : ctx.input.events) {
        if (const auto* button = std::get_if<PointerButtonEvent>(&event)) {
            const auto b = static_cast<std::size_t>(button->button);
            // Buttons beyond the UI's POINTER_BUTTONS are ignored.
            if (b >= POINTER_BUTTONS) continue;
            if (button->pressed) {
                in.pressed[b] = true;
                in.press_time[b] = button->time;
            } else {
                in.released[b] = true;
                in.clicked[b] = in.clicked[b] || button->click;
                in.double_clicked[b] = in.double_clicked[b] || button->double_click;
                if (button->click) in.click_time[b] = button->time;
            }
        } else if (const auto* wheel = std::get_if<WheelEvent>(&event)) {
            // Wheel steps add up. For example, two events of 1 and -1 give 0.
            in.wheel += wheel->dy;
        }
    }
    return in;
}

std::vector<TextKey> text_keys_from_frame(const FrameContext& ctx) {
    std::vector<TextKey> keys;
    for (const InputEvent& event : ctx.input.events) {
        // Typed text is kept as it arrives, in event order with the keys around it.
        if (const auto* typed = std::get_if<TextEvent>(&event)) {
            keys.push_back(TextKey::of_typed(typed->text));
            continue;
        }
        const auto* k = std::get_if<KeyEvent>(&event);
        // Only key presses count; key releases and other events are skipped.
        if (!k || !k->pressed) continue;
        const Modifiers& m = k->modifiers;
        const bool command = m.ctrl && !m.alt;
        // The clipboard shortcuts are tested before command_of, and all of them require Ctrl
        // without Alt.
        if (command && k->key == Key::C) {
            keys.push_back(TextKey::of(TextKey::Kind::Copy));
        } else if (command && k->key == Key::X) {
            keys.push_back(TextKey::of(TextKey::Kind::Cut));
        } else if (command && k->key == Key::V) {
            keys.push_back(TextKey::of(TextKey::Kind::Paste));
        } else if (auto edit = command_of(k->key, m)) {
            // Shift travels with the command so that the field can extend the selection.
            keys.push_back(TextKey::of_edit(*edit, m.shift));
        }
    }
    return keys;
}
