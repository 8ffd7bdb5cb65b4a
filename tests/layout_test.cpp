/*
 * Checks how Layout::compute turns a window size and a section count into a scale and pixel
 * geometry. The tests cover whole-pixel rounding, the clamp on the scale, the bounds on row
 * height, and the switch to two rows of section tiles. They also check the rectangle helpers for
 * track controls, step cells and section tiles, and the design-unit rounding functions. Layout is
 * a value: each test computes one and reads its fields or passes it to the static rect helpers.
 */
#include "ui/layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One row of CASES; the aggregate initialisers there follow this field order exactly, so any added
// field must be added at the same place in every case.
struct Expected {
    float width, height;
    std::uint64_t sections;
    float scale, margin, step_gap, beat_gap, control_gap, cell_width, steps_width, controls_width,
        controls_gap, quarter_width, tile_width, tile_height, row_height, cell_icon, top_bar_height,
        section_top, section_bottom, header_top, rows_top, footer_top;
    bool two_rows;
};

// The reference sizes: the design size, a taller window, a small one with two rows of
// tiles, double size and the clamped ends of the scale.
const Expected CASES[] = {
    {1366, 680, 5,  1.0f, 16, 4,  12,  6,   51,  900, 418, 16,
     100,  104, 52, 36,   30, 44, 109, 194, 202, 222, 654, false},
    {1366, 768, 8,  1.0f, 16, 4,  12,  6,   51,  900, 418, 16,
     100,  103, 52, 45,   39, 44, 109, 194, 202, 222, 742, false},
    {1024, 640, 23,  1024.0f / 1366.0f,
     12,   3,   9,   4,
     38,   671, 316, 13,
     76,   53,  18,  40,
     34,   33,  82,  146,
     152,  167, 621, true},
    {2732, 1360, 5,   2.0f, 32, 8,  24,  12,  102, 1800, 840,  28,
     201,  208,  104, 73,   61, 88, 217, 386, 402, 442,  1308, false},
};

TEST(Layout, ReferenceSizes) {
    for (const Expected& e : CASES) {
        // Labels any failure below with the window size and section count, since one loop runs all
        // cases.
        SCOPED_TRACE(testing::Message() << e.width << " x " << e.height << ", " << e.sections);
        const Layout l = Layout::compute(e.width, e.height, e.sections);
        EXPECT_FLOAT_EQ(l.scale, e.scale);
        EXPECT_EQ(l.width, e.width);
        EXPECT_EQ(l.height, e.height);
        EXPECT_EQ(l.margin, e.margin);
        EXPECT_EQ(l.step_gap, e.step_gap);
        EXPECT_EQ(l.beat_gap, e.beat_gap);
        EXPECT_EQ(l.control_gap, e.control_gap);
        EXPECT_EQ(l.cell_width, e.cell_width);
        EXPECT_EQ(l.steps_width, e.steps_width);
        EXPECT_EQ(l.controls_width, e.controls_width);
        EXPECT_EQ(l.controls_gap, e.controls_gap);
        EXPECT_EQ(l.quarter_width, e.quarter_width);
        EXPECT_EQ(l.tile_width, e.tile_width);
        EXPECT_EQ(l.tile_height, e.tile_height);
        EXPECT_EQ(l.row_height, e.row_height);
        EXPECT_EQ(l.cell_icon, e.cell_icon);
        EXPECT_EQ(l.top_bar_height, e.top_bar_height);
        EXPECT_EQ(l.section_top, e.section_top);
        EXPECT_EQ(l.section_bottom, e.section_bottom);
        EXPECT_EQ(l.header_top, e.header_top);
        EXPECT_EQ(l.rows_top, e.rows_top);
        EXPECT_EQ(l.footer_top, e.footer_top);
        EXPECT_EQ(l.two_rows, e.two_rows);
        // The columns fill the grid exactly: margin, controls, gap, steps, margin.
        EXPECT_EQ(l.margin + l.controls_width + l.controls_gap + l.steps_width + l.margin, l.width);
        // The sixteenth step cell ends at the right margin: at 1366 wide, 450 + 900 = 1350 = 1366
        // - 16.
        EXPECT_EQ(l.step_left(15) + l.cell_width, l.width - l.margin);
    }
}

