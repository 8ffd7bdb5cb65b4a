// The program's one-line text field: the song name of Save song as, the section name of
// Rename section (drawn on a dialog column by `text_input`) and the typed tempo of the
// transport (`edit_text_line` and `paint_text_line`): typing with a character limit,
// selection by keys and pointer, the clipboard, and its own cursor (a 2-pixel amber bar)
// and selection, painted with the program's text functions. The editing rules are
// ui/text_edit.h. A field takes the keyboard in the frame that asks for it, so nothing
// typed right after it opens is lost.
// Threads: user-interface thread only, inside a frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/colour.h"
#include "base/geometry.h"
#include "ui/text.h"
#include "ui/ui_input.h"

struct App;
struct DialogColumn;
struct FrameContext;

inline constexpr float TEXT_CURSOR_WIDTH = 2.0f;

// The widget id of the field with this id text.
WidgetId text_input_id(std::string_view id_text);

// Draws and edits `text` in place inside `rect`. In the measuring pass it does nothing
// (the caller reserved its row). When the column is interactive the field takes the
// keyboard on a press inside it or when `focus_request` is set (then its whole text is
// selected and the flag cleared), and while it has the keyboard it reads the frame's
// typed text and editing keys. Otherwise the text is only painted.
void text_input(App& app, DialogColumn& column, Rect rect, std::string_view id_text,
                std::string& text, std::size_t limit, bool& focus_request);

// ---- The parts, for a field drawn outside a dialog --------------------------------------

// How a field's text looks: face, size and colour, and whether it stands centred in the
// field or starts at its left edge.
struct TextLineLook {
    FontStyle style = FontStyle::Regular;
    float size = 13.0f;
    Colour colour = 0;
    bool centred = false;
};

// Which typed (and pasted) characters a field takes; the others are dropped before they
// count against the limit.
enum class TypedFilter : std::uint8_t { Any, Digits };

struct TextLineInput {
    bool focused = false;     // the field has the keyboard after this frame's input
    bool lost_focus = false;  // it had the keyboard when the frame began and has it no more
};

// One frame of a field's input: `rect` senses the pointer, `inner` holds the text. Notes
// the field as drawn (App.text_input_ids); takes the keyboard on `focus_request` (the
// whole text selected, the flag cleared) or on a press inside, loses it on a press
// elsewhere; while it has the keyboard, runs the frame's typed text and editing keys on
// `text`, in their order.
TextLineInput edit_text_line(App& app, Ui& ui, const FrameContext& ctx, const Painter& painter,
                             WidgetId id, Rect rect, Rect inner, std::string& text,
                             std::size_t limit, bool& focus_request, const TextLineLook& look,
                             TypedFilter filter = TypedFilter::Any);

// Paints the text inside `inner`; while the field has the keyboard also its selection and
// its cursor, the text moved left when the cursor would leave the field.
void paint_text_line(App& app, const Painter& painter, Rect inner, std::string_view text,
                     const TextLineLook& look, bool focused);
