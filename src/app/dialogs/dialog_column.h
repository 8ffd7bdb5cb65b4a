// The running column on which a dialog body is laid out, and the items placed on it:
// the product word, a small heading, a paragraph, a block of text runs, a table of keys
// and values, and the single step-cell picture of the Welcome and Step pictures dialogs.
// Every body runs twice per frame: a measuring pass (nothing painted, only heights added)
// and a drawing pass; each item adds the same height in both.
// Threads: user-interface thread only, inside a frame.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/geometry.h"
#include "model/model.h"
#include "ui/layout.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/ui_input.h"

struct FrameContext;

struct DialogColumn {
    Painter painter;              // its fonts always measure; nothing is painted unless `paint`
    Ui* ui = nullptr;             // widgets' input (only read when `interactive`)
    FrameContext* ctx = nullptr;  // the frame's keys and typed text (interactive only)
    float scale = 1.0f;
    float x = 0.0f;  // left edge
    float y = 0.0f;  // top of the next item
    float width = 0.0f;
    bool paint = false;        // false in the measuring pass
    bool interactive = false;  // widgets sense input and record rects
    bool first = true;         // no item placed yet

    float u(float k) const { return design_length(k, scale); }
    float t(float k) const { return design_text_size(k, scale); }
    // The rule before every item: a gap of u(10) unless it is the first.
    void begin_item();
};

inline constexpr float HEADING_SPACING = 0.08f;
inline constexpr float LINE_HEIGHT_FACTOR = 1.45f;

// The line height of wrapped text at a text size.
float paragraph_line_height(float size);

// The product word in a band of u(36).
void column_product_word(DialogColumn& column);
// A small heading, u(10) high; returns the height it took.
float column_heading(DialogColumn& column, std::string_view text);
// Wrapped at the column width; at least u(18) high.
void column_paragraph(DialogColumn& column, std::string_view text, bool warning);
// Runs at size t(design_size), wrapped at min(column width, the width that makes lines of
// u(448) at size 13).
void column_text(DialogColumn& column, std::span<const TextRun> runs, float design_size);

struct KeyRow {
    std::string_view key;
    std::string_view value;
};
// Rows of u(20) with u(5) between them; keys as small headings or as key caps, values from
// key_width + u(12) right of the column's left edge, fitted into the column.
void column_key_table(DialogColumn& column, std::span<const KeyRow> rows, bool key_caps,
                      float key_width);
// Height of a key table of n rows.
float key_table_height(std::size_t rows, float scale);
// A label row: the label at the column's left in a row of u(32), and the control's place
// from u(110) + u(10) right of the left edge to the column's right edge.
Rect column_label_row(DialogColumn& column, std::string_view label);

// One step cell as the grid draws it: the cell, the accent's corner mark and the track's
// drum picture in the palette of its state.
void draw_step_picture(const Painter& painter, float scale, Rect rect, float icon_size,
                       std::size_t track, StepValue value, bool playhead, const Palette& empty,
                       const Palette& empty_playhead, const Palette& hit);

// The three palettes of the grid: empty cells (0.4), empty cells under the playhead (0.68)
// and hits (normal).
struct StepPalettes {
    Palette empty;
    Palette empty_playhead;
    Palette hit;
};
const StepPalettes& step_palettes();
