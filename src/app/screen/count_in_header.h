// The count-in over the grid's header row: four beat boxes over the four beats of steps,
// the hint that counts the beats to the first step, and the outline around the beat that
// sounds. The grid draws them in place of its step numbers while a count-in runs. What
// each box shows is pure and tested without a window.
// Threads: user-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/colour.h"
#include "base/geometry.h"

struct App;
struct Layout;
struct ScreenFrame;

enum class BeatBoxState : std::uint8_t { Passed, Current, ToCome };

struct BeatBox {
    BeatBoxState state = BeatBoxState::ToCome;
    Colour fill = 0;
    Colour stroke = 0;
    Colour text = 0;
    std::string label;
};

struct CountInHeader {
    std::uint64_t beat = 0;  // the beat now sounding, 0..3
    std::array<BeatBox, 4> boxes;
    std::string hint;  // "Count-in: {} {} to the first step."
};

// The header for `done` clicks of `total` (done: the click now sounding, from 0). A done
// at or past the total counts as the last click, so the countdown never underflows.
CountInHeader count_in_header(std::uint64_t done, std::uint64_t total);

// Box b spans steps 4b..4b+3 over the header row.
Rect beat_box_rect(const Layout& layout, std::uint64_t b);
// The outline around the current beat's four steps, from the header to the last row,
// grown by u(4).
Rect count_in_outline_rect(const Layout& layout, std::uint64_t beat);

// Draws the boxes and sets the hint (a control hovered later in the frame replaces it).
void draw_count_in_header(App& app, ScreenFrame& f, std::uint64_t done, std::uint64_t total);
// Draws the outline around the sounding beat; after the track rows.
void draw_count_in_outline(App& app, ScreenFrame& f, std::uint64_t done, std::uint64_t total);
