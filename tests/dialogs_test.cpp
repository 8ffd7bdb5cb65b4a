// The dialog stack, the common dialog window and the dialogs that are not about song
// files: opened, answered by their buttons and keys, and what they do to the song and the
// settings file. Every test has a fresh data folder (AppHarness).
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "app/dialogs/about.h"
#include "app/dialogs/dialog_stack.h"
#include "app/dialogs/dialog_window.h"
#include "app/dialogs/other_dialogs.h"
#include "app/dialogs/settings_dialog.h"
#include "app_harness.h"
#include "base/text_fill.h"
#include "platform/platform.h"
#include "ui/fonts.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace {

KeyEvent key_press(Key key, bool repeat = false, bool pressed = true) {
    KeyEvent e;
    e.key = key;
    e.pressed = pressed;
    e.repeat = repeat;
    return e;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// ---- Geometry and keys, without a window -----------------------------------------------

TEST(DialogGeometry, AboutAt1366x768) {
    const Layout layout = Layout::compute(1366.0f, 768.0f, 8);
    const DialogLook look = dialog_look(Dialog::of(DialogKind::About));
    const DialogGeometry g = dialog_geometry(layout, look, 189.0f);
    EXPECT_EQ(g.window, (Rect{423.0f, 234.0f, 943.0f, 534.0f}));
    EXPECT_EQ(g.title_block, 45.0f);
    EXPECT_EQ(g.body_x, 443.0f);
    EXPECT_EQ(g.body_top, 279.0f);
    EXPECT_EQ(g.body_width, 480.0f);
    ASSERT_EQ(g.buttons.size(), 1u);
    EXPECT_EQ(g.buttons[0], (Rect{807.0f, 486.0f, 923.0f, 518.0f}));
}

TEST(DialogGeometry, LeftButtonsStandAtTheLeftAndTheRestArePackedRight) {
    const Layout layout = Layout::compute(1366.0f, 768.0f, 8);
    const DialogGeometry help =
        dialog_geometry(layout, dialog_look(Dialog::of(DialogKind::Help)), 340.0f);
    EXPECT_EQ(help.buttons[0].min_x, 323.0f);   // "Demo song"
    EXPECT_EQ(help.buttons[1].max_x, 1043.0f);  // "Close"
    const DialogGeometry no_audio =
        dialog_geometry(layout, dialog_look(Dialog::of(DialogKind::NoAudio)), 50.0f);
    EXPECT_EQ(no_audio.buttons[2].max_x, 923.0f);  // "Try again", then leftwards
    EXPECT_EQ(no_audio.buttons[1].max_x, 923.0f - 116.0f - 8.0f);
    EXPECT_EQ(no_audio.buttons[0].max_x, 923.0f - 2 * (116.0f + 8.0f));
    const DialogGeometry welcome =
        dialog_geometry(layout, dialog_look(Dialog::of(DialogKind::Welcome)), 200.0f);
    EXPECT_EQ(welcome.buttons[1].width(), 206.0f);
}

TEST(DialogGeometry, ATallBodyRunsOffTheBottomButTheTopStaysInside) {
    const Layout layout = Layout::compute(1024.0f, 640.0f, 8);
    const DialogGeometry g =
        dialog_geometry(layout, dialog_look(Dialog::of(DialogKind::Help)), 2000.0f);
    EXPECT_EQ(g.window.min_y, layout.u(8));
    EXPECT_GT(g.window.max_y, 640.0f);
}

TEST(DialogLook, OpenSongDeleteNeedsASavedSongSelected) {
    Dialog d = Dialog::of(DialogKind::OpenSong);
    d.entries.push_back(LibraryEntry{demo_song(), "Built in", std::nullopt});
    d.entries.push_back(LibraryEntry{demo_song(), "2026-01-01 10:00", "/x/song.json"});
    d.selected = 0;
    EXPECT_FALSE(dialog_look(d).buttons[0].enabled);
    d.selected = 1;
    EXPECT_TRUE(dialog_look(d).buttons[0].enabled);
    d.selected = 2;
    EXPECT_FALSE(dialog_look(d).buttons[0].enabled);
}

TEST(DialogKeys, OnlyAPressThatBeganWhileOnTopAnswers) {
    DialogKeyGate gate;
    // Repeats of an Enter held since before the dialog opened: nothing.
    std::vector<InputEvent> held = {key_press(Key::Enter, true), key_press(Key::Enter, true)};
    EXPECT_FALSE(dialog_keys(held, gate, true).enter);
    // A new press counts, and so do its repeats while it is held.
    std::vector<InputEvent> press = {key_press(Key::Enter)};
    EXPECT_TRUE(dialog_keys(press, gate, true).enter);
    EXPECT_TRUE(dialog_keys(held, gate, true).enter);
    // Released: later repeats (of another hold) do not count.
    std::vector<InputEvent> release = {key_press(Key::Enter, false, false)};
    EXPECT_FALSE(dialog_keys(release, gate, true).enter);
    EXPECT_FALSE(dialog_keys(held, gate, true).enter);
    // A dialog under another one is not armed by a press.
    DialogKeyGate below;
    std::vector<InputEvent> escape = {key_press(Key::Escape)};
    EXPECT_FALSE(dialog_keys(escape, below, false).escape);
    EXPECT_FALSE(below.escape);
}

TEST(Settings, DeviceChoicesAndDelayText) {
    const std::vector<std::string> devices = {"Speakers", "Headphones"};
    DeviceChoices c = device_choices(std::string("Speakers"), devices, std::string("Headphones"));
    ASSERT_EQ(c.labels.size(), 3u);
    EXPECT_EQ(c.labels[0], fill_text(platform::platform_text("Windows default: {}"), "Speakers"));
    EXPECT_EQ(c.selected, 2u);
    // A setting that is no longer listed shows the default item.
    EXPECT_EQ(device_choices(std::nullopt, devices, std::string("Gone")).selected, 0u);
    EXPECT_EQ(device_choices(std::nullopt, {}, std::nullopt).labels[0],
              fill_text(platform::platform_text("Windows default: {}"), "no device"));

    EXPECT_EQ(delay_text(48000u, true, 480),
              "Delay of the sound: about 10 ms (480 samples at 48 kHz).");
    EXPECT_EQ(delay_text(44100u, true, 128),
              "Delay of the sound: about 3 ms (128 samples at 44 kHz).");
    EXPECT_EQ(delay_text(std::nullopt, false, 960),
              "Delay of the sound: about 20 ms (960 samples at 48 kHz).");
    EXPECT_EQ(delay_text(44100u, false, 480), "This device uses its own buffer size.");
}

TEST(Rename, TheNameFromTheField) {
    struct Case {
        const char* field;
        const char* name;
    };
    const Case cases[] = {
        {"Verse 2", ""},                 // the type label: the section shows it again
        {"  Verse 2  ", ""},             // after trimming
        {"  Groove ", "Groove"},         // blanks around it go
        {"", ""},                        // a cleared field gives the label back
        {"Breakdown!!!", "Breakdown!"},  // ten characters at most
    };
    for (const Case& c : cases)
        EXPECT_EQ(section_name_from_field(c.field, "Verse 2"), c.name) << c.field;
}

// ---- The column items, measured -----------------------------------------------------------

TEST(DialogColumns, MeasuredHeightsFollowTheRules) {
    AppHarness h;
    DialogColumn c{Painter{nullptr, h.app->fonts.get()}, nullptr, nullptr, 1.0f, 0, 0, 480};
    const float heading = column_heading(c, "AUDIO OUTPUT");
    EXPECT_EQ(heading, 10.0f);
    EXPECT_EQ(c.y, 10.0f);  // the first item has no gap before it
    column_paragraph(c, "Short.", false);
    EXPECT_EQ(c.y, 10.0f + 10.0f + 18.0f);  // one line of round(1.45 x 12) = 17: u(18)
    const float before = c.y;
    const KeyRow rows[] = {{"A", "a"}, {"B", "b"}, {"C", "c"}, {"D", "d"}};
    column_key_table(c, rows, false, 150.0f);
    EXPECT_EQ(c.y - before, 10.0f + 4 * 20.0f + 3 * 5.0f);

    DialogColumn about{Painter{nullptr, h.app->fonts.get()}, nullptr, nullptr, 1.0f, 0, 0, 480};
    about_body(about);
    EXPECT_EQ(about.y, 36.0f + 10.0f + 2 * 19.0f + 10.0f + 95.0f);
}

// ---- The stack in the App ------------------------------------------------------------------

TEST(DialogStack, AFirstStartShowsWelcomeAndEscapeGivesTheScreenBack) {
    AppHarness h({.first_start = true});
    ASSERT_EQ(h.app->dialogs.size(), 1u);
    EXPECT_EQ(h.app->dialogs[0].kind, DialogKind::Welcome);
    EXPECT_NE(read_file(h.data() / "settings.json").find("\"welcome_seen\": true"),
              std::string::npos);
    h.frame();
    EXPECT_EQ(h.app->dialog_button_rects.size(), 2u);  // drawn, with its buttons
    h.key(Key::F1);                                    // shortcuts are off under a dialog
    EXPECT_EQ(h.app->dialogs.size(), 1u);
    h.key(Key::Escape);
    EXPECT_TRUE(h.app->dialogs.empty());
    EXPECT_EQ(h.app->song.name, "Demo song");
    h.key(Key::F1);  // the main screen answers again
    ASSERT_EQ(h.app->dialogs.size(), 1u);
    EXPECT_EQ(h.app->dialogs[0].kind, DialogKind::Help);
}

TEST(DialogStack, WelcomeEmptySongSelectsItsSecondSection) {
    AppHarness h({.first_start = true});
    h.frame();
    h.click_dialog_button(WELCOME_EMPTY_SONG);
    EXPECT_TRUE(h.app->dialogs.empty());
    EXPECT_EQ(h.app->song.name, "Untitled");
    EXPECT_EQ(h.app->selected, 1u);
    EXPECT_TRUE(h.app->unnamed);
    EXPECT_FALSE(h.app->builtin);
    EXPECT_FALSE(h.app->dirty);
}

TEST(DialogStack, EveryDialogClosesByItsMainButtonAndByEscape) {
    const DialogKind kinds[] = {DialogKind::Welcome,      DialogKind::RenameSection,
                                DialogKind::Settings,     DialogKind::Help,
                                DialogKind::About,        DialogKind::NoAudio,
                                DialogKind::StepPictures, DialogKind::Message};
    for (DialogKind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        AppHarness h;
        h.app->dialogs.push_back(Dialog::of(kind));
        h.frame();
        h.key(Key::Escape);
        EXPECT_TRUE(h.app->dialogs.empty());
        h.app->dialogs.push_back(Dialog::of(kind));
        h.frame();
        const DialogLook look = dialog_look(h.app->dialogs.back());
        const auto main = std::find_if(look.buttons.begin(), look.buttons.end(),
                                       [](const DialogButton& b) { return b.main; });
        h.click_dialog_button(main->id);
        // "Try again" reopens the output, which works here: nothing is left open.
        EXPECT_TRUE(h.app->dialogs.empty());
        h.key(Key::F1);
        ASSERT_FALSE(h.app->dialogs.empty());
        EXPECT_EQ(h.app->dialogs.back().kind, DialogKind::Help);
    }
}

TEST(DialogStack, OnlyTheTopDialogAnswersAndOverlaysAddUp) {
    AppHarness h;
    h.app->dialogs.push_back(Dialog::of(DialogKind::About));
    h.app->dialogs.push_back(Dialog::of(DialogKind::Help));
    h.frame();
    ASSERT_EQ(h.app->dialog_button_rects.size(), 2u);  // Help's, the top one
    // Each dialog lies over a dim overlay of its own: two overlays over the main screen.
    const auto overlays = [&h] {
        int n = 0;
        const ImDrawData* data = h.driver.draw_data();
        for (int l = 0; l < data->CmdListsCount; ++l)
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
                n += v.pos.x == 0.0f && v.pos.y == 0.0f && v.col == DIALOG_OVERLAY;
        return n;
    };
    EXPECT_EQ(overlays(), 2);
    h.key(Key::Escape);
    ASSERT_EQ(h.app->dialogs.size(), 1u);
    EXPECT_EQ(h.app->dialogs[0].kind, DialogKind::About);
    h.frame();
    EXPECT_EQ(overlays(), 1);
    h.key(Key::Enter);
    EXPECT_TRUE(h.app->dialogs.empty());
}

TEST(DialogStack, AHeldEnterDoesNotAnswerTheDialogThatFollows) {
    AppHarness h;
    h.app->song.tempo = 99;
    h.app->dirty = true;
    h.app->dispatch(Action::of(ActionKind::NewSong));  // "Save your changes?"
    h.frame();
    // Enter goes down: "Save" on the built-in song opens Save song as.
    h.frame({key_press(Key::Enter)});
    ASSERT_EQ(h.app->dialogs.size(), 1u);
    EXPECT_EQ(h.app->dialogs[0].kind, DialogKind::SaveSongAs);
    // The held key repeats: the new dialog does not save.
    for (int i = 0; i < 5; ++i) h.frame({key_press(Key::Enter, true)});
    ASSERT_EQ(h.app->dialogs.size(), 1u);
    EXPECT_EQ(h.app->song.name, "Demo song");
    // Released and pressed again: now it saves, and the new song follows.
    h.frame({key_press(Key::Enter, false, false)});
    h.frame({key_press(Key::Enter)});
    EXPECT_TRUE(h.app->dialogs.empty());
    EXPECT_EQ(h.app->song.name, "Untitled");
    EXPECT_TRUE(std::filesystem::exists(h.data() / "Songs"));
}

TEST(DialogStack, EscapeLeavesUnsavedChangesWithoutTheFollowUp) {
    AppHarness h;
    h.app->dirty = true;
    h.app->dispatch(Action::of(ActionKind::NewSong));
    h.frame();
    h.key(Key::Escape);
    EXPECT_TRUE(h.app->dialogs.empty());
    EXPECT_EQ(h.app->song.name, "Demo song");
    EXPECT_TRUE(h.app->dirty);
}

// ---- Settings -----------------------------------------------------------------------------

TEST(SettingsDialog, TheDeviceMenuOpensAtTheDrawnButton) {
    AppHarness h;
    Dialog d = Dialog::of(DialogKind::Settings);
    d.open_device_menu = true;
    h.app->dialogs.push_back(std::move(d));
    h.frame();
    ASSERT_EQ(h.app->menu.kind, MenuKind::OutputDevice);
    EXPECT_FALSE(h.app->dialogs.back().open_device_menu);
    // The button's place in the window, not in the measuring pass's column at x = 0.
    const Layout& l = h.app->layout;
    const float body_x = std::round((l.width - l.u(580)) / 2) + l.u(20);
    EXPECT_EQ(h.app->menu.anchor.min_x, body_x + l.u(120));
    EXPECT_GT(h.app->menu.anchor.min_y, l.u(8) + l.u(45));
    ASSERT_EQ(h.app->menu.items.size(), 3u);
    EXPECT_EQ(h.app->menu.items[0].label,
              fill_text(platform::platform_text("Windows default: {}"), "Speakers"));
    EXPECT_TRUE(h.app->menu.items[0].checked);
    // While the menu is open the dialog takes no input: Escape closes only the menu.
    h.key(Key::Escape);
    EXPECT_FALSE(h.app->menu.kind.has_value());
    EXPECT_EQ(h.app->dialogs.size(), 1u);
}

// A click whose press and release come in one frame (a touchpad tap) opens the device
// menu, which stays open; a second such click on a row chooses it.
TEST(SettingsDialog, AClickWithinOneFrameOpensTheDeviceMenu) {
    AppHarness h;
    Dialog d = Dialog::of(DialogKind::Settings);
    d.open_device_menu = true;
    h.app->dialogs.push_back(std::move(d));
    h.frame();
    const Point button = h.app->menu.anchor.centre();
    h.key(Key::Escape);
    ASSERT_FALSE(h.app->menu.kind.has_value());
    for (int i = 0; i < 3; ++i) {  // back to back: open, close by a press outside, open
        h.frame({AppHarness::moved(button), AppHarness::button(button, true),
                 AppHarness::button(button, false)});
        EXPECT_EQ(h.app->menu.kind.has_value(), i % 2 == 0) << i;
    }
    h.frame();
    ASSERT_EQ(h.app->menu.kind, MenuKind::OutputDevice);
    ASSERT_EQ(h.app->menu_item_rects.size(), 3u);
    const Point row = h.app->menu_item_rects[2].centre();
    h.frame(
        {AppHarness::moved(row), AppHarness::button(row, true), AppHarness::button(row, false)});
    EXPECT_FALSE(h.app->menu.kind.has_value());
    EXPECT_EQ(h.app->settings.device, "Headphones");
}

TEST(SettingsDialog, ABufferSizeIsSavedAndReopensTheOutput) {
    AppHarness h;
    h.app->dispatch(Action::of(ActionKind::ShowSettings));
    h.frame();
    const std::size_t builds = h.backend.builds.size();
    // The buffer cells span the control area of the body's third item.
    const Layout& l = h.app->layout;
    const float body_x = std::round((l.width - l.u(580)) / 2) + l.u(20);
    const std::array<Rect, 4> cells =
        buffer_cells(Rect{body_x + l.u(120), 0, body_x + l.u(580) - 2 * l.u(20), 1}, l.scale);
    // The buffer row lies below the device button: find that from the menu's anchor.
    h.app->dialogs.back().open_device_menu = true;
    h.frame();
    const float device_top = h.app->menu.anchor.min_y;
    h.key(Key::Escape);  // closes the menu
    const float buffer_mid = device_top + l.u(32) + l.u(10) + l.u(32) / 2;
    h.click(Point{cells[1].centre().x, buffer_mid});
    EXPECT_EQ(h.app->settings.buffer, 256u);
    EXPECT_NE(read_file(h.data() / "settings.json").find("\"buffer\": 256"), std::string::npos);
    EXPECT_EQ(h.backend.builds.size(), builds + 1);
    ASSERT_TRUE(h.backend.builds.back().buffer_frames.has_value());
    EXPECT_EQ(*h.backend.builds.back().buffer_frames, 256u);
    // The same size again: no write, no reopening.
    std::filesystem::remove(h.data() / "settings.json");
    h.click(Point{cells[1].centre().x, buffer_mid});
    EXPECT_FALSE(std::filesystem::exists(h.data() / "settings.json"));
    EXPECT_EQ(h.backend.builds.size(), builds + 1);

    // A device that no longer opens: No audio output comes on top of Settings, which stays.
    h.backend.devices[0].config_error = "the device is gone";
    h.click(Point{cells[3].centre().x, buffer_mid});
    ASSERT_EQ(h.app->dialogs.size(), 2u);
    EXPECT_EQ(h.app->dialogs[0].kind, DialogKind::Settings);
    EXPECT_EQ(h.app->dialogs[1].kind, DialogKind::NoAudio);
    EXPECT_EQ(h.app->dialogs[1].device, "Speakers");
    // "Settings" there puts Settings in its place.
    h.frame();
    h.click_dialog_button(NO_AUDIO_SETTINGS);
    ASSERT_EQ(h.app->dialogs.size(), 2u);
    EXPECT_EQ(h.app->dialogs[1].kind, DialogKind::Settings);
}

TEST(SettingsDialog, TheTestSoundFlashesTheSnareAndCloseKeepsTheSettings) {
    AppHarness h;
    Dialog d = Dialog::of(DialogKind::Settings);
    d.open_device_menu = true;
    h.app->dialogs.push_back(std::move(d));
    h.frame();
    const Rect device = h.app->menu.anchor;
    h.key(Key::Escape);  // the menu
    // Below the device row: the buffer row, the delay line, then the test sound button.
    const Layout& l = h.app->layout;
    const float test_top = device.max_y + l.u(10) + l.u(32) + l.u(10) + l.u(18) + l.u(10);
    // The engine's end of a fresh pair of rings in place of the stream: what the button
    // sends can be read there.
    EngineRings rings = make_engine_rings();
    CommandConsumer engine_side = std::move(rings.engine_commands);
    h.app->output->commands = std::move(rings.commands);
    h.click(Point{device.centre().x, test_top + l.u(16)});
    EXPECT_GT(h.app->flash_until[1], h.app->now);
    EXPECT_EQ(h.app->flash_until[0], 0.0);
    int auditions = 0;
    EngineCommand c;
    while (engine_side.pop(c)) {
        delete c.box;
        if (c.kind != EngineCommandKind::Audition) continue;
        ++auditions;
        EXPECT_EQ(c.track, 1u);  // the snare, sounding whatever its mute and solo
        EXPECT_EQ(c.force, 1);
    }
    EXPECT_EQ(auditions, 1);
    h.click_dialog_button(CLOSE_BUTTON);
    EXPECT_TRUE(h.app->dialogs.empty());
    EXPECT_FALSE(std::filesystem::exists(h.data() / "settings.json") &&
                 read_file(h.data() / "settings.json").find("\"buffer\": 480") ==
                     std::string::npos);
}

// ---- Rename, Help, No audio output ---------------------------------------------------------

TEST(RenameDialog, TypingAndEnterRenameWithAnUndoStep) {
    AppHarness h;
    h.frame();
    h.key(Key::F2);
    ASSERT_EQ(h.app->dialogs.size(), 1u);
    EXPECT_EQ(h.app->dialogs[0].text, "Verse 1");
    h.frame();  // the field takes the keyboard with its text selected
    h.type("Groove and more");
    EXPECT_EQ(h.app->dialogs[0].text, "Groove and");  // ten characters
    h.key(Key::Backspace);
    h.key(Key::Backspace);
    h.key(Key::Backspace);
    h.key(Key::Backspace);
    EXPECT_EQ(h.app->dialogs[0].text, "Groove");
    const std::size_t undo = h.app->undo.size();
    h.key(Key::Enter);
    EXPECT_TRUE(h.app->dialogs.empty());
    EXPECT_EQ(h.app->song.sections[1].name, "Groove");
    EXPECT_EQ(h.app->undo.size(), undo + 1);
    EXPECT_TRUE(h.app->dirty);

    // Back to the type label: the name is cleared; Cancel changes nothing.
    h.key(Key::F2);
    h.frame();
    h.type("Verse 1");
    h.key(Key::Enter);
    EXPECT_EQ(h.app->song.sections[1].name, "");
    h.key(Key::F2);
    h.frame();
    h.type("Other");
    h.click_dialog_button(RENAME_CANCEL);
    EXPECT_EQ(h.app->song.sections[1].name, "");
}

// In Song play the selection follows the playhead: "Rename" names the section the
// dialog opened for, not the one playing when it is pressed.
TEST(RenameDialog, RenamesTheSectionItOpenedForWhileTheSongPlaysOn) {
    AppHarness h;
    h.frame();
    ASSERT_TRUE(h.app->output.has_value());
    EngineStatus& status = *h.app->output->status;
    h.app->playing = true;
    h.app->play_mode = PlayMode::Song;
    status.position.store(PlayPosition::at_step(1, 0, 0).pack());
    h.frame();
    ASSERT_EQ(h.app->selected, 1u);
    h.key(Key::F2);
    ASSERT_EQ(h.app->dialogs.size(), 1u);
    EXPECT_EQ(h.app->dialogs[0].text, "Verse 1");
    h.type("Hook");
    status.position.store(PlayPosition::at_step(2, 0, 0).pack());
    h.frame();
    ASSERT_EQ(h.app->selected, 2u);  // the playhead moved on
    const Section chorus = h.app->song.sections[2];
    h.key(Key::Enter);
    EXPECT_TRUE(h.app->dialogs.empty());
    EXPECT_EQ(h.app->song.sections[1].name, "Hook");
    EXPECT_EQ(h.app->song.sections[2].name, chorus.name);
}

TEST(RenameDialog, ThePointerPlacesTheCursorAndADoubleClickSelectsAll) {
    AppHarness h;
    h.key(Key::F2);
    h.frame();
    // The body's height as the measuring pass finds it.
    DialogColumn measure{Painter{nullptr, h.app->fonts.get()}, nullptr, nullptr, 1.0f, 0, 0, 400};
    Dialog copy = h.app->dialogs[0];
    dialog_body(*h.app, measure, copy);
    const DialogGeometry g = dialog_geometry(h.app->layout, dialog_look(copy), measure.y);
    ASSERT_EQ(h.dialog_button(1), g.buttons[1]);
    const Rect field{g.body_x + 120.0f, g.body_top, g.body_x + g.body_width, g.body_top + 32.0f};
    EXPECT_TRUE(h.app->text_edit.has_selection());  // the whole text, selected at opening
    // A click far right of the text: the cursor goes to its end, the selection goes.
    h.click(Point{field.max_x - 12.0f, field.centre().y});
    EXPECT_FALSE(h.app->text_edit.has_selection());
    EXPECT_EQ(h.app->text_edit.cursor, 7u);
    h.type("X");
    EXPECT_EQ(h.app->dialogs[0].text, "Verse 1X");
    // A click left of the first letter puts the cursor before it.
    h.frames(30);  // not a double click
    h.click(Point{field.min_x + 11.0f, field.centre().y});
    h.type("A");
    EXPECT_EQ(h.app->dialogs[0].text, "AVerse 1X");
    // A double click selects the whole text.
    h.frames(30);
    h.click(Point{field.min_x + 40.0f, field.centre().y});
    h.click(Point{field.min_x + 40.0f, field.centre().y});
    EXPECT_EQ(h.app->text_edit.selection_start(), 0u);
    EXPECT_EQ(h.app->text_edit.selection_end(), 9u);
    // A press outside the field takes the keyboard away: typing changes nothing.
    h.frames(30);
    h.click(Point{g.body_x + 5.0f, field.centre().y});
    h.type("B");
    EXPECT_EQ(h.app->dialogs[0].text, "AVerse 1X");
}

TEST(RenameDialog, SpaceTypedInTheFieldDoesNotPlay) {
    AppHarness h;
    h.key(Key::F2);
    h.frame();
    h.frame({key_press(Key::Space), TextEvent{" "}});
    EXPECT_FALSE(h.app->playing);
    EXPECT_EQ(h.app->dialogs[0].text, " ");
}

TEST(HelpDialog, DemoSongAsksToSaveFirst) {
    AppHarness h;
    h.app->dirty = true;
    h.app->dispatch(Action::of(ActionKind::ShowHelp));
    h.frame();
    h.click_dialog_button(HELP_DEMO_SONG);
    ASSERT_EQ(h.app->dialogs.size(), 1u);
    EXPECT_EQ(h.app->dialogs[0].kind, DialogKind::UnsavedChanges);
    EXPECT_EQ(h.app->dialogs[0].follow_up, FollowUp::DemoSong);
}

TEST(NoAudioDialog, TryAgainReopensTheOutput) {
    AppHarness h({.audio = false});
    ASSERT_EQ(h.app->dialogs.size(), 1u);
    EXPECT_EQ(h.app->dialogs[0].kind, DialogKind::NoAudio);
    h.frame();
    h.click_dialog_button(NO_AUDIO_TRY_AGAIN);  // still no device: a new dialog in its place
    ASSERT_EQ(h.app->dialogs.size(), 1u);
    EXPECT_EQ(h.app->dialogs[0].kind, DialogKind::NoAudio);
    h.backend.devices = {fake_device("Speakers")};
    h.backend.default_device = 0;
    h.frame();
    h.click_dialog_button(NO_AUDIO_TRY_AGAIN);
    EXPECT_TRUE(h.app->dialogs.empty());
    EXPECT_TRUE(h.app->output.has_value());
}

// Each fact fits its column at the row's own size, in the window's first size and in the
// size it takes after its second frame: none is shrunk or cut. Without the system's faces
// (Wine has no Segoe UI) the toolkit's wider built-in font may shrink one, never cut it.
TEST(AboutPage, EveryFactFitsItsColumnAtTheRowsSize) {
    AppHarness h;  // the toolkit's context
    for (const float scale : {1.0f, 1024.0f / 1366.0f}) {
        Fonts fonts;
        install_fonts(fonts, *ImGui::GetIO().Fonts, scale);
        const bool builtin =
            fonts.definitions().family(FontFamily::Proportional).front() == BUILTIN_FONT_KEY;
        const float column = design_length(520, scale) - 2 * design_length(20, scale);
        const float room = column - design_length(150, scale) - design_length(12, scale);
        const float size = design_text_size(12.5f, scale) * (builtin ? 0.75f : 1.0f);
        for (const KeyRow& row : ABOUT_FACTS)
            EXPECT_LE(text_width(fonts, row.value, FontStyle::Regular, size), room)
                << row.key << " at scale " << scale;
    }
}

TEST(AboutPage, FactsNameTheKitAndThisProgramsStack) {
    EXPECT_EQ(ABOUT_FACTS[0].value, "Vintrosa: 45 samples, 48 kHz, 24 bit, stereo");
    EXPECT_NE(ABOUT_FACTS[2].value.find("Dear ImGui"), std::string_view::npos);
    EXPECT_NE(ABOUT_FACTS[2].value.find("SDL2"), std::string_view::npos);
    EXPECT_EQ(HELP_MOUSE.size(), 9u);
    EXPECT_EQ(HELP_KEYS.size(), 13u);
}

// The field of Rename section takes the editing keys: the clipboard (Ctrl+X, C, V), Shift
// with Home to select, Ctrl+A, Backspace; with Alt held, Ctrl+V is not a paste. A paste
// stops at the name's limit.
TEST(RenameField, ClipboardAndSelectionKeysEditTheName) {
    AppHarness h;
    h.app->show_rename_dialog();
    h.frame();  // the field takes the keyboard, its whole text selected
    std::string& text = h.app->dialogs.back().text;
    const std::string name = text;
    ASSERT_FALSE(name.empty());
    h.key(Key::X, MODS_CTRL);
    EXPECT_EQ(text, "");
    h.key(Key::V, MODS_CTRL);
    h.key(Key::V, MODS_CTRL);
    const std::string twice = (name + name).substr(0, SECTION_NAME_LIMIT);
    EXPECT_EQ(text, twice);
    h.key(Key::V, Modifiers{.alt = true, .ctrl = true, .command = true});
    EXPECT_EQ(text, twice);
    h.key(Key::Home, MODS_SHIFT);  // the whole text, from the end
    h.key(Key::Backspace);
    EXPECT_EQ(text, "");
    h.type("Go");
    h.key(Key::A, MODS_CTRL);
    h.key(Key::C, MODS_CTRL);
    h.key(Key::End);
    h.key(Key::V, MODS_CTRL);
    EXPECT_EQ(text, "GoGo");
    h.key(Key::ArrowLeft, MODS_CTRL_SHIFT);  // the word before the cursor
    h.type("!");
    EXPECT_EQ(text, "!");
}
