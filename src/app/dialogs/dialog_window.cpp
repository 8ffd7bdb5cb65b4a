/*
 * Draws one dialog window per call and reports what was pressed. dialog_look picks the kind's
 * title, width and buttons. dialog_geometry turns them, plus a body height, into window, title,
 * body and button rectangles. dialog_window runs the body twice: first unpainted to measure its
 * height, then painted inside the geometry built from that height. It then draws and senses the
 * buttons and reads Enter and Escape through the dialog's key gate, which persists in the Dialog
 * across frames. Only the top dialog records button rects, senses clicks and answers keys.
 */
#include "app/dialogs/dialog_window.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/dialogs/song_dialogs.h"
#include "app/screen_frame.h"
#include "ui/fonts.h"

namespace {

constexpr Colour WINDOW_FILL = rgb(0x2b2c31);
constexpr Colour WINDOW_STROKE = rgb(0x3d3f46);

// Every button starts enabled; dialog_look and dialog_window disable them afterwards.
DialogButton button(std::string label, std::uint8_t id, bool main = false) {
    return DialogButton{std::move(label), id, main, true};
}

// The shadow under the window: (grow, alpha) from the widest to the closest.
constexpr std::pair<float, std::uint8_t> SHADOW[] = {{18, 13}, {10, 20}, {4, 31}};

}  // namespace

DialogLook dialog_look(const Dialog& d) {
    DialogLook look;
    switch (d.kind) {
        case DialogKind::Welcome:
            look = {"Welcome",
                    560,
                    {button("Start with an empty song", 0), button("Open the demo song", 1, true)},
                    0,
                    206};
            break;
        case DialogKind::OpenSong: {
            look = {"Open song",
                    700,
                    {button("Delete", 0), button("Show folder", 1), button("Cancel", 2),
                     button("Open", 3, true)},
                    2,
                    116};
            // Delete is enabled only when the highlighted index is inside the entry list and that
            // entry has a path.
            look.buttons[0].enabled =
                d.selected < d.entries.size() && d.entries[d.selected].path.has_value();
            break;
        }
        case DialogKind::SaveSongAs:
            look = {"Save song as", 520, {button("Cancel", 0), button("Save", 1, true)}, 0, 116};
            break;
        case DialogKind::DeleteSong:
            look = {
                "Delete this song?", 460, {button("Cancel", 0), button("Delete", 1, true)}, 0, 116};
            break;
        case DialogKind::UnsavedChanges:
            look = {"Save your changes?",
                    500,
                    {button("Don't save", 0), button("Cancel", 1), button("Save", 2, true)},
                    0,
                    116};
            break;
        case DialogKind::RenameSection:
            look = {
                "Rename section", 440, {button("Cancel", 0), button("Rename", 1, true)}, 0, 116};
            break;
        case DialogKind::Settings:
            look = {"Settings", 580, {button("Close", 0, true)}, 0, 116};
            break;
        case DialogKind::Help:
            // Help's first button stands alone at the left, and Close stands at the right.
            look = {"Help", 760, {button("Demo song", 0), button("Close", 1, true)}, 1, 116};
            break;
        case DialogKind::About:
            look = {"About", 520, {button("Close", 0, true)}, 0, 116};
            break;
        case DialogKind::NoAudio:
            look = {"No audio output",
                    520,
                    {button("Settings", 0), button("Close", 1), button("Try again", 2, true)},
                    0,
                    116};
            break;
        case DialogKind::StepPictures:
            look = {
                "Step pictures: each drum from the top", 540, {button("Close", 0, true)}, 0, 116};
            break;
        case DialogKind::Message:
            // A message dialog is titled with its own title field.
            look = {d.title, 520, {button("Close", 0, true)}, 0, 116};
            break;
    }
    return look;
}

