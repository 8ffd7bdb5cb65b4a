// The popup menus: their items and the open menu.
#include "app/dialogs/menus.h"

#include "app/app.h"
#include "app/screen/screen.h"
#include "base/text_fill.h"

std::vector<MenuItem> sound_menu_items(std::size_t track, std::uint64_t current) {
    std::vector<MenuItem> items;
    const auto& sounds = KIT_TRACKS[track].sounds;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const std::size_t n = sounds[i].samples.size();
        items.push_back(MenuItem{std::string(sounds[i].label),
                                 fill_text("{} {}", n, n == 1 ? "sample" : "samples"), std::nullopt,
                                 i == current});
    }
    return items;
}

std::vector<MenuItem> section_type_menu_items(SectionType current) {
    std::vector<MenuItem> items = add_section_menu_items();
    items[static_cast<std::size_t>(current)].checked = true;
    return items;
}

std::vector<MenuItem> add_section_menu_items() {
    std::vector<MenuItem> items;
    for (std::size_t t = 0; t < SECTION_TYPE_COUNT; ++t) {
        const auto type = static_cast<SectionType>(t);
        items.push_back(MenuItem{std::string(section_type_name(type)), std::string(),
                                 section_type_colour(type), false});
    }
    return items;
}

void draw_popup_menu(App& app, ScreenFrame& f) {
    // Not drawn yet.
    (void)app;
    (void)f;
}
