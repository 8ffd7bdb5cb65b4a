// The section panel and the section strip.
#include "app/screen/section_band.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/app.h"
#include "app/screen_frame.h"
#include "base/text_case.h"
#include "base/text_fill.h"
#include "model/model.h"
#include "ui/layout.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace {

// HEADING_DIM colours the heading run and HEADING_VALUE its value run. HEADING_VALUE is also the
// secondary text of unselected tiles and the add tile's content while it is not hovered.
constexpr Colour HEADING_DIM = rgb(0x767882);
constexpr Colour HEADING_VALUE = rgb(0xa7aab3);
constexpr float HEADING_SPACING = 0.08f;
// own_key_fill chooses among these four fills, with KEY_DISABLED taking precedence over held and
// hovered.
constexpr Colour KEY_HELD = rgb(0x2e2e33);
constexpr Colour KEY_HOVERED = rgb(0x27272b);
constexpr Colour KEY_PLAIN = rgb(0x1d1d20);
constexpr Colour KEY_DISABLED = rgb(0x202023);
// Colours both the label and the arrow of a disabled Earlier or Later key.
constexpr Colour CONTENT_DISABLED = rgb(0x5d5f68);
constexpr Colour BARS_FILL = rgb(0x08080b);
constexpr Colour BARS_TEXT = rgb(0xe1ebf0);
// Dashed frame, 2 wide, on the tile whose index equals app.cue; it is drawn over the tile body and
// under its texts.
constexpr Colour CUE = rgb(0xf4bd5a);
constexpr Colour PROGRESS = rgb(0xf6f6f8);
constexpr Colour ADD_HOVER_FILL = rgb(0x303035);
constexpr Colour ADD_OUTLINE = rgb(0x55565f);
// The colour tile_mix pulls towards: a factor of 0 gives this colour exactly, and 1 gives the type
// colour.
constexpr Colour TILE_BASE = rgb(0x1d1d20);
constexpr Colour SELECTED_SECONDARY = rgb(0xeceef2);
constexpr Colour SELECTED_NAME = rgb(0xffffff);

// Rounds a float channel and clamps it to 0..255. Zero, negative values and NaN all give 0 because
// the comparison with NaN is false; for example 255.6 rounds to 256 and is clamped to 255.
std::uint8_t channel(float x) {
    if (!(x > 0.0f)) return 0;  // NaN too
    return static_cast<std::uint8_t>(std::fmin(std::round(x), 255.0f));
}

}  // namespace

// ---- Geometry -----------------------------------------------------------------------------

SectionPanelGeometry section_panel_geometry(const Layout& l) {
    // The label line and two key rows span margin to margin + controls_width, and each row is
    // u(24) tall. Every key is one quarter of a row, except the second quarter of row 1, which is
    // split into bars_down, bars_box and bars_up.
    SectionPanelGeometry g;
    const float s = l.section_top;
    // Centres the label line u(8) below the section top, plus half of its t(10) text size.
    g.label_y = s + l.u(8) + l.t(10) / 2.0f;
    const float r1 = l.section_content_top();
    // The second row starts u(4) below the first row's bottom.
    const float r2 = r1 + l.u(24) + l.u(4);
    const float left = l.margin;
    const float right = l.margin + l.controls_width;
    g.row1 = Rect{left, r1, right, r1 + l.u(24)};
    g.row2 = Rect{left, r2, right, r2 + l.u(24)};
    // Column i steps quarter_width + control_gap from the margin and takes only its y range from
    // the row. With margin 10, quarter 50 and gap 4, column 2 spans x 118..168.
    const auto quarter = [&](int i, const Rect& row) {
        const float x = l.margin + static_cast<float>(i) * (l.quarter_width + l.control_gap);
        return Rect{x, row.min_y, x + l.quarter_width, row.max_y};
    };
    g.type_box = quarter(0, g.row1);
    // The bars quarter holds a u(22) key at each end with a u(3) gap on each side of the box. A
    // quarter narrower than 2 × (u(22) + u(3)) leaves bars_box with no positive width, which is
    // why the drawing checks paintable.
    const Rect bars = quarter(1, g.row1);
    const float key = l.u(22);
    const float gap = l.u(3);
    g.bars_down = Rect{bars.min_x, bars.min_y, bars.min_x + key, bars.max_y};
    g.bars_box = Rect{bars.min_x + key + gap, bars.min_y, bars.max_x - key - gap, bars.max_y};
    g.bars_up = Rect{bars.max_x - key, bars.min_y, bars.max_x, bars.max_y};
    // Row 1 continues with Earlier and Later in columns 2 and 3; row 2 holds Rename, Duplicate,
    // Clear and Delete in column order.
    g.earlier = quarter(2, g.row1);
    g.later = quarter(3, g.row1);
    g.rename = quarter(0, g.row2);
    g.duplicate = quarter(1, g.row2);
    g.clear = quarter(2, g.row2);
    g.remove = quarter(3, g.row2);
    return g;
}

