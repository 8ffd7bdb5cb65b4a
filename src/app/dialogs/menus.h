// The popup menus: their items (sound, section type, add section, output device) and the
// open menu drawn over everything else.
// Threads: user-interface thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/app_types.h"

struct App;
struct ScreenFrame;

std::vector<MenuItem> sound_menu_items(std::size_t track, std::uint64_t current);
std::vector<MenuItem> section_type_menu_items(SectionType current);
std::vector<MenuItem> add_section_menu_items();

void draw_popup_menu(App& app, ScreenFrame& f);
