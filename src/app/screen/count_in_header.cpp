// The count-in boxes of the grid's header row and the outline of the sounding beat.
#include "app/screen/count_in_header.h"

#include <algorithm>

#include "app/app.h"
#include "app/screen/screen.h"
#include "base/text_fill.h"
#include "ui/layout.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace {
// Box b covers steps 4b to 4b+3 (`beat_box_rect` multiplies by this), and the sounding beat is the
// click index modulo this.
constexpr std::uint64_t BEATS_PER_BAR = 4;
// A count-in of two bars or more names its bar in the first box.
constexpr std::uint64_t BAR_LABEL_FROM = 8;

// The box's look comes only from where `index` lies against the sounding `beat`: before it is
// passed, at it is current, after it is still to come.
BeatBox beat_box(std::uint64_t index, std::uint64_t beat) {
    BeatBox box;
    if (index < beat) {
        box = {BeatBoxState::Passed, rgb(0x4a3a18), rgb(0x6b4d16), AMBER_LIGHT, {}};
    } else if (index == beat) {
        // The first beat of the bar is lighter than the others.
        box = index == 0
                  ? BeatBox{BeatBoxState::Current, AMBER_LIGHT, rgb(0xffffff), TEXT_ON_AMBER, {}}
                  : BeatBox{BeatBoxState::Current, AMBER, AMBER, TEXT_ON_AMBER, {}};
    } else {
        box = {BeatBoxState::ToCome, rgb(0x1b1b1e), rgb(0x3d3f46), TEXT_DIM, {}};
    }
    // Labels count from one, so box 0 reads "1".
    box.label = std::to_string(index + 1);
    return box;
}
}  // namespace

// Worked example: done 5 of total 8 gives d 5, beat 1, remaining 3 and box 0 labelled "1  ·  bar 2
// of 2". Done 10 of 8 clamps to d 7, remaining 1, "beat". A total of 0 gives d 0 and remaining 0.
CountInHeader count_in_header(std::uint64_t done, std::uint64_t total) {
    // The click now sounding lies before the total; past it, the last click still sounds.
    const std::uint64_t d = total == 0 ? 0 : std::min(done, total - 1);
    // The sounding click is counted among the remaining ones, so the last click (d = total − 1)
    // leaves 1, not 0.
    const std::uint64_t remaining = total - d;
    CountInHeader h;
    h.beat = d % BEATS_PER_BAR;
    for (std::uint64_t b = 0; b < BEATS_PER_BAR; ++b) h.boxes[b] = beat_box(b, h.beat);
    // The bar label replaces only the first box's plain "1".
    if (total >= BAR_LABEL_FROM) {
        h.boxes[0].label =
            fill_text("1  \u00b7  bar {} of {}", d / BEATS_PER_BAR + 1, total / BEATS_PER_BAR);
    }
    h.hint = fill_text("Count-in: {} {} to the first step.", remaining,
                       remaining == 1 ? "beat" : "beats");
    return h;
}

Rect beat_box_rect(const Layout& layout, std::uint64_t b) {
    // The index is clamped to 3, so any b past the fourth box maps onto it.
    const std::uint64_t first = std::min<std::uint64_t>(b, 3) * BEATS_PER_BAR;
    // The right edge is the fourth step's left edge plus one cell, so the box spans four whole
    // cells.
    return {layout.step_left(first), layout.header_top,
            layout.step_left(first + 3) + layout.cell_width, layout.header_top + layout.u(16)};
}

Rect count_in_outline_rect(const Layout& layout, std::uint64_t beat) {
    const Rect box = beat_box_rect(layout, beat);
    // The outline runs down to the bottom of the last track row.
    const float bottom = layout.row_top(TRACK_COUNT - 1) + layout.row_height;
    return Rect{box.min_x, layout.header_top, box.max_x, bottom}.grown(layout.u(4));
}

void draw_count_in_header(App& app, ScreenFrame& f, std::uint64_t done, std::uint64_t total) {
    const Layout& layout = app.layout;
    const CountInHeader h = count_in_header(done, total);
    for (std::uint64_t b = 0; b < h.boxes.size(); ++b) {
        const BeatBox& box = h.boxes[b];
        const Rect r = beat_box_rect(layout, b);
        fill_rect(f.painter, r, layout.u(3), box.fill);
        stroke_rect(f.painter, r, layout.u(3), 1.0f, box.stroke);
        const Point c = r.centre();
        paint_text(f.painter, c.x, c.y, ALIGN_CENTRE, box.label, FontStyle::MonoBold, layout.t(11),
                   box.text);
    }
    // This hint is written after the boxes are drawn and can still be replaced by a control's hint
    // later in the frame.
    app.hint = h.hint;
}

void draw_count_in_outline(App& app, ScreenFrame& f, std::uint64_t done, std::uint64_t total) {
    const Layout& layout = app.layout;
    const CountInHeader h = count_in_header(done, total);
    // The first beat uses the lighter colour, matching its box.
    stroke_rect(f.painter, count_in_outline_rect(layout, h.beat), layout.u(7), layout.u(2),
                h.beat == 0 ? AMBER_LIGHT : AMBER);
}
