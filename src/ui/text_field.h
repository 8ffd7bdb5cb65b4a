// The program's one-line text field: typing with a character limit, selection by keys and
// pointer, the clipboard, and its own cursor (a 2-pixel amber bar) and selection, painted
// with the program's text functions. The editing rules are ui/text_edit.h. A field takes
// the keyboard in the frame that asks for it, so nothing typed right after it opens is lost.
// The program hands it the frame's typed text and editing keys as TextKeys, in their order,
// and keeps the TextEditState of the one field that has the keyboard between frames.
// Used by the dialogs' fields and the transport's tempo field.
// Threads: user-interface thread only, inside a frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/colour.h"
#include "base/geometry.h"
#include "ui/text.h"
#include "ui/text_edit.h"
#include "ui/ui_input.h"

inline constexpr float TEXT_CURSOR_WIDTH = 2.0f;

// The widget id of the field with this id text.
WidgetId text_input_id(std::string_view id_text);

// One of the frame's typed texts or editing keys, as a field reads it.
struct TextKey {
    enum class Kind : std::uint8_t { Typed, Edit, Copy, Cut, Paste };
    Kind kind = Kind::Typed;
    std::string typed;      // Typed
    EditCommand command{};  // Edit
    bool extend = false;    // Edit: Shift held, the selection grows

    static TextKey of_typed(std::string text) {
        return {Kind::Typed, std::move(text), EditCommand{}, false};
    }
    static TextKey of_edit(EditCommand command, bool extend) {
        return {Kind::Edit, {}, command, extend};
    }
    static TextKey of(Kind kind) { return {kind, {}, EditCommand{}, false}; }
};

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

// One frame of a field's input: `rect` senses the pointer, `inner` holds the text. `state`
// is the field that has the keyboard. Takes the keyboard on `focus_request` (the whole
// text selected, the flag cleared) or on a press inside, loses it on a press elsewhere;
// while it has the keyboard, runs `keys` on `text`, in their order.
TextLineInput edit_text_line(TextEditState& state, Ui& ui, std::span<const TextKey> keys,
                             const Painter& painter, WidgetId id, Rect rect, Rect inner,
                             std::string& text, std::size_t limit, bool& focus_request,
                             const TextLineLook& look, TypedFilter filter = TypedFilter::Any);

// Paints the text inside `inner`; while the field has the keyboard also its selection and
// its cursor, the text moved left when the cursor would leave the field.
void paint_text_line(TextEditState& state, const Painter& painter, Rect inner,
                     std::string_view text, const TextLineLook& look, bool focused);
