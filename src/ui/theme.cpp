/*
 * Converts the theme's colours and corner masks into the toolkit's types and draws every shape
 * through the Painter's draw list; each shape painter returns without drawing when the painter has
 * no list. Key cells are painted in two steps: key_cell_look picks the colours for the cell's
 * state, then paint_rounded_cell draws the fill, an inside stroke and a top highlight, and
 * paint_key_cell hands back the text colour. dim_colour pulls each channel half-way towards the
 * colour's weighted grey before scaling it.
 */
#include "ui/theme.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "ui/layout.h"

namespace {

ImVec2 v(Point p) {
    return {p.x, p.y};
}

ImVec4 colour_vec(Colour c) {
    return {red(c) / 255.0f, green(c) / 255.0f, blue(c) / 255.0f, alpha(c) / 255.0f};
}

ImDrawFlags corner_flags(std::uint8_t corners) {
    // With no corner bit set this returns RoundCornersNone explicitly, because a flags value of 0
    // means the toolkit's default, which rounds all four corners.
    if ((corners & CORNERS_ALL) == 0) return ImDrawFlags_RoundCornersNone;
    ImDrawFlags f = 0;
    if (corners & CORNER_TOP_LEFT) f |= ImDrawFlags_RoundCornersTopLeft;
    if (corners & CORNER_TOP_RIGHT) f |= ImDrawFlags_RoundCornersTopRight;
    if (corners & CORNER_BOTTOM_RIGHT) f |= ImDrawFlags_RoundCornersBottomRight;
    if (corners & CORNER_BOTTOM_LEFT) f |= ImDrawFlags_RoundCornersBottomLeft;
    return f;
}

// A channel value from a float: rounded, clamped to 0..255, 0 for NaN.
std::uint8_t channel(float x) {
    // One test catches negatives, zero and NaN alike; the min before the cast keeps values above
    // 255 from overflowing the byte.
    if (!(x > 0.0f)) return 0;
    return static_cast<std::uint8_t>(std::min(std::round(x), 255.0f));
}

}  // namespace

void apply_visuals(ImGuiStyle& style) {
    ImGui::StyleColorsDark(&style);
    style.Colors[ImGuiCol_TextSelectedBg] = colour_vec(AMBER_DEEP);
    style.Colors[ImGuiCol_NavHighlight] = colour_vec(WHITE);
}

Colour dim_colour(Colour c, float factor) {
    const float r = red(c), g = green(c), b = blue(c);
    // Example, pure red (255, 0, 0) at factor 1: the grey is 54.2, red becomes (200.8 x 0.5 +
    // 54.2) = 154.6 -> 155, green and blue become 27.1 -> 27.
    const float luma = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const auto dim = [&](float x) { return channel(((x - luma) * 0.5f + luma) * factor); };
    return from_channels(dim(r), dim(g), dim(b));
}

void dim_palette(Palette& out, const Palette& in, float factor) {
    for (std::size_t i = 0; i < PALETTE_SIZE; ++i) out[i] = dim_colour(in[i], factor);
}

void fill_rect(const Painter& p, Rect r, float radius, Colour fill, std::uint8_t corners) {
    if (!p.list) return;
    p.list->AddRectFilled({r.min_x, r.min_y}, {r.max_x, r.max_y}, fill, radius,
                          corner_flags(corners));
}

void stroke_rect(const Painter& p, Rect r, float radius, float width, Colour colour,
                 std::uint8_t corners) {
    if (!p.list || width <= 0.0f) return;
    // The path is inset by half the width so the stroke, which straddles its path, stays inside r;
    // for width 1 on 0..10 the path runs 0.5..9.5. The radius shrinks by the same amount so the
    // stroke's outer edge follows the fill's corner.
    const float h = width * 0.5f;
    p.list->PathRect({r.min_x + h, r.min_y + h}, {r.max_x - h, r.max_y - h},
                     std::max(radius - h, 0.0f), corner_flags(corners));
    p.list->PathStroke(colour, ImDrawFlags_Closed, width);
}

void line(const Painter& p, Point a, Point b, float width, Colour colour) {
    if (!p.list) return;
    p.list->PathLineTo(v(a));
    p.list->PathLineTo(v(b));
    p.list->PathStroke(colour, 0, width);
}

void stroke_path(const Painter& p, std::span<const Point> points, bool closed, float width,
                 Colour colour) {
    // Fewer than two points have nothing to stroke; fill_convex below needs at least three.
    if (!p.list || points.size() < 2) return;
    for (Point pt : points) p.list->PathLineTo(v(pt));
    p.list->PathStroke(colour, closed ? ImDrawFlags_Closed : 0, width);
}

void fill_convex(const Painter& p, std::span<const Point> points, Colour colour) {
    if (!p.list || points.size() < 3) return;
    for (Point pt : points) p.list->PathLineTo(v(pt));
    p.list->PathFillConvex(colour);
}

void fill_circle(const Painter& p, Point centre, float radius, Colour colour) {
    // The toolkit turns the radius into an index of its segment-count table: a radius
    // that is not a finite number would read far outside it.
    if (!p.list || !(radius > 0.0f) || !std::isfinite(radius)) return;
    p.list->AddCircleFilled(v(centre), radius, colour);
}

std::uint8_t highlight_alpha(float opacity) {
    // std::clamp passes a NaN through; channel() turns it into 0.
    return channel(std::clamp(opacity, 0.0f, 1.0f) * 255.0f);
}

void paint_rounded_cell(const Painter& p, Rect r, float scale, Colour fill, Colour stroke,
                        float highlight) {
    // The radius is a design length, so it grows with the window's scale.
    const float radius = design_length(5, scale);
    fill_rect(p, r, radius, fill);
    stroke_rect(p, r, radius, 1.0f, stroke);
    // The highlight sits 1.5 pixels below the top and is inset by the radius at both ends, so it
    // stays on the flat part between the rounded corners.
    line(p, {r.min_x + radius, r.min_y + 1.5f}, {r.max_x - radius, r.min_y + 1.5f}, 1.0f,
         white_alpha(highlight_alpha(highlight)));
}

KeyCellLook key_cell_look(const Response& flags, bool selected, bool enabled) {
    // Selected is tested first, so a selected key keeps the amber look even when it is disabled.
    if (selected) return {AMBER, AMBER_DEEP, 89, TEXT_ON_AMBER};
    if (!enabled) return {KEY_DISABLED_FILL, OUTLINE, KEY_HIGHLIGHT_ALPHA, KEY_DISABLED_TEXT};
    if (flags.held) return {KEY_HELD_FILL, OUTLINE, KEY_HIGHLIGHT_ALPHA, TEXT_BRIGHT};
    if (flags.hovered) return {KEY_HOVERED_FILL, OUTLINE, KEY_HIGHLIGHT_ALPHA, TEXT_BRIGHT};
    return {KEY_FILL, OUTLINE, KEY_HIGHLIGHT_ALPHA, TEXT_BRIGHT};
}

Colour paint_key_cell(const Painter& p, Rect r, float scale, const Response& flags, bool selected,
                      bool enabled) {
    const KeyCellLook look = key_cell_look(flags, selected, enabled);
    // The byte becomes an opacity again because paint_rounded_cell takes 0..1 and turns it back
    // through highlight_alpha: 13 / 255 x 255 rounds to 13.
    paint_rounded_cell(p, r, scale, look.fill, look.stroke, look.highlight_alpha / 255.0f);
    return look.text;
}
