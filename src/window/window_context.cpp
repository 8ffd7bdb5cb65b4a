/*
 * Implements the frame-context operations. The reading helpers scan the frame's input event list
 * and leave it unchanged. The consume helpers erase matching key presses from that list and, once
 * ImGui has already taken the input, also cancel the press in the toolkit. The setters only record
 * into `ctx.requests`, which the runner acts on after the frame is drawn. Every toolkit call is
 * skipped when `ctx.toolkit` is null.
 */
#include "window/window_context.h"

#include <algorithm>

namespace {

// True when some event in the frame is of alternative `Event` and satisfies `predicate`; events of
// other kinds are skipped, and an empty list gives false.
template <class Event, class Predicate>
bool any_event(const FrameContext& ctx, Predicate predicate) {
    return std::any_of(ctx.input.events.begin(), ctx.input.events.end(), [&](const InputEvent& e) {
        const auto* event = std::get_if<Event>(&e);
        return event && predicate(*event);
    });
}

bool pressed(const FrameContext& ctx, PointerButton button) {
    return any_event<PointerButtonEvent>(
        ctx, [&](const PointerButtonEvent& e) { return e.pressed && e.button == button; });
}

bool key_pressed(const FrameContext& ctx, Key key) {
    return any_event<KeyEvent>(ctx, [&](const KeyEvent& e) { return e.pressed && e.key == key; });
}

// Ctrl and the command key count as one: on Linux and Windows they are the same key.
bool ctrl_like(const Modifiers& m) {
    return m.ctrl || m.command;
}

// Shift and Alt must be held only when wanted, and extra ones are allowed; the Ctrl-like state
// must agree both ways. Example: wanted {shift} with held {shift, alt} matches, but held {shift,
// ctrl} does not.
bool modifiers_match(const Modifiers& held, const Modifiers& wanted) {
    if (wanted.shift && !held.shift) return false;
    if (wanted.alt && !held.alt) return false;
    return ctrl_like(held) == ctrl_like(wanted);
}

}  // namespace

std::pair<double, float> ctx_frame_time(const FrameContext& ctx) {
    return {ctx.time, ctx.dt};
}

float ctx_pixels_per_point(const FrameContext& ctx) {
    return ctx.pixels_per_point;
}

std::optional<float> ctx_native_scale(const FrameContext& ctx) {
    return ctx.native_scale;
}

bool ctx_close_requested(const FrameContext& ctx) {
    return ctx.close_requested;
}

std::optional<std::uint32_t> ctx_focused_id(const FrameContext& ctx) {
    // Without a toolkit there is no focused widget to report.
    return ctx.toolkit ? ctx.toolkit->focused_id() : std::nullopt;
}

PointerSnapshot ctx_pointer_state(const FrameContext& ctx) {
    const InputState& s = ctx.input.state;
    PointerSnapshot p;
    p.position = s.pointer;
    p.primary_pressed = pressed(ctx, PointerButton::Primary);
    p.secondary_pressed = pressed(ctx, PointerButton::Secondary);
    // Comes from the held-button state, while the two press fields come only from this frame's
    // events.
    p.any_down = std::any_of(s.down.begin(), s.down.end(), [](bool d) { return d; });
    p.shift = s.modifiers.shift;
    return p;
}

bool ctx_shift_held(const FrameContext& ctx) {
    return ctx.input.state.modifiers.shift;
}

bool ctx_primary_pressed(const FrameContext& ctx) {
    return pressed(ctx, PointerButton::Primary);
}

bool ctx_clicked(const FrameContext& ctx, PointerButton button) {
    return any_event<PointerButtonEvent>(ctx, [&](const PointerButtonEvent& e) {
        return !e.pressed && e.click && e.button == button;
    });
}

bool ctx_double_clicked(const FrameContext& ctx, PointerButton button) {
    return any_event<PointerButtonEvent>(ctx, [&](const PointerButtonEvent& e) {
        return !e.pressed && e.double_click && e.button == button;
    });
}

