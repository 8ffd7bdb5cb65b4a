// The top bar: the product word, the "SONG" label with the song's name box, and the nine
// song tools.
#include "app/screen/top_bar.h"

#include <cmath>

#include "app/app.h"
#include "app/screen_frame.h"
#include "ui/layout.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/widgets.h"

// Index i links each label and hint here with LEFT_ACTIONS and left_tools, so the three must keep
// the same order.
const std::array<SongTool, 4> LEFT_SONG_TOOLS = {{
    {"New", "New song: an empty song with one section of each type. (Ctrl+N)"},
    {"Open\u2026", "Open a saved song. (Ctrl+O)"},
    {"Save", "Save the song. (Ctrl+S)"},
    {"Save as\u2026", "Save the song with a new name. (Ctrl+Shift+S)"},
}};

// Index 0 is the rightmost button. This order must match RIGHT_ACTIONS, enabled and right_tools.
const std::array<SongTool, 5> RIGHT_SONG_TOOLS = {{
    {"About", "About Pulsewick."},
    {"Help", "Keys and mouse actions. (F1)"},
    {"Settings", "Audio settings: output device and buffer size."},
    {"Redo", "Do the change again. (Ctrl+Y)"},
    {"Undo", "Undo the last change. (Ctrl+Z)"},
}};

namespace {
constexpr Colour NAME_BOX_FILL = rgb(0x08080b);
constexpr Colour NAME_TEXT = rgb(0xe1ebf0);
// Letter spacings passed to layout_text_runs. LABEL_SPACING is also subtracted when placing the
// name box.
constexpr float BRAND_SPACING = -0.01f;
constexpr float LABEL_SPACING = 0.08f;
}  // namespace

TopBarGeometry top_bar_geometry(const Layout& layout) {
    TopBarGeometry g;
    const float row = layout.u(28);
    // Centres the u(28) row in the bar height less 1 and rounds it. A height of 48 with u(28) = 28
    // gives (48 − 1 − 28) / 2 = 9.5, so the row spans 10..38 with centre 24.
    g.title_top = std::round((layout.top_bar_height - 1.0f - row) * 0.5f);
    g.title_bottom = g.title_top + row;
    g.centre_y = g.title_top + row / 2.0f;
    g.brand =
        Rect{layout.margin, 0.0f, layout.margin + layout.u(104), layout.top_bar_height - 1.0f};
    // The song label starts u(16) after the brand's u(104) width.
    g.song_label_x = layout.margin + layout.u(104) + layout.u(16);
    const float w = layout.u(64);
    const float gap = layout.u(4);
    float x = layout.steps_x();
    // Left tools run rightwards from the step columns, each u(64) wide with u(4) between them.
    for (Rect& r : g.left_tools) {
        r = Rect{x, g.title_top, x + w, g.title_bottom};
        x += w + gap;
    }
    // Right tools are laid out from the right margin leftwards, so index 0 (About) ends at width −
    // margin.
    float right = layout.width - layout.margin;
    for (std::size_t i = 0; i < g.right_tools.size(); ++i) {
        g.right_tools[i] = Rect{right - w, g.title_top, right, g.title_bottom};
        // Redo lies further left of Settings than the others lie apart.
        const float next_gap = (i == 2) ? layout.u(16) : gap;
        // With w 64 and gap 4, Help ends 68 left of About's right edge; Redo's right edge lies 80
        // left of Settings' right edge.
        right -= w + next_gap;
    }
    return g;
}

