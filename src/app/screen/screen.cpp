// The main screen's frame: the start of every frame and the areas in drawing order. Each
// area (top bar, transport, section band, track grid, footer, dialogs, popup menu) has its
// own file.
#include <imgui.h>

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
    // The two one-pixel lines are offset half a pixel each way, so they fill the pixel rows just
    // above and just below y.
    line(painter, Point{0.0f, y - 0.5f}, Point{layout.width, y - 0.5f}, 1.0f, SECTION_RULE_DARK);
    line(painter, Point{0.0f, y + 0.5f}, Point{layout.width, y + 0.5f}, 1.0f, SECTION_RULE_LIGHT);
}
}  // namespace

// A borderless, unpadded window is placed over the whole main viewport, and the screen is drawn
// inside it. Three style variables and one colour are pushed before Begin and popped after End.
// The pop counts must match the pushes.
void App::draw_central_panel(FrameContext& ctx) {
    ctx_begin_drawing(ctx);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, PANEL_FILL);
    // The window is fixed and undecorated. It is never brought to the front when focused, takes no
    // keyboard navigation focus, does not scroll with the mouse and is not saved to the toolkit's
    // settings file.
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
    // The layout is rebuilt every frame from the panel's size and the section count, and the fonts
    // follow its scale.
    layout = Layout::compute(panel.width(), panel.height(), song.sections.size());
    fonts->set_scale(layout.scale);
    // The selection is clamped to the last section's index.
    selected = std::min<std::uint64_t>(selected, song.sections.size() - 1);
    // Areas set the hint during the frame. Because the footer is drawn after the grid, a hint set
    // by the grid shows in the same frame.
    hint.reset();
    text_input_ids.clear();
    const UiInput input = ui_input_from_frame(ctx);
    widget_memory.begin_frame(input);
    Ui ui{input, widget_memory};
    // The main screen takes input only when no menu and no dialog is open.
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
    // Dialogs and the popup menu come last, so they paint over everything else.
    draw_dialog_stack(*this, f);
    draw_popup_menu(*this, f);
}
