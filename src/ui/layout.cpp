/*
 * Derives the window's pixel geometry from its size and the number of sections. compute picks a
 * scale against a 1366 × 680 design, clamped to 0.7–3, and rounds widths so that cells, control
 * quarters and tiles come out as whole pixels. The position methods add these sizes up for a
 * track, step, control or section slot, inserting group gaps wherever the kit's group changes.
 */
#include "ui/layout.h"

#include <algorithm>
#include <cmath>

#include "model/model.h"

float design_length(float k, float scale) {
    // Whole pixels, at least one: k = 1 at scale 0.4 gives 0.4, which rounds to 0 and is raised to
    // 1.
    return std::fmax(std::round(k * scale), 1.0f);
}

float design_text_size(float k, float scale) {
    // Rounds to half pixels: k = 13 at scale 1.1 gives 28.6 × ... = round(28.6) / 2 = 14.5.
    return std::round(2.0f * k * scale) / 2.0f;
}

namespace {

// Design widths of the controls of a track row: name, sound, mute, solo.
constexpr float CONTROL_WIDTHS[4] = {122.0f, 126.0f, 28.0f, 28.0f};
constexpr float VOLUME_DESIGN_WIDTH = 88.0f;
constexpr float ADD_TILE_DESIGN_WIDTH = 40.0f;
constexpr float TILE_DESIGN_WIDTH = 104.0f;
constexpr float TILE_DESIGN_HEIGHT = 52.0f;
constexpr std::uint64_t SLOTS_PER_ROW = 12;

// Number of kit group changes between track 0 and track `track`.
std::uint64_t group_changes(std::uint64_t track) {
    // Tracks past the last are clamped, so the count stops growing there; track 0 has no changes.
    const std::uint64_t last = std::min<std::uint64_t>(track, TRACK_COUNT - 1);
    std::uint64_t g = 0;
    for (std::uint64_t i = 1; i <= last; ++i)
        if (KIT_TRACKS[i].group != KIT_TRACKS[i - 1].group) ++g;
    return g;
}

}  // namespace

Layout Layout::compute(float width, float height, std::uint64_t section_count) {
    Layout l;
    const float W = std::round(width);
    const float H = std::round(height);
    // fmin and fmax skip a NaN operand: a height that gives no ratio leaves the width's.
    l.scale = std::fmin(std::fmax(std::fmin(W / 1366.0f, H / 680.0f), 0.7f), 3.0f);
    l.width = W;
    l.height = H;

    l.margin = l.u(16);
    l.step_gap = l.u(4);
    l.beat_gap = l.u(12);
    l.control_gap = l.u(6);
    l.row_gap = l.u(4);
    l.group_gap = l.u(10);

    const float grid = W - 2.0f * l.margin - l.u(14);
    const float fixed =
        l.u(122) + l.u(126) + 2.0f * l.u(28) + l.u(VOLUME_DESIGN_WIDTH) + 4.0f * l.control_gap;
    // Sixteen cells with three step gaps inside each of four beats (twelve) and three beat gaps
    // between beats; flooring a sixteenth keeps every cell a whole number of pixels wide.
    l.cell_width = std::floor((grid - fixed - 12.0f * l.step_gap - 3.0f * l.beat_gap) * 0.0625f);
    l.steps_width = 16.0f * l.cell_width + 12.0f * l.step_gap + 3.0f * l.beat_gap;

    // The rest goes to the controls column, except what keeps its quarters whole.
    const float rest = grid - l.steps_width;
    // Example: rest 500 with control_gap 6 leaves 482, odd = 2, controls_width = 498,
    // quarter_width = 120; the 2 pixels widen controls_gap instead.
    const float odd = std::fmod(rest - 3.0f * l.control_gap, 4.0f);
    l.controls_width = rest - odd;
    l.controls_gap = l.u(14) + odd;
    l.quarter_width = (l.controls_width - 3.0f * l.control_gap) * 0.25f;

    if (section_count <= SLOTS_PER_ROW) {
        // At least one section, so an empty song divides by one.
        const float m = static_cast<float>(std::max<std::uint64_t>(section_count, 1));
        l.tile_width =
            std::fmin(std::floor((l.steps_width - l.u(ADD_TILE_DESIGN_WIDTH) - m * l.step_gap) / m),
                      l.u(TILE_DESIGN_WIDTH));
        l.tile_height = l.u(TILE_DESIGN_HEIGHT);
    } else {
        l.tile_width = std::floor((l.steps_width - 11.0f * l.step_gap) / 12.0f);
        // Two tiles with a step gap between them fill one design tile height.
        l.tile_height = std::floor((l.u(TILE_DESIGN_HEIGHT) - l.step_gap) * 0.5f);
    }

    l.top_bar_height = l.u(44);
    l.section_top = l.top_bar_height + l.u(8) + l.u(12) + l.u(4) + l.u(32) + l.u(8) + 1.0f;
    l.section_bottom = l.section_top + l.u(8) + l.u(12) + l.u(4) + l.u(52) + l.u(8) + 1.0f;
    l.header_top = l.section_bottom + l.u(8);
    l.rows_top = l.header_top + l.u(16) + l.u(4);

    // Ten rows with six row gaps, three group gaps and u(10) of space above the footer.
    const float rows = std::floor(
        (H - l.u(26) - l.u(10) - l.rows_top - 6.0f * l.row_gap - 3.0f * l.group_gap) / 10.0f);
    l.row_height = std::fmin(std::fmax(rows, l.u(24)), l.u(62));

    l.cell_icon = std::fmin(l.cell_width, l.row_height) - l.u(6);
    l.footer_top = H - l.u(26);
    l.two_rows = section_count > SLOTS_PER_ROW;
    return l;
}

