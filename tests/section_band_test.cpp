// The section panel and strip: their geometry, hit-testing, colours and texts without a
// window, then the band in headless frames of the App (clicks, double clicks, the cue,
// the buttons' actions, tiny windows).
#include "app/screen/section_band.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <functional>
#include <limits>

#include "app/app.h"
#include "app_harness.h"
#include "base/text_case.h"
#include "ui/layout.h"

namespace {
Song song_of(std::size_t sections, std::uint8_t bars = 1, std::uint16_t tempo = 120) {
    Song s = new_song();
    s.sections.assign(sections, Section{"", {}, SectionType::Verse, bars});
    s.tempo = tempo;
    return s;
}
}  // namespace

// ---- Geometry -----------------------------------------------------------------------------

TEST(SectionPanel, GeometryAt1366x680) {
    const Layout l = Layout::compute(1366.0f, 680.0f, 5);
    const SectionPanelGeometry g = section_panel_geometry(l);
    EXPECT_EQ(g.label_y, 122.0f);
    EXPECT_EQ(g.row1.min_y, 133.0f);
    EXPECT_EQ(g.row1.max_y, 157.0f);
    EXPECT_EQ(g.row2.min_y, 161.0f);
    EXPECT_EQ(g.row2.max_y, 185.0f);
    const struct {
        Rect r;
        float x0, x1;
    } keys[] = {
        {g.type_box, 16, 116}, {g.bars_down, 122, 144}, {g.bars_box, 147, 197},
        {g.bars_up, 200, 222}, {g.earlier, 228, 328},   {g.later, 334, 434},
        {g.rename, 16, 116},   {g.duplicate, 122, 222}, {g.clear, 228, 328},
        {g.remove, 334, 434},
    };
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        EXPECT_EQ(keys[i].r.min_x, keys[i].x0) << i;
        EXPECT_EQ(keys[i].r.max_x, keys[i].x1) << i;
        EXPECT_EQ(keys[i].r.height(), 24.0f) << i;
    }
    EXPECT_EQ(g.rename.min_y, 161.0f);
}

// Tile rows for the section counts where the strip changes: the tile size, where the
// last tile and the add tile lie.
TEST(SectionStrip, TileRowsByCount) {
    const struct {
        std::uint64_t count;
        float width, height;
        Rect last;                // the last tile (tile 0 for no sections)
        std::optional<Rect> add;  // none with 24 sections
    } cases[] = {
        {0, 104, 52, {450, 133, 554, 185}, Rect{450, 133, 490, 185}},
        {1, 104, 52, {450, 133, 554, 185}, Rect{558, 133, 598, 185}},
        {12, 67, 52, {450 + 11 * 71, 133, 450 + 11 * 71 + 67, 185}, Rect{1302, 133, 1342, 185}},
        // Two rows of twelve: 71 x 24, the second row ends at the bottom of the band.
        {13, 71, 24, {450, 161, 521, 185}, Rect{525, 161, 596, 185}},
        {23,
         71,
         24,
         {450 + 10 * 75, 161, 450 + 10 * 75 + 71, 185},
         Rect{450 + 11 * 75, 161, 450 + 11 * 75 + 71, 185}},
        {24, 71, 24, {450 + 11 * 75, 161, 450 + 11 * 75 + 71, 185}, std::nullopt},
    };
    for (const auto& c : cases) {
        const Layout l = Layout::compute(1366.0f, 680.0f, c.count);
        EXPECT_EQ(l.two_rows, c.count >= 13) << c.count;
        const Rect first = section_tile(l, 0);
        EXPECT_EQ(first.width(), c.width) << c.count;
        EXPECT_EQ(first.height(), c.height) << c.count;
        EXPECT_EQ(first.min_y, 133.0f) << c.count;
        EXPECT_EQ(section_tile(l, c.count == 0 ? 0 : c.count - 1), c.last) << c.count;
        EXPECT_EQ(add_tile(l, c.count), c.add) << c.count;
        // The picture mode anchors the add menu at the layout's slot: the same place.
        if (c.add) {
            EXPECT_EQ(*c.add, Layout::section_tile_rect(l, c.count)) << c.count;
        }
    }
}

