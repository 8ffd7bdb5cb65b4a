#include "app/screen_frame.h"

#include <variant>

#include "window/window_context.h"

UiInput ui_input_from_frame(const FrameContext& ctx) {
    UiInput in;
    in.time = ctx.time;
    in.dt = ctx.dt;
    const InputState& state = ctx.input.state;
    if (state.pointer) in.pointer = Point{state.pointer->x, state.pointer->y};
    for (std::size_t b = 0; b < POINTER_BUTTONS && b < POINTER_BUTTON_COUNT; ++b) {
        in.down[b] = state.down[b];
    }
    in.shift = state.modifiers.shift;
    in.ctrl = state.modifiers.ctrl;
    in.alt = state.modifiers.alt;
    for (const InputEvent& event : ctx.input.events) {
        if (const auto* button = std::get_if<PointerButtonEvent>(&event)) {
            const auto b = static_cast<std::size_t>(button->button);
            if (b >= POINTER_BUTTONS) continue;
            if (button->pressed) {
                in.pressed[b] = true;
            } else {
                in.released[b] = true;
                in.clicked[b] = in.clicked[b] || button->click;
                in.double_clicked[b] = in.double_clicked[b] || button->double_click;
            }
        } else if (const auto* wheel = std::get_if<WheelEvent>(&event)) {
            in.wheel += wheel->dy;
        }
    }
    return in;
}
