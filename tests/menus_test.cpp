// The popup menus without a window: items, sizes and where a menu goes.
#include "app/dialogs/menus.h"

#include <gtest/gtest.h>

#include "app/app.h"

namespace {

struct PlaceCase {
    const char* what;
    Rect anchor;
    float width;
    float height;
    float window_width;
    float window_height;
    Rect expected;
};

// At scale 1: c = 4, the anchor gap 3.
const PlaceCase PLACE_CASES[] = {
    {"below its anchor", {100, 100, 200, 124}, 150, 100, 1366, 768, {100, 127, 250, 227}},
    {"moved left to end c before the right edge",
     {1300, 100, 1360, 124},
     150,
     100,
     1366,
     768,
     {1212, 127, 1362, 227}},
    {"above its anchor near the bottom",
     {100, 700, 200, 724},
     150,
     100,
     1366,
     768,
     {100, 597, 250, 697}},
    {"wider than the window: at the left edge",
     {500, 100, 600, 124},
     2000,
     100,
     1024,
     640,
     {4, 127, 2004, 227}},
    {"flipped above past the top: as low as the window lets it",
     {100, 300, 200, 324},
     150,
     500,
     1024,
     640,
     {100, 136, 250, 636}},
    {"taller than the window: its top at c",
     {100, 300, 200, 324},
     150,
     700,
     1024,
     640,
     {100, 4, 250, 704}},
    {"anchor left of the window", {-30, 100, 60, 124}, 150, 100, 1024, 640, {4, 127, 154, 227}},
    {"fractions are rounded",
     {100.4f, 100.2f, 200, 124.3f},
     150,
     100,
     1366,
     768,
     {100, 127, 250, 227}},
};

}  // namespace

TEST(MenuPlacement, KeepsEveryMenuInsideTheWindow) {
    const MenuMetrics m = menu_metrics(1.0f);
    for (const PlaceCase& c : PLACE_CASES) {
        const Rect r = place_menu(m, c.anchor, c.width, c.height, c.window_width, c.window_height);
        EXPECT_EQ(r, c.expected) << c.what;
        EXPECT_GE(r.min_x, m.corner) << c.what;
        EXPECT_GE(r.min_y, m.corner) << c.what;
        if (c.height <= c.window_height - 2 * m.corner) {
            EXPECT_LE(r.max_y, c.window_height - m.corner) << c.what;
        }
    }
}

TEST(MenuPlacement, WidthIsTheLargestRoundedUpAndNeverWiderThanTheWindow) {
    const MenuMetrics m = menu_metrics(1.0f);
    EXPECT_EQ(menu_width(m, 90.0f, {}, 1366.0f), 150.0f);
    EXPECT_EQ(menu_width(m, 190.0f, {120.0f}, 1366.0f), 190.0f);
    EXPECT_EQ(menu_width(m, 90.0f, {120.0f, 231.2f}, 1366.0f), 232.0f);
    // A device name of 3000 pixels: the menu is cut to the window less c on both sides.
    EXPECT_EQ(menu_width(m, 90.0f, {3000.0f}, 1024.0f), 1016.0f);
    const Rect r = place_menu(m, Rect{600, 100, 700, 124}, 1016.0f, 100.0f, 1024.0f, 640.0f);
    EXPECT_EQ(r.min_x, 4.0f);
    EXPECT_EQ(r.max_x, 1020.0f);
}

TEST(MenuGeometry, ItemWidthHeightAndRows) {
    const MenuMetrics m = menu_metrics(1.0f);
    // lead m + 2c + 3m + label; with a detail: + detail + u(12) + m.
    EXPECT_EQ(menu_item_width(m, false, 50.0f, 0.0f), 8 + 8 + 24 + 50);
    EXPECT_EQ(menu_item_width(m, true, 50.0f, 0.0f), 10 + 8 + 24 + 50);
    EXPECT_EQ(menu_item_width(m, false, 50.0f, 40.0f), 8 + 8 + 24 + 50 + 40 + 12 + 8);
    EXPECT_EQ(menu_height(m, 6), 6 * 28 + 5 * 2 + 8 + 2);
    EXPECT_EQ(menu_height(m, 1), 28 + 8 + 2);
    const Rect menu{100, 200, 300, 400};
    EXPECT_EQ(menu_row_rect(m, menu, 0), (Rect{105, 205, 295, 233}));
    EXPECT_EQ(menu_row_rect(m, menu, 2), (Rect{105, 265, 295, 293}));
    const MenuMetrics big = menu_metrics(2.0f);
    EXPECT_EQ(big.row_height, 56.0f);
    EXPECT_EQ(big.corner, 8.0f);
}

