/*
 * The main screen's slider and its two button kinds. For the slider, slider_input turns one
 * frame's sensed response and pointer state into a value, and slider_shapes turns a value into
 * rectangles and colours. h_slider runs the two in that order, so the knob is drawn at the value
 * produced in the same frame. The grab offset lives in WidgetMemory: it is written on the frame of
 * the primary press and read on each later frame of the drag. Each button senses its rectangle
 * twice, under its own id while enabled and under a hint id while disabled, so a disabled button
 * still sets the hint but never reports a click.
 */
#include "ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "ui/layout.h"
#include "ui/theme.h"

namespace {

// The filled part leans 85 % towards its colour from the track's.
constexpr float FILL_MIX = 0.85f;

// Moves the channel 85 % of the way from the track's channel to c. With c = 200 and track 18: (200
// - 18) * 0.85 + 18 = 172.7, which rounds to 173. The clamp keeps the cast within byte range.
std::uint8_t mix_channel(std::uint8_t c, float track) {
    return static_cast<std::uint8_t>(
        std::clamp(std::round((static_cast<float>(c) - track) * FILL_MIX + track), 0.0f, 255.0f));
}

}  // namespace

SliderResult slider_input(const Response& sensed, const UiInput& input, Rect rect, float scale,
                          float value, bool press_may_double, float wheel_step,
                          float* grab_offset) {
    SliderResult r;
    r.hovered = sensed.hovered;
    // A finished double click wins over everything else and returns before any value is produced.
    // changed stays false, so the caller keeps its value.
    if (sensed.clicked && sensed.double_clicked) {
        r.double_clicked = true;
        return r;
    }
    // travel is the span covered by the knob's left edge. Value 0 puts the knob flush with the
    // left end, and 1 puts it flush with the right end.
    const float knob = design_length(10, scale);
    const float travel = rect.width() - knob;
    // A press counts as well as a hold, because a press and release within one frame leave down
    // false.
    const bool primary = input.down[PRIMARY_BUTTON] || input.pressed[PRIMARY_BUTTON];
    const bool other = input.down[SECONDARY_BUTTON] || input.down[MIDDLE_BUTTON] ||
                       input.pressed[SECONDARY_BUTTON] || input.pressed[MIDDLE_BUTTON];
    if (sensed.held) {
        // Another button held on the slider does nothing: it would change the value
        // without an undo step of its own.
        if (other && !primary) return r;
        if (input.pressed[PRIMARY_BUTTON]) {
            // The second press of a maybe-double click moves nothing yet; if it turns into
            // a drag, the later frames move the knob within the first press's gesture.
            if (press_may_double) return r;
            r.pressed = true;
            if (grab_offset) {
                // Taken on the knob: the offset from the knob's exact centre, so that the
                // press itself keeps the value.
                const float v = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
                const float centre = rect.min_x + knob / 2 + travel * v;
                const float d = input.pointer ? input.pointer->x - centre : 0.0f;
                *grab_offset = std::abs(d) <= knob / 2 ? d : 0.0f;
            }
        }
        if (input.pointer) {
            const float offset = grab_offset ? *grab_offset : 0.0f;
            r.changed = true;
            // Inverts the centre formula above. With pointer 208, offset 3, min_x 100, knob 10 and
            // travel 200: (208 - 3 - 100 - 5) / 200 = 0.5, so the press keeps the value. A later
            // frame at 248 gives 0.7.
            r.value = std::clamp((input.pointer->x - offset - rect.min_x - knob / 2) / travel, 0.0f,
                                 1.0f);
            // When travel is 0, the division gives NaN or an infinity. std::clamp passes NaN
            // through, while infinities clamp to 0 or 1.
            if (std::isnan(r.value)) r.value = 0.0f;  // a slider no wider than its knob
        }
    } else if (sensed.hovered && input.wheel != 0.0f) {
        // One step per frame, whatever the size of the movement.
        const float from = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
        // Only the wheel's sign counts, so a large movement and a small one each move the value by
        // exactly one step.
        const float step = input.wheel > 0.0f ? wheel_step : -wheel_step;
        r.value = std::clamp(from + step, 0.0f, 1.0f);
        // A NaN step would otherwise give NaN; in that case the value stays where it started.
        if (std::isnan(r.value)) r.value = from;
        r.changed = true;
        // At either end the step moves nothing: no edit, no undo step.
        r.pressed = r.value != value;
    }
    return r;
}

// Example: 0.5 with 25 units gives 12.5, which rounds away from zero to 13. 1.2 with 100 units and
// limit 100 gives 120, which is clamped to 100 before rounding.
std::uint8_t slider_units(float value, float units, std::uint8_t limit) {
    const float x = value * units;
    if (std::isnan(x)) return 0;
    return static_cast<std::uint8_t>(std::round(std::clamp(x, 0.0f, static_cast<float>(limit))));
}

