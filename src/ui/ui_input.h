// Pointer input of one frame as the widgets read it, widget ids, and the sensing of a
// widget's rectangle (hover, press, click). The window runner's input glue fills UiInput
// from the frame's events; tests fill it by hand. Pure: no toolkit calls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/geometry.h"

inline constexpr std::size_t PRIMARY_BUTTON = 0;
inline constexpr std::size_t SECONDARY_BUTTON = 1;
inline constexpr std::size_t MIDDLE_BUTTON = 2;
inline constexpr std::size_t POINTER_BUTTONS = 3;

struct UiInput {
    double time = 0.0;             // seconds on the runner's clock
    float dt = 0.0f;               // time step of this frame, seconds
    std::optional<Point> pointer;  // latest pointer position in the window; none while unknown
    std::array<bool, POINTER_BUTTONS> down{};            // held at the end of the frame
    std::array<bool, POINTER_BUTTONS> pressed{};         // went down during the frame
    std::array<bool, POINTER_BUTTONS> released{};        // went up during the frame
    std::array<bool, POINTER_BUTTONS> clicked{};         // a click of the button ended this frame
    std::array<bool, POINTER_BUTTONS> double_clicked{};  // ... and it was a double click
    // When the press and the click of the frame happened, by their events' own times; none:
    // at `time`. A slow frame thus does not part the two clicks of a double click.
    std::array<std::optional<double>, POINTER_BUTTONS> press_time{};
    std::array<std::optional<double>, POINTER_BUTTONS> click_time{};
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    float wheel = 0.0f;  // vertical wheel movement of the frame; positive away from the user

    bool any_down() const { return down[0] || down[1] || down[2]; }
    bool any_pressed() const { return pressed[0] || pressed[1] || pressed[2]; }
};

// ---- Widget ids ----------------------------------------------------------------------

// Identifies a widget from frame to frame; 0 is no widget.
using WidgetId = std::uint64_t;

// Builds an id from typed parts, so that ("ab", "c"), ("a", "bc") and "abc" differ.
class IdBuilder {
  public:
    IdBuilder& text(std::string_view s);
    IdBuilder& number(std::uint64_t n);
    WidgetId id() const { return hash_ == 0 ? 1 : hash_; }

  private:
    void bytes(const void* data, std::size_t size);
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

// The id sources of the screens.
WidgetId text_id(std::string_view text);                           // "sec-add"
WidgetId key_id(std::string_view kind, std::string_view id_text);  // ("key", "play")
WidgetId list_id(std::string_view list, std::uint64_t row);        // ("songs", 3)
WidgetId tool_id(std::string_view kind, std::string_view label, std::int64_t left_x);
WidgetId indexed_id(std::string_view text, std::uint64_t index);  // ("tname", 2)
WidgetId indexed_id(std::string_view text, std::uint64_t index, std::uint64_t second);
WidgetId footer_id(std::int64_t design_width, std::uint64_t button);  // ("foot", 400, 1)

// A coordinate as a whole number for an id: truncated toward zero, saturating, 0 for NaN.
std::int64_t whole_number(float x);

// ---- Sensing -------------------------------------------------------------------------

// Interaction kept between frames: the widget on which a pointer button went down, for
// as long as a button is held, and the widget and place that the last primary click ended
// on (until a double click ends the pair), so that a widget can tell the second press of a
// double click from a new press.
struct WidgetMemory {
    WidgetId active = 0;
    WidgetId last_click = 0;
    double last_click_time = 0.0;
    Point last_click_position{};
    float grab_offset = 0.0f;  // where on its knob a slider was taken, from the knob's centre
    // At the start of every frame, before any widget senses.
    void begin_frame(const UiInput& input);
};

// What widgets read and write during one frame.
struct Ui {
    const UiInput& input;
    WidgetMemory& memory;
};

struct Response {
    bool clicked = false;         // the primary button clicked it this frame
    bool hovered = false;         // the pointer is over it
    bool held = false;            // a pointer button went down on it and is held (or went
                                  // down this frame)
    bool double_clicked = false;  // the click of this frame was a double click

    // One flag per byte: bit 0 clicked, 8 hovered, 16 held, 24 double-clicked.
    std::uint32_t packed() const;
    static Response unpack(std::uint32_t flags);
};

// Senses a widget's rectangle (edges included). A disabled widget registers nothing and
// reports nothing; it does not keep others from the pointer. A press belongs to the
// first widget sensed under the pointer in that frame; while it is held no other widget
// reports hover.
Response widget_response(Ui& ui, WidgetId id, Rect rect, bool enabled);

// A primary press on `id` in this frame may be the second press of a double click: the
// last primary click ended on this widget within the double-click time, and the press is
// within the double-click distance of it.
bool press_may_double(const Ui& ui, WidgetId id);