// The strip's slots are the Layout's; a one-row slot has the add tile's size, so a section's
// tile takes the slot's corner and the section tile size.
Rect section_tile(const Layout& l, std::uint64_t i) {
    // Every tile has size tile_width × tile_height whatever i is, so all tiles share one size; the
    // add tile (below) takes the whole slot instead.
    const Rect slot = Layout::section_tile_rect(l, i);
    return Rect::from_size(slot.min_x, slot.min_y, l.tile_width, l.tile_height);
}

// The slot at index count follows the last section. A full song has no add tile, so strip_hit
// never reports Add for it.
std::optional<Rect> add_tile(const Layout& l, std::uint64_t count) {
    if (count >= MAX_SECTIONS) return std::nullopt;
    return Layout::section_tile_rect(l, count);
}

// Both size tests fail for NaN, and infinite sizes fail isfinite. Every derived rectangle passes
// through this check before painting, because tiny windows give zero or negative sizes.
bool paintable(Rect r) {
    const float w = r.width(), h = r.height();
    return w > 0.0f && h > 0.0f && std::isfinite(w) && std::isfinite(h);
}

// Checking tile 0 is enough because section_tile gives every index the same size.
bool strip_has_room(const Layout& l) {
    return paintable(section_tile(l, 0));
}

// Reports nothing when the strip has no room, matching draw_section_strip, which then draws no
// tiles.
std::optional<StripHit> strip_hit(const Layout& l, std::uint64_t count, Point p) {
    if (!strip_has_room(l)) return std::nullopt;
    // Tiles are sensed in order and the first one under the pointer takes it.
    for (std::uint64_t i = 0; i < count; ++i) {
        if (section_tile(l, i).contains(p)) return StripHit{StripHit::Tile, i};
    }
    // The add tile is tested only after every section tile, and its hit carries count as its
    // index.
    if (const auto add = add_tile(l, count); add && add->contains(p))
        return StripHit{StripHit::Add, count};
    return std::nullopt;
}

// ---- Colours ------------------------------------------------------------------------------

Colour tile_mix(Colour c, float f) {
    // Linear interpolation per channel between the base and c, computed in float, so f outside
    // 0..1 extrapolates and channel clamps the result. For a channel of 200 over a base of 29 with
    // f 0.2: 0.2 × 171 + 29 = 63.2, which gives 63.
    const auto mix = [f](std::uint8_t ch, std::uint8_t base) {
        return channel(f * (static_cast<float>(ch) - base) + base);
    };
    return from_channels(mix(red(c), red(TILE_BASE)), mix(green(c), green(TILE_BASE)),
                         mix(blue(c), blue(TILE_BASE)));
}

// Moves each channel towards 255 by the share f: 100 with f 0.45 gives 100 + 155 × 0.45 = 169.75,
// which rounds to 170.
Colour tile_lighten(Colour c, float f) {
    const auto light = [f](std::uint8_t ch) {
        return channel(static_cast<float>(ch) + (255.0f - static_cast<float>(ch)) * f);
    };
    return from_channels(light(red(c)), light(green(c)), light(blue(c)));
}

// ---- Texts --------------------------------------------------------------------------------