bool ctx_pressed_outside(const FrameContext& ctx, float min_x, float min_y, float max_x,
                         float max_y) {
    const bool any_press =
        any_event<PointerButtonEvent>(ctx, [](const PointerButtonEvent& e) { return e.pressed; });
    const auto& p = ctx.input.state.pointer;
    // With no press, or no known pointer position, the press cannot be placed, so the result is
    // false.
    if (!any_press || !p) return false;
    const bool inside = p->x >= min_x && p->x <= max_x && p->y >= min_y && p->y <= max_y;
    return !inside;
}

float ctx_wheel(const FrameContext& ctx) {
    float sum = 0.0f;
    for (const InputEvent& e : ctx.input.events) {
        // Adds the vertical deltas of every wheel event: 1.0 and -0.5 give 0.5, and no wheel
        // events give 0.
        if (const auto* wheel = std::get_if<WheelEvent>(&e)) sum += wheel->dy;
    }
    return sum;
}

std::pair<bool, bool> ctx_enter_escape(const FrameContext& ctx) {
    return {key_pressed(ctx, Key::Enter), key_pressed(ctx, Key::Escape)};
}

bool ctx_consume_key(FrameContext& ctx, Modifiers modifiers, Key key) {
    auto& events = ctx.input.events;
    const auto matches = [&](const InputEvent& e) {
        const auto* k = std::get_if<KeyEvent>(&e);
        return k && k->pressed && k->key == key && modifiers_match(k->modifiers, modifiers);
    };
    // `remove_if` keeps the order of the events that stay; the `erase` after it is what shrinks
    // the list.
    const auto removed = std::remove_if(events.begin(), events.end(), matches);
    const bool found = removed != events.end();
    events.erase(removed, events.end());
    // ImGui has seen the input only after `begin_drawing`, so only then must the removed press be
    // undone there as well.
    if (found && ctx.toolkit && ctx.toolkit->drawing_begun()) ctx.toolkit->cancel_key_press(key);
    return found;
}

bool ctx_consume_tab(FrameContext& ctx) {
    return ctx_consume_key(ctx, MODS_NONE, Key::Tab);
}

bool ctx_consume_escape(FrameContext& ctx) {
    return ctx_consume_key(ctx, MODS_NONE, Key::Escape);
}

void ctx_clear_focus(FrameContext& ctx) {
    if (ctx.toolkit) ctx.toolkit->clear_focus();
}

void ctx_begin_drawing(FrameContext& ctx) {
    // The guard makes repeated calls harmless, since the runner also calls this after the update.
    if (ctx.toolkit && !ctx.toolkit->drawing_begun()) ctx.toolkit->begin_drawing();
}

void ctx_set_title(FrameContext& ctx, std::string title) {
    // A later call in the same frame overwrites the earlier title, and the same holds for the
    // other setters.
    ctx.requests.title = std::move(title);
}

void ctx_set_inner_size(FrameContext& ctx, WindowSize size) {
    ctx.requests.inner_size = size;
}

void ctx_set_pixels_per_point(FrameContext& ctx, float pixels_per_point) {
    ctx.requests.pixels_per_point = pixels_per_point;
}

void ctx_close(FrameContext& ctx) {
    ctx.requests.close = true;
}

void ctx_cancel_close(FrameContext& ctx) {
    ctx.requests.cancel_close = true;
}

void ctx_request_repaint_after(FrameContext& ctx, double seconds) {
    if (!(seconds > 0.0)) seconds = 0.0;  // negative or not a number: at once
    auto& after = ctx.requests.repaint_after;
    // Keeps the earliest delay: requests of 0.5 and then 0.2 leave 0.2, and a later 1.0 still
    // leaves 0.2.
    after = after ? std::min(*after, seconds) : seconds;
}

void ctx_request_screenshot(FrameContext& ctx, ScreenshotCallback callback) {
    // A second request in the same frame replaces the first callback, which is then never called.
    ctx.requests.screenshot = std::move(callback);
}
