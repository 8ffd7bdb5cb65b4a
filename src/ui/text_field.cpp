/*
 * Runs the one-line text field: edit_text_line handles a frame's focus, pointer presses and keys,
 * and paint_text_line draws the text, the selection and the cursor and updates the horizontal
 * scroll. Both lay the line out afresh and map between byte offsets and x positions through
 * Boundaries, built from the placed glyphs, one per character. edit_text_line turns pointer
 * positions into offsets using the scroll that paint_text_line stored in the shared TextEditState.
 */
#include "ui/text_field.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/utf8.h"
#include "ui/fonts.h"
#include "ui/theme.h"

namespace {

constexpr Colour SELECTION = AMBER_DEEP;

// The x of every character boundary of the laid-out line, from its left edge; entry i
// belongs to byte offset offsets[i].
struct Boundaries {
    // One entry per character plus a final one for the text's end, increasing in both offset and
    // x.
    std::vector<std::size_t> offsets;
    std::vector<float> xs;
};

// Pairs each glyph with the next character decoded from the text and records the glyph's x at that
// character's first byte. The final entry, text.size() at the right edge of the last glyph, lets
// the cursor sit after the last character. An empty text gives the single entry (0, 0).
Boundaries boundaries_of(const TextBlock& block, std::string_view text) {
    Boundaries b;
    std::size_t pos = 0;
    float x = 0.0f;
    for (const PlacedGlyph& g : block.glyphs) {
        if (pos >= text.size()) break;
        b.offsets.push_back(pos);
        b.xs.push_back(g.x);
        next_code_point(text, pos);
        x = g.x + g.advance;
    }
    b.offsets.push_back(text.size());
    b.xs.push_back(x);
    return b;
}

// A linear scan for the first boundary at or after offset. An offset on a boundary, as
// clamp_edit_state keeps it, finds its own entry.
float x_of(const Boundaries& b, std::size_t offset) {
    for (std::size_t i = 0; i < b.offsets.size(); ++i) {
        if (b.offsets[i] >= offset) return b.xs[i];
    }
    return b.xs.back();
}

// The boundary nearest to x (from the line's left edge).
std::size_t offset_at(const Boundaries& b, float x) {
    // Ties keep the earlier boundary because the comparison is strict: with boundaries at x 0, 8
    // and 16, an x of 12 gives the one at 8.
    std::size_t best = 0;
    for (std::size_t i = 1; i < b.xs.size(); ++i) {
        if (std::abs(b.xs[i] - x) < std::abs(b.xs[best] - x)) best = i;
    }
    return b.offsets[best];
}

std::string selected_text(const std::string& text, const TextEditState& s) {
    return text.substr(s.selection_start(), s.selection_end() - s.selection_start());
}

std::string filtered(std::string_view typed, TypedFilter filter) {
    std::string out(typed);
    // Digits keeps only the bytes '0' to '9'. Every byte of a multi-byte character is 0x80 or
    // more, so such characters vanish whole.
    if (filter == TypedFilter::Digits)
        std::erase_if(out, [](char c) { return c < '0' || c > '9'; });
    return out;
}

// Runs the frame's typed text and editing keys, in their order, on the focused text.
void edit_from_keys(std::span<const TextKey> keys, std::string& text, TextEditState& state,
                    std::size_t limit, TypedFilter filter) {
    for (const TextKey& key : keys) {
        switch (key.kind) {
            case TextKey::Kind::Typed:
                type_text(text, state, filtered(key.typed, filter), limit);
                break;
            case TextKey::Kind::Edit:
                run_edit_command(text, state, key.command, key.extend);
                break;
            case TextKey::Kind::Copy:
            case TextKey::Kind::Cut:
                // Copy and Cut without a selection leave the clipboard as it is.
                if (!state.has_selection()) break;
                ImGui::SetClipboardText(selected_text(text, state).c_str());
                if (key.kind == TextKey::Kind::Cut) cut_selection(text, state);
                break;
            case TextKey::Kind::Paste:
                // Pasted text goes through the filter and type_text just as typing does, so the
                // limit applies and line breaks, being control characters, are dropped.
                if (const char* clip = ImGui::GetClipboardText())
                    type_text(text, state, filtered(clip, filter), limit);
                break;
        }
    }
}

// Where the text starts before any scrolling: the field's left edge, or centred.
float line_left(Rect inner, float text_width, bool centred) {
    if (!centred) return inner.min_x;
    // Centred text moves right by a whole number of pixels, and by none when it is wider than the
    // field, so it then starts at the left edge like uncentred text.
    return inner.min_x + std::max(0.0f, std::floor((inner.width() - text_width) / 2.0f));
}

}  // namespace

WidgetId text_input_id(std::string_view id_text) {
    return IdBuilder().text("input").text(id_text).id();
}

