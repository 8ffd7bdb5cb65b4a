// Sizes and positions of the main window as pure functions of the window size and
// the song's section count. Computed anew at the start of every frame; no state.
#pragma once

#include <cstdint>

#include "base/geometry.h"

// A length of design size k (pixels at scale 1): max(round(k x scale), 1),
// rounding half away from zero.
float design_length(float k, float scale);
// A text size of design size k: round(2 x k x scale) / 2, a multiple of one half.
float design_text_size(float k, float scale);

struct Layout {
    float scale = 1.0f;  // multiplier of every design size, 0.7..3.0
    float width = 0.0f;
    float height = 0.0f;
    float margin = 0.0f;          // left and right margin
    float step_gap = 0.0f;        // between two steps of a beat; also between section tiles
    float beat_gap = 0.0f;        // between the last step of a beat and the next beat
    float control_gap = 0.0f;     // between the controls of a track row
    float controls_width = 0.0f;  // the controls column, from x = margin
    float controls_gap = 0.0f;    // between the controls column and the first step
    float cell_width = 0.0f;
    float steps_width = 0.0f;
    float quarter_width = 0.0f;  // one of four equal button columns across the controls column
    float tile_width = 0.0f;
    float tile_height = 0.0f;
    float row_height = 0.0f;
    float row_gap = 0.0f;    // between two rows of the same kit group
    float group_gap = 0.0f;  // between two rows of different kit groups
    float cell_icon = 0.0f;  // drum icon size inside a step cell
    float top_bar_height = 0.0f;
    float section_top = 0.0f;
    float section_bottom = 0.0f;
    float header_top = 0.0f;  // the grid header row is u(16) high
    float rows_top = 0.0f;
    float footer_top = 0.0f;
    bool two_rows = false;  // the section strip shows two rows of twelve slots

    static Layout compute(float width, float height, std::uint64_t section_count);
    // Control 0 name, 1 sound, 2 mute, 3 solo, 4 (or more) volume, of kit track `track`.
    static Rect track_control_rect(const Layout& layout, std::uint64_t track,
                                   std::uint64_t control);
    // Slot n of the section strip; slot (section count) is the add button.
    static Rect section_tile_rect(const Layout& layout, std::uint64_t slot);

    float u(float k) const { return design_length(k, scale); }
    float t(float k) const { return design_text_size(k, scale); }

    float steps_x() const { return margin + controls_width + controls_gap; }
    // Top of the section band's key rows and tiles: below its space, heading line and gap.
    float section_content_top() const;
    // Left edge of step column k (0..15).
    float step_left(std::uint64_t k) const;
    // Top of track row `track`, after the row gaps and group gaps above it.
    float row_top(std::uint64_t track) const;
    Rect step_rect(std::uint64_t track, std::uint64_t k) const;
    // Left edge of control c of a track row (c >= 4: the volume column).
    float control_left(std::uint64_t c) const;
};