TEST(Layout, ScaleIsClampedAndRoundsThePanel) {
    // The scale follows the smaller of width/1366 and height/680, within [0.7, 3]; 4098/1366 and
    // 2040/680 are both exactly 3.
    EXPECT_FLOAT_EQ(Layout::compute(4098, 2040, 1).scale, 3.0f);
    EXPECT_FLOAT_EQ(Layout::compute(9000, 9000, 1).scale, 3.0f);
    // 956/1366 is just under 0.7 and 475/680 is about 0.699, so both clamp; 958/1366 is about
    // 0.701, so it does not.
    EXPECT_FLOAT_EQ(Layout::compute(956, 2000, 1).scale, 0.7f);
    EXPECT_FLOAT_EQ(Layout::compute(3000, 475, 1).scale, 0.7f);
    EXPECT_GT(Layout::compute(958, 2000, 1).scale, 0.7f);
    // Fractional window sizes are rounded to whole pixels before the scale is taken, giving
    // exactly 1.
    const Layout l = Layout::compute(1365.6f, 679.5f, 1);
    EXPECT_EQ(l.width, 1366.0f);
    EXPECT_EQ(l.height, 680.0f);
    EXPECT_FLOAT_EQ(l.scale, 1.0f);
}

TEST(Layout, HeightWithoutRatioTakesTheWidthsScale) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Layout l = Layout::compute(1366 * 1.5f, nan, 3);
    EXPECT_FLOAT_EQ(l.scale, 1.5f);
    EXPECT_EQ(l.row_height, l.u(24));  // no height: the row keeps its least height
    // With the first reference case's numbers, min(51, 36) - 6 gives the icon size 30.
    EXPECT_EQ(l.cell_icon, std::fmin(l.cell_width, l.row_height) - l.u(6));
}

TEST(Layout, RowHeightStaysWithinItsBounds) {
    // The lower bound: 24 × 0.7 = 16.8, rounded to 17; a height of 2000 at scale 1 stops at the
    // upper bound, 62.
    EXPECT_EQ(Layout::compute(1366, 400, 1).row_height, 17.0f);  // u(24) at scale 0.7
    EXPECT_EQ(Layout::compute(1366, 2000, 1).row_height, 62.0f);
}

TEST(Layout, TileWidthByCount) {
    // Zero sections count like one; twelve keep one row, thirteen switch to two.
    EXPECT_EQ(Layout::compute(1366, 680, 0).tile_width, 104.0f);
    EXPECT_EQ(Layout::compute(1366, 680, 0).tile_width, Layout::compute(1366, 680, 1).tile_width);
    const Layout twelve = Layout::compute(1366, 680, 12);
    EXPECT_FALSE(twelve.two_rows);
    // One row: floor((900 - 40 - 48) / 12) = floor(67.67) = 67.
    EXPECT_EQ(twelve.tile_width, std::floor((900.0f - 40 - 48) / 12));
    EXPECT_EQ(twelve.tile_height, 52.0f);
    const Layout thirteen = Layout::compute(1366, 680, 13);
    EXPECT_TRUE(thirteen.two_rows);
    // Two rows: floor(856 / 12) = 71, with a tile height of only 24.
    EXPECT_EQ(thirteen.tile_width, std::floor((900.0f - 44) / 12));
    EXPECT_EQ(thirteen.tile_height, 24.0f);
}

TEST(Layout, TrackControlColumns) {
    const Layout l = Layout::compute(1366, 680, 5);
    const Rect expected[] = {
        {16, 222, 138, 258},  {144, 222, 270, 258}, {276, 222, 304, 258},
        {310, 222, 338, 258}, {344, 222, 434, 258},
    };
    for (std::uint64_t c = 0; c < 5; ++c)
        EXPECT_EQ(Layout::track_control_rect(l, 0, c), expected[c]);
    // Any control number past the volume is the volume.
    EXPECT_EQ(Layout::track_control_rect(l, 0, 9), expected[4]);
}