DialogGeometry dialog_geometry(const Layout& layout, const DialogLook& look, float body_height) {
    const auto u = [&](float k) { return layout.u(k); };
    DialogGeometry g;
    const float w = u(look.design_width);
    g.padding = u(20);
    g.title_size = layout.t(16);
    // The title block is the title's line height (1.2 × ts, rounded) plus u(16) above it and u(10)
    // below.
    g.title_block = std::round(1.2f * g.title_size) + u(16) + u(10);
    // After the body come u(6), u(12), the u(32) button row and a u(16) bottom margin.
    const float h = g.title_block + body_height + u(6) + u(12) + u(32) + u(16);
    // The window is centred horizontally, rounded to whole pixels.
    const float left = std::round((layout.width - w) / 2.0f);
    // Not clamped at the bottom: a very tall body runs past the window's bottom edge.
    const float top = std::max(std::round((layout.height - h) / 2.0f), u(8));
    g.window = Rect{left, top, left + w, top + h};
    g.title_centre_y = top + u(16) + std::round(0.6f * g.title_size);
    g.body_x = left + g.padding;
    g.body_top = top + g.title_block;
    g.body_width = w - 2.0f * g.padding;

    // The button row sits u(16) above the window's bottom, and its top is at top + h − u(48).
    const float row_top = top + h - u(16) - u(32);
    const float bw = u(look.button_width);
    const float gap = u(8);
    const std::size_t n = look.buttons.size();
    // left_count is capped at the number of buttons.
    const std::size_t left_n = std::min(look.left_count, n);
    g.buttons.resize(n);
    for (std::size_t j = 0; j < left_n; ++j) {
        const float x = left + g.padding + static_cast<float>(j) * (bw + gap);
        g.buttons[j] = Rect{x, row_top, x + bw, row_top + u(32)};
    }
    float right = left + w - g.padding;
    // Right buttons are placed from the last one leftwards. For Open song (4 buttons, left_count
    // 2), Open ends at the right padding, Cancel sits bw + gap to its left, and Delete and Show
    // folder start at the left padding.
    for (std::size_t j = n; j-- > left_n;) {
        g.buttons[j] = Rect{right - bw, row_top, right, row_top + u(32)};
        right -= bw + gap;
    }
    return g;
}

DialogKeys dialog_keys(std::span<const InputEvent> events, DialogKeyGate& gate, bool top) {
    DialogKeys keys;
    for (const InputEvent& event : events) {
        const auto* k = std::get_if<KeyEvent>(&event);
        if (!k || (k->key != Key::Enter && k->key != Key::Escape)) continue;
        bool& armed = k->key == Key::Enter ? gate.enter : gate.escape;
        bool& seen = k->key == Key::Enter ? keys.enter : keys.escape;
        if (!k->pressed) {
            // A release disarms the key even when the dialog is not on top, so a key that went up
            // while another dialog answered cannot carry repeats over.
            armed = false;
        } else if (top && !k->repeat) {
            armed = true;
            seen = true;
        } else if (top && armed) {
            // A repeat counts only after a first press on this dialog. A key held from before it
            // opened sends only repeats and never arms it.
            seen = true;
        }
    }
    return keys;
}

DialogButtonLook dialog_button_look(bool main, bool enabled, const Response& flags) {
    if (main) {
        // The main button has no held colour, only hovered and plain; a disabled button ignores
        // hover and hold.
        if (!enabled) return {rgb(0x4a4334), rgb(0x8d8676)};
        return {flags.hovered ? AMBER_LIGHT : AMBER, TEXT_ON_AMBER};
    }
    if (!enabled) return {rgb(0x2e2e33), rgb(0x6c6e77)};
    if (flags.held) return {rgb(0x5f5f68), TEXT_BRIGHT};
    if (flags.hovered) return {rgb(0x4e4e56), TEXT_BRIGHT};
    return {rgb(0x38383e), TEXT_BRIGHT};
}

Rect column_label_row(DialogColumn& c, std::string_view label) {
    c.begin_item();
    const float h = c.u(32);
    if (c.paint) {
        paint_text(c.painter, c.x, c.y + h / 2.0f, ALIGN_LEFT_CENTRE, label, FontStyle::Regular,
                   c.t(12), DIALOG_TEXT_SOFT);
    }
    const Rect control{c.x + c.u(110) + c.u(10), c.y, c.x + c.width, c.y + h};
    c.y += h;
    return control;
}