std::uint32_t song_length_seconds(std::uint64_t total_bars, std::uint64_t tempo) {
    // Each bar lasts 240 / tempo seconds, so 8 bars at tempo 120 give 16 seconds.
    const float d = std::round(static_cast<float>(total_bars) * 240.0f / static_cast<float>(tempo));
    // Clamp before converting: a tempo of 0 gives infinity, 0 / 0 gives NaN.
    if (!(d > 0.0f)) return 0;
    // The float literal rounds to 2^32, so every value that the u32 cast cannot hold saturates to
    // the maximum.
    if (d >= 4294967295.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(d);
}

std::string song_summary(const Song& song) {
    // Sums the bars over all sections. Sections of 4, 4 and 8 bars at tempo 120 give "3 SECTIONS ·
    // 16 BARS · 0:32"; 125 seconds would show as "2:05".
    const std::uint64_t n = song.sections.size();
    std::uint64_t bars = 0;
    for (const Section& s : song.sections) bars += s.bars;
    const std::uint32_t d = song_length_seconds(bars, song.tempo);
    const std::uint32_t seconds = d % 60;
    // Minutes are not padded, and seconds below 10 get a leading "0". "BARS" stays plural for any
    // count.
    return fill_text("{} {} · {} BARS · {}:{}", n, n == 1 ? "SECTION" : "SECTIONS", bars, d / 60,
                     (seconds < 10 ? "0" : "") + std::to_string(seconds));
}

// Only exactly 1 takes the singular, so 0 gives "0 bars".
std::string bars_text(std::uint64_t bars) {
    return fill_text(bars == 1 ? "{} bar" : "{} bars", bars);
}

namespace {
// The bar counted from 1, without wrapping past the largest number.
std::uint64_t bar_number(std::uint64_t bar) {
    return bar == std::numeric_limits<std::uint64_t>::max() ? bar : bar + 1;
}
}  // namespace

std::string tile_bars_line(std::uint64_t bars, std::optional<std::uint64_t> playing_bar) {
    // playing_bar counts from 0, so bar 2 of a 4-bar section reads "bar 3/4".
    if (playing_bar) return fill_text("bar {}/{}", bar_number(*playing_bar), bars);
    return bars_text(bars);
}

std::string tile_bars_number(std::uint64_t bars, std::optional<std::uint64_t> playing_bar) {
    return std::to_string(playing_bar ? bar_number(*playing_bar) : bars);
}

float tile_progress(std::uint64_t bar, std::uint64_t step, std::uint64_t bars) {
    // The step counts sixteenths of a bar, and the current step counts as already played. Bar 1,
    // step 7 of 4 bars gives (1 + 8/16) / 4 = 0.375, and the last step of the last bar gives
    // exactly 1. A bar count of 0 gives infinity, which fmin caps at 1.
    const float p = (static_cast<float>(bar) + (static_cast<float>(step) + 1.0f) / 16.0f) /
                    static_cast<float>(bars);
    if (!(p > 0.0f)) return 0.0f;  // NaN (no bars) too
    return std::fmin(p, 1.0f);
}

// fill_text puts the label in place of the braces.
std::string tile_hint(std::string_view label) {
    return fill_text(
        "{}: click to show its steps. Double-click to rename. While the song plays, a click "
        "changes to it at the end of the bar.",
        label);
}

// ---- Dashes -------------------------------------------------------------------------------

std::vector<std::vector<Point>> dashed_outline(Rect r, float dash, float gap) {
    // Returns one open polyline per dash. The result is empty for an unpaintable rectangle, a
    // non-positive dash, a negative or NaN gap, or an infinite period; these checks guarantee the
    // loop below always advances and ends.
    std::vector<std::vector<Point>> dashes;
    const float w = r.width(), h = r.height();
    if (!paintable(r) || !(dash > 0.0f) || !(gap >= 0.0f) || !std::isfinite(dash + gap))
        return dashes;
    const Point corners[5] = {{r.min_x, r.min_y},
                              {r.max_x, r.min_y},
                              {r.max_x, r.max_y},
                              {r.min_x, r.max_y},
                              {r.min_x, r.min_y}};
    // Cumulative perimeter lengths: a 10 × 4 rectangle gives {10, 14, 24, 28}.
    const float ends[4] = {w, w + h, 2 * w + h, 2 * (w + h)};  // distance at each corner
    const float perimeter = ends[3];
    // The point at distance d along the outline.
    const auto at = [&](float d) {
        for (int side = 0; side < 4; ++side) {
            // A distance exactly on a corner belongs to the earlier side. Side 3 takes anything
            // left over, so the lambda always lands on the outline.
            if (d <= ends[side] || side == 3) {
                const float start = side == 0 ? 0.0f : ends[side - 1];
                const float len = ends[side] - start;
                const float t = len > 0.0f ? std::clamp((d - start) / len, 0.0f, 1.0f) : 0.0f;
                const Point a = corners[side], b = corners[side + 1];
                return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            }
        }
        return corners[0];
    };
    // A new dash starts every dash + gap, and the last one is cut at the perimeter. For 10 × 4
    // with dash 3 and gap 3, dashes start at 0, 6, 12, 18 and 24. The dash from 12 to 15 passes
    // the corner at 14 and keeps it as its middle point.
    for (float d = 0.0f; d < perimeter; d += dash + gap) {
        const float end = std::fmin(d + dash, perimeter);
        std::vector<Point> path{at(d)};
        for (int side = 0; side < 3; ++side)
            if (ends[side] > d && ends[side] < end) path.push_back(corners[side + 1]);
        path.push_back(at(end));
        dashes.push_back(std::move(path));
    }
    return dashes;
}

// ---- Drawing ------------------------------------------------------------------------------

namespace {

void paint_dashes(const Painter& p, Rect r, float dash, float gap, float width, Colour colour) {
    for (const std::vector<Point>& path : dashed_outline(r, dash, gap))
        stroke_path(p, path, false, width, colour);
}

// An outline centred on the rectangle's edge (half of it outside), for the glow and the
// selection frame around a tile.
void stroke_around(const Painter& p, Rect r, float radius, float width, Colour colour) {
    // The radius grows by the same half width, keeping the stroke's corners concentric with r's.
    stroke_rect(p, r.grown(width / 2.0f), radius + width / 2.0f, width, colour);
}

// Fill of a panel key drawn here (type box, earlier, later) by its state.
Colour own_key_fill(const Response& flags, bool enabled) {
    // A disabled key shows KEY_DISABLED even while it is held or hovered.
    if (!enabled) return KEY_DISABLED;
    if (flags.held) return KEY_HELD;
    if (flags.hovered) return KEY_HOVERED;
    return KEY_PLAIN;
}

void paint_own_key(const Painter& p, const Layout& l, Rect r, Colour fill) {
    paint_rounded_cell(p, r, l.scale, fill, OUTLINE, 13.0f / 255.0f);
}

// "HEADING · " in the dim colour, then the value, vertically centred on y.
void paint_heading(App& app, const Painter& p, float x, float y, std::string_view heading,
                   std::string_view value) {
    // Both runs go into one block, so the value follows the heading directly. Infinite width means
    // the text never wraps.
    const TextRun runs[] = {{heading, FontStyle::Bold, HEADING_DIM},
                            {value, FontStyle::Bold, HEADING_VALUE}};
    const TextBlock block = layout_text_runs(*app.fonts, runs, app.layout.t(10), INFINITY,
                                             std::nullopt, HEADING_SPACING);
    paint_text_block(p, block, Point{x, y - block.height / 2.0f});
}

// An open line of three points: a chevron or an arrow head.
void paint_tick(const Painter& p, Point a, Point b, Point c, float width, Colour colour) {
    const Point pts[] = {a, b, c};
    stroke_path(p, pts, false, width, colour);
}

// The key is always drawn enabled but takes input only when the frame allows it. A click queues
// SectionTypeMenu carrying the box as its anchor.
void draw_type_box(App& app, ScreenFrame& f, Rect r) {
    const Layout& l = app.layout;
    const Response flags = widget_response(f.ui, text_id("sec-type"), r, f.input_allowed);
    paint_own_key(f.painter, l, r, own_key_fill(flags, true));
    const SectionType kind = app.selected_section().kind;
    const float yc = (r.min_y + r.max_y) / 2.0f;
    const float side = l.u(8);
    // The swatch's top is rounded, and the type name starts u(6) after the swatch.
    const Rect swatch = Rect::from_size(r.min_x + l.u(7), std::round(yc - side / 2.0f), side, side);
    fill_rect(f.painter, swatch, l.u(2), rgb(section_type_colour(kind)));
    paint_text(f.painter, swatch.max_x + l.u(6), yc, ALIGN_LEFT_CENTRE, section_type_name(kind),
               FontStyle::Regular, l.t(11.5), TEXT_BRIGHT);
    // One layout unit, which scales the chevron and its stroke; the middle point lies below the
    // two ends, so the chevron points down.
    const float k = l.u(10) / 10.0f;
    const float xc = r.max_x - l.u(7) - l.u(5);
    paint_tick(f.painter, {xc - 3 * k, yc - 1.5f * k}, {xc, yc + 1.5f * k},
               {xc + 3 * k, yc - 1.5f * k}, 1.6f * k, TEXT_BRIGHT);
    if (flags.hovered) app.hint = "The type of the selected section.";
    if (flags.clicked) {
        Action a = Action::of(ActionKind::SectionTypeMenu);
        a.anchor = r;
        app.actions.push_back(a);
    }
}

// The box only displays the count and a hint; the count changes through the bars_down and bars_up
// keys.
void draw_bars_box(App& app, ScreenFrame& f, Rect r) {
    const Layout& l = app.layout;
    fill_rect(f.painter, r, l.u(4), BARS_FILL);
    stroke_rect(f.painter, r, l.u(4), 1.0f, OUTLINE);
    const Point c = r.centre();
    paint_text(f.painter, c.x, c.y, ALIGN_CENTRE, bars_text(app.selected_section().bars),
               FontStyle::MonoBold, l.t(11), BARS_TEXT);
    if (widget_response(f.ui, text_id("bars"), r, f.input_allowed).hovered)
        app.hint = "How many bars the section plays in the song, 1 to 16.";
}

// "Earlier" (arrow before the label, pointing left) or "Later" (arrow after, pointing right).
void draw_move_key(App& app, ScreenFrame& f, Rect r, bool later, bool enabled) {
    // Both widgets share one rectangle. The key takes input only when enabled and the "hint"
    // widget only when disabled, so a disabled key still shows its hint on hover.
    const Layout& l = app.layout;
    const std::string_view id = later ? "sec-right" : "sec-left";
    const Response flags = widget_response(f.ui, text_id(id), r, enabled && f.input_allowed);
    const Response hint_flags = widget_response(f.ui, IdBuilder().text(id).text("hint").id(), r,
                                                !enabled && f.input_allowed);
    paint_own_key(f.painter, l, r, own_key_fill(flags, enabled));
    const Colour content = enabled ? TEXT_BRIGHT : CONTENT_DISABLED;
    const std::string_view label = later ? "Later" : "Earlier";
    const float size = l.t(11.5);
    const float w = text_width(*app.fonts, label, FontStyle::Regular, size);
    const float slot = l.u(10), gap = l.u(6);
    const float yc = (r.min_y + r.max_y) / 2.0f;
    // The arrow slot, gap and label form one group, centred on the key and rounded. Earlier puts
    // the slot first and Later puts the label first.
    const float gx = std::round(r.centre().x - (slot + w + gap) / 2.0f);
    const float label_x = later ? gx : gx + slot + gap;
    // The centre of the arrow's slot.
    const float ax = (later ? gx + w + gap : gx) + slot / 2.0f;
    paint_text(f.painter, label_x, yc, ALIGN_LEFT_CENTRE, label, FontStyle::Regular, size, content);
    const float k = l.u(10) / 10.0f;
    const float dir = later ? 1.0f : -1.0f;  // where the arrow points
    // dir flips the arrow head, so its tip lies 1.5k on the side it points to.
    paint_tick(f.painter, {ax - dir * 1.5f * k, yc - 3 * k}, {ax + dir * 1.5f * k, yc},
               {ax - dir * 1.5f * k, yc + 3 * k}, 1.6f * k, content);
    if (flags.hovered || hint_flags.hovered) {
        app.hint = later ? "Move the section one place later in the song. (Ctrl+Right)"
                         : "Move the section one place earlier in the song. (Ctrl+Left)";
    }
    // Only the enabled key's response can queue the move.
    if (flags.clicked)
        app.actions.push_back(
            Action::of(later ? ActionKind::MoveSectionLater : ActionKind::MoveSectionEarlier));
}

// One key_button of the panel: queues `action` when clicked.
void panel_key(App& app, ScreenFrame& f, std::string_view id, Rect r, std::string_view label,
               FontStyle style, float size, bool enabled, std::string_view hint, Action action) {
    // An unpaintable key gets no widget this frame, so it can be neither hovered nor clicked.
    if (!paintable(r)) return;
    if (key_button(f.ui, f.painter, app.hint, id, r, label, style, size, false, enabled,
                   f.input_allowed, hint, app.layout.scale)
            .clicked)
        app.actions.push_back(action);
}

}  // namespace

// The heading is always painted. Enabled rules: bars down from 2 and bars up below MAX_BARS,
// Earlier unless first, Later unless last, Duplicate below MAX_SECTIONS, and Delete only with at
// least two sections, so this key cannot remove the last one.
void draw_section_panel(App& app, ScreenFrame& f) {
    const Layout& l = app.layout;
    const SectionPanelGeometry g = section_panel_geometry(l);
    const std::size_t row = app.selected_index();
    const std::uint64_t n = app.song.sections.size();
    // The selected section's label, upper-cased.
    paint_heading(app, f.painter, l.margin, g.label_y, "SECTION · ",
                  unicode_upper(section_label(app.song, row)));
    // Only the type box is checked here; panel keys check themselves and the bars box is checked
    // separately.
    if (!paintable(g.type_box)) return;  // a window too small for the keys

    draw_type_box(app, f, g.type_box);
    // Actions are only queued, so every key in this frame sees the bar count as it was when drawn.
    const std::uint8_t bars = app.selected_section().bars;
    panel_key(app, f, "bars-dn", g.bars_down, "\u2212", FontStyle::MonoBold, 14, bars >= 2,
              "One bar less.", Action::nudge_bars(-1));
    if (paintable(g.bars_box)) draw_bars_box(app, f, g.bars_box);
    panel_key(app, f, "bars-up", g.bars_up, "+", FontStyle::MonoBold, 14, bars < MAX_BARS,
              "One bar more.", Action::nudge_bars(+1));
    // Both move keys are drawn every frame, and the enabled flag decides which of their two
    // widgets takes input.
    draw_move_key(app, f, g.earlier, false, app.selected > 0);
    draw_move_key(app, f, g.later, true, app.selected + 1 < n);

    panel_key(app, f, "sec-rename", g.rename, "Rename", FontStyle::Regular, 11.5f, true,
              "Give the section its own name. (F2)", Action::of(ActionKind::RenameSection));
    panel_key(app, f, "sec-dup", g.duplicate, "Duplicate", FontStyle::Regular, 11.5f,
              n < MAX_SECTIONS, "Add a copy of the section after it. (Ctrl+D)",
              Action::of(ActionKind::DuplicateSection));
    panel_key(app, f, "sec-clear", g.clear, "Clear", FontStyle::Regular, 11.5f, true,
              "Remove all hits of the section.", Action::of(ActionKind::ClearSection));
    panel_key(app, f, "sec-del", g.remove, "Delete", FontStyle::Regular, 11.5f, n >= 2,
              "Remove the section from the song.", Action::of(ActionKind::DeleteSection));
}

namespace {

// The body of a tile that is not selected: a tint of its type colour and a stripe on top.
void paint_plain_tile(const Painter& p, const Layout& l, Rect r, Colour type, bool hovered) {
    // The stripe is inset 1 inside the outline and rounded only on top, with radius − 1 so it fits
    // inside the outline's corner.
    const float radius = l.u(5);
    fill_rect(p, r, radius, tile_mix(type, hovered ? 0.32f : 0.2f));
    stroke_rect(p, r, radius, 1.0f, OUTLINE);
    const Rect stripe{r.min_x + 1, r.min_y + 1, r.max_x - 1, r.min_y + 1 + l.u(3)};
    if (paintable(stripe)) fill_rect(p, stripe, radius - 1, type, CORNERS_TOP);
}

// The selected tile: a glow, a brighter body with a gradient, a light stripe and a frame.
void paint_selected_tile(const Painter& p, const Layout& l, Rect r, Colour type, bool h) {
    // Painted back to front: three glow strokes (widest and faintest first), body, gradient, top
    // band, stripe, then the frame. Glow widths follow the layout scale but never drop below scale
    // 1.
    const float radius = l.u(5);
    const Rect around = r.grown(1.0f);
    const float s = std::fmax(l.scale, 1.0f);
    // channel turns each alpha into a byte, so 0.10 × 255 = 25.5 becomes 26.
    const float glow_alpha[] = {0.10f, 0.16f, 0.22f};
    const float glow_width[] = {4.0f, 2.5f, 1.5f};
    for (int i = 0; i < 3; ++i)
        stroke_around(p, around, radius + 1, glow_width[i] * s,
                      with_alpha(type, channel(glow_alpha[i] * 255.0f)));
    const Colour body = tile_mix(type, h ? 0.42f : 0.36f);
    fill_rect(p, r, radius, body);
    const Colour top = tile_mix(type, h ? 0.6664f : 0.6064f);
    const float inset = 0.6f * radius;
    const Rect gradient{r.min_x + 1, r.min_y + inset, r.max_x - 1, r.max_y - inset};
    // A vertical gradient from the top colour down to the body colour, drawn on the ImGui list
    // directly. It needs a draw list, and the 1-high line fills its top edge with the top colour.
    if (p.list && paintable(gradient)) {
        p.list->AddRectFilledMultiColor({gradient.min_x, gradient.min_y},
                                        {gradient.max_x, gradient.max_y}, top, top, body, body);
        fill_rect(p, Rect{gradient.min_x, gradient.min_y, gradient.max_x, gradient.min_y + 1}, 0.0f,
                  top);
    }
    // The top band, radius + 1 tall and rounded on top, covers the body's upper corners above the
    // gradient.
    fill_rect(p, Rect{r.min_x, r.min_y, r.max_x, r.min_y + radius + 1}, radius,
              tile_mix(type, h ? 0.7f : 0.64f), CORNERS_TOP);
    const Rect stripe{r.min_x + 1, r.min_y + 1, r.max_x - 1, r.min_y + 1 + radius};
    if (paintable(stripe)) fill_rect(p, stripe, radius - 1, tile_lighten(type, 0.45f), CORNERS_TOP);
    // The frame goes last and is centred on the edge of the rectangle grown by 1, so it sits over
    // everything else.
    stroke_around(p, around, radius + 1, 2.0f, tile_lighten(type, 0.38f));
}

// The name and the bar count (or the playing bar) of a tile.
void paint_tile_texts(App& app, const Painter& p, Rect r, std::size_t i, bool selected,
                      std::optional<std::uint64_t> playing_bar) {
    // A one-row tile puts the fitted name above the bar line. A two-row tile puts the name and a
    // right-aligned number on one line.
    const Layout& l = app.layout;
    const Section& section = app.song.sections[i];
    const Colour secondary = selected ? SELECTED_SECONDARY : HEADING_VALUE;
    const Colour name = selected ? SELECTED_NAME : TEXT_BRIGHT;
    const std::string label = section_label(app.song, i);
    // A tile too small for its texts cuts them at its edges.
    if (p.list) p.list->PushClipRect({r.min_x, r.min_y}, {r.max_x, r.max_y}, true);
    if (!l.two_rows) {
        paint_fitted_text(p, r.min_x + l.u(6), r.min_y + l.u(20.5f), ALIGN_LEFT_CENTRE, label,
                          FontStyle::Semibold, l.t(12), r.width() - l.u(6) - l.u(5), 0.75f, name);
        paint_text(p, r.min_x + l.u(6), r.min_y + l.u(35.5f), ALIGN_LEFT_CENTRE,
                   tile_bars_line(section.bars, playing_bar), FontStyle::Mono, l.t(10.5),
                   secondary);
    } else {
        // Centres the line in the part of the tile below its u(3) stripe.
        const float yc = (r.min_y + l.u(3) + r.max_y) / 2.0f;
        // The number is painted first because its rectangle gives the name's right limit, u(4)
        // before it.
        const Rect number = paint_text(p, r.max_x - l.u(5), yc, ALIGN_RIGHT_CENTRE,
                                       tile_bars_number(section.bars, playing_bar), FontStyle::Mono,
                                       l.t(10.5), secondary);
        const float left = r.min_x + l.u(6);
        paint_fitted_text(p, left, yc, ALIGN_LEFT_CENTRE, label, FontStyle::Semibold, l.t(11.5),
                          number.min_x - l.u(4) - left, 1.0f, name);
    }
    if (p.list) p.list->PopClipRect();
}

void draw_add_tile(App& app, ScreenFrame& f, Rect r) {
    const Layout& l = app.layout;
    const Response flags = widget_response(f.ui, text_id("sec-add"), r, f.input_allowed);
    if (flags.hovered) fill_rect(f.painter, r, l.u(5), ADD_HOVER_FILL);
    const Colour content = flags.hovered ? TEXT_BRIGHT : HEADING_VALUE;
    const Colour outline = flags.hovered ? HEADING_VALUE : ADD_OUTLINE;
    // Shrinking by half the 1-wide stroke keeps the dashes inside the tile.
    paint_dashes(f.painter, r.shrunk(0.5f), l.u(3), l.u(3), 1.0f, outline);
    // A plus sign with u(5) arms around the rounded centre; a click queues AddSectionMenu anchored
    // at the tile.
    const Point c{std::round((r.min_x + r.max_x) / 2.0f), std::round((r.min_y + r.max_y) / 2.0f)};
    const float arm = l.u(5);
    line(f.painter, {c.x - arm, c.y}, {c.x + arm, c.y}, l.u(1.5f), content);
    line(f.painter, {c.x, c.y - arm}, {c.x, c.y + arm}, l.u(1.5f), content);
    if (flags.hovered) app.hint = "Add a section after the selected one.";
    if (flags.clicked) {
        Action a = Action::of(ActionKind::AddSectionMenu);
        a.anchor = r;
        app.actions.push_back(a);
    }
}

}  // namespace

void draw_section_strip(App& app, ScreenFrame& f) {
    const Layout& l = app.layout;
    const SectionPanelGeometry g = section_panel_geometry(l);
    // The summary sits at the step columns on the same label line as the panel heading.
    paint_heading(app, f.painter, l.steps_x(), g.label_y, "SONG · ", song_summary(app.song));

    const std::uint64_t n = app.song.sections.size();
    // With no room, only the summary line is drawn: no tiles, no add tile, no hints or clicks.
    if (!strip_has_room(l)) return;
    // Index 0 of the playhead is the section, 1 the bar and 2 the step, as used below.
    const auto playhead = app.playhead_display();
    for (std::uint64_t i = 0; i < n; ++i) {
        const Rect r = section_tile(l, i);
        const Response flags = widget_response(f.ui, indexed_id("chip", i), r, f.input_allowed);
        const bool selected = i == app.selected;
        const Colour type = rgb(section_type_colour(app.song.sections[i].kind));
        if (selected) {
            paint_selected_tile(f.painter, l, r, type, flags.hovered);
        } else {
            paint_plain_tile(f.painter, l, r, type, flags.hovered);
        }
        if (app.cue == i) paint_dashes(f.painter, r.shrunk(0.5f), l.u(4), l.u(4), 2.0f, CUE);
        // Only the section the playhead is in shows a bar number and a progress bar.
        const bool playing = playhead && (*playhead)[0] == i;
        paint_tile_texts(app, f.painter, r, i, selected,
                         playing ? std::optional<std::uint64_t>((*playhead)[1]) : std::nullopt);
        if (playing) {
            // An unselected tile insets the bar by 1 to stay inside its 1-wide outline; the
            // selected tile's frame lies outside r.
            const float e = selected ? 0.0f : 1.0f;
            const float th = l.two_rows ? l.u(2) : l.u(4);
            const float p =
                tile_progress((*playhead)[1], (*playhead)[2], app.song.sections[i].bars);
            const float x0 = r.min_x + e;
            // With p 0.375 on a 100-wide unselected tile, the bar spans 98 × 0.375 = 36.75 from
            // x0.
            const Rect bar{x0, r.max_y - e - th, x0 + p * ((r.max_x - e) - x0), r.max_y - e};
            // A progress of 0 gives a zero-width bar, which is skipped.
            if (paintable(bar)) fill_rect(f.painter, bar, 0.0f, PROGRESS);
        }
        if (flags.hovered) app.hint = tile_hint(section_label(app.song, i));
        // A double click is checked first, so a frame that reports both queues only
        // SectionDoubleClick.
        if (flags.double_clicked) {
            app.actions.push_back(Action::with_index(ActionKind::SectionDoubleClick, i));
        } else if (flags.clicked) {
            app.actions.push_back(Action::with_index(ActionKind::SelectSection, i));
        }
    }
    // The add tile also needs a paintable slot, since its slot size can differ from a tile's.
    if (const auto add = add_tile(l, n); add && paintable(*add)) draw_add_tile(app, f, *add);
}
