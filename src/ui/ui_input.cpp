/*
 * Builds widget ids by hashing tagged pieces and decides each frame which widget a pointer press
 * belongs to. WidgetMemory::begin_frame runs first each frame and clears the active widget when a
 * new press starts or when every button has rested up for a frame. widget_response then gives the
 * active slot to the first enabled widget under the pointer at a press, reports hover, hold, click
 * and double click, and records the last click, which press_may_double checks against the time and
 * distance limits.
 */
#include "ui/ui_input.h"

#include <cmath>
#include <limits>

#include "base/click_rules.h"

// ---- Ids ---------------------------------------------------------------------------------

void IdBuilder::bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        // Each byte is xored in and then multiplied, so the order of the bytes changes the result.
        hash_ ^= p[i];
        hash_ *= 0x100000001b3ull;
    }
}

IdBuilder& IdBuilder::text(std::string_view s) {
    // The tag and the length prefix keep pieces apart: text("ab").text("c") hashes differently
    // from text("a").text("bc"), and a number never matches a text.
    const unsigned char tag = 't';
    const std::uint64_t size = s.size();
    bytes(&tag, 1);
    bytes(&size, sizeof size);
    bytes(s.data(), s.size());
    return *this;
}

IdBuilder& IdBuilder::number(std::uint64_t n) {
    const unsigned char tag = 'n';
    bytes(&tag, 1);
    bytes(&n, sizeof n);
    return *this;
}

WidgetId text_id(std::string_view text) {
    return IdBuilder().text(text).id();
}

WidgetId key_id(std::string_view kind, std::string_view id_text) {
    return IdBuilder().text(kind).text(id_text).id();
}

WidgetId list_id(std::string_view list, std::uint64_t row) {
    return IdBuilder().text("list").text(list).number(row).id();
}

WidgetId tool_id(std::string_view kind, std::string_view label, std::int64_t left_x) {
    // A negative left_x wraps modulo 2^64 in the cast, so distinct positions still give distinct
    // numbers.
    return IdBuilder().text(kind).text(label).number(static_cast<std::uint64_t>(left_x)).id();
}

WidgetId indexed_id(std::string_view text, std::uint64_t index) {
    return IdBuilder().text(text).number(index).id();
}

WidgetId indexed_id(std::string_view text, std::uint64_t index, std::uint64_t second) {
    return IdBuilder().text(text).number(index).number(second).id();
}

WidgetId footer_id(std::int64_t design_width, std::uint64_t button) {
    return IdBuilder()
        .text("foot")
        .number(static_cast<std::uint64_t>(design_width))
        .number(button)
        .id();
}

std::int64_t whole_number(float x) {
    if (std::isnan(x)) return 0;
    constexpr float limit = 9.2233715e18f;  // the largest float below 2^63
    // The range is checked before the cast because converting an out-of-range float to int64 is
    // undefined; such values saturate instead.
    if (x >= limit) return std::numeric_limits<std::int64_t>::max();
    if (x <= -limit) return std::numeric_limits<std::int64_t>::min();
    // The cast truncates towards zero: -2.7 gives -2.
    return static_cast<std::int64_t>(x);
}

// ---- Sensing ---------------------------------------------------------------------------

void WidgetMemory::begin_frame(const UiInput& input) {
    // A new press looks for its widget; with every button up the last one is over.
    const bool released = input.released[0] || input.released[1] || input.released[2];
    // On the frame of a release the active widget is kept, so widget_response can still credit the
    // click to it; it is cleared on the next frame.
    if (input.any_pressed() || (!input.any_down() && !released)) active = 0;
}

std::uint32_t Response::packed() const {
    // Each flag takes its own byte; unpack reads the lowest bit of each byte.
    return std::uint32_t{clicked} | (std::uint32_t{hovered} << 8) | (std::uint32_t{held} << 16) |
           (std::uint32_t{double_clicked} << 24);
}

Response Response::unpack(std::uint32_t flags) {
    return {(flags & 1u) != 0, (flags & (1u << 8)) != 0, (flags & (1u << 16)) != 0,
            (flags & (1u << 24)) != 0};
}

Response widget_response(Ui& ui, WidgetId id, Rect rect, bool enabled) {
    // Disabled widgets and id 0 never become active, since 0 stands for no active widget.
    if (!enabled || id == 0) return {};
    const UiInput& in = ui.input;
    WidgetMemory& memory = ui.memory;
    const bool inside = in.pointer && rect.contains(*in.pointer);
    // Only when no widget holds the press, so among overlapping widgets the first one asked at the
    // press takes it.
    if (inside && in.any_pressed() && memory.active == 0) memory.active = id;
    const bool mine = memory.active == id;
    Response r;
    // While another widget holds the pointer, dragging across this one does not light it.
    r.hovered = inside && (memory.active == 0 || mine);
    r.held = mine && (in.any_down() || in.any_pressed());
    // A click needs the release inside: pressing here and releasing elsewhere gives held but never
    // clicked.
    r.clicked = mine && inside && in.clicked[PRIMARY_BUTTON];
    r.double_clicked = r.clicked && in.double_clicked[PRIMARY_BUTTON];
    if (r.clicked) {
        // A double click ends the pair: the press after it starts anew.
        memory.last_click = r.double_clicked ? 0 : id;
        memory.last_click_time = in.click_time[PRIMARY_BUTTON].value_or(in.time);
        memory.last_click_position = *in.pointer;  // inside: the pointer is known
    }
    return r;
}

bool press_may_double(const Ui& ui, WidgetId id) {
    const UiInput& in = ui.input;
    // Checked at the press, before the second click has happened, against the widget of the last
    // recorded click.
    if (!in.pressed[PRIMARY_BUTTON] || id == 0 || ui.memory.last_click != id || !in.pointer)
        return false;
    const Point from = ui.memory.last_click_position;
    const double pressed_at = in.press_time[PRIMARY_BUTTON].value_or(in.time);
    // Both limits are inclusive: a press exactly at the time or distance limit still counts.
    return pressed_at - ui.memory.last_click_time <= DOUBLE_CLICK_SECONDS &&
           std::hypot(in.pointer->x - from.x, in.pointer->y - from.y) <= CLICK_MAX_DISTANCE;
}
