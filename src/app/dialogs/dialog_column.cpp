/*
 * Lays out and paints the items of a dialog body, each placed at the column's running y and then
 * moving it down. Every item calls begin_item first and adds the same height whether or not
 * `paint` is set, so the measuring pass gives the exact body height the drawing pass then uses.
 * Text items lay out their runs in both passes because their height depends on wrapping. Pure
 * boxes, such as the key table, the product word and headings, add a fixed height and paint only
 * when drawing. The step picture and its cached palettes serve dialogs that show a grid cell.
 */
#include "app/dialogs/dialog_column.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/screen/track_grid.h"
#include "ui/drum_icons.h"
#include "ui/text_layout.h"

namespace {

constexpr float PRODUCT_SPACING = -0.02f;

// Bold dim text at t(10), with no wrap width and the default line height; used for headings and
// for non-cap table keys.
TextBlock heading_block(const DialogColumn& c, std::string_view text) {
    const TextRun run[] = {{text, FontStyle::Bold, TEXT_DIM}};
    return layout_text_runs(*c.painter.fonts, run, c.t(10), INFINITY, std::nullopt,
                            HEADING_SPACING);
}

}  // namespace

void DialogColumn::begin_item() {
    // Because both passes start with `first` set, both put the same gaps between items. The top of
    // the body gets no gap.
    if (!first) y += u(10);
    first = false;
}

float paragraph_line_height(float size) {
    // For example, size 12 gives 1.45 × 12 = 17.4, which rounds to 17.
    return std::round(LINE_HEIGHT_FACTOR * size);
}

void column_product_word(DialogColumn& c) {
    c.begin_item();
    // The band's height is added even in the measuring pass. The word is centred vertically in it,
    // using the laid-out block's height.
    const float band = c.u(36);
    if (c.paint) {
        const TextRun runs[] = {{"Puls", FontStyle::Black, TEXT_BRIGHT},
                                {"ewick", FontStyle::Black, AMBER}};
        const TextBlock block = layout_text_runs(*c.painter.fonts, runs, c.t(34), INFINITY,
                                                 std::nullopt, PRODUCT_SPACING);
        paint_text_block(c.painter, block, Point{c.x, c.y + (band - block.height) / 2.0f});
    }
    c.y += band;
}

float column_heading(DialogColumn& c, std::string_view text) {
    c.begin_item();
    const float h = c.u(10);
    if (c.paint) {
        const TextBlock block = heading_block(c, text);
        // The text block is centred on the middle of the u(10) slot, y + u(5).
        paint_text_block(c.painter, block, Point{c.x, c.y + c.u(5) - block.height / 2.0f});
    }
    c.y += h;
    return h;
}

void column_paragraph(DialogColumn& c, std::string_view text, bool warning) {
    c.begin_item();
    const float size = c.t(12);
    const TextRun run[] = {{text, FontStyle::Regular, warning ? AMBER_LIGHT : TEXT_SOFT}};
    // The block is laid out in both passes because the wrapped height advances y.
    const TextBlock block =
        layout_text_runs(*c.painter.fonts, run, size, c.width, paragraph_line_height(size), 0.0f);
    if (c.paint) paint_text_block(c.painter, block, Point{c.x, c.y});
    // A short or empty paragraph still takes u(18).
    c.y += std::max(std::round(block.height), c.u(18));
}

void column_text(DialogColumn& c, std::span<const TextRun> runs, float design_size) {
    c.begin_item();
    const float size = c.t(design_size);
    // This is the width that holds u(448) at size 13, scaled in proportion to the design size. For
    // example, design size 13 at scale 1.5 gives round(448 × 1.5) = 672. It is never below 1.
    const float measure = std::max(std::round(design_size * 448.0f / 13.0f * c.scale), 1.0f);
    const TextBlock block =
        layout_text_runs(*c.painter.fonts, runs, size, std::min(c.width, measure),
                         paragraph_line_height(size), 0.0f);
    if (c.paint) paint_text_block(c.painter, block, Point{c.x, c.y});
    c.y += std::round(block.height);
}

float key_table_height(std::size_t rows, float scale) {
    if (rows == 0) return 0.0f;
    const float row = design_length(20, scale);
    const float gap = design_length(5, scale);
    // There are gaps only between rows. For example, 4 rows take 4·row + 3·gap. The values come
    // from design_length, as c.u does, so they match the painted steps of u(20) + u(5).
    return static_cast<float>(rows) * (row + gap) - gap;
}

