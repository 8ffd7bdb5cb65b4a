// The main screen's frame and its top bar. The transport, section band, track grid,
// footer, dialogs and popup menu have their own drawing functions, called here in
// drawing order.
#include "app/screen/screen.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "ui/layout.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/widgets.h"

const std::array<SongTool, 4> LEFT_SONG_TOOLS = {{
    {"New", "New song: an empty song with one section of each type. (Ctrl+N)"},
    {"Open\u2026", "Open a saved song. (Ctrl+O)"},
    {"Save", "Save the song. (Ctrl+S)"},
    {"Save as\u2026", "Save the song with a new name. (Ctrl+Shift+S)"},
}};

const std::array<SongTool, 5> RIGHT_SONG_TOOLS = {{
    {"About", "About Pulsewick."},
    {"Help", "Keys and mouse actions. (F1)"},
    {"Settings", "Audio settings: output device and buffer size."},
    {"Redo", "Do the change again. (Ctrl+Y)"},
    {"Undo", "Undo the last change. (Ctrl+Z)"},
}};

namespace {
constexpr Colour TOP_BAR_EDGE = rgb(0x0c0c0e);
constexpr Colour SEPARATOR_DARK = rgb(0x1b1b1e);
constexpr Colour SEPARATOR_LIGHT = rgb(0x33333a);
constexpr Colour NAME_BOX_FILL = rgb(0x08080b);
constexpr Colour NAME_TEXT = rgb(0xe1ebf0);
constexpr float BRAND_SPACING = -0.01f;
constexpr float LABEL_SPACING = 0.08f;

// Two lines across the width: dark above the edge, light below it.
void separator(const Painter& painter, const Layout& layout, float y) {
    line(painter, Point{0.0f, y - 0.5f}, Point{layout.width, y - 0.5f}, 1.0f, SEPARATOR_DARK);
    line(painter, Point{0.0f, y + 0.5f}, Point{layout.width, y + 0.5f}, 1.0f, SEPARATOR_LIGHT);
}
}  // namespace

UiInput ui_input_from_frame(const FrameContext& ctx) {
    UiInput in;
    in.time = ctx.time;
    in.dt = ctx.dt;
    const InputState& state = ctx.input.state;
    if (state.pointer) in.pointer = Point{state.pointer->x, state.pointer->y};
    for (std::size_t b = 0; b < POINTER_BUTTONS && b < POINTER_BUTTON_COUNT; ++b) {
        in.down[b] = state.down[b];
    }
    in.shift = state.modifiers.shift;
    in.ctrl = state.modifiers.ctrl;
    in.alt = state.modifiers.alt;
    for (const InputEvent& event : ctx.input.events) {
        if (const auto* button = std::get_if<PointerButtonEvent>(&event)) {
            const auto b = static_cast<std::size_t>(button->button);
            if (b >= POINTER_BUTTONS) continue;
            if (button->pressed) {
                in.pressed[b] = true;
            } else {
                in.released[b] = true;
                in.clicked[b] = in.clicked[b] || button->click;
                in.double_clicked[b] = in.double_clicked[b] || button->double_click;
            }
        } else if (const auto* wheel = std::get_if<WheelEvent>(&event)) {
            in.wheel += wheel->dy;
        }
    }
    return in;
}

TopBarGeometry top_bar_geometry(const Layout& layout) {
    TopBarGeometry g;
    const float row = layout.u(28);
    g.title_top = std::round((layout.top_bar_height - 1.0f - row) * 0.5f);
    g.title_bottom = g.title_top + row;
    g.centre_y = g.title_top + row / 2.0f;
    g.brand =
        Rect{layout.margin, 0.0f, layout.margin + layout.u(104), layout.top_bar_height - 1.0f};
    g.song_label_x = layout.margin + layout.u(104) + layout.u(16);
    const float w = layout.u(64);
    const float gap = layout.u(4);
    float x = layout.steps_x();
    for (Rect& r : g.left_tools) {
        r = Rect{x, g.title_top, x + w, g.title_bottom};
        x += w + gap;
    }
    float right = layout.width - layout.margin;
    for (std::size_t i = 0; i < g.right_tools.size(); ++i) {
        g.right_tools[i] = Rect{right - w, g.title_top, right, g.title_bottom};
        // Redo lies further left of Settings than the others lie apart.
        const float next_gap = (i == 2) ? layout.u(16) : gap;
        right -= w + next_gap;
    }
    return g;
}

void App::draw_central_panel(FrameContext& ctx) {
    ctx_begin_drawing(ctx);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, PANEL_FILL);
    constexpr ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNavFocus |
        ImGuiWindowFlags_NoScrollWithMouse;
    ImGui::Begin("central", nullptr, flags);
    const ImVec2 min = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    draw_main_screen(ctx, Rect{min.x, min.y, min.x + size.x, min.y + size.y});
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
}

void App::draw_main_screen(FrameContext& ctx, Rect panel) {
    layout = Layout::compute(panel.width(), panel.height(), song.sections.size());
    fonts->set_scale(layout.scale);
    selected = std::min<std::uint64_t>(selected, song.sections.size() - 1);
    hint.reset();
    text_input_ids.clear();
    const UiInput input = ui_input_from_frame(ctx);
    widget_memory.begin_frame(input);
    Ui ui{input, widget_memory};
    ScreenFrame f{ctx, ui, Painter{ImGui::GetWindowDrawList(), fonts.get()},
                  !menu.kind.has_value() && dialogs.empty()};

    fill_rect(f.painter, Rect{0.0f, 0.0f, layout.width, layout.top_bar_height}, 0.0f, TOP_BAR_FILL);
    const float edge = layout.top_bar_height - 0.5f;
    line(f.painter, Point{0.0f, edge}, Point{layout.width, edge}, 1.0f, TOP_BAR_EDGE);
    draw_title_row(f);
    draw_song_tools(f);
    separator(f.painter, layout, layout.section_top);
    draw_transport(f);
    separator(f.painter, layout, layout.section_bottom);
    draw_section_band(f);
    draw_track_grid(f);
    draw_footer(f);
    draw_dialog_stack(f);
    draw_popup_menu(f);
}

