// The popup menus without a window: items, sizes and where a menu goes.
#include "app/dialogs/menus.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include "app/app.h"
#include "app_harness.h"

namespace {

// One placement check: the anchor rect, the menu size, the window size and the rect place_menu
// must return, with `what` naming the case in failure output.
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

// Traced for the second case: the right limit is 1366 − 4 = 1362, so min_x = 1362 − 150 = 1212,
// and the top is the anchor's max_y 124 plus the gap 3 = 127; in the third case 727 + 100 would
// pass 764, so the menu flips and ends at 700 − 3 = 697.
TEST(MenuPlacement, KeepsEveryMenuInsideTheWindow) {
    const MenuMetrics m = menu_metrics(1.0f);
    for (const PlaceCase& c : PLACE_CASES) {
        const Rect r = place_menu(m, c.anchor, c.width, c.height, c.window_width, c.window_height);
        EXPECT_EQ(r, c.expected) << c.what;
        EXPECT_GE(r.min_x, m.corner) << c.what;
        EXPECT_GE(r.min_y, m.corner) << c.what;
        // The bottom bound holds only when the menu fits between both margins; the 700-high menu
        // in a 640 window starts at c and runs past the bottom.
        if (c.height <= c.window_height - 2 * m.corner) {
            EXPECT_LE(r.max_y, c.window_height - m.corner) << c.what;
        }
    }
}

// The width is the largest of the given width and the item widths, rounded up to a whole pixel; 90
// with no items still gives 150 at scale 1.
TEST(MenuPlacement, WidthIsTheLargestRoundedUpAndNeverWiderThanTheWindow) {
    const MenuMetrics m = menu_metrics(1.0f);
    EXPECT_EQ(menu_width(m, 90.0f, {}, 1366.0f), 150.0f);
    EXPECT_EQ(menu_width(m, 190.0f, {120.0f}, 1366.0f), 190.0f);
    EXPECT_EQ(menu_width(m, 90.0f, {120.0f, 231.2f}, 1366.0f), 232.0f);
    // A device name of 3000 pixels: the menu is cut to the window less c on both sides.
    EXPECT_EQ(menu_width(m, 90.0f, {3000.0f}, 1024.0f), 1016.0f);
    // The clamped 1016 width spans exactly from c to the window width less c, 4 to 1020, although
    // the anchor starts at 600.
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
    // Rows are 28 high with a 2-pixel gap between them plus 8 + 2 of padding, so six rows give 188
    // and one gives 38.
    EXPECT_EQ(menu_height(m, 6), 6 * 28 + 5 * 2 + 8 + 2);
    EXPECT_EQ(menu_height(m, 1), 28 + 8 + 2);
    const Rect menu{100, 200, 300, 400};
    // Rows are inset 5 from each side of the menu and step down by 30 (28 + 2), so row 2 starts at
    // 205 + 60 = 265.
    EXPECT_EQ(menu_row_rect(m, menu, 0), (Rect{105, 205, 295, 233}));
    EXPECT_EQ(menu_row_rect(m, menu, 2), (Rect{105, 265, 295, 293}));
    // Metrics scale with the factor: at scale 2 the row is 56 and c is 8.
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
    // The six section types come in a fixed order, Intro first and Fill last; the current one,
    // Chorus at index 2, is checked and carries its type colour.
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
// Each test calls apply_menu_choice directly on the harness app, with no frame drawn.
struct MenuChoice : ::testing::Test {
    AppHarness h;  // the demo song with its second section selected
    App& app = *h.app;
    // A menu as its opener leaves it: for the selected section.
    PopupMenu menu(MenuKind kind, std::uint64_t track = 0) {
        PopupMenu m;
        m.kind = kind;
        m.track = track;
        // The section is captured when the menu is built, so later changes to app.selected do not
        // redirect the choice.
        m.section = app.selected;
        return m;
    }
};
}  // namespace

TEST_F(MenuChoice, SoundChoiceRecordsOneUndoStepAndTheSameChoiceNone) {
    const std::uint64_t before = app.song.tracks[0].sound;
    // Choosing the sound the track already has records no undo step and leaves the song clean.
    apply_menu_choice(app, menu(MenuKind::TrackSound, 0), before);
    EXPECT_TRUE(app.undo.empty());
    EXPECT_FALSE(app.dirty);
    // Picks a sound other than the current one, which needs the kick to offer at least two sounds.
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
    // Choice indices follow the type menu's order: 1 is Verse and 3 is Bridge.
    apply_menu_choice(app, menu(MenuKind::SectionType), 1);  // Verse again
    EXPECT_TRUE(app.undo.empty());
    apply_menu_choice(app, menu(MenuKind::SectionType), 3);
    EXPECT_EQ(app.song.sections[1].kind, SectionType::Bridge);
    EXPECT_EQ(app.undo.size(), 1u);
    EXPECT_TRUE(app.dirty);
}

// In Song play the selection follows the playhead while the menu is open: the choice goes
// to the section the menu opened for.
TEST_F(MenuChoice, SectionTypeGoesToTheSectionTheMenuOpenedFor) {
    // Opening through dispatch stores the selected section, 1, in app.menu.section.
    app.dispatch(Action::of(ActionKind::SectionTypeMenu));
    ASSERT_EQ(app.menu.kind, MenuKind::SectionType);
    EXPECT_EQ(app.menu.section, 1u);
    const SectionType next = app.song.sections[2].kind;
    app.selected = 2;  // the playhead moved on
    // The choice goes to app.menu.section, 1, so section 2, now selected, keeps its type.
    apply_menu_choice(app, app.menu, 3);
    EXPECT_EQ(app.song.sections[1].kind, SectionType::Bridge);
    EXPECT_EQ(app.song.sections[2].kind, next);
    EXPECT_EQ(app.undo.size(), 1u);
}

TEST_F(MenuChoice, AddSectionInsertsAfterTheSectionTheMenuOpenedFor) {
    // The menu opened for section 1, so the Fill lands at index 2 and the old section 2 moves to
    // 3, although playback moved the selection to 2.
    app.dispatch(Action::of(ActionKind::AddSectionMenu));
    ASSERT_EQ(app.menu.kind, MenuKind::AddSection);
    const SectionType after = app.song.sections[2].kind;
    ASSERT_NE(after, SectionType::Fill);
    app.playing = true;
    app.selected = 2;  // the playhead moved on
    apply_menu_choice(app, app.menu, 5);
    EXPECT_EQ(app.song.sections[2].kind, SectionType::Fill);
    EXPECT_EQ(app.song.sections[3].kind, after);
}

TEST_F(MenuChoice, AddSectionInsertsAfterTheSelectionAndSelectsItWhileStopped) {
    const std::size_t count = app.song.sections.size();
    // While stopped the new section goes right after the selection, at index 2, and the selection
    // moves onto it in a single undo step.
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
    // This menu opens for section 2, so the Intro goes in at index 3.
    apply_menu_choice(app, menu(MenuKind::AddSection), 0);
    EXPECT_EQ(app.selected, 2u);
    EXPECT_EQ(app.song.sections[3].kind, SectionType::Intro);
    app.playing = false;

    // Up to 24 sections, never more.
    while (app.song.sections.size() < MAX_SECTIONS) {
        apply_menu_choice(app, menu(MenuKind::AddSection), 1);
    }
    const std::size_t undo = app.undo.size();
    // A choice on a full song is dropped and records no undo step.
    apply_menu_choice(app, menu(MenuKind::AddSection), 1);
    EXPECT_EQ(app.song.sections.size(), MAX_SECTIONS);
    EXPECT_EQ(app.undo.size(), undo);
}

// ---- The open menu in a running App ------------------------------------------------------

namespace {
struct OpenMenu : ::testing::Test {
    AppHarness h;
    App& app = *h.app;
    OpenMenu() { h.frames(2); }
    void open_sound_menu(std::size_t track) {
        Action a = Action::with_index(ActionKind::SoundMenu, track);
        // The anchor is the track's control rect in column 1; the frame after dispatch lays the
        // menu out and fills app.menu_item_rects.
        a.anchor = Layout::track_control_rect(app.layout, track, 1);
        app.dispatch(a);
        h.frame();
    }
};
}  // namespace

TEST_F(OpenMenu, AClickedRowIsAppliedAndClosesTheMenu) {
    open_sound_menu(1);
    ASSERT_TRUE(app.menu.kind.has_value());
    ASSERT_EQ(app.menu_item_rects.size(), KIT_TRACKS[1].sounds.size());
    const std::uint64_t before = app.song.tracks[1].sound;
    // Row index equals the sound number, so clicking a row sets the track's sound to that index.
    const std::size_t row = before == 0 ? 1 : 0;
    h.click(app.menu_item_rects[row].centre());
    EXPECT_FALSE(app.menu.kind.has_value());
    EXPECT_EQ(app.song.tracks[1].sound, row);
    EXPECT_TRUE(app.dirty);
    EXPECT_EQ(app.undo.size(), 1u);
}

TEST_F(OpenMenu, APressOutsideAndEscapeCloseItWithoutAChoice) {
    open_sound_menu(0);
    // A press near the window's bottom-right corner, away from track 0's menu, closes it.
    h.click(Point{app.layout.width - 10.0f, app.layout.height - 10.0f});
    EXPECT_FALSE(app.menu.kind.has_value());
    EXPECT_FALSE(app.dirty);
    open_sound_menu(0);
    h.move_to(app.menu_item_rects[0].centre());
    EXPECT_TRUE(app.menu.kind.has_value());  // hovering keeps it open
    h.key(Key::Escape);
    EXPECT_FALSE(app.menu.kind.has_value());
    EXPECT_TRUE(app.undo.empty());
}

TEST_F(OpenMenu, TheLastTrackOpensItsMenuAboveItsControl) {
    open_sound_menu(9);
    ASSERT_FALSE(app.menu_item_rects.empty());
    const Rect anchor = Layout::track_control_rect(app.layout, 9, 1);
    for (const Rect& r : app.menu_item_rects) EXPECT_LE(r.max_y, app.layout.height);
    // Below its control the menu would leave the window, so it opens above it.
    const float menu_height = app.menu_item_rects.back().max_y - app.menu_item_rects.front().min_y;
    ASSERT_GT(anchor.max_y + menu_height, app.layout.height);
    // Every row ends above the anchor's top, so the menu was flipped.
    EXPECT_LE(app.menu_item_rects.back().max_y, anchor.min_y);
}

TEST_F(OpenMenu, ADeviceMenuWithEndlessNamesStaysInsideTheWindow) {
    h.size = WindowSize{1024.0f, 640.0f};
    h.frame();
    std::vector<MenuItem> items;
    for (int i = 0; i < 4; ++i) {
        // Each name is over 600 characters, so the width has to be clamped to the window; only
        // item 0 is checked.
        items.push_back(MenuItem{"Device " + std::to_string(i) + std::string(600, 'x'), "",
                                 std::nullopt, i == 0});
    }
    // The anchor sits near the bottom of a 640-high window, so the menu must also open above it.
    app.open_menu(MenuKind::OutputDevice, 0, std::move(items), Rect{700, 600, 900, 630});
    h.frame();
    ASSERT_EQ(app.menu_item_rects.size(), 4u);
    for (const Rect& r : app.menu_item_rects) {
        EXPECT_GE(r.min_x, 0.0f);
        EXPECT_LE(r.max_x, 1024.0f);
        EXPECT_GE(r.min_y, 0.0f);
        EXPECT_LE(r.max_y, 640.0f);
    }
}

TEST_F(OpenMenu, ChoosingADeviceWritesTheSettingAndReopensTheOutput) {
    app.dispatch(Action::of(ActionKind::ShowSettings));
    h.frame();
    ASSERT_EQ(app.device_names.size(), 2u);
    std::vector<MenuItem> items = {{"System default: Speakers", "", std::nullopt, true},
                                   {"Speakers", "", std::nullopt, false},
                                   {"Headphones", "", std::nullopt, false}};
    app.open_menu(MenuKind::OutputDevice, 0, items, Rect{400, 200, 700, 230});
    // A No audio dialog is stacked over Settings to see that choosing a device removes it.
    app.dialogs.push_back(Dialog::of(DialogKind::NoAudio));
    h.frame();
    // Clicking row 2 stores the name in memory and in the settings file and reopens the output on
    // that device.
    h.click(app.menu_item_rects[2].centre());
    EXPECT_EQ(app.settings.device, "Headphones");
    EXPECT_EQ(load_settings(settings_path_from_option(h.data())).device, "Headphones");
    ASSERT_TRUE(app.output.has_value());
    EXPECT_EQ(app.output->device_name, "Headphones");
    // The No audio output dialog went; Settings stays.
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(app.dialogs[0].kind, DialogKind::Settings);

    // The same device again: no reopening.
    const AudioStream* stream = app.output->stream.get();
    // Built directly, not opened: choosing the device already in use keeps the same stream object.
    apply_menu_choice(app, PopupMenu{MenuKind::OutputDevice, 0, items, {}}, 2);
    EXPECT_EQ(app.output->stream.get(), stream);
    // Row 0 clears the setting.
    apply_menu_choice(app, PopupMenu{MenuKind::OutputDevice, 0, items, {}}, 0);
    EXPECT_FALSE(app.settings.device.has_value());
}

TEST(MenuGeometry, AMenuTallerThanTheWindowShowsTheRowsThatFit) {
    const MenuMetrics m = menu_metrics(1.0f);
    EXPECT_EQ(menu_shown_rows(m, 6, 768.0f), 6u);
    // 640 - 8 - 8 - 2 + 2 = 624 = 20 x 30 + 24: twenty rows.
    EXPECT_EQ(menu_shown_rows(m, 40, 640.0f), 20u);
    // Twenty rows are 608 high and fit in 632 (640 less 8); twenty-one are 638 and do not.
    EXPECT_LE(menu_height(m, 20), 640.0f - 8.0f);
    EXPECT_GT(menu_height(m, 21), 640.0f - 8.0f);
    // At least one row is shown however small the window, and none when there are no items.
    EXPECT_EQ(menu_shown_rows(m, 40, 10.0f), 1u);
    EXPECT_EQ(menu_shown_rows(m, 0, 640.0f), 0u);
}

TEST_F(OpenMenu, ATallDeviceMenuScrollsWithTheWheel) {
    h.size = WindowSize{1024.0f, 640.0f};
    h.frame();
    std::vector<MenuItem> items;
    for (int i = 0; i < 60; ++i) {
        items.push_back(MenuItem{"Device " + std::to_string(i), "", std::nullopt, false});
    }
    app.device_names.clear();
    // device_names holds the names of items 1 to 59.
    for (int i = 1; i < 60; ++i) app.device_names.push_back("Device " + std::to_string(i));
    app.open_menu(MenuKind::OutputDevice, 0, std::move(items), Rect{400, 300, 600, 330});
    h.frame();
    const std::size_t shown = app.menu_item_rects.size();
    ASSERT_GT(shown, 1u);
    ASSERT_LT(shown, 60u);
    for (const Rect& r : app.menu_item_rects) {
        EXPECT_GE(r.min_y, 0.0f);
        EXPECT_LE(r.max_y, 640.0f);
    }
    // The wheel moves one row per unit: a downward turn of 3 makes row 3 the first one shown.
    h.wheel(app.menu_item_rects[0].centre(), -3.0f);
    ASSERT_TRUE(app.menu.kind.has_value());
    EXPECT_EQ(app.menu.first_row, 3u);
    // A huge turn stops where the last item is the last row shown, at 60 − shown.
    h.wheel(app.menu_item_rects[0].centre(), -1000.0f);
    EXPECT_EQ(app.menu.first_row, 60u - shown);
    // The first row shown is the item chosen by a click on it.
    h.click(app.menu_item_rects[0].centre());
    EXPECT_FALSE(app.menu.kind.has_value());
    EXPECT_EQ(app.settings.device, "Device " + std::to_string(60 - shown));
}
