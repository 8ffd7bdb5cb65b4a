// The widgets of the main screen on top of the theme: the horizontal slider and the two
// button kinds. Each splits into a pure part (what the input does, which colours) and a
// thin drawing part. UI thread, inside a frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/colour.h"
#include "base/geometry.h"
#include "ui/text.h"
#include "ui/ui_input.h"

// ---- Horizontal slider ------------------------------------------------------------------

struct SliderResult {
    bool changed = false;  // a new value was produced this frame
    float value = 0.0f;    // the new value, 0..1 (valid when changed)
    // An edit gesture starts: the primary button went down on the slider (not as the
    // second press of a double click, which belongs to the gesture of the first), or a
    // wheel step moved the value. The caller records its one undo step now.
    bool pressed = false;
    // The slider was double-clicked; no value is produced. The gesture's first press has
    // already reported `pressed`, so no undo step is recorded for it.
    bool double_clicked = false;
    bool hovered = false;
};

// One wheel notch moves a slider by this much, unless its caller gives its own step (one
// unit of the value it shows).
inline constexpr float SLIDER_WHEEL_STEP = 0.02f;

// What the slider's sensing does to `value` this frame (rect: the slider's rectangle).
// Only the primary button drags it. A press on the track moves the knob's centre under
// the pointer; a press on the knob keeps the value and the knob follows the pointer from
// where it was taken (`grab_offset`, kept between the frames of the press; none: always
// centred). `press_may_double` tells that a press may be the second of a double click
// (it then waits instead of moving the knob).
SliderResult slider_input(const Response& sensed, const UiInput& input, Rect rect, float scale,
                          float value, bool press_may_double = false,
                          float wheel_step = SLIDER_WHEEL_STEP, float* grab_offset = nullptr);

// A slider's value as whole units: round(value x units), clamped to 0..limit before the
// conversion, so that a value that is not a number, infinite or out of range never
// converts out of range (a NaN gives 0). Swing: 25 units; volumes: 100.
std::uint8_t slider_units(float value, float units, std::uint8_t limit);

struct SliderShapes {
    Rect track;
    float track_radius = 0.0f;
    Rect filled;
    float filled_radius = 0.0f;
    Colour filled_colour = 0;
    Rect knob;
    float knob_radius = 0.0f;
    Colour knob_fill = 0;
    Point highlight_from, highlight_to;
};
// Where the parts of a slider showing `value` go; `colour` tints the filled part.
SliderShapes slider_shapes(Rect rect, float scale, float value, bool hovered, Colour colour);

// Senses (only when enabled) and draws the slider; the knob shows the new value when
// one was produced.
SliderResult h_slider(Ui& ui, const Painter& painter, WidgetId id, Rect rect, float scale,
                      float value, bool enabled, Colour colour,
                      float wheel_step = SLIDER_WHEEL_STEP);

// ---- Buttons ------------------------------------------------------------------------------

Colour tool_button_fill(bool enabled, const Response& flags);

// A song tool: a flat rounded button with a centred label. A disabled tool never reports
// a click but still shows its hint. While input is not allowed (a dialog or menu is
// open) it reacts to nothing. Sets `hint` when hovered.
Response tool_button(Ui& ui, const Painter& painter, std::optional<std::string>& hint, Rect rect,
                     std::string_view label, bool enabled, bool input_allowed,
                     std::string_view hint_text, float scale);

// The label's face: bold for a selected key whose style is regular.
FontStyle key_label_style(FontStyle style, bool selected);

// A key of the transport or section panel, drawn on a key cell; design_size is the
// label's design text size.
Response key_button(Ui& ui, const Painter& painter, std::optional<std::string>& hint,
                    std::string_view id_text, Rect rect, std::string_view label, FontStyle style,
                    float design_size, bool selected, bool enabled, bool input_allowed,
                    std::string_view hint_text, float scale);
