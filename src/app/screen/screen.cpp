// The main screen's frame: the start of every frame and the areas in drawing order. Each
// area (top bar, transport, section band, track grid, footer, dialogs, popup menu) has its
// own file.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/dialogs/dialog_stack.h"
#include "app/dialogs/menus.h"
#include "app/screen/footer.h"
#include "app/screen/section_band.h"
#include "app/screen/top_bar.h"
#include "app/screen/track_grid.h"
#include "app/screen/transport.h"
#include "app/screen_frame.h"
#include "ui/fonts.h"
#include "ui/layout.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace {

// Two lines across the width: dark above the edge, light below it.
void separator(const Painter& painter, const Layout& layout, float y) {
    line(painter, Point{0.0f, y - 0.5f}, Point{layout.width, y - 0.5f}, 1.0f, SECTION_RULE_DARK);
    line(painter, Point{0.0f, y + 0.5f}, Point{layout.width, y + 0.5f}, 1.0f, SECTION_RULE_LIGHT);
}
}  // namespace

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
    line(f.painter, Point{0.0f, edge}, Point{layout.width, edge}, 1.0f, OUTLINE);
    draw_title_row(*this, f);
    draw_song_tools(*this, f);
    separator(f.painter, layout, layout.section_top);
    draw_transport(*this, f);
    separator(f.painter, layout, layout.section_bottom);
    draw_section_panel(*this, f);
    draw_section_strip(*this, f);
    draw_track_grid(*this, f);
    draw_footer(*this, f);
    draw_dialog_stack(*this, f);
    draw_popup_menu(*this, f);
}

namespace {

// The fonts of a first frame: its standard sizes (only the main screen's when nothing
// else is open) and the grid's drum pictures, for the layout that frame computes
// (draw_main_screen).
void install_first_fonts(Fonts& fonts, ImFontAtlas& atlas, FontDefinitions faces,
                         WindowSize inner_size, float pixels_per_point, std::size_t sections,
                         StandardSizes sizes) {
    const Layout first = Layout::compute(inner_size.width, inner_size.height, sections);
    fonts.icons().expect(track_grid_icon_looks(first, pixels_per_point));
    fonts.install(std::move(faces), atlas, first.scale, sizes);
}

}  // namespace

void FirstFonts::AtlasDelete::operator()(ImFontAtlas* atlas) const {
    IM_DELETE(atlas);
}

FirstFonts App::bake_first_fonts(FontDefinitions faces, WindowSize inner_size,
                                 float pixels_per_point) {
    FirstFonts baked;
    baked.fonts = std::make_unique<Fonts>();
    baked.atlas.reset(IM_NEW(ImFontAtlas)());
    baked.inner_size = inner_size;
    baked.pixels_per_point = pixels_per_point;
    baked.sections = demo_song().sections.size();  // the song App::create starts with
    install_first_fonts(*baked.fonts, *baked.atlas, std::move(faces), inner_size, pixels_per_point,
                        baked.sections, StandardSizes::MainScreen);
    return baked;
}

bool App::prepare_fonts(const FrameFacts& facts) {
    ImGuiIO& io = ImGui::GetIO();
    if (!fonts_installed) {
        apply_visuals(ImGui::GetStyle());
        fonts_installed = true;
        const bool main_screen_only = dialogs.empty() && !menu.kind.has_value();
        const StandardSizes sizes =
            main_screen_only ? StandardSizes::MainScreen : StandardSizes::All;
        std::optional<FontDefinitions> faces;
        if (first_fonts && first_fonts->valid()) {
            FirstFonts baked = first_fonts->get();
            first_fonts.reset();
            if (main_screen_only && baked.inner_size == facts.inner_size &&
                baked.pixels_per_point == facts.pixels_per_point &&
                baked.sections == song.sections.size() &&
                ImGui::GetCurrentContext()->FontAtlasOwnedByContext) {
                // Baked for this very frame: its atlas becomes the toolkit's.
                fonts = std::move(baked.fonts);
                IM_DELETE(io.Fonts);
                io.Fonts = baked.atlas.release();
                return true;
            }
            faces = baked.fonts->definitions();
        }
        if (!faces) faces = system_font_definitions();
        install_first_fonts(*fonts, *io.Fonts, std::move(*faces), facts.inner_size,
                            facts.pixels_per_point, song.sections.size(), sizes);
        return true;
    }
    return fonts->update_atlas();
}