TextLineInput edit_text_line(TextEditState& state, Ui& ui, std::span<const TextKey> keys,
                             const Painter& painter, WidgetId id, Rect rect, Rect inner,
                             std::string& text, std::size_t limit, bool& focus_request,
                             const TextLineLook& look, TypedFilter filter) {
    // Read before the focus request is handled, so lost_focus compares against the frame's start.
    const bool had_focus = state.focused == id;
    if (focus_request) {
        // A request starts the field afresh, with the cursor, scroll and dragging reset and the
        // whole text selected.
        state = TextEditState{};
        state.focused = id;
        select_all(text, state);
        focus_request = false;
    }
    const UiInput& in = ui.input;
    const Response flags = widget_response(ui, id, rect, true);
    // This layout is of the text before this frame's keys, and pointer positions are mapped onto
    // it with the scroll left by the last paint.
    const TextBlock laid =
        layout_line(painter.fonts->measurer(), text, look.style, look.size, look.colour);
    const Boundaries b = boundaries_of(laid, text);
    const float text_left = line_left(inner, laid.width, look.centred) - state.scroll;
    if (flags.held && in.pressed[PRIMARY_BUTTON] && in.pointer) {
        // A press into a field that lacks the keyboard resets the state, dropping another field's
        // cursor and scroll. In the field that has it, Shift keeps the anchor, so the press
        // extends the selection.
        if (state.focused != id) state = TextEditState{.focused = id};
        state.cursor = offset_at(b, in.pointer->x - text_left);
        if (!in.shift) state.anchor = state.cursor;
        state.dragging = true;
    } else if (in.any_pressed() && !flags.hovered && state.focused == id) {
        state.focused = 0;  // a press elsewhere takes the keyboard away
    }
    TextLineInput result;
    if (state.focused == id) {
        // A double click selects everything, and the drag update is skipped in that frame so the
        // selection survives.
        if (flags.double_clicked) select_all(text, state);
        if (state.dragging && in.down[PRIMARY_BUTTON] && in.pointer && !flags.double_clicked)
            state.cursor = offset_at(b, in.pointer->x - text_left);
        if (!in.down[PRIMARY_BUTTON]) state.dragging = false;
        // `text` belongs to the caller and may differ from the text the offsets were set on, so
        // they are moved back onto its boundaries before any key runs.
        clamp_edit_state(text, state);
        edit_from_keys(keys, text, state, limit, filter);
        result.focused = true;
    }
    result.lost_focus = had_focus && !result.focused;
    return result;
}

void paint_text_line(TextEditState& state, const Painter& painter, Rect inner,
                     std::string_view text, const TextLineLook& look, bool focused) {
    const TextBlock laid =
        layout_line(painter.fonts->measurer(), text, look.style, look.size, look.colour);
    // Centred vertically, with its top on a whole pixel.
    const float top = std::round(inner.centre().y - laid.height / 2.0f);
    const float base = line_left(inner, laid.width, look.centred);
    ImDrawList* list = painter.list;
    list->PushClipRect(ImVec2(inner.min_x, inner.min_y), ImVec2(inner.max_x, inner.max_y), true);
    // Unfocused text is painted at its unscrolled place; state.scroll belongs to the focused field
    // and is left alone.
    if (!focused) {
        paint_text_block(painter, laid, Point{base, top});
        list->PopClipRect();
        return;
    }
    // Keep the cursor in view: the text moves left when it runs past the field.
    const Boundaries b = boundaries_of(laid, text);
    const float cursor_x = x_of(b, state.cursor);
    // The width from the text's start to the field's right edge, less the cursor's width so that
    // the bar stays inside.
    const float room = std::max(inner.max_x - base - TEXT_CURSOR_WIDTH, 0.0f);
    // The scroll stays between cursor_x - room (the cursor not past the right edge) and cursor_x
    // (not past the left edge), then is capped so no empty space opens after the text's end. With
    // room 100, width 250, cursor at 180 and scroll 0, it becomes 80, putting the cursor at base +
    // 100.
    state.scroll = std::clamp(state.scroll, std::max(cursor_x - room, 0.0f), cursor_x);
    state.scroll = std::min(state.scroll, std::max(laid.width - room, 0.0f));
    const float left = base - state.scroll;
    if (state.has_selection()) {
        const float x0 = std::round(left + x_of(b, state.selection_start()));
        const float x1 = std::round(left + x_of(b, state.selection_end()));
        fill_rect(painter, Rect{x0, top, x1, top + laid.height}, 0.0f, SELECTION);
    }
    paint_text_block(painter, laid, Point{left, top});
    // Rounded like the selection's edges, so the cursor and a selection ending at it start from
    // the same pixel.
    const float cx = std::round(left + cursor_x) + TEXT_CURSOR_WIDTH / 2.0f;
    line(painter, Point{cx, top}, Point{cx, top + laid.height}, TEXT_CURSOR_WIDTH, AMBER_LIGHT);
    list->PopClipRect();
}
