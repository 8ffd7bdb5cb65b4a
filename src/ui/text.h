// Text on the window: lays text out with the baked fonts and paints it into a draw list.
// Every call lays its text out anew; nothing is kept between calls. UI thread, inside a
// frame.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/geometry.h"
#include "ui/fonts.h"
#include "ui/text_layout.h"

struct ImDrawList;

// Where shapes and text go: a draw list (with its clip rectangle) and the fonts.
struct Painter {
    ImDrawList* list = nullptr;
    Fonts* fonts = nullptr;
};

// Where a point lies on the text: 0 its left (top) edge, 1 its centre, 2 its right
// (bottom) edge. The horizontal alignment comes first.
struct Alignment {
    std::uint8_t horizontal = 0;
    std::uint8_t vertical = 0;
};
inline constexpr Alignment ALIGN_LEFT_TOP{0, 0};
inline constexpr Alignment ALIGN_LEFT_CENTRE{0, 1};
inline constexpr Alignment ALIGN_CENTRE{1, 1};
inline constexpr Alignment ALIGN_RIGHT_CENTRE{2, 1};

// The top-left corner of a w x h block placed at (x, y) with an alignment.
Point aligned_top_left(float x, float y, Alignment align, float w, float h);

// Lays runs out with the baked fonts (see layout_text_runs in text_layout.h).
TextBlock layout_text_runs(Fonts& fonts, std::span<const TextRun> runs, float size,
                           float wrap_width, std::optional<float> line_height,
                           float letter_spacing);
// Paints a laid-out block with its top-left corner at `top_left`. Each run starts on a
// whole pixel and its letters follow at their exact advances, so that the gaps between
// letters stay even wherever the block is placed.
void paint_text_block(const Painter& painter, const TextBlock& block, Point top_left);

// One line of text placed by its alignment at (x, y); returns the rectangle it occupies.
// Never cuts or wraps (a "\n" still starts a new line).
Rect paint_text(const Painter& painter, float x, float y, Alignment align, std::string_view text,
                FontStyle style, float size, Colour colour);
// Width of the text laid out on one line.
float text_width(Fonts& fonts, std::string_view text, FontStyle style, float size);
// paint_text after fitting the text into max_width: shrinking it down to
// min_size_factor x size in steps of 0.25, then cutting it with "…".
Rect paint_fitted_text(const Painter& painter, float x, float y, Alignment align,
                       std::string_view text, FontStyle style, float size, float max_width,
                       float min_size_factor, Colour colour);
