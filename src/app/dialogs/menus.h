// The popup menus: their items (sound, section type, add section, output device), their
// geometry, and the open menu drawn over everything else with the choice applied at once.
// Threads: user-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/app_types.h"
#include "base/geometry.h"

struct App;
struct ScreenFrame;

std::vector<MenuItem> sound_menu_items(std::size_t track, std::uint64_t current);
std::vector<MenuItem> section_type_menu_items(SectionType current);
std::vector<MenuItem> add_section_menu_items();

// ---- Geometry (pure) -----------------------------------------------------------------

// The menu's design sizes at one scale.
struct MenuMetrics {
    float corner = 0.0f;      // c: inset of the rows, distance kept from the window's edges
    float row_height = 0.0f;  // rh
    float row_gap = 0.0f;     // rg
    float margin = 0.0f;      // m
    float swatch = 0.0f;      // sw
    float anchor_gap = 0.0f;  // between the anchor and the menu
    float min_width = 0.0f;
    float detail_gap = 0.0f;  // between the label and the detail
};
MenuMetrics menu_metrics(float scale);

// The width one item asks for; detail_width 0 when the item has no detail.
float menu_item_width(const MenuMetrics& m, bool swatch, float label_width, float detail_width);
// The menu's width: the anchor's, the minimum and each item's, whichever is largest,
// rounded up, and never wider than the window leaves room for.
float menu_width(const MenuMetrics& m, float anchor_width, const std::vector<float>& item_widths,
                 float window_width);
float menu_height(const MenuMetrics& m, std::size_t items);
// How many rows a menu shows: all of them while they fit in the window's height, else as
// many as fit (at least one), and the menu scrolls with the wheel.
std::size_t menu_shown_rows(const MenuMetrics& m, std::size_t items, float window_height);

// Where a menu of this size goes: below the anchor, above it when it does not fit below,
// moved left so that it ends c before the right edge, and never past the left or top edge
// (a menu that fits neither below nor above lies as low as the window lets it).
Rect place_menu(const MenuMetrics& m, Rect anchor, float width, float height, float window_width,
                float window_height);

Rect menu_row_rect(const MenuMetrics& m, Rect menu, std::size_t row);

// ---- The open menu -------------------------------------------------------------------

// Draws the open menu (the last layer of the frame), senses its rows and applies a
// choice; a press outside closes it.
void draw_popup_menu(App& app, ScreenFrame& f);

// What choosing row k of the open menu does to the song, the selection or the output.
void apply_menu_choice(App& app, const PopupMenu& menu, std::size_t row);
