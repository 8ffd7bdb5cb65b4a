/*
 * Draws a dialog's one-line text field: in an interactive painting pass it registers the field's
 * widget id with the app and lets the shared line editor take the frame's keys, then paints the
 * fill, an outline that is amber while focused or asked for focus, and the text.
 */
#include "app/dialogs/text_field.h"

#include <cstdint>

#include "app/app.h"
#include "app/dialogs/dialog_column.h"
#include "app/screen_frame.h"
#include "ui/text_field.h"
#include "ui/theme.h"

namespace {
constexpr Colour FIELD_FILL = rgb(0x08080b);
constexpr Colour FIELD_TEXT = rgb(0xe1ebf0);
}  // namespace

void text_input(App& app, DialogColumn& c, Rect rect, std::string_view id_text, std::string& text,
                std::size_t limit, bool& focus_request) {
    // The measuring pass neither paints nor takes input; the caller has already placed the
    // rectangle.
    if (!c.paint) return;
    const Rect inner{rect.min_x + c.u(10), rect.min_y + 1.0f, rect.max_x - c.u(10),
                     rect.max_y - 1.0f};
    const TextLineLook look{FontStyle::Regular, c.t(13), FIELD_TEXT, false};
    bool focused = false;
    if (c.interactive && c.ui && c.ctx) {
        const WidgetId id = text_input_id(id_text);
        // Each interactive frame adds this field's id to app.text_input_ids.
        app.text_input_ids.push_back(static_cast<std::uint32_t>(id));
        focused = edit_text_line(app.text_edit, *c.ui, text_keys_from_frame(*c.ctx), c.painter, id,
                                 rect, inner, text, limit, focus_request, look)
                      .focused;
    }
    fill_rect(c.painter, rect, c.u(4), FIELD_FILL);
    stroke_rect(c.painter, rect, c.u(4), 1.0f, focused || focus_request ? AMBER : OUTLINE);
    paint_text_line(app.text_edit, c.painter, inner, text, look, focused);
}