TEST(SectionStrip, FiveTilesAt1366x680AndTwoRowsAt1024x640) {
    const Layout l = Layout::compute(1366.0f, 680.0f, 5);
    const float xs[] = {450, 558, 666, 774, 882};
    for (std::uint64_t i = 0; i < 5; ++i)
        EXPECT_EQ(section_tile(l, i), (Rect{xs[i], 133, xs[i] + 104, 185}));
    EXPECT_EQ(add_tile(l, 5), (Rect{990, 133, 1030, 185}));

    const Layout small = Layout::compute(1024.0f, 640.0f, 23);
    EXPECT_EQ(section_tile(small, 0).width(), 53.0f);
    EXPECT_EQ(section_tile(small, 0).height(), 18.0f);
    // Tile 12 starts the second row, whose bottom is the bottom of the u(52) band.
    const Rect t12 = section_tile(small, 12);
    EXPECT_EQ(t12.min_x, section_tile(small, 0).min_x);
    EXPECT_EQ(t12.max_y, section_tile(small, 0).min_y + small.u(52));
}

TEST(SectionStrip, HitTesting) {
    const Layout one = Layout::compute(1366.0f, 680.0f, 5);
    const Layout two = Layout::compute(1366.0f, 680.0f, 20);
    using H = StripHit;
    const struct {
        const Layout* l;
        std::uint64_t count;
        Point p;
        std::optional<H> want;
    } cases[] = {
        {&one, 5, {450, 133}, H{H::Tile, 0}},  // the corner belongs to the tile
        {&one, 5, {554, 185}, H{H::Tile, 0}},  // and so does the opposite one
        {&one, 5, {556, 150}, std::nullopt},   // the gap between tiles
        {&one, 5, {558, 150}, H{H::Tile, 1}},
        {&one, 5, {1000, 160}, H{H::Add, 5}},
        {&one, 5, {1031, 160}, std::nullopt},  // past the add tile
        {&one, 5, {500, 132}, std::nullopt},   // above the tiles
        {&one, 5, {300, 150}, std::nullopt},   // the panel
        {&two, 20, {460, 140}, H{H::Tile, 0}},
        {&two, 20, {460, 158}, std::nullopt},  // between the two rows
        {&two, 20, {460, 170}, H{H::Tile, 12}},
        {&two, 20, {450 + 8 * 75 + 10, 170}, H{H::Add, 20}},
        {&two, 24, {450 + 11 * 75 + 10, 170}, H{H::Tile, 23}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(strip_hit(*cases[i].l, cases[i].count, cases[i].p), cases[i].want) << i;
}

// At every window size, whatever the band draws stays inside its own area: the keys in
// the controls column, the tiles and the add tile in the step columns, all between the
// band's separators.
TEST(SectionBand, EverythingDrawnStaysInsideTheBandAtAnySize) {
    const float widths[] = {1, 2, 40, 120, 300, 420, 640, 957, 1024, 1366, 1367, 2732, 5000};
    const float heights[] = {1, 2, 30, 200, 476, 640, 768, 1360, 3000};
    const std::uint64_t counts[] = {1, 2, 7, 12, 13, 23, 24};
    int tiles_drawn = 0;
    for (const float w : widths) {
        for (const float h : heights) {
            for (const std::uint64_t n : counts) {
                SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) +
                             " n=" + std::to_string(n));
                const Layout l = Layout::compute(w, h, n);
                const float top = l.section_top, bottom = l.section_bottom;
                const auto inside = [&](Rect r, float x0, float x1) {
                    return r.min_x >= x0 && r.max_x <= x1 && r.min_y >= top && r.max_y <= bottom;
                };
                const SectionPanelGeometry g = section_panel_geometry(l);
                if (paintable(g.type_box)) {
                    for (const Rect r : {g.type_box, g.bars_down, g.bars_up, g.earlier, g.later,
                                         g.rename, g.duplicate, g.clear, g.remove}) {
                        EXPECT_TRUE(paintable(r));
                        EXPECT_TRUE(inside(r, l.margin, l.margin + l.controls_width));
                    }
                }
                if (!strip_has_room(l)) {
                    EXPECT_EQ(strip_hit(l, n, section_tile(l, 0).centre()), std::nullopt);
                    continue;
                }
                const float x0 = l.steps_x(), x1 = l.steps_x() + l.steps_width;
                for (std::uint64_t i = 0; i < n; ++i) {
                    ASSERT_TRUE(inside(section_tile(l, i), x0, x1)) << i;
                    ++tiles_drawn;
                }
                if (const auto add = add_tile(l, n)) {
                    EXPECT_TRUE(paintable(*add));
                    EXPECT_TRUE(inside(*add, x0, x1));
                }
            }
        }
    }
    EXPECT_GT(tiles_drawn, 0);
}