TEST(MenuItems, SoundDetailsAndSectionTypes) {
    // Kick: the first choice is checked when it is the track's sound.
    const auto sounds = sound_menu_items(0, 1);
    ASSERT_EQ(sounds.size(), KIT_TRACKS[0].sounds.size());
    EXPECT_TRUE(sounds[1].checked);
    EXPECT_FALSE(sounds[0].checked);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const std::size_t n = KIT_TRACKS[0].sounds[i].samples.size();
        EXPECT_EQ(sounds[i].detail, std::to_string(n) + (n == 1 ? " sample" : " samples"));
        EXPECT_FALSE(sounds[i].colour.has_value());
    }
    const auto types = section_type_menu_items(SectionType::Chorus);
    ASSERT_EQ(types.size(), 6u);
    EXPECT_EQ(types[0].label, "Intro");
    EXPECT_EQ(types[5].label, "Fill");
    EXPECT_TRUE(types[2].checked);
    EXPECT_EQ(types[2].colour, section_type_colour(SectionType::Chorus));
    for (const MenuItem& item : add_section_menu_items()) EXPECT_FALSE(item.checked);
}

// ---- Choices ---------------------------------------------------------------------------

namespace {
struct MenuChoice : ::testing::Test {
    App app;
    MenuChoice() {
        app.song = demo_song();
        app.selected = 1;
    }
    PopupMenu menu(MenuKind kind, std::uint64_t track = 0) {
        PopupMenu m;
        m.kind = kind;
        m.track = track;
        return m;
    }
};
}  // namespace

TEST_F(MenuChoice, SoundChoiceRecordsOneUndoStepAndTheSameChoiceNone) {
    const std::uint64_t before = app.song.tracks[0].sound;
    apply_menu_choice(app, menu(MenuKind::TrackSound, 0), before);
    EXPECT_TRUE(app.undo.empty());
    EXPECT_FALSE(app.dirty);
    const std::uint64_t other = before == 0 ? 1 : 0;
    apply_menu_choice(app, menu(MenuKind::TrackSound, 0), other);
    EXPECT_EQ(app.song.tracks[0].sound, other);
    EXPECT_EQ(app.undo.size(), 1u);
    EXPECT_TRUE(app.dirty);
    app.undo_step();
    EXPECT_EQ(app.song.tracks[0].sound, before);
}

TEST_F(MenuChoice, SectionTypeChangesTheSelectedSection) {
    ASSERT_EQ(app.song.sections[1].kind, SectionType::Verse);
    apply_menu_choice(app, menu(MenuKind::SectionType), 1);  // Verse again
    EXPECT_TRUE(app.undo.empty());
    apply_menu_choice(app, menu(MenuKind::SectionType), 3);
    EXPECT_EQ(app.song.sections[1].kind, SectionType::Bridge);
    EXPECT_EQ(app.undo.size(), 1u);
    EXPECT_TRUE(app.dirty);
}

TEST_F(MenuChoice, AddSectionInsertsAfterTheSelectionAndSelectsItWhileStopped) {
    const std::size_t count = app.song.sections.size();
    apply_menu_choice(app, menu(MenuKind::AddSection), 5);
    ASSERT_EQ(app.song.sections.size(), count + 1);
    const Section& added = app.song.sections[2];
    EXPECT_EQ(added.kind, SectionType::Fill);
    EXPECT_EQ(added.bars, 4);
    EXPECT_TRUE(added.name.empty());
    EXPECT_EQ(app.selected, 2u);
    EXPECT_EQ(app.undo.size(), 1u);

    // While playing the selection stays.
    app.playing = true;
    apply_menu_choice(app, menu(MenuKind::AddSection), 0);
    EXPECT_EQ(app.selected, 2u);
    EXPECT_EQ(app.song.sections[3].kind, SectionType::Intro);
    app.playing = false;

    // Up to 24 sections, never more.
    while (app.song.sections.size() < MAX_SECTIONS) {
        apply_menu_choice(app, menu(MenuKind::AddSection), 1);
    }
    const std::size_t undo = app.undo.size();
    apply_menu_choice(app, menu(MenuKind::AddSection), 1);
    EXPECT_EQ(app.song.sections.size(), MAX_SECTIONS);
    EXPECT_EQ(app.undo.size(), undo);
}
