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

constexpr Colour FIELD_FILL = rgb(0x08080b);
constexpr Colour FIELD_TEXT = rgb(0xe1ebf0);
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

// Runs the frame's typed text and editing keys, in their order, on the focused text.
void edit_from_events(const std::vector<InputEvent>& events, std::string& text,
                      TextEditState& state, std::size_t limit) {
    for (const InputEvent& event : events) {
        if (const auto* typed = std::get_if<TextEvent>(&event)) {
            type_text(text, state, typed->text, limit);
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
            if (const char* clip = ImGui::GetClipboardText()) type_text(text, state, clip, limit);
            continue;
        }
        if (auto command = command_of(k->key, m)) run_edit_command(text, state, *command, m.shift);
    }
}

}  // namespace

WidgetId text_input_id(std::string_view id_text) {
    return IdBuilder().text("input").text(id_text).id();
}

void text_input(App& app, DialogColumn& c, Rect rect, std::string_view id_text, std::string& text,
                std::size_t limit, bool& focus_request) {
    if (!c.paint) return;
    const WidgetId id = text_input_id(id_text);
    TextEditState& state = app.text_edit;
    const float size = c.t(13);
    const Rect inner{rect.min_x + c.u(10), rect.min_y + 1.0f, rect.max_x - c.u(10),
                     rect.max_y - 1.0f};

    bool focused = false;
    if (c.interactive && c.ui && c.ctx) {
        app.text_input_ids.push_back(static_cast<std::uint32_t>(id));
        if (focus_request) {
            state = TextEditState{};
            state.focused = id;
            select_all(text, state);
            focus_request = false;
        }
        const UiInput& in = c.ui->input;
        const Response flags = widget_response(*c.ui, id, rect, true);
        const TextBlock laid =
            layout_line(c.painter.fonts->measurer(), text, FontStyle::Regular, size, FIELD_TEXT);
        const Boundaries b = boundaries_of(laid, text);
        const float text_left = inner.min_x - state.scroll;
        if (flags.held && in.pressed[PRIMARY_BUTTON] && in.pointer) {
            if (state.focused != id) state = TextEditState{.focused = id};
            state.cursor = offset_at(b, in.pointer->x - text_left);
            if (!in.shift) state.anchor = state.cursor;
            state.dragging = true;
        } else if (in.any_pressed() && !flags.hovered && state.focused == id) {
            state.focused = 0;  // a press elsewhere takes the keyboard away
        }
        if (state.focused == id) {
            if (flags.double_clicked) select_all(text, state);
            if (state.dragging && in.down[PRIMARY_BUTTON] && in.pointer && !flags.double_clicked)
                state.cursor = offset_at(b, in.pointer->x - text_left);
            if (!in.down[PRIMARY_BUTTON]) state.dragging = false;
            clamp_edit_state(text, state);
            edit_from_events(c.ctx->input.events, text, state, limit);
            focused = true;
        }
    }

    fill_rect(c.painter, rect, c.u(4), FIELD_FILL);
    stroke_rect(c.painter, rect, c.u(4), 1.0f, focused || focus_request ? AMBER : OUTLINE);

    const TextBlock laid =
        layout_line(c.painter.fonts->measurer(), text, FontStyle::Regular, size, FIELD_TEXT);
    const float top = std::round(rect.centre().y - laid.height / 2.0f);
    ImDrawList* list = c.painter.list;
    list->PushClipRect(ImVec2(inner.min_x, inner.min_y), ImVec2(inner.max_x, inner.max_y), true);
    if (!focused) {
        paint_text_block(c.painter, laid, Point{inner.min_x, top});
        list->PopClipRect();
        return;
    }
    // Keep the cursor in view: the text moves left when it runs past the field.
    const Boundaries b = boundaries_of(laid, text);
    const float cursor_x = x_of(b, state.cursor);
    const float room = std::max(inner.width() - TEXT_CURSOR_WIDTH, 0.0f);
    state.scroll = std::clamp(state.scroll, std::max(cursor_x - room, 0.0f), cursor_x);
    state.scroll = std::min(state.scroll, std::max(laid.width - room, 0.0f));
    const float left = inner.min_x - state.scroll;
    if (state.has_selection()) {
        const float x0 = std::round(left + x_of(b, state.selection_start()));
        const float x1 = std::round(left + x_of(b, state.selection_end()));
        fill_rect(c.painter, Rect{x0, top, x1, top + laid.height}, 0.0f, SELECTION);
    }
    paint_text_block(c.painter, laid, Point{left, top});
    const float cx = std::round(left + cursor_x) + TEXT_CURSOR_WIDTH / 2.0f;
    line(c.painter, Point{cx, top}, Point{cx, top + laid.height}, TEXT_CURSOR_WIDTH, AMBER_LIGHT);
    list->PopClipRect();
}