// ---- Colours and texts ------------------------------------------------------------------

TEST(SectionStrip, TileColourMixing) {
    const Colour c = rgb(0x5b8cff);
    EXPECT_EQ(hex_rgb(tile_mix(c, 0.0f)), 0x1d1d20u);
    EXPECT_EQ(hex_rgb(tile_mix(c, 1.0f)), 0x5b8cffu);
    // round(0.2 x (91 - 29) + 29) = 41, round(0.2 x (140 - 29) + 29) = 51, 77.
    EXPECT_EQ(hex_rgb(tile_mix(c, 0.2f)), 0x29334du);
    EXPECT_EQ(hex_rgb(tile_lighten(c, 0.45f)), 0xa5c0ffu);
    EXPECT_EQ(hex_rgb(tile_lighten(rgb(0x000000), 1.0f)), 0xffffffu);
    // Out of range factors clamp instead of wrapping; NaN gives 0.
    EXPECT_EQ(hex_rgb(tile_mix(c, 5.0f)), 0xffffffu);
    EXPECT_EQ(hex_rgb(tile_mix(c, -5.0f)), 0x000000u);
    EXPECT_EQ(hex_rgb(tile_lighten(c, std::nanf(""))), 0x000000u);
}

TEST(SectionStrip, SummaryLine) {
    const struct {
        std::size_t sections;
        std::uint8_t bars;
        std::uint16_t tempo;
        const char* want;
    } cases[] = {
        {1, 1, 120, "1 SECTION · 1 BARS · 0:02"},
        {1, 1, 112, "1 SECTION · 1 BARS · 0:02"},  // round(2.14)
        {24, 16, 40, "24 SECTIONS · 384 BARS · 38:24"},
        {3, 4, 240, "3 SECTIONS · 12 BARS · 0:12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(song_summary(song_of(c.sections, c.bars, c.tempo)), c.want);
    // 25 bars at 112: round(53.57) = 54 seconds.
    Song s = song_of(5, 5, 112);
    EXPECT_EQ(song_summary(s), "5 SECTIONS · 25 BARS · 0:54");
}

TEST(SectionStrip, SongLengthClampsBeforeConverting) {
    EXPECT_EQ(song_length_seconds(25, 112), 54u);
    EXPECT_EQ(song_length_seconds(384, 40), 2304u);
    // Never in a valid song, but no undefined conversion either: infinity saturates,
    // NaN gives 0.
    EXPECT_EQ(song_length_seconds(1, 0), std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(song_length_seconds(0, 0), 0u);
    EXPECT_EQ(song_length_seconds(std::numeric_limits<std::uint64_t>::max(), 40),
              std::numeric_limits<std::uint32_t>::max());
    Song broken = song_of(1, 1, 0);
    EXPECT_EQ(song_summary(broken), "1 SECTION · 1 BARS · 71582788:15");
}

TEST(SectionStrip, TileTexts) {
    EXPECT_EQ(bars_text(1), "1 bar");
    EXPECT_EQ(bars_text(16), "16 bars");
    EXPECT_EQ(tile_bars_line(4, std::nullopt), "4 bars");
    EXPECT_EQ(tile_bars_line(1, std::nullopt), "1 bar");
    EXPECT_EQ(tile_bars_line(4, 2), "bar 3/4");
    EXPECT_EQ(tile_bars_number(4, std::nullopt), "4");
    EXPECT_EQ(tile_bars_number(4, 2), "3");
    // A bar number from a broken position word does not wrap around to 0.
    constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(tile_bars_number(4, most), std::to_string(most));
    EXPECT_EQ(tile_hint("Verse 2"),
              "Verse 2: click to show its steps. Double-click to rename. While the song plays, a "
              "click changes to it at the end of the bar.");
}

TEST(SectionStrip, ProgressOfThePlayingTile) {
    // Bar 3 of 4 at step 8, counted from 1: (2 + 8/16) / 4.
    EXPECT_FLOAT_EQ(tile_progress(2, 7, 4), 0.625f);
    EXPECT_FLOAT_EQ(tile_progress(0, 0, 1), 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(tile_progress(3, 15, 4), 1.0f);
    EXPECT_FLOAT_EQ(tile_progress(9, 15, 4), 1.0f);  // past the end: full, not longer
    EXPECT_FLOAT_EQ(tile_progress(0, 0, 0), 1.0f);   // no bars: infinity, clamped
    EXPECT_FLOAT_EQ(tile_progress(std::numeric_limits<std::uint64_t>::max(), 0, 4), 1.0f);
}

TEST(SectionStrip, HeadingInUpperCase) {
    EXPECT_EQ(unicode_upper("Verse 2"), "VERSE 2");
    EXPECT_EQ(unicode_upper("Straße"), "STRASSE");
    EXPECT_EQ(unicode_upper("ÿé ς σ жё"), "ŸÉ Σ Σ ЖЁ");
    EXPECT_EQ(unicode_upper("ÄÖ 12"), "ÄÖ 12");
}

TEST(SectionStrip, DashedOutline) {
    // A 10 x 6 outline, dashes of 4 with gaps of 4: perimeter 32, four dashes.
    const auto dashes = dashed_outline(Rect{0, 0, 10, 6}, 4.0f, 4.0f);
    ASSERT_EQ(dashes.size(), 4u);
    EXPECT_EQ(dashes[0].front(), (Point{0, 0}));  // from the top-left corner
    EXPECT_EQ(dashes[0].back(), (Point{4, 0}));
    // The second dash (8..12) turns the top-right corner and keeps it.
    ASSERT_EQ(dashes[1].size(), 3u);
    EXPECT_EQ(dashes[1][0], (Point{8, 0}));
    EXPECT_EQ(dashes[1][1], (Point{10, 0}));
    EXPECT_EQ(dashes[1][2], (Point{10, 2}));
    // The last dash (24..28) runs right to left along the bottom and turns up the left.
    ASSERT_EQ(dashes[3].size(), 3u);
    EXPECT_EQ(dashes[3][0], (Point{2, 6}));
    EXPECT_EQ(dashes[3][1], (Point{0, 6}));
    EXPECT_EQ(dashes[3][2], (Point{0, 4}));
    // Nothing for an empty rectangle or a dash that is not a length.
    EXPECT_TRUE(dashed_outline(Rect{5, 5, 5, 9}, 4, 4).empty());
    EXPECT_TRUE(dashed_outline(Rect{0, 0, 10, 6}, 0, 4).empty());
    EXPECT_TRUE(dashed_outline(Rect{0, 0, 10, 6}, std::nanf(""), 4).empty());
    EXPECT_TRUE(dashed_outline(Rect{0, 0, INFINITY, 6}, 4, 4).empty());
}

// ---- The band in headless frames of the App -----------------------------------------------

namespace {
// The App of the shared harness at 1366 x 680 (scale 1), with clicks far enough apart in
// time that two of them never make a double click by accident.
struct Band {
    AppHarness h{HarnessOptions{.size = WindowSize{1366.0f, 680.0f}}};
    App& app = *h.app;

    void frame(std::vector<InputEvent> events = {}) { h.frame(std::move(events)); }
    void click(Point p) {
        h.frame({}, 1.0);
        h.click(p);
    }
    void double_click(Point p) {
        click(p);
        h.click(p);
    }
    void hover(Point p) { h.move_to(p); }
    SectionPanelGeometry panel() const { return section_panel_geometry(app.layout); }
    Point tile(std::uint64_t i) const { return section_tile(app.layout, i).centre(); }
};
}  // namespace

TEST(SectionBandApp, ClickSelectsAndDoubleClickRenamesWhileStopped) {
    Band b;
    b.frame();
    b.click(b.tile(3));
    EXPECT_EQ(b.app.selected, 3u);
    EXPECT_TRUE(b.app.dialogs.empty());
    b.double_click(b.tile(5));
    EXPECT_EQ(b.app.selected, 5u);
    ASSERT_EQ(b.app.dialogs.size(), 1u);
    EXPECT_EQ(b.app.dialogs.back().kind, DialogKind::RenameSection);
    EXPECT_EQ(b.app.dialogs.back().text, "Bridge");
}

TEST(SectionBandApp, ClickWhilePlayingCuesTheSectionAndKeepsTheSelection) {
    Band b;
    b.app.playing = true;
    b.app.display = DisplayState::fixed_playing(1, 3, 4, {0.1f, 0.1f});
    b.frame();
    b.click(b.tile(5));
    EXPECT_EQ(b.app.selected, 1u);
    EXPECT_EQ(b.app.cue, 5u);
    EXPECT_EQ(b.app.status, "Bridge starts at the end of this bar.");
    // Clicking the section that plays cancels the jump.
    b.click(b.tile(1));
    EXPECT_EQ(b.app.cue, std::nullopt);
    EXPECT_EQ(b.app.selected, 1u);
    // A double click while playing opens no dialog.
    b.double_click(b.tile(2));
    EXPECT_TRUE(b.app.dialogs.empty());
    EXPECT_EQ(b.app.selected, 1u);
}

TEST(SectionBandApp, HoveringATileShowsItsHint) {
    Band b;
    b.frame();
    b.hover(b.tile(2));
    EXPECT_EQ(b.app.hint, tile_hint("Chorus 1"));
    b.hover(add_tile(b.app.layout, 8)->centre());
    EXPECT_EQ(b.app.hint, "Add a section after the selected one.");
}

// Each key of the panel and the add tile: what its click does to the demo song (Verse,
// four bars, selected as section 1 of 8).
TEST(SectionBandApp, KeysRunTheirActions) {
    const struct {
        const char* name;
        std::function<Rect(const Band&)> where;
        std::function<void(const App&)> check;
    } cases[] = {
        {"sec-type", [](const Band& b) { return b.panel().type_box; },
         [](const App& a) {
             EXPECT_EQ(a.menu.kind, MenuKind::SectionType);
             EXPECT_EQ(a.menu.anchor, section_panel_geometry(a.layout).type_box);
         }},
        {"bars-dn", [](const Band& b) { return b.panel().bars_down; },
         [](const App& a) { EXPECT_EQ(a.song.sections[1].bars, 3); }},
        {"bars-up", [](const Band& b) { return b.panel().bars_up; },
         [](const App& a) { EXPECT_EQ(a.song.sections[1].bars, 5); }},
        {"sec-left", [](const Band& b) { return b.panel().earlier; },
         [](const App& a) {
             EXPECT_EQ(a.selected, 0u);
             EXPECT_EQ(a.song.sections[0].kind, SectionType::Verse);
         }},
        {"sec-right", [](const Band& b) { return b.panel().later; },
         [](const App& a) {
             EXPECT_EQ(a.selected, 2u);
             EXPECT_EQ(a.song.sections[2].kind, SectionType::Verse);
         }},
        {"sec-rename", [](const Band& b) { return b.panel().rename; },
         [](const App& a) {
             ASSERT_EQ(a.dialogs.size(), 1u);
             EXPECT_EQ(a.dialogs[0].kind, DialogKind::RenameSection);
         }},
        {"sec-dup", [](const Band& b) { return b.panel().duplicate; },
         [](const App& a) {
             EXPECT_EQ(a.song.sections.size(), 9u);
             EXPECT_EQ(a.selected, 2u);
         }},
        {"sec-clear", [](const Band& b) { return b.panel().clear; },
         [](const App& a) {
             EXPECT_EQ(a.song.sections[1].steps, StepGrid{});
             EXPECT_EQ(a.status, "Removed all hits of Verse 1. Undo brings them back.");
         }},
        {"sec-del", [](const Band& b) { return b.panel().remove; },
         [](const App& a) {
             EXPECT_EQ(a.song.sections.size(), 7u);
             EXPECT_EQ(a.status, "Deleted Verse 1. Undo brings it back.");
         }},
        {"sec-add", [](const Band& b) { return *add_tile(b.app.layout, 8); },
         [](const App& a) {
             EXPECT_EQ(a.menu.kind, MenuKind::AddSection);
             EXPECT_EQ(a.menu.anchor, *add_tile(a.layout, 8));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Band b;
        b.frame();
        b.click(c.where(b).centre());
        c.check(b.app);
        EXPECT_EQ(b.app.undo.empty(), std::string_view(c.name) == "sec-type" ||
                                          std::string_view(c.name) == "sec-rename" ||
                                          std::string_view(c.name) == "sec-add");
    }
}

TEST(SectionBandApp, DisabledKeysDoNothingButShowTheirHints) {
    Band b;
    b.app.song = song_of(1);
    b.app.selected = 0;
    b.frame();
    const struct {
        Rect r;
        const char* hint;
    } keys[] = {
        {b.panel().earlier, "Move the section one place earlier in the song. (Ctrl+Left)"},
        {b.panel().later, "Move the section one place later in the song. (Ctrl+Right)"},
        {b.panel().remove, "Remove the section from the song."},
        {b.panel().bars_down, "One bar less."},
    };
    for (const auto& k : keys) {
        b.hover(k.r.centre());
        EXPECT_EQ(b.app.hint, k.hint);
        b.click(k.r.centre());
    }
    EXPECT_EQ(b.app.song.sections.size(), 1u);
    EXPECT_EQ(b.app.song.sections[0].bars, 1);
    EXPECT_TRUE(b.app.undo.empty());
    // At 16 bars "bars-up" is the one that does nothing.
    b.app.song.sections[0].bars = 16;
    b.click(b.panel().bars_up.centre());
    EXPECT_EQ(b.app.song.sections[0].bars, 16);
    // With 24 sections "Duplicate" does nothing and there is no add tile.
    b.app.song = song_of(24);
    b.frame();
    b.click(b.panel().duplicate.centre());
    EXPECT_EQ(b.app.song.sections.size(), 24u);
    EXPECT_FALSE(add_tile(b.app.layout, 24).has_value());
}

TEST(SectionBandApp, NothingReactsWhileADialogIsOpen) {
    Band b;
    b.frame();
    b.app.dialogs.push_back(Dialog::of(DialogKind::Help));
    b.hover(b.tile(3));
    EXPECT_FALSE(b.app.hint.has_value());
    b.click(b.tile(3));
    b.click(b.panel().bars_up.centre());
    EXPECT_EQ(b.app.selected, 1u);
    EXPECT_EQ(b.app.song.sections[1].bars, 4);
}

// Any window size, down to 1 x 1, with the fullest strip: no crash and only finite
// vertices in what is drawn.
TEST(SectionBandApp, TinyWindowsDrawNothingBroken) {
    Band b;
    Song full = song_of(24, 16);
    for (std::size_t i = 0; i < full.sections.size(); ++i)
        full.sections[i].name = "A rather long section name " + std::to_string(i);
    b.app.song = full;
    b.app.selected = 5;
    b.app.cue = 7;
    b.app.playing = true;
    b.app.display = DisplayState::fixed_playing(5, 15, 15, {0.5f, 0.5f});
    const WindowSize sizes[] = {{1, 1}, {2, 300}, {300, 2}, {40, 30}, {200, 120}, {500, 400}};
    for (const WindowSize s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        b.h.size = s;
        b.frame({AppHarness::moved(Point{s.width / 2, s.height / 2})});
        b.frame();
        const ImDrawData* data = b.h.driver.draw_data();
        ASSERT_NE(data, nullptr);
        for (int l = 0; l < data->CmdListsCount; ++l) {
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
                ASSERT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y));
            }
        }
    }
}
