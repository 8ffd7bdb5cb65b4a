// The fonts of the first frames: those of the first frame, baked ahead while the window
// starts or else before that frame, and those of the window at the size that the second
// frame asks for, ready before it asks, so that neither frame draws text with stand-ins
// of other sizes or drum pictures from their shapes.
// Threads: `bake_first_fonts` and `bake_start_fonts` run on any thread (on another than
// the user-interface thread only while no toolkit context exists); the rest on the
// user-interface thread, between frames.
#include <imgui.h>
#include <imgui_internal.h>

#include <utility>

#include "app/app.h"
#include "app/screen/track_grid.h"
#include "ui/fonts.h"
#include "ui/icon_sheet.h"
#include "ui/layout.h"
#include "ui/theme.h"

namespace {

// The fonts of a first frame: its standard sizes (only the main screen's when nothing
// else is open) and the grid's drum pictures, for the layout that frame computes
// (draw_main_screen).
void install_first_fonts(Fonts& fonts, ImFontAtlas& atlas, FontDefinitions faces,
                         WindowSize inner_size, float pixels_per_point, std::size_t sections,
                         StandardSizes sizes, const Fonts::StopBaking& stop = {}) {
    const Layout first = Layout::compute(inner_size.width, inner_size.height, sections);
    fonts.icons().expect(track_grid_icon_looks(first, pixels_per_point));
    fonts.install(std::move(faces), atlas, first.scale, sizes, stop);
}

// Baked for a frame of this size, pixels per point and section count, with every size it
// draws: the main screen's only when nothing else is open.
bool baked_for(const FirstFonts& baked, WindowSize inner_size, float pixels_per_point,
               std::size_t sections, bool main_screen_only) {
    return baked.inner_size == inner_size && baked.pixels_per_point == pixels_per_point &&
           baked.sections == sections && (main_screen_only || baked.sizes == StandardSizes::All);
}

// Fonts baked ahead become the toolkit's, with their atlas, between frames. Only where the
// context owns its atlas (it frees the one it holds then).
bool take(std::unique_ptr<Fonts>& fonts, FirstFonts& baked) {
    if (!ImGui::GetCurrentContext()->FontAtlasOwnedByContext) return false;
    ImGuiIO& io = ImGui::GetIO();
    fonts = std::move(baked.fonts);
    IM_DELETE(io.Fonts);
    io.Fonts = baked.atlas.release();
    return true;
}

}  // namespace

void FirstFonts::AtlasDelete::operator()(ImFontAtlas* atlas) const {
    IM_DELETE(atlas);
}

FirstFonts App::bake_first_fonts(FontDefinitions faces, WindowSize inner_size,
                                 float pixels_per_point, std::size_t sections, StandardSizes sizes,
                                 const Fonts::StopBaking& stop) {
    FirstFonts baked;
    baked.fonts = std::make_unique<Fonts>();
    baked.atlas.reset(IM_NEW(ImFontAtlas)());
    baked.inner_size = inner_size;
    baked.pixels_per_point = pixels_per_point;
    baked.sections = sections;
    baked.sizes = sizes;
    install_first_fonts(*baked.fonts, *baked.atlas, std::move(faces), inner_size, pixels_per_point,
                        sections, sizes, stop);
    return baked;
}

StartFonts App::bake_start_fonts(FontDefinitions faces, WindowSize first,
                                 std::optional<WindowSize> resized,
                                 const std::atomic<bool>& window_waits) {
    const std::size_t sections = demo_song().sections.size();  // the song App::create starts with
    // One after the other: the toolkit builds its own font through globals of its own.
    StartFonts baked;
    if (!resized) {
        baked.first = bake_first_fonts(std::move(faces), first, 1.0f, sections);
        return baked;
    }
    baked.first = bake_first_fonts(faces, first, 1.0f, sections);
    // Called off as soon as the window waits: it would wait for them.
    const auto waits = [&window_waits] { return window_waits.load(); };
    if (waits()) return baked;
    FirstFonts second = bake_first_fonts(std::move(faces), *resized, 1.0f, sections,
                                         StandardSizes::MainScreen, waits);
    if (!waits()) baked.resized = std::move(second);  // whole: never called off
    return baked;
}

bool App::prepare_fonts(const FrameFacts& facts) {
    const std::size_t sections = song.sections.size();
    const bool main_screen_only = dialogs.empty() && !menu.kind.has_value();
    if (!fonts_installed) {
        apply_visuals(ImGui::GetStyle());
        fonts_installed = true;
        // Outside picture mode the second frame asks for the working size: its fonts are
        // made ready before it.
        resized_fonts.due = !shots;
        std::optional<FontDefinitions> faces;
        if (start_fonts && start_fonts->valid()) {
            StartFonts baked = start_fonts->get();
            start_fonts.reset();
            if (resized_fonts.due) resized_fonts.baked = std::move(baked.resized);
            if (baked_for(baked.first, facts.inner_size, facts.pixels_per_point, sections,
                          main_screen_only) &&
                take(fonts, baked.first))
                return true;  // baked for this very frame
            faces = baked.first.fonts->definitions();
        }
        if (!faces) faces = system_font_definitions();
        install_first_fonts(*fonts, *ImGui::GetIO().Fonts, std::move(*faces), facts.inner_size,
                            facts.pixels_per_point, sections,
                            main_screen_only ? StandardSizes::MainScreen : StandardSizes::All);
        return true;
    }

    std::optional<FirstFonts>& resized = resized_fonts.baked;
    if (resized_fonts.due && frame_count == 1) {
        // The coming frame asks for this size, drawn at one pixel per point.
        resized_fonts.due = false;
        const WindowSize target = resize_target(facts.native_scale);
        if (target == facts.inner_size) {
            resized.reset();  // the window keeps its size
        } else {
            // A dialog or menu open now is open then too: every size is baked for it.
            if (!resized || !baked_for(*resized, target, 1.0f, sections, main_screen_only))
                resized = bake_first_fonts(
                    fonts->definitions(), target, 1.0f, sections,
                    main_screen_only ? StandardSizes::MainScreen : StandardSizes::All);
            resized_fonts.asked_from = facts.inner_size;
            resized_fonts.asked_at = facts.time;
            // The other sizes of this scale would serve a frame or two.
            fonts->hold_standard_sizes(true);
        }
    }
    if (resized) {
        // Taken even when a dialog opened meanwhile: only its own sizes wait then.
        if (baked_for(*resized, facts.inner_size, facts.pixels_per_point, sections, true) &&
            take(fonts, *resized)) {
            resized.reset();
            return true;
        }
        const bool waiting = facts.inner_size == resized_fonts.asked_from &&
                             facts.time - resized_fonts.asked_at <= RESIZE_WAIT_SECONDS;
        if (!waiting) {
            // The window took yet another size, or kept its own: the frames ask for theirs.
            resized.reset();
            fonts->hold_standard_sizes(false);
        }
    }
    return fonts->update_atlas();
}