TEST(Layout, GroupGapsBeforeRowsThreeSixAndEight) {
    const Layout l = Layout::compute(1366, 680, 5);
    float previous_bottom = 0;
    for (std::uint64_t t = 0; t < 10; ++t) {
        const Rect r = Layout::track_control_rect(l, t, 0);
        EXPECT_EQ(r.height(), l.row_height);
        if (t > 0) {
            const bool new_group = t == 3 || t == 6 || t == 8;
            EXPECT_EQ(r.min_y - previous_bottom, new_group ? l.group_gap : l.row_gap) << t;
        }
        previous_bottom = r.max_y;
        EXPECT_EQ(l.step_rect(t, 7).min_y, r.min_y);
    }
    // Ten rows have nine gaps between them: three are group gaps (before rows 3, 6 and 8) and six
    // are plain row gaps.
    EXPECT_EQ(previous_bottom, l.rows_top + 10 * l.row_height + 6 * l.row_gap + 3 * l.group_gap);
    EXPECT_LE(previous_bottom + l.u(10), l.footer_top);
}

TEST(Layout, StepColumnsHaveBeatGaps) {
    const Layout l = Layout::compute(1366, 680, 5);
    EXPECT_EQ(l.step_left(0), 450.0f);
    for (std::uint64_t k = 1; k < 16; ++k) {
        const float gap = l.step_left(k) - (l.step_left(k - 1) + l.cell_width);
        // The columns add up to steps_width: 16 × 51 + 12 × 4 + 3 × 12 = 900.
        EXPECT_EQ(gap, k % 4 == 0 ? l.beat_gap : l.step_gap) << k;
    }
}

TEST(Layout, SectionSlotsInOneRow) {
    const Layout l = Layout::compute(1366, 680, 5);
    // Slots are 108 apart: tile width 104 plus a gap of 4.
    const float xs[] = {450, 558, 666, 774, 882, 990};
    for (std::uint64_t n = 0; n < 6; ++n) {
        const Rect r = Layout::section_tile_rect(l, n);
        EXPECT_EQ(r.min_x, xs[n]);
        EXPECT_EQ(r.min_y, 133.0f);
        EXPECT_EQ(r.width(), 40.0f);  // the add button's width
        EXPECT_EQ(r.max_y, 185.0f);
    }
}

TEST(Layout, SectionSlotsInTwoRows) {
    const Layout l = Layout::compute(1024, 640, 23);
    const float top = l.section_top + l.u(8) + l.u(12) + l.u(4);
    const Rect first = Layout::section_tile_rect(l, 0);
    EXPECT_EQ(first, Rect::from_size(l.steps_x(), top, 53, 18));
    const Rect add = Layout::section_tile_rect(l, 23);  // the add tile ends the second row
    // Index 23 is slot 11 of the second row, past eleven tiles of 53 with gaps of 3.
    EXPECT_EQ(add.min_x, l.steps_x() + 11 * (53 + 3));
    EXPECT_EQ(add.max_y, top + l.u(52));
    EXPECT_EQ(Layout::section_tile_rect(l, 12).min_x, first.min_x);
}

TEST(Layout, DesignUnits) {
    EXPECT_EQ(design_length(0.2f, 1.0f), 1.0f);  // never below one pixel
    // Text sizes go to the nearest half point: 12 × 0.7 = 8.4 gives 8.5 and 10 × 1.13 = 11.3 gives
    // 11.5.
    EXPECT_EQ(design_length(5, 0.7f), 4.0f);     // 3.5 rounds away from zero
    EXPECT_EQ(design_length(1.5f, 1.0f), 2.0f);
    EXPECT_EQ(design_text_size(12, 1.0f), 12.0f);
    EXPECT_EQ(design_text_size(11.5f, 1.0f), 11.5f);
    EXPECT_EQ(design_text_size(12, 0.7f), 8.5f);
    EXPECT_EQ(design_text_size(10, 1.13f), 11.5f);
}

}  // namespace
