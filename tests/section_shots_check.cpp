// Checks the section band in the picture mode's pictures: sets each scene up on an App
// without a window, computes from the scene's Layout where its tiles lie, and samples
// the picture there: the fill of a tile that is neither selected nor cued nor playing,
// the frame around the selected tile, the add tile's plus sign (or no add tile with 24
// sections), the amber dashes of a cued tile and the progress bar of the playing one.
// Usage: section_shots_check PICTURES_FOLDER WIDTH HEIGHT NAME...
// Exit 0 when every probe matches, else one line per mismatch and exit 1.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/screen/section_band.h"
#include "picture_probe.h"
#include "ui/layout.h"
#include "unattended/shots.h"
#include "window/png.h"

namespace {

// The probes of one scene, from the App as the scene leaves it.
std::vector<Probe> probes_for(const App& app, float width, float height) {
    const Layout l = Layout::compute(width, height, app.song.sections.size());
    const std::uint64_t n = app.song.sections.size();
    const auto playhead = app.playhead_display();
    const auto type_colour = [&](std::uint64_t i) {
        return rgb(section_type_colour(app.song.sections[i].kind));
    };
    const auto px = [](float v) { return std::floor(v); };
    std::vector<Probe> probes;

    // A plain tile: its fill left of the texts, half-way down below the stripe.
    for (std::uint64_t i = 0; i < n; ++i) {
        if (i == app.selected || app.cue == i || (playhead && (*playhead)[0] == i)) continue;
        const Rect r = section_tile(l, i);
        const float y = std::round((r.min_y + l.u(3) + r.max_y) / 2.0f);
        probes.push_back({"fill of tile " + std::to_string(i), px(r.min_x + l.u(3)), px(y),
                          tile_mix(type_colour(i), 0.2f), 6});
        break;
    }
    // The selected tile: the frame one pixel outside its left edge.
    {
        const Rect r = section_tile(l, app.selected);
        probes.push_back({"frame of the selected tile " + std::to_string(app.selected),
                          px(r.min_x - 1), px(r.centre().y),
                          tile_lighten(type_colour(app.selected), 0.38f), 12});
    }
    // The add tile: the middle of its plus sign, and its empty inside; none with 24.
    if (const auto add = add_tile(l, n)) {
        const float cx = std::round(add->centre().x), cy = std::round(add->centre().y);
        probes.push_back({"plus of the add tile", px(cx - 1), px(cy - 1), rgb(0xa7aab3), 70});
        probes.push_back({"inside of the add tile", px(add->min_x + add->width() / 4),
                          px(add->min_y + add->height() / 4), rgb(0x2a2a2e), 4});
    } else {
        const Rect slot = Layout::section_tile_rect(l, n);
        probes.push_back({"no add tile after 24 sections", px(slot.centre().x), px(slot.centre().y),
                          rgb(0x2a2a2e), 4});
    }
    // The cued tile: the first dash along its top edge.
    if (app.cue && *app.cue < n) {
        const Rect r = section_tile(l, *app.cue);
        probes.push_back({"cue dash on tile " + std::to_string(*app.cue), px(r.min_x + 1),
                          px(r.min_y), rgb(0xf4bd5a), 40});
    }
    // The playing tile: the progress bar's start at its bottom edge.
    if (playhead && (*playhead)[0] < n) {
        const std::uint64_t i = (*playhead)[0];
        const Rect r = section_tile(l, i);
        const float e = i == app.selected ? 0.0f : 1.0f;
        probes.push_back({"progress bar of tile " + std::to_string(i), px(r.min_x + e + 1),
                          px(r.max_y - e - 1), rgb(0xf6f6f8), 8});
    }
    return probes;
}

}  // namespace

int main(int argc, char** argv) {
    return check_scene_pictures(argc, argv, "section band",
                                [](App& app, const std::string&, int width,
                                   int height) -> std::optional<std::vector<Probe>> {
                                    return probes_for(app, static_cast<float>(width),
                                                      static_cast<float>(height));
                                });
}
