#include "app/dialogs/dialog_column.h"

#include <algorithm>
#include <cmath>

#include "ui/text_layout.h"

namespace {

constexpr Colour HEADING = rgb(0x767882);
constexpr Colour KEY_CAP_FILL = rgb(0x08080b);
constexpr Colour KEY_CAP_TEXT = rgb(0xe1ebf0);
constexpr Colour PRODUCT_LIGHT = rgb(0xe7e8ec);
constexpr float PRODUCT_SPACING = -0.02f;

// The drum pictures' colours (wood, chrome, heads, bronze, ...), normal strength.
constexpr Palette ICON_COLOURS = {rgb(0x2a63d6), rgb(0xb4d0ff), rgb(0xd3d9e0), rgb(0xffffff),
                                  rgb(0xa9b2bd), rgb(0x56606b), rgb(0xf4f0e6), rgb(0xcbc4b2),
                                  rgb(0xd9b44c), rgb(0xb8923a), rgb(0x8a6a1c), rgb(0xf6e08f),
                                  rgb(0xdfc393), rgb(0x5a3d18), rgb(0x25252a)};

TextBlock heading_block(const DialogColumn& c, std::string_view text) {
    const TextRun run[] = {{text, FontStyle::Bold, HEADING}};
    return layout_text_runs(*c.painter.fonts, run, c.t(10), INFINITY, std::nullopt,
                            HEADING_SPACING);
}

}  // namespace

void DialogColumn::begin_item() {
    if (!first) y += u(10);
    first = false;
}

float paragraph_line_height(float size) {
    return std::round(LINE_HEIGHT_FACTOR * size);
}

void column_product_word(DialogColumn& c) {
    c.begin_item();
    const float band = c.u(36);
    if (c.paint) {
        const TextRun runs[] = {{"Puls", FontStyle::Black, PRODUCT_LIGHT},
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
        paint_text_block(c.painter, block, Point{c.x, c.y + c.u(5) - block.height / 2.0f});
    }
    c.y += h;
    return h;
}

void column_paragraph(DialogColumn& c, std::string_view text, bool warning) {
    c.begin_item();
    const float size = c.t(12);
    const TextRun run[] = {{text, FontStyle::Regular, warning ? DIALOG_WARNING : DIALOG_TEXT_SOFT}};
    const TextBlock block =
        layout_text_runs(*c.painter.fonts, run, size, c.width, paragraph_line_height(size), 0.0f);
    if (c.paint) paint_text_block(c.painter, block, Point{c.x, c.y});
    c.y += std::max(std::round(block.height), c.u(18));
}

void column_text(DialogColumn& c, std::span<const TextRun> runs, float design_size) {
    c.begin_item();
    const float size = c.t(design_size);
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
    return static_cast<float>(rows) * (row + gap) - gap;
}

void column_key_table(DialogColumn& c, std::span<const KeyRow> rows, bool key_caps,
                      float key_width) {
    c.begin_item();
    const float row_h = c.u(20);
    if (c.paint) {
        Fonts& fonts = *c.painter.fonts;
        float top = c.y;
        for (const KeyRow& row : rows) {
            const float mid = top + row_h / 2.0f;
            if (key_caps) {
                const float size = c.t(11.5f);
                const float w =
                    std::round(text_width(fonts, row.key, FontStyle::MonoBold, size) + 2 * c.u(6));
                const Rect cap{c.x, top, c.x + w, top + row_h};
                fill_rect(c.painter, cap, c.u(3), KEY_CAP_FILL);
                stroke_rect(c.painter, cap, c.u(3), 1.0f, OUTLINE);
                paint_text(c.painter, cap.centre().x, mid, ALIGN_CENTRE, row.key,
                           FontStyle::MonoBold, size, KEY_CAP_TEXT);
            } else {
                const TextBlock block = heading_block(c, row.key);
                paint_text_block(c.painter, block, Point{c.x, mid - block.height / 2.0f});
            }
            // A value too long for the column shrinks a little, then is cut.
            const float value_x = c.x + key_width + c.u(12);
            paint_fitted_text(c.painter, value_x, mid, ALIGN_LEFT_CENTRE, row.value,
                              FontStyle::Regular, c.t(12.5f), c.x + c.width - value_x, 0.75f,
                              DIALOG_TEXT);
            top += row_h + c.u(5);
        }
    }
    c.y += key_table_height(rows.size(), c.scale);
}

const StepPalettes& step_palettes() {
    static const StepPalettes palettes = [] {
        StepPalettes p;
        dim_palette(p.empty, ICON_COLOURS, 0.4f);
        dim_palette(p.empty_playhead, ICON_COLOURS, 0.68f);
        p.hit = ICON_COLOURS;
        return p;
    }();
    return palettes;
}

void draw_step_picture(const Painter& painter, float scale, Rect rect, float icon_size,
                       std::size_t track, StepValue value, bool playhead, const Palette& empty,
                       const Palette& empty_playhead, const Palette& hit) {
    const auto u = [scale](float k) { return design_length(k, scale); };
    Colour fill = rgb(0x1b1b1e), stroke = OUTLINE;
    if (value != StepValue::NoHit && playhead) {
        fill = rgb(0x5a4a25);
        stroke = rgb(0xffe2a6);
    } else if (value == StepValue::Hit) {
        fill = rgb(0x2b2516);
        stroke = rgb(0x6b4d16);
    } else if (value == StepValue::Accent) {
        fill = rgb(0x3d3117);
        stroke = AMBER;
    }
    fill_rect(painter, rect, u(5), fill);
    stroke_rect(painter, rect, u(5), 1.0f, stroke);
    if (value == StepValue::Accent) {
        const float r = std::round(0.3f * u(5));
        const float right = rect.max_x - 1.0f, top = rect.min_y + 1.0f;
        const Point mark[] = {
            {right - u(12), top}, {right - r, top}, {right, top + r}, {right, top + u(12)}};
        fill_convex(painter, mark, AMBER_LIGHT);
    }
    // The drum picture itself comes with the grid's icons.
    (void)icon_size;
    (void)track;
    (void)empty;
    (void)empty_playhead;
    (void)hit;
}