void draw_title_row(App& app, ScreenFrame& f) {
    const Layout& layout = app.layout;
    Fonts& fonts = *app.fonts;
    const Painter& painter = f.painter;
    const TopBarGeometry g = top_bar_geometry(layout);

    // Product word: "Puls" bright, "ewick" in the accent colour, one block of two runs.
    const TextRun brand_runs[] = {{"Puls", FontStyle::Black, TEXT_BRIGHT},
                                  {"ewick", FontStyle::Black, AMBER}};
    const TextBlock brand =
        layout_text_runs(fonts, brand_runs, layout.t(18), INFINITY, std::nullopt, BRAND_SPACING);
    paint_text_block(painter, brand, Point{layout.margin, g.centre_y - brand.height / 2.0f});
    // The hover area is the brand rectangle, which spans the full bar height rather than only the
    // text.
    if (widget_response(f.ui, text_id("brand"), g.brand, f.input_allowed).hovered) {
        app.hint = "Pulsewick: a step drum machine.";
    }

    // "SONG" label.
    const float label_size = layout.t(10);
    const TextRun label_run[] = {{"SONG", FontStyle::Bold, TEXT_DIM}};
    const TextBlock label =
        layout_text_runs(fonts, label_run, label_size, INFINITY, std::nullopt, LABEL_SPACING);
    paint_text_block(painter, label, Point{g.song_label_x, g.centre_y - label.height / 2.0f});

    // Name box: from after the label (without the spacing after its last letter) to the
    // right end of the controls column.
    const float x0 =
        std::round(g.song_label_x + label.width - LABEL_SPACING * label_size) + layout.u(8);
    const float x1 = layout.margin + layout.controls_width;
    const Rect box{x0, g.title_top, x1, g.title_bottom};
    fill_rect(painter, box, layout.u(4), NAME_BOX_FILL);
    stroke_rect(painter, box, layout.u(4), 1.0f, OUTLINE);
    // The name ends u(6) before the dirty dot's place, which stays reserved even when the song is
    // not dirty.
    const float max_width = (x1 - x0 - 2.0f * layout.u(8)) - layout.u(6) - layout.u(7);
    paint_fitted_text(painter, x0 + layout.u(8), g.centre_y, ALIGN_LEFT_CENTRE, app.song.name,
                      FontStyle::Regular, layout.t(12), max_width, 1.0f, NAME_TEXT);
    // The dot has diameter u(7), and its right edge sits u(8) inside the box's right end.
    if (app.dirty) {
        const float r = layout.u(7) / 2.0f;
        fill_circle(painter, Point{x1 - layout.u(8) - r, g.centre_y}, r, AMBER);
    }
    if (widget_response(f.ui, text_id("namebox"), box, f.input_allowed).hovered) {
        app.hint =
            "The song: its sections, the tempo, the swing, and the sound, volume, mute and solo "
            "of each track.";
    }
}

void draw_song_tools(App& app, ScreenFrame& f) {
    const Layout& layout = app.layout;
    const TopBarGeometry g = top_bar_geometry(layout);
    app.tools_x = layout.steps_x();
    static constexpr ActionKind LEFT_ACTIONS[] = {ActionKind::NewSong, ActionKind::OpenSong,
                                                  ActionKind::SaveSong, ActionKind::SaveSongAs};
    for (std::size_t i = 0; i < LEFT_SONG_TOOLS.size(); ++i) {
        if (tool_button(f.ui, f.painter, app.hint, g.left_tools[i], LEFT_SONG_TOOLS[i].label, true,
                        f.input_allowed, LEFT_SONG_TOOLS[i].hint, layout.scale)
                .clicked) {
            app.actions.push_back(Action::of(LEFT_ACTIONS[i]));
        }
    }
    static constexpr ActionKind RIGHT_ACTIONS[] = {ActionKind::ShowAbout, ActionKind::ShowHelp,
                                                   ActionKind::ShowSettings, ActionKind::Redo,
                                                   ActionKind::Undo};
    // Redo and Undo are disabled while their stacks are empty; entries line up by index with
    // RIGHT_SONG_TOOLS.
    const bool enabled[] = {true, true, true, !app.redo.empty(), !app.undo.empty()};
    // Left to right the group reads Undo, Redo, Settings, Help, About.
    for (std::size_t k = RIGHT_SONG_TOOLS.size(); k-- > 0;) {
        if (tool_button(f.ui, f.painter, app.hint, g.right_tools[k], RIGHT_SONG_TOOLS[k].label,
                        enabled[k], f.input_allowed, RIGHT_SONG_TOOLS[k].hint, layout.scale)
                .clicked) {
            app.actions.push_back(Action::of(RIGHT_ACTIONS[k]));
        }
    }
}