SliderShapes slider_shapes(Rect rect, float scale, float value, bool hovered, Colour colour) {
    const auto u = [&](float k) { return design_length(k, scale); };
    const float x0 = rect.min_x, x1 = rect.max_x;
    const float knob = u(10);
    const float travel = x1 - x0 - knob;
    // The vertical centre is rounded to a whole pixel, so the track, the filled part and the knob
    // share it exactly.
    const float cy = std::round((rect.min_y + rect.max_y) / 2);
    const float v = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    // g is the knob's left edge, rounded to a whole pixel, using the same travel as slider_input
    // so the drawing matches the sensing.
    const float g = std::round(x0 + travel * v);

    SliderShapes s;
    s.track = {x0, cy - u(6) / 2, x1, cy + u(6) / 2};
    s.track_radius = u(3);
    // The filled part starts 1 inside the track and runs 4 units past the knob's left edge so that
    // it reaches under the knob. It stops 1 short of the track's right end.
    s.filled = {x0 + 1, cy - u(4) / 2, std::min(g + u(4), x1 - 1), cy + u(4) / 2};
    s.filled_radius = u(2);
    // 18, 18 and 20 are the channels each tint channel leans from.
    s.filled_colour = from_channels(mix_channel(red(colour), 18), mix_channel(green(colour), 18),
                                    mix_channel(blue(colour), 20));
    s.knob = {g, cy - u(18) / 2, g + knob, cy + u(18) / 2};
    s.knob_radius = u(3);
    s.knob_fill = hovered ? KNOB_HOVERED_FILL : KNOB_FILL;
    s.highlight_from = {g + 2, s.knob.min_y + 1.5f};
    s.highlight_to = {g + knob - 2, s.knob.min_y + 1.5f};
    return s;
}

SliderResult h_slider(Ui& ui, const Painter& painter, WidgetId id, Rect rect, float scale,
                      float value, bool enabled, Colour colour, float wheel_step) {
    SliderResult result;
    // A disabled slider is never sensed. The result stays default with hovered false, and the knob
    // shows the given value with the plain fill.
    if (enabled) {
        // Asked before sensing: the sensing of this frame's release records a new click.
        const bool may_double = press_may_double(ui, id);
        result = slider_input(widget_response(ui, id, rect, true), ui.input, rect, scale, value,
                              may_double, wheel_step, &ui.memory.grab_offset);
    }
    const float shown = result.changed ? result.value : value;
    const SliderShapes s = slider_shapes(rect, scale, shown, result.hovered, colour);
    // Drawn back to front: the track, then the filled part over it, then the knob, then the knob's
    // highlight line.
    fill_rect(painter, s.track, s.track_radius, GAUGE_FILL);
    stroke_rect(painter, s.track, s.track_radius, 1.0f, OUTLINE);
    fill_rect(painter, s.filled, s.filled_radius, s.filled_colour);
    fill_rect(painter, s.knob, s.knob_radius, s.knob_fill);
    stroke_rect(painter, s.knob, s.knob_radius, 1.0f, OUTLINE);
    line(painter, s.highlight_from, s.highlight_to, 1.0f, KNOB_HIGHLIGHT);
    return result;
}

// The checks run in order of precedence: disabled over held, and held over hovered.
Colour tool_button_fill(bool enabled, const Response& flags) {
    if (!enabled) return BUTTON_DISABLED_FILL;
    if (flags.held) return BUTTON_HELD_FILL;
    if (flags.hovered) return BUTTON_HOVERED_FILL;
    return BUTTON_FILL;
}

Response tool_button(Ui& ui, const Painter& painter, std::optional<std::string>& hint, Rect rect,
                     std::string_view label, bool enabled, bool input_allowed,
                     std::string_view hint_text, float scale) {
    // The left edge enters the id, so two tools with the same label at different places get
    // different ids. Truncation gives 10.2 and 10.9 the same id.
    const std::int64_t left = whole_number(rect.min_x);
    const Response flags =
        widget_response(ui, tool_id("tool", label, left), rect, enabled && input_allowed);
    fill_rect(painter, rect, design_length(4, scale), tool_button_fill(enabled, flags));
    const Point c = rect.centre();
    paint_text(painter, c.x, c.y, ALIGN_CENTRE, label, FontStyle::Regular,
               design_text_size(12, scale), enabled ? TEXT_BRIGHT : BUTTON_DISABLED_TEXT);
    // A disabled tool still tells what it would do.
    const Response hint_flags =
        widget_response(ui, tool_id("tool-hint", label, left), rect, input_allowed && !enabled);
    if (flags.hovered || hint_flags.hovered) hint = std::string(hint_text);
    return flags;
}

FontStyle key_label_style(FontStyle style, bool selected) {
    // Only a Regular face turns bold when selected; any other face is kept.
    return style == FontStyle::Regular && selected ? FontStyle::Bold : style;
}

Response key_button(Ui& ui, const Painter& painter, std::optional<std::string>& hint,
                    std::string_view id_text, Rect rect, std::string_view label, FontStyle style,
                    float design_size, bool selected, bool enabled, bool input_allowed,
                    std::string_view hint_text, float scale) {
    const Response flags =
        widget_response(ui, key_id("key", id_text), rect, enabled && input_allowed);
    // paint_key_cell draws the cell and returns the colour the label is painted in.
    const Colour text = paint_key_cell(painter, rect, scale, flags, selected, enabled);
    const Point c = rect.centre();
    paint_text(painter, c.x, c.y, ALIGN_CENTRE, label, key_label_style(style, selected),
               design_text_size(design_size, scale), text);
    const Response hint_flags =
        widget_response(ui, key_id("key-hint", id_text), rect, input_allowed && !enabled);
    if (flags.hovered || hint_flags.hovered) hint = std::string(hint_text);
    return flags;
}