// ---- Areas that come with their own screens ---------------------------------------------

void App::draw_transport(ScreenFrame& f) {
    // The transport band (play, mode, count-in, tempo, swing, master, meter) is not built yet.
    (void)f;
}

void App::draw_section_band(ScreenFrame& f) {
    // The section panel and the section strip are not built yet.
    (void)f;
}

void App::draw_track_grid(ScreenFrame& f) {
    // The track grid and step editing are not built yet.
    (void)f;
}

void App::draw_footer(ScreenFrame& f) {
    // The footer (samples, audio status, hint or message) is not built yet.
    (void)f;
}

void App::draw_dialog_stack(ScreenFrame& f) {
    // The dialog windows are not built yet: dialogs stay on the stack undrawn.
    (void)f;
}

void App::draw_popup_menu(ScreenFrame& f) {
    // The popup menu is not built yet.
    (void)f;
}

// ---- Top bar ------------------------------------------------------------------------

void App::draw_title_row(ScreenFrame& f) {
    const Painter& painter = f.painter;
    const TopBarGeometry g = top_bar_geometry(layout);

    // Product word: "Puls" bright, "ewick" in the accent colour, one block of two runs.
    const TextRun brand_runs[] = {{"Puls", FontStyle::Black, TEXT_BRIGHT},
                                  {"ewick", FontStyle::Black, AMBER}};
    const TextBlock brand =
        layout_text_runs(*fonts, brand_runs, layout.t(18), INFINITY, std::nullopt, BRAND_SPACING);
    paint_text_block(painter, brand, Point{layout.margin, g.centre_y - brand.height / 2.0f});
    if (widget_response(f.ui, text_id("brand"), g.brand, f.input_allowed).hovered) {
        hint = "Pulsewick: a step drum machine.";
    }

    // "SONG" label.
    const float label_size = layout.t(10);
    const TextRun label_run[] = {{"SONG", FontStyle::Bold, TEXT_DIM}};
    const TextBlock label =
        layout_text_runs(*fonts, label_run, label_size, INFINITY, std::nullopt, LABEL_SPACING);
    paint_text_block(painter, label, Point{g.song_label_x, g.centre_y - label.height / 2.0f});

    // Name box: from after the label (without the spacing after its last letter) to the
    // right end of the controls column.
    const float x0 =
        std::round(g.song_label_x + label.width - LABEL_SPACING * label_size) + layout.u(8);
    const float x1 = layout.margin + layout.controls_width;
    const Rect box{x0, g.title_top, x1, g.title_bottom};
    fill_rect(painter, box, layout.u(4), NAME_BOX_FILL);
    stroke_rect(painter, box, layout.u(4), 1.0f, OUTLINE);
    const float max_width = (x1 - x0 - 2.0f * layout.u(8)) - layout.u(6) - layout.u(7);
    paint_fitted_text(painter, x0 + layout.u(8), g.centre_y, ALIGN_LEFT_CENTRE, song.name,
                      FontStyle::Regular, layout.t(12), max_width, 1.0f, NAME_TEXT);
    if (dirty) {
        const float r = layout.u(7) / 2.0f;
        fill_circle(painter, Point{x1 - layout.u(8) - r, g.centre_y}, r, AMBER);
    }
    if (widget_response(f.ui, text_id("namebox"), box, f.input_allowed).hovered) {
        hint =
            "The song: its sections, the tempo, the swing, and the sound, volume, mute and solo "
            "of each track.";
    }
}

void App::draw_song_tools(ScreenFrame& f) {
    const TopBarGeometry g = top_bar_geometry(layout);
    tools_x = layout.steps_x();
    static constexpr ActionKind LEFT_ACTIONS[] = {ActionKind::NewSong, ActionKind::OpenSong,
                                                  ActionKind::SaveSong, ActionKind::SaveSongAs};
    for (std::size_t i = 0; i < LEFT_SONG_TOOLS.size(); ++i) {
        if (tool_button(f.ui, f.painter, hint, g.left_tools[i], LEFT_SONG_TOOLS[i].label, true,
                        f.input_allowed, LEFT_SONG_TOOLS[i].hint, layout.scale)
                .clicked) {
            actions.push_back(Action::of(LEFT_ACTIONS[i]));
        }
    }
    static constexpr ActionKind RIGHT_ACTIONS[] = {ActionKind::ShowAbout, ActionKind::ShowHelp,
                                                   ActionKind::ShowSettings, ActionKind::Redo,
                                                   ActionKind::Undo};
    const bool enabled[] = {true, true, true, !redo.empty(), !undo.empty()};
    // Left to right the group reads Undo, Redo, Settings, Help, About.
    for (std::size_t k = RIGHT_SONG_TOOLS.size(); k-- > 0;) {
        if (tool_button(f.ui, f.painter, hint, g.right_tools[k], RIGHT_SONG_TOOLS[k].label,
                        enabled[k], f.input_allowed, RIGHT_SONG_TOOLS[k].hint, layout.scale)
                .clicked) {
            actions.push_back(Action::of(RIGHT_ACTIONS[k]));
        }
    }
}

bool App::prepare_fonts() {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    if (!fonts_installed) {
        apply_visuals(ImGui::GetStyle());
        install_fonts(*fonts, atlas, layout.scale);
        fonts_installed = true;
        return true;
    }
    return fonts->update_atlas();
}