DialogOutcome dialog_window(App& app, ScreenFrame& f, Dialog& dialog, bool is_top) {
    const Layout& layout = app.layout;
    const auto u = [&](float k) { return layout.u(k); };
    DialogLook look = dialog_look(dialog);
    // Only the song dialogs' code decides whether Save is enabled; index 1 is Save in the row
    // built by dialog_look.
    if (dialog.kind == DialogKind::SaveSongAs)
        look.buttons[1].enabled = save_as_can_save(app, dialog);

    // Measuring pass: the body's height, nothing painted.
    DialogColumn measure{Painter{nullptr, app.fonts.get()}, &f.ui, &f.ctx, layout.scale};
    {
        // The body width does not depend on the body height, so a geometry with height 0 gives the
        // measuring width.
        const DialogGeometry probe = dialog_geometry(layout, look, 0.0f);
        measure.width = probe.body_width;
    }
    dialog_body(app, measure, dialog);
    const DialogGeometry g = dialog_geometry(layout, look, measure.y);

    // Each shadow layer grows the window by u(grow) and moves down u(8). Its corner radius is
    // u(grow + 6), capped at 255.
    for (const auto& [grow, alpha] : SHADOW) {
        const Rect r = g.window.grown(u(grow));
        fill_rect(f.painter, Rect{r.min_x, r.min_y + u(8), r.max_x, r.max_y + u(8)},
                  std::min(u(grow + 6), 255.0f), rgba(0x000000, alpha));
    }
    fill_rect(f.painter, g.window, u(6), WINDOW_FILL);
    stroke_rect(f.painter, g.window, u(6), 1.0f, WINDOW_STROKE);
    paint_text(f.painter, g.body_x, g.title_centre_y, ALIGN_LEFT_CENTRE, look.title,
               FontStyle::Bold, g.title_size, AMBER);

    // The drawing column senses input only when this dialog is on top.
    DialogColumn column{f.painter,  &f.ui,        &f.ctx, layout.scale, g.body_x,
                        g.body_top, g.body_width, true,   is_top};
    // Only the drawing pass's activation request counts; the measuring pass's return value is
    // dropped.
    const bool activate = dialog_body(app, column, dialog);

    // The list is rebuilt each frame from the top dialog's buttons.
    if (is_top) app.dialog_button_rects.clear();
    DialogOutcome outcome;
    const auto design_width = static_cast<std::int64_t>(look.design_width);
    for (std::size_t j = 0; j < look.buttons.size(); ++j) {
        const DialogButton& b = look.buttons[j];
        const Rect r = g.buttons[j];
        if (is_top) app.dialog_button_rects.emplace_back(b.id, r);
        const Response flags =
            widget_response(f.ui, footer_id(design_width, b.id), r, is_top && b.enabled);
        const DialogButtonLook colours = dialog_button_look(b.main, b.enabled, flags);
        fill_rect(f.painter, r, u(4), colours.fill);
        const Point c = r.centre();
        paint_text(f.painter, c.x, c.y, ALIGN_CENTRE, b.label,
                   b.main ? FontStyle::Bold : FontStyle::Regular, layout.t(13), colours.label);
        // If more than one click were seen, the last button in row order would win.
        if (flags.clicked) outcome = {true, b.id};
    }
    // The body's activation request reports a press with NO_BUTTON and replaces any click from
    // this frame.
    if (activate) outcome = {true, NO_BUTTON};

    const DialogKeys keys = dialog_keys(f.ctx.input.events, dialog.keys, is_top);
    if (is_top) {
        // Escape replaces any click or activation, and it wins over Enter in the same frame.
        if (keys.escape) {
            outcome = {true, ESCAPE_BUTTON};
        } else if (keys.enter) {
            // Enter presses the first enabled main button. If that button is disabled (for example
            // Save with no valid name), Enter does nothing and the outcome set so far stands.
            const auto main =
                std::find_if(look.buttons.begin(), look.buttons.end(),
                             [](const DialogButton& b) { return b.main && b.enabled; });
            if (main != look.buttons.end()) outcome = {true, main->id};
        }
    }
    return outcome;
}