float Layout::section_content_top() const {
    return section_top + u(8) + u(12) + u(4);
}

float Layout::control_left(std::uint64_t c) const {
    float x = margin;
    for (std::uint64_t i = 0; i < std::min<std::uint64_t>(c, 4); ++i)
        x += u(CONTROL_WIDTHS[i]) + control_gap;
    return x;
}

float Layout::row_top(std::uint64_t track) const {
    // Each boundary between consecutive tracks is a group gap where the group changes and a row
    // gap otherwise: track 5 after two changes lies 5 rows + 2 group gaps + 3 row gaps down.
    const std::uint64_t g = group_changes(track);
    return rows_top + static_cast<float>(track) * row_height + static_cast<float>(g) * group_gap +
           static_cast<float>(track - g) * row_gap;
}

float Layout::step_left(std::uint64_t k) const {
    // Step 5: one beat passed, so 5 cells, 4 step gaps and 1 beat gap.
    const std::uint64_t beats = k / 4;
    return steps_x() + static_cast<float>(k) * cell_width +
           static_cast<float>(k - beats) * step_gap + static_cast<float>(beats) * beat_gap;
}

Rect Layout::step_rect(std::uint64_t track, std::uint64_t k) const {
    return Rect::from_size(step_left(k), row_top(track), cell_width, row_height);
}

Rect Layout::track_control_rect(const Layout& layout, std::uint64_t track, std::uint64_t control) {
    const float left = layout.control_left(control);
    // Controls from index 4 on run to the right edge of the controls column.
    const float right = control >= 4 ? layout.margin + layout.controls_width
                                     : left + layout.u(CONTROL_WIDTHS[control]);
    const float top = layout.row_top(track);
    return {left, top, right, top + layout.row_height};
}

Rect Layout::section_tile_rect(const Layout& layout, std::uint64_t slot) {
    const float top = layout.section_content_top();
    if (!layout.two_rows) {
        const float left =
            layout.steps_x() + static_cast<float>(slot) * (layout.tile_width + layout.step_gap);
        return Rect::from_size(left, top, layout.u(ADD_TILE_DESIGN_WIDTH),
                               layout.u(TILE_DESIGN_HEIGHT));
    }
    // Twelve slots per row. The second row starts u(52) − tile_height lower: with u(52) = 52 and
    // step_gap = 4, tile_height is 24, so it starts at 28, 4 pixels below the first.
    const std::uint64_t row = slot / SLOTS_PER_ROW;
    const std::uint64_t col = slot % SLOTS_PER_ROW;
    const float left =
        layout.steps_x() + static_cast<float>(col) * (layout.tile_width + layout.step_gap);
    const float y =
        top + static_cast<float>(row) * (layout.u(TILE_DESIGN_HEIGHT) - layout.tile_height);
    return Rect::from_size(left, y, layout.tile_width, layout.tile_height);
}
