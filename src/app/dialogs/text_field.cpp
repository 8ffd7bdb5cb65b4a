#include "app/dialogs/text_field.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/app.h"
#include "app/dialogs/dialog_column.h"
#include "base/utf8.h"
#include "ui/text_edit.h"
#include "ui/theme.h"

namespace {

constexpr Colour SELECTION = AMBER_DEEP;

// The x of every character boundary of the laid-out line, from its left edge; entry i
// belongs to byte offset offsets[i].
struct Boundaries {
    std::vector<std::size_t> offsets;
    std::vector<float> xs;
};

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

float x_of(const Boundaries& b, std::size_t offset) {
    for (std::size_t i = 0; i < b.offsets.size(); ++i) {
        if (b.offsets[i] >= offset) return b.xs[i];
    }
    return b.xs.back();
}

// The boundary nearest to x (from the line's left edge).
std::size_t offset_at(const Boundaries& b, float x) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < b.xs.size(); ++i) {
        if (std::abs(b.xs[i] - x) < std::abs(b.xs[best] - x)) best = i;
    }
    return b.offsets[best];
}

std::optional<EditCommand> command_of(Key key, const Modifiers& mods) {
    switch (key) {
        case Key::ArrowLeft:
            return mods.ctrl ? EditCommand::WordLeft : EditCommand::Left;
        case Key::ArrowRight:
            return mods.ctrl ? EditCommand::WordRight : EditCommand::Right;
        case Key::Home:
            return EditCommand::Home;
        case Key::End:
            return EditCommand::End;
        case Key::Backspace:
            return EditCommand::Backspace;
        case Key::Delete:
            return EditCommand::Delete;
        case Key::A:
            if (mods.ctrl && !mods.alt) return EditCommand::SelectAll;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

std::string selected_text(const std::string& text, const TextEditState& s) {
    return text.substr(s.selection_start(), s.selection_end() - s.selection_start());
}

std::string filtered(std::string_view typed, TypedFilter filter) {
    std::string out(typed);
    if (filter == TypedFilter::Digits)
        std::erase_if(out, [](char c) { return c < '0' || c > '9'; });
    return out;
}

// Runs the frame's typed text and editing keys, in their order, on the focused text.
void edit_from_events(const std::vector<InputEvent>& events, std::string& text,
                      TextEditState& state, std::size_t limit, TypedFilter filter) {
    for (const InputEvent& event : events) {
        if (const auto* typed = std::get_if<TextEvent>(&event)) {
            type_text(text, state, filtered(typed->text, filter), limit);
            continue;
        }
        const auto* k = std::get_if<KeyEvent>(&event);
        if (!k || !k->pressed) continue;
        const Modifiers& m = k->modifiers;
        if (m.ctrl && !m.alt && (k->key == Key::C || k->key == Key::X)) {
            if (!state.has_selection()) continue;
            ImGui::SetClipboardText(selected_text(text, state).c_str());
            if (k->key == Key::X) cut_selection(text, state);
            continue;
        }
        if (m.ctrl && !m.alt && k->key == Key::V) {
            if (const char* clip = ImGui::GetClipboardText())
                type_text(text, state, filtered(clip, filter), limit);
            continue;
        }
        if (auto command = command_of(k->key, m)) run_edit_command(text, state, *command, m.shift);
    }
}

// Where the text starts before any scrolling: the field's left edge, or centred.
float line_left(Rect inner, float text_width, bool centred) {
    if (!centred) return inner.min_x;
    return inner.min_x + std::max(0.0f, std::floor((inner.width() - text_width) / 2.0f));
}

}  // namespace

WidgetId text_input_id(std::string_view id_text) {
    return IdBuilder().text("input").text(id_text).id();
}

TextLineInput edit_text_line(App& app, Ui& ui, const FrameContext& ctx, const Painter& painter,
                             WidgetId id, Rect rect, Rect inner, std::string& text,
                             std::size_t limit, bool& focus_request, const TextLineLook& look,
                             TypedFilter filter) {
    TextEditState& state = app.text_edit;
    const bool had_focus = state.focused == id;
    app.text_input_ids.push_back(static_cast<std::uint32_t>(id));
    if (focus_request) {
        state = TextEditState{};
        state.focused = id;
        select_all(text, state);
        focus_request = false;
    }
    const UiInput& in = ui.input;
    const Response flags = widget_response(ui, id, rect, true);
    const TextBlock laid =
        layout_line(painter.fonts->measurer(), text, look.style, look.size, look.colour);
    const Boundaries b = boundaries_of(laid, text);
    const float text_left = line_left(inner, laid.width, look.centred) - state.scroll;
    if (flags.held && in.pressed[PRIMARY_BUTTON] && in.pointer) {
        if (state.focused != id) state = TextEditState{.focused = id};
        state.cursor = offset_at(b, in.pointer->x - text_left);
        if (!in.shift) state.anchor = state.cursor;
        state.dragging = true;
    } else if (in.any_pressed() && !flags.hovered && state.focused == id) {
        state.focused = 0;  // a press elsewhere takes the keyboard away
    }
    TextLineInput result;
    if (state.focused == id) {
        if (flags.double_clicked) select_all(text, state);
        if (state.dragging && in.down[PRIMARY_BUTTON] && in.pointer && !flags.double_clicked)
            state.cursor = offset_at(b, in.pointer->x - text_left);
        if (!in.down[PRIMARY_BUTTON]) state.dragging = false;
        clamp_edit_state(text, state);
        edit_from_events(ctx.input.events, text, state, limit, filter);
        result.focused = true;
    }
    result.lost_focus = had_focus && !result.focused;
    return result;
}

void paint_text_line(App& app, const Painter& painter, Rect inner, std::string_view text,
                     const TextLineLook& look, bool focused) {
    const TextBlock laid =
        layout_line(painter.fonts->measurer(), text, look.style, look.size, look.colour);
    const float top = std::round(inner.centre().y - laid.height / 2.0f);
    const float base = line_left(inner, laid.width, look.centred);
    ImDrawList* list = painter.list;
    list->PushClipRect(ImVec2(inner.min_x, inner.min_y), ImVec2(inner.max_x, inner.max_y), true);
    if (!focused) {
        paint_text_block(painter, laid, Point{base, top});
        list->PopClipRect();
        return;
    }
    // Keep the cursor in view: the text moves left when it runs past the field.
    TextEditState& state = app.text_edit;
    const Boundaries b = boundaries_of(laid, text);
    const float cursor_x = x_of(b, state.cursor);
    const float room = std::max(inner.max_x - base - TEXT_CURSOR_WIDTH, 0.0f);
    state.scroll = std::clamp(state.scroll, std::max(cursor_x - room, 0.0f), cursor_x);
    state.scroll = std::min(state.scroll, std::max(laid.width - room, 0.0f));
    const float left = base - state.scroll;
    if (state.has_selection()) {
        const float x0 = std::round(left + x_of(b, state.selection_start()));
        const float x1 = std::round(left + x_of(b, state.selection_end()));
        fill_rect(painter, Rect{x0, top, x1, top + laid.height}, 0.0f, SELECTION);
    }
    paint_text_block(painter, laid, Point{left, top});
    const float cx = std::round(left + cursor_x) + TEXT_CURSOR_WIDTH / 2.0f;
    line(painter, Point{cx, top}, Point{cx, top + laid.height}, TEXT_CURSOR_WIDTH, AMBER_LIGHT);
    list->PopClipRect();
}

void text_input(App& app, DialogColumn& c, Rect rect, std::string_view id_text, std::string& text,
                std::size_t limit, bool& focus_request) {
    if (!c.paint) return;
    const Rect inner{rect.min_x + c.u(10), rect.min_y + 1.0f, rect.max_x - c.u(10),
                     rect.max_y - 1.0f};
    const TextLineLook look{FontStyle::Regular, c.t(13), FIELD_TEXT, false};
    bool focused = false;
    if (c.interactive && c.ui && c.ctx) {
        focused = edit_text_line(app, *c.ui, *c.ctx, c.painter, text_input_id(id_text), rect, inner,
                                 text, limit, focus_request, look)
                      .focused;
    }
    fill_rect(c.painter, rect, c.u(4), FIELD_FILL);
    stroke_rect(c.painter, rect, c.u(4), 1.0f, focused || focus_request ? AMBER : OUTLINE);
    paint_text_line(app, c.painter, inner, text, look, focused);
}