Rect column_label_row(DialogColumn& c, std::string_view label) {
    c.begin_item();
    const float h = c.u(32);
    if (c.paint) {
        paint_text(c.painter, c.x, c.y + h / 2.0f, ALIGN_LEFT_CENTRE, label, FontStyle::Regular,
                   c.t(12), TEXT_SOFT);
    }
    // The control's place starts past a u(110) label area plus a u(10) gap, and it is exactly as
    // tall as the row.
    const Rect control{c.x + c.u(110) + c.u(10), c.y, c.x + c.width, c.y + h};
    c.y += h;
    return control;
}

void column_key_table(DialogColumn& c, std::span<const KeyRow> rows, bool key_caps,
                      float key_width) {
    c.begin_item();
    const float row_h = c.u(20);
    // Rows are painted only in the drawing pass; both passes advance y by key_table_height.
    if (c.paint) {
        Fonts& fonts = *c.painter.fonts;
        float top = c.y;
        for (const KeyRow& row : rows) {
            const float mid = top + row_h / 2.0f;
            if (key_caps) {
                const float size = c.t(11.5f);
                // The cap is as wide as the key's monospace text plus u(6) on each side, rounded.
                const float w =
                    std::round(text_width(fonts, row.key, FontStyle::MonoBold, size) + 2 * c.u(6));
                const Rect cap{c.x, top, c.x + w, top + row_h};
                fill_rect(c.painter, cap, c.u(3), FIELD_FILL);
                stroke_rect(c.painter, cap, c.u(3), 1.0f, OUTLINE);
                paint_text(c.painter, cap.centre().x, mid, ALIGN_CENTRE, row.key,
                           FontStyle::MonoBold, size, FIELD_TEXT);
            } else {
                const TextBlock block = heading_block(c, row.key);
                paint_text_block(c.painter, block, Point{c.x, mid - block.height / 2.0f});
            }
            // A value too long for the column shrinks a little, then is cut.
            const float value_x = c.x + key_width + c.u(12);
            paint_fitted_text(c.painter, value_x, mid, ALIGN_LEFT_CENTRE, row.value,
                              FontStyle::Regular, c.t(12.5f), c.x + c.width - value_x, 0.75f,
                              TEXT_BODY);
            top += row_h + c.u(5);
        }
    }
    c.y += key_table_height(rows.size(), c.scale);
}

const StepPalettes& step_palettes() {
    // The palettes are built once, on the first call, and every later call returns the same
    // object.
    static const StepPalettes palettes = [] {
        StepPalettes p;
        dim_palette(p.empty, ICON_PALETTE, 0.4f);
        dim_palette(p.empty_playhead, ICON_PALETTE, 0.68f);
        p.hit = ICON_PALETTE;
        return p;
    }();
    return palettes;
}

void draw_step_picture(const Painter& painter, float scale, Rect rect, float icon_size,
                       std::size_t track, StepValue value, bool playhead, const Palette& empty,
                       const Palette& empty_playhead, const Palette& hit) {
    const auto u = [scale](float k) { return design_length(k, scale); };
    // A hit looks as in the grid on a sounding track; an empty cell is plain, also when it
    // plays.
    CellStyle look;
    look.fill = CELL_EMPTY;
    look.stroke = OUTLINE;
    // Only a hit takes the grid's cell style, with the playhead flag passed through. An empty cell
    // keeps the plain fill and outline even under the playhead.
    if (value != StepValue::NoHit) look = cell_style(value, playhead, false, false, false, u(3));
    fill_rect(painter, rect, u(5), look.fill);
    stroke_rect(painter, rect, u(5), 1.0f, look.stroke);
    if (look.corner_mark) fill_convex(painter, accent_mark(scale, rect), *look.corner_mark);
    const IconRing& ring = look.ring;
    // The playhead changes only an empty cell's icon palette; for a hit it affects the icon only
    // through cell_style's ring.
    const Palette& palette = value == StepValue::NoHit ? (playhead ? empty_playhead : empty) : hit;
    // The icon is clipped 1 px inside the cell so it cannot cover the outline.
    const Rect clip = rect.shrunk(1.0f);
    const Point c = rect.centre();
    // A painter without a draw list (the measuring pass's) stops here, before the clip push and
    // pop.
    if (!painter.list) return;
    painter.list->PushClipRect(ImVec2(clip.min_x, clip.min_y), ImVec2(clip.max_x, clip.max_y),
                               true);
    draw_drum_icon(painter, c.x, c.y, icon_size, track, palette, ring);
    painter.list->PopClipRect();
}
