// The App without a window: frames go in through a scripted FakeWindow, requests come
// out of it. Files go to a fresh temporary data folder.
#include "app/app.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>

#include "app/dialogs/menus.h"
#include "app/screen/track_grid.h"
#include "app_harness.h"
#include "base/text_case.h"
#include "test_folders.h"
#include "ui/icon_sheet.h"
#include "unattended/modes.h"
#include "unattended/scenes.h"
#include "unattended/selftest.h"
#include "unattended/shots.h"
#include "window/runner.h"

namespace fs = std::filesystem;

namespace {
// Modifier sets for the fake key presses; each constant is passed as the modifiers of a FakeKey.
constexpr Modifiers NO{};
// Both ctrl and command are set, so a shortcut test passes whichever of the two flags the App
// reads for its shortcuts.
constexpr Modifiers CTRL_KEY{.ctrl = true, .command = true};
constexpr Modifiers SHIFT_KEY{.shift = true};
constexpr Modifiers ALT_KEY{.alt = true};
// Ctrl+Shift carries command as well, for the same reason as CTRL_KEY.
constexpr Modifiers CTRL_SHIFT_KEY{.ctrl = true, .shift = true, .command = true};

// One key press and its modifiers; FakeWindow::next turns each into a KeyEvent press, and no
// releases are made.
struct FakeKey {
    Key key;
    Modifiers mods;
};

// Frames of a window that cannot draw: input and facts go in, requests come out.
struct FakeWindow {
    // Seconds since the first frame, summed over every next() call; it becomes the frame's time.
    double time = 0.0;
    // The latest frame's context, rebuilt by next(); after App::update, tests read its requests
    // and its leftover input events from here.
    FrameContext ctx;
    // Every title request in order, so a test can tell that an unchanged title is not requested
    // again.
    std::vector<std::string> titles;
    // The last inner size the App asked for; next() reports it as the window's size, so the fake
    // window takes a resize at once.
    std::optional<WindowSize> size_request;
    // How many frames asked to close the window, summed by collect().
    int closes = 0;
    // How many frames cancelled a close request, summed by collect().
    int cancelled_closes = 0;
    // One repaint signal shared by every frame this window makes.
    std::shared_ptr<RepaintSignal> repaint = std::make_shared<RepaintSignal>();

    // Starts a frame `seconds` after the last one with `keys` as its input; `close` marks it as a
    // frame in which the user asked to close the window.
    FrameContext& next(double seconds, const std::vector<FakeKey>& keys, bool close = false) {
        time += seconds;
        // A fresh context drops the previous frame's requests and events, so collect() sees only
        // what this frame asked for.
        ctx = FrameContext{};
        ctx.time = time;
        // The time step matches the time advance, e.g. the default 1/60 s step adds about 0.0167 s
        // to `time`.
        ctx.dt = static_cast<float>(seconds);
        // 1366x768 until the App asks for a size; after it asks for 1024x640, every later frame
        // reports 1024x640.
        ctx.inner_size = size_request.value_or(WindowSize{1366.0f, 768.0f});
        ctx.close_requested = close;
        ctx.repaint = repaint;
        for (const FakeKey& k : keys) {
            KeyEvent press;
            press.key = k.key;
            press.modifiers = k.mods;
            // Keys go in as presses in the given order; the App's order of checks, not this order,
            // decides which shortcut runs.
            ctx.input.events.emplace_back(std::in_place_type<KeyEvent>, press);
        }
        return ctx;
    }
    // Run after App::update, while the frame's requests are still in `ctx`; the next call to
    // next() clears them.
    void collect() {
        if (ctx.requests.title) titles.push_back(*ctx.requests.title);
        if (ctx.requests.inner_size) size_request = ctx.requests.inner_size;
        // The close flags are added as 0 or 1, so the counters count frames, not calls.
        closes += ctx.requests.close;
        cancelled_closes += ctx.requests.cancel_close;
    }
    // The keys whose events are still in the frame's input after update; a key the App consumed is
    // no longer there.
    std::vector<Key> keys_left() const {
        std::vector<Key> keys;
        for (const auto& e : ctx.input.events) {
            if (auto* k = std::get_if<KeyEvent>(&e)) keys.push_back(k->key);
        }
        return keys;
    }
};

// The harness's App without audio output, run by the frames of a window that cannot draw.
struct AppFixture : ::testing::Test {
    // The harness runs without audio output, so App::create opens its "No audio output" dialog.
    AppHarness h{{.audio = false}};
    // Bound after `h` is built, because members are initialised in declaration order.
    App& app = *h.app;
    FakeWindow window;

    // The main screen with the demo song: without a device, App::create's "No audio
    // output" dialog is closed first.
    AppFixture() { app.dialogs.clear(); }

    // One frame: build the input, run App::update on it, then gather the window requests it made.
    // The default step is one 60 Hz frame.
    void frame(std::vector<FakeKey> keys = {}, double seconds = 1.0 / 60.0, bool close = false) {
        app.update(window.next(seconds, keys, close));
        window.collect();
    }
    // The delay the last frame asked for before the next repaint; 0.0 asks for the next frame at
    // once.
    std::optional<double> repaint_after() const { return window.ctx.requests.repaint_after; }
};
}  // namespace

// ---- Shortcut table --------------------------------------------------------------

struct ShortcutCase {
    // Row name, printed with each failed check and used to name the test.
    const char* name;
    FakeKey key;
    // Tempo after the key; the demo song starts at 112, so 112 means the key did not change it.
    std::uint16_t tempo;
    // Selected section after the key; the demo song starts with section 1 selected.
    std::uint64_t selected;
    // The dialog expected on top of the stack, or none when the key must open no dialog.
    std::optional<DialogKind> dialog;
    bool saved_song = false;  // a song saved under its name, so that Save writes at once
};

// Each row of the table below runs on its own fixture, so every row starts from the demo song at
// tempo 112 with section 1 selected.
class Shortcuts : public AppFixture, public ::testing::WithParamInterface<ShortcutCase> {};

// Presses one key in one frame and checks tempo, selection and the topmost dialog.
TEST_P(Shortcuts, RunOneRow) {
    const ShortcutCase& c = GetParam();
    // A song that is not built in and has a name makes Ctrl+S write at once; compare the rows
    // "ctrl-s-builtin" and "ctrl-s-saved".
    if (c.saved_song) {
        app.builtin = false;
        app.song.name = "Saved groove";
    }
    // A single frame, so each row also checks that its shortcut acts within the frame that carries
    // the key.
    frame({c.key});
    EXPECT_EQ(app.song.tempo, c.tempo) << c.name;
    EXPECT_EQ(app.selected, c.selected) << c.name;
    // Only the topmost dialog is checked, i.e. the last one in `dialogs`.
    if (c.dialog) {
        ASSERT_FALSE(app.dialogs.empty()) << c.name;
        EXPECT_EQ(app.dialogs.back().kind, *c.dialog) << c.name;
    } else {
        EXPECT_TRUE(app.dialogs.empty()) << c.name;
    }
}

// Worked rows from 112: Shift+Up adds 10 (122), Up and Alt+Up add 1 (113), Down and Shift+Down
// take 1 and 10 (111, 102), and Ctrl+Up leaves the tempo alone. Ctrl+N loads a new song at 120
// with section 0 selected; Ctrl+D selects the copy at 2; Space without audio output opens NoAudio.
INSTANTIATE_TEST_SUITE_P(
    Table, Shortcuts,
    ::testing::Values(
        ShortcutCase{"shift-up", {Key::ArrowUp, SHIFT_KEY}, 122, 1, {}},
        ShortcutCase{"alt-up", {Key::ArrowUp, ALT_KEY}, 113, 1, {}},
        ShortcutCase{"ctrl-up", {Key::ArrowUp, CTRL_KEY}, 112, 1, {}},
        ShortcutCase{"up", {Key::ArrowUp, NO}, 113, 1, {}},
        ShortcutCase{"down", {Key::ArrowDown, NO}, 111, 1, {}},
        ShortcutCase{"shift-down", {Key::ArrowDown, SHIFT_KEY}, 102, 1, {}},
        ShortcutCase{"left", {Key::ArrowLeft, NO}, 112, 0, {}},
        ShortcutCase{"right", {Key::ArrowRight, NO}, 112, 2, {}},
        ShortcutCase{"home", {Key::Home, NO}, 112, 0, {}},
        ShortcutCase{"ctrl-left", {Key::ArrowLeft, CTRL_KEY}, 112, 0, {}},
        ShortcutCase{"ctrl-right", {Key::ArrowRight, CTRL_KEY}, 112, 2, {}},
        ShortcutCase{"f1", {Key::F1, NO}, 112, 1, DialogKind::Help},
        ShortcutCase{"f2", {Key::F2, NO}, 112, 1, DialogKind::RenameSection},
        ShortcutCase{"ctrl-d", {Key::D, CTRL_KEY}, 112, 2, {}},
        ShortcutCase{"ctrl-o", {Key::O, CTRL_KEY}, 112, 1, DialogKind::OpenSong},
        ShortcutCase{"ctrl-s-builtin", {Key::S, CTRL_KEY}, 112, 1, DialogKind::SaveSongAs},
        ShortcutCase{"ctrl-shift-s", {Key::S, CTRL_SHIFT_KEY}, 112, 1, DialogKind::SaveSongAs},
        ShortcutCase{"ctrl-s-saved", {Key::S, CTRL_KEY}, 112, 1, {}, true},
        ShortcutCase{
            "ctrl-shift-s-saved", {Key::S, CTRL_SHIFT_KEY}, 112, 1, DialogKind::SaveSongAs, true},
        ShortcutCase{"ctrl-n", {Key::N, CTRL_KEY}, 120, 0, {}},
        ShortcutCase{"space-without-output", {Key::Space, NO}, 112, 1, DialogKind::NoAudio},
        ShortcutCase{"ctrl-t-is-nothing", {Key::T, CTRL_KEY}, 112, 1, {}}),
    [](const auto& info) {
        // GoogleTest names may hold only letters, digits and underscores, so every hyphen of the
        // row name becomes an underscore.
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), '-', '_');
        return n;
    });

// Section 1 moves to 0 with the selection; undo puts it back at 1 and selects it; redo selects 0
// again.
TEST_F(AppFixture, CtrlLeftMovesTheSectionAndCtrlZUndoesIt) {
    // A copy, taken before the move, to compare against wherever the section ends up.
    const Section verse = app.song.sections[1];
    frame({{Key::ArrowLeft, CTRL_KEY}});
    EXPECT_TRUE(sections_equal({app.song.sections[0]}, {verse}));
    frame({{Key::Z, CTRL_KEY}});
    EXPECT_TRUE(sections_equal({app.song.sections[1]}, {verse}));
    EXPECT_EQ(app.selected, 1u);
    frame({{Key::Y, CTRL_KEY}});
    EXPECT_EQ(app.selected, 0u);
}

TEST_F(AppFixture, OneShortcutPerFrameAndTheRestStaysInTheInput) {
    // Up is matched first, so the tempo gets 112 + 1 = 113 and the Down event is left unconsumed
    // in the input.
    frame({{Key::ArrowDown, NO}, {Key::ArrowUp, NO}});
    EXPECT_EQ(app.song.tempo, 113);  // Up is tested before Down
    EXPECT_EQ(window.keys_left(), std::vector<Key>{Key::ArrowDown});
}

TEST_F(AppFixture, TabTogglesThePlayModeButNeverWithADialogOpen) {
    // The demo starts in Section play mode; Tab switches it to Song.
    frame({{Key::Tab, NO}});
    EXPECT_EQ(app.play_mode, PlayMode::Song);
    // With a dialog open, Tab is consumed without toggling and the Up shortcut does not run
    // either.
    app.dialogs.push_back(Dialog::of(DialogKind::OpenSong));
    frame({{Key::Tab, NO}, {Key::ArrowUp, NO}});
    EXPECT_EQ(app.play_mode, PlayMode::Song);
    EXPECT_EQ(app.song.tempo, 112);
    // Up remains in the input for the dialog, while Tab has been taken out of it.
    EXPECT_EQ(window.keys_left(), std::vector<Key>{Key::ArrowUp});  // Tab taken out
}

TEST_F(AppFixture, EscapeClosesOnlyTheMenuAndRunsNoShortcut) {
    // Opens the section type menu for section 0; the trailing argument is left empty.
    app.open_menu(MenuKind::SectionType, 0, section_type_menu_items(SectionType::Verse), {});
    // Escape and Up in one frame: the menu closes and the tempo stays at 112.
    frame({{Key::Escape, NO}, {Key::ArrowUp, NO}});
    EXPECT_FALSE(app.menu.kind.has_value());
    EXPECT_EQ(app.song.tempo, 112);
}

// ---- Tap tempo ---------------------------------------------------------------------

TEST_F(AppFixture, TapTempoAveragesAndRestartsAfterAPause) {
    // Sets the App's clock directly instead of running frames, so each tap lands at an exact time.
    const auto tap_at = [&](double t) {
        app.now = t;
        app.dispatch(Action::of(ActionKind::TapTempo));
    };
    // One tap measures nothing: the tempo stays 112 and no undo entry is pushed.
    tap_at(10.0);
    EXPECT_EQ(app.song.tempo, 112);
    EXPECT_TRUE(app.undo.empty());
    // One interval of 0.5 s: 60 / 0.5 = 120 BPM, which pushes the first undo entry.
    tap_at(10.5);
    EXPECT_EQ(app.song.tempo, 120);
    // Two intervals of 0.5 s still average 120 BPM; the tempo did not change, so the undo stack
    // stays at one entry.
    tap_at(11.0);
    EXPECT_EQ(app.song.tempo, 120);
    EXPECT_EQ(app.undo.size(), 1u);  // unchanged tempo pushes nothing
    // After a 3 s gap the old taps are dropped and this tap starts a new list, so the tempo stays
    // as it is.
    tap_at(14.0);                    // 3 s later: a new measurement
    EXPECT_EQ(app.song.tempo, 120);
    EXPECT_EQ(app.tap_times.size(), 1u);
}

TEST_F(AppFixture, TapTempoKeepsFourTapsAndClampsToTheLimits) {
    // Seven taps 0.4 s apart: 60 / 0.4 = 150 BPM, and only the newest four taps are kept.
    for (int i = 0; i < 7; ++i) {
        app.now = 100.0 + 0.4 * i;
        app.dispatch(Action::of(ActionKind::TapTempo));
    }
    EXPECT_EQ(app.song.tempo, 150);
    EXPECT_EQ(app.tap_times.size(), 4u);
    app.now = 101.0;
    // A tap at the same time as the stored one gives an interval of zero; the result is clamped to
    // the upper limit of 240.
    app.tap_times = {101.0};
    app.dispatch(Action::of(ActionKind::TapTempo));  // two taps in one frame
    EXPECT_EQ(app.song.tempo, 240);
    app.tap_times = {200.0};
    // A gap of 2.4 s still counts as an interval (the 3 s gap above did not): 60 / 2.4 = 25 BPM,
    // clamped to the lower limit of 40.
    app.now = 202.4;
    app.dispatch(Action::of(ActionKind::TapTempo));  // 25 BPM
    EXPECT_EQ(app.song.tempo, 40);
}

// ---- Actions and their limits ----------------------------------------------------------

TEST_F(AppFixture, TempoAndBarLimits) {
    app.song.tempo = 235;
    // 235 + 10 = 245 is clamped to 240.
    app.dispatch(Action::nudge_tempo(10));
    EXPECT_EQ(app.song.tempo, 240);
    const std::size_t undo_count = app.undo.size();
    // A nudge that is clamped to the same tempo changes nothing, so it pushes no undo entry.
    app.dispatch(Action::nudge_tempo(1));
    EXPECT_EQ(app.undo.size(), undo_count);
    app.song.tempo = 45;
    // 45 - 10 = 35 is clamped to 40.
    app.dispatch(Action::nudge_tempo(-10));
    EXPECT_EQ(app.song.tempo, 40);
    // The selected section's bar count is clamped to 1..16 in both directions.
    app.dispatch(Action::nudge_bars(100));
    EXPECT_EQ(app.selected_section().bars, 16);
    app.dispatch(Action::nudge_bars(-100));
    EXPECT_EQ(app.selected_section().bars, 1);
    EXPECT_TRUE(app.dirty);
}

TEST_F(AppFixture, DuplicateSelectsTheCopyOnlyWhileStopped) {
    // The demo song has eight sections; duplicating section 3 makes nine and selects the copy at
    // 4.
    app.selected = 3;
    app.dispatch(Action::of(ActionKind::DuplicateSection));
    EXPECT_EQ(app.song.sections.size(), 9u);
    EXPECT_EQ(app.selected, 4u);
    // While playing, the copy is made but the selection stays where it was.
    app.playing = true;
    app.dispatch(Action::of(ActionKind::DuplicateSection));
    EXPECT_EQ(app.selected, 4u);
    while (app.song.sections.size() < MAX_SECTIONS) app.song.sections.push_back(Section{});
    const std::size_t undo_count = app.undo.size();
    // At the limit both actions do nothing: no section, no undo entry and no menu.
    app.dispatch(Action::of(ActionKind::DuplicateSection));
    app.dispatch(Action::of(ActionKind::AddSectionMenu));
    EXPECT_EQ(app.song.sections.size(), MAX_SECTIONS);
    EXPECT_EQ(app.undo.size(), undo_count);
    EXPECT_FALSE(app.menu.kind.has_value());
}

TEST_F(AppFixture, DeleteNamesTheSectionByItsLabelBeforeTheRemoval) {
    // After the last section is removed, the selection moves back to the new last one, 6.
    app.selected = 7;  // the Outro
    app.dispatch(Action::of(ActionKind::DeleteSection));
    EXPECT_EQ(app.selected, 6u);
    // The status names the section by its label, read before the section is removed.
    EXPECT_EQ(app.status, "Deleted Outro. Undo brings it back.");
    // The demo's section 3 has the generated label "Verse 2", so the message uses that label
    // rather than the section type.
    app.selected = 3;  // the second Verse
    app.dispatch(Action::of(ActionKind::DeleteSection));
    EXPECT_EQ(app.status, "Deleted Verse 2. Undo brings it back.");
    // With one section left, delete does nothing and the section stays.
    app.song.sections.resize(1);
    app.dispatch(Action::of(ActionKind::DeleteSection));
    EXPECT_EQ(app.song.sections.size(), 1u);
}

TEST_F(AppFixture, ClearWithoutHitsStillAddsAnUndoEntry) {
    // The new song's sections hold no hits, yet the clear is still recorded as one undo step.
    app.song = new_song();
    app.selected = 0;
    app.dispatch(Action::of(ActionKind::ClearSection));
    EXPECT_EQ(app.undo.size(), 1u);
    EXPECT_EQ(app.status, "Removed all hits of Intro. Undo brings them back.");
}

TEST_F(AppFixture, DoubleClickRenamesOnlyWhileStoppedAndF2WorksWhilePlaying) {
    // While playing, a double click opens no rename dialog; the F2 action still does, for the
    // selected section 1.
    app.playing = true;
    app.dispatch(Action::with_index(ActionKind::SectionDoubleClick, 2));
    EXPECT_TRUE(app.dialogs.empty());
    app.dispatch(Action::of(ActionKind::RenameSection));
    ASSERT_EQ(app.dialogs.size(), 1u);
    // `text` is the name being edited and `default_label` the label generated for the section;
    // here both read "Verse 1".
    EXPECT_EQ(app.dialogs[0].text, "Verse 1");
    EXPECT_EQ(app.dialogs[0].default_label, "Verse 1");
    app.dialogs.clear();
    app.playing = false;
    // Once the section has its own name, the dialog starts from that name and keeps the generated
    // label "Chorus 1" as its default.
    app.song.sections[2].name = "Hook";
    app.dispatch(Action::with_index(ActionKind::SectionDoubleClick, 2));
    EXPECT_EQ(app.selected, 2u);
    EXPECT_EQ(app.dialogs.at(0).text, "Hook");
    EXPECT_EQ(app.dialogs.at(0).default_label, "Chorus 1");
}

TEST_F(AppFixture, MuteAndSoloMarkDirtyWithoutUndo) {
    // Mute and solo change the song and mark it dirty, but neither is recorded for undo.
    app.dispatch(Action::with_index(ActionKind::ToggleMute, 4));
    app.dispatch(Action::with_index(ActionKind::ToggleSolo, 0));
    EXPECT_TRUE(app.song.tracks[4].mute);
    EXPECT_TRUE(app.song.tracks[0].solo);
    EXPECT_TRUE(app.dirty);
    EXPECT_TRUE(app.undo.empty());
    // Track 4 is muted; track 2 is silent because another track is soloed; the soloed track 0
    // plays.
    EXPECT_TRUE(app.track_silent(4));
    EXPECT_TRUE(app.track_silent(2));
    EXPECT_FALSE(app.track_silent(0));
    // Any index from ten up counts as silent, including the top of the byte range.
    EXPECT_TRUE(app.track_silent(10));  // past the ten tracks
    EXPECT_TRUE(app.track_silent(255));
}

TEST_F(AppFixture, TrackActionsBeyondTheTenTracksDoNothing) {
    for (ActionKind kind : {ActionKind::AuditionTrack, ActionKind::SoundMenu,
                            ActionKind::ToggleMute, ActionKind::ToggleSolo}) {
        // TRACK_COUNT is one past the last track, so each of these actions must leave the song and
        // the menu untouched.
        app.dispatch(Action::with_index(kind, TRACK_COUNT));
    }
    EXPECT_FALSE(app.dirty);
    EXPECT_FALSE(app.menu.kind.has_value());
}

TEST_F(AppFixture, SoundMenuChecksTheCurrentSound) {
    // A sound menu for track 0; the item for the current sound is checked.
    app.dispatch(Action{ActionKind::SoundMenu, 0, 0, 1, {}});
    ASSERT_EQ(app.menu.kind, MenuKind::TrackSound);
    ASSERT_EQ(app.menu.items.size(), 3u);
    EXPECT_TRUE(app.menu.items[1].checked);
    // Each item's detail line gives a count of samples, e.g. "2 samples" for the first sound.
    EXPECT_EQ(app.menu.items[0].detail, "2 samples");
}

TEST_F(AppFixture, CountInIsSavedOnlyWhenItChanges) {
    // A new count-in is written to the settings file at once.
    app.dispatch(Action{ActionKind::SetCountIn, 2});
    EXPECT_EQ(app.settings.count_in, 2);
    EXPECT_EQ(load_settings(app.settings_path).count_in, 2);
    // The same count-in again writes nothing.
    std::filesystem::remove(app.settings_path);
    app.dispatch(Action{ActionKind::SetCountIn, 2});
    EXPECT_FALSE(std::filesystem::exists(app.settings_path));
    // A different count-in writes the file again.
    app.dispatch(Action{ActionKind::SetCountIn, 1});
    EXPECT_EQ(load_settings(app.settings_path).count_in, 1);
}

// ---- Frame update: title, size, status, repaint, close ------------------------------

TEST_F(AppFixture, TitleFollowsTheSongAndItsChanges) {
    // The first frame sends the title "<song> - Pulsewick".
    frame();
    ASSERT_EQ(window.titles.size(), 1u);
    EXPECT_EQ(window.titles[0], "Demo song - Pulsewick");
    frame();
    EXPECT_EQ(window.titles.size(), 1u);  // unchanged: not sent again
    // Up changes the tempo, which makes the song dirty, so the title gains a "* " prefix and is
    // sent again.
    frame({{Key::ArrowUp, NO}});
    EXPECT_EQ(window.titles.back(), "* Demo song - Pulsewick");
}

TEST_F(AppFixture, SecondFrameResizesTheWindowOutsidePictureMode) {
    // The first frame asks for no size; the resize to 1024x640 is asked on the second frame.
    frame();
    EXPECT_FALSE(window.size_request.has_value());
    frame();
    ASSERT_TRUE(window.size_request.has_value());
    EXPECT_EQ(*window.size_request, (WindowSize{1024.0f, 640.0f}));
}

TEST_F(AppFixture, ThePixelsPerPointAreAskedBackToOne) {
    struct Case {
        float current;
        std::optional<float> asked;
    };
    // 2.0, 1.5 and 0.5 are asked back to 1.0; 1.0005 counts as 1 and asks for nothing.
    for (const Case c : {Case{2.0f, 1.0f}, Case{1.5f, 1.0f}, Case{0.5f, 1.0f},
                         Case{1.0005f, std::nullopt}, Case{1.0f, std::nullopt}}) {
        // next() and update are called directly, without collect(), because only this frame's
        // request is read.
        FrameContext& ctx = window.next(1.0 / 60.0, {});
        ctx.pixels_per_point = c.current;
        app.update(ctx);
        EXPECT_EQ(ctx.requests.pixels_per_point, c.asked) << c.current;
    }
}

TEST_F(AppFixture, RepaintPolicyAndStatusExpiry) {
    frame();
    // An idle frame asks for a repaint after 0.25 s.
    EXPECT_EQ(repaint_after(), 0.25);
    app.set_status("Hello");
    // While a status message is shown, frames repaint every 0.1 s.
    frame({}, 1.0);
    EXPECT_EQ(repaint_after(), 0.1);
    // 1.0 + 2.4 = 3.4 s after the message it is still shown; after 0.2 s more, at 3.6 s, it has
    // expired.
    frame({}, 2.4);  // 3.4 s after the message
    EXPECT_TRUE(app.status.has_value());
    frame({}, 0.2);
    EXPECT_FALSE(app.status.has_value());
    // A flash still running half a second from now asks for the next frame at once (0.0).
    app.flash_until[3] = window.time + 0.5;
    frame();
    EXPECT_EQ(repaint_after(), 0.0);
}

TEST_F(AppFixture, MeterDecaysByTheTimeStepAndStopsTheRedraw) {
    app.meter = {1.0f, 0.0f};
    int frames = 0;
    // The 1000-frame cap ends the loop if the meter never decays.
    while (app.meter[0] > 0.001f && frames < 1000) {
        frame();
        ++frames;
    }
    // Full scale falls to 0.001 in 66 frames of 1/60 s, i.e. 1.1 s; after that, frames repaint at
    // the idle rate again.
    EXPECT_EQ(frames, 66);
    EXPECT_EQ(repaint_after(), 0.25);
}

TEST_F(AppFixture, CloseWithUnsavedChangesAsksOnceThenCloses) {
    app.dirty = true;
    // Two close requests with unsaved changes: both are cancelled, and only one UnsavedChanges
    // dialog is open.
    frame({}, 0.1, true);
    frame({}, 0.1, true);
    EXPECT_EQ(window.cancelled_closes, 2);
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(app.dialogs[0].kind, DialogKind::UnsavedChanges);
    EXPECT_EQ(app.dialogs[0].follow_up, FollowUp::CloseWindow);
    EXPECT_EQ(window.closes, 0);

    // "Don't save": the dialog clears the flag and runs the follow-up.
    app.dialogs.clear();
    // The dialog's "Don't save" is reproduced by hand: clear the dialog, clear the flag, then run
    // the follow-up.
    app.dirty = false;
    app.follow_up(FollowUp::CloseWindow);
    // The close from the follow-up is sent on the next frame.
    frame();
    EXPECT_EQ(window.closes, 1);
    // Now clean, a close request is no longer cancelled, so the count stays at 2.
    frame({}, 0.1, true);
    EXPECT_EQ(window.cancelled_closes, 2);
}

TEST_F(AppFixture, CloseWithoutChangesGoesAhead) {
    frame({}, 0.1, true);
    EXPECT_EQ(window.cancelled_closes, 0);
    EXPECT_TRUE(app.dialogs.empty());
}

TEST_F(AppFixture, CpuStatistics) {
    // Frames without a CPU figure are skipped: 2 counted frames, sum 0.004 + 0.002 = 0.006, max
    // 0.004.
    for (std::optional<float> cpu :
         {std::optional(0.004f), std::optional(0.002f), std::optional<float>()}) {
        window.next(0.1, {});
        window.ctx.previous_frame_cpu = cpu;
        app.update(window.ctx);
    }
    EXPECT_EQ(app.cpu_frames, 2u);
    EXPECT_FLOAT_EQ(app.cpu_sum, 0.006f);
    EXPECT_FLOAT_EQ(app.cpu_max, 0.004f);
}

// ---- Song commands in a temporary data folder ------------------------------------------

TEST_F(AppFixture, SaveAsProposesANameByTheSongsKind) {
    // Save on the built-in demo opens Save As with the proposed name "My demo song" selected,
    // listing the library's songs.
    app.dispatch(Action::of(ActionKind::SaveSong));
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(app.dialogs[0].name, "My demo song");
    EXPECT_TRUE(app.dialogs[0].select_all);
    EXPECT_EQ(app.dialogs[0].entries.size(), builtin_songs().size());
    app.dialogs.clear();
    // After a new song, the proposed name is "My song".
    app.follow_up(FollowUp::NewSong);
    app.dispatch(Action::of(ActionKind::SaveSong));
    EXPECT_EQ(app.dialogs.at(0).name, "My song");
}

TEST_F(AppFixture, SaveAsThenSaveWritesDirectly) {
    // A successful save clears the built-in and dirty flags and renames the song to the name it
    // was saved under.
    ASSERT_TRUE(app.write_song("Groove one"));
    EXPECT_FALSE(app.builtin);
    EXPECT_FALSE(app.dirty);
    EXPECT_EQ(app.song.name, "Groove one");
    EXPECT_EQ(app.status, "Saved the song \"Groove one\".");
    // The file is "<name>.json" in the data folder's songs folder.
    EXPECT_TRUE(fs::exists(songs_folder(app.data_folder) / "Groove one.json"));
    // 112 + 1 = 113; Ctrl+S then writes at once without a dialog, and the library's last entry
    // carries tempo 113.
    app.dispatch(Action::nudge_tempo(1));
    frame({{Key::S, CTRL_KEY}});
    EXPECT_TRUE(app.dialogs.empty());
    EXPECT_FALSE(app.dirty);
    EXPECT_EQ(window.titles.back(), "Groove one - Pulsewick");
    const auto entries = scan_library(app.data_folder);
    ASSERT_EQ(entries.size(), builtin_songs().size() + 1);
    EXPECT_EQ(entries.back().song.tempo, 113);
}

TEST_F(AppFixture, NewSongWithChangesSavesFirstThenFollowsUp) {
    app.dirty = true;
    // With unsaved changes, New Song first asks and keeps NewSong as the dialog's follow-up.
    app.dispatch(Action::of(ActionKind::NewSong));
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(app.dialogs[0].kind, DialogKind::UnsavedChanges);
    // "Save" on the built-in song asks for a name and carries the follow-up.
    const FollowUp f = app.dialogs[0].follow_up;
    app.dialogs.clear();
    // "Save" on a built-in song cannot write under a name yet, so it opens Save As and passes the
    // follow-up on.
    app.save(f);
    ASSERT_EQ(app.dialogs.size(), 1u);
    ASSERT_EQ(app.dialogs[0].kind, DialogKind::SaveSongAs);
    EXPECT_EQ(app.dialogs[0].follow_up, FollowUp::NewSong);
    app.dialogs.clear();
    ASSERT_TRUE(app.write_song("Kept"));
    // The follow-up that Save As runs after writing: a new untitled song with section 0 selected.
    app.follow_up(FollowUp::NewSong);
    EXPECT_EQ(app.song.name, "Untitled");
    EXPECT_TRUE(app.unnamed);
    EXPECT_EQ(app.selected, 0u);
    EXPECT_EQ(app.status, "New song: one empty section of each type.");
    // The saved song stays in the library next to the built-in ones.
    EXPECT_EQ(scan_library(app.data_folder).size(), builtin_songs().size() + 1);
}

TEST_F(AppFixture, FailedSaveShowsTheMessageAndKeepsTheSong) {
    // A file where the songs folder should be makes every save fail.
    std::ofstream(h.data() / "Songs") << "not a folder";
    app.dirty = true;
    // An undo entry is pushed so the check can show the failed save leaves the history untouched.
    app.push_undo();
    EXPECT_FALSE(app.write_song("Lost"));
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(app.dialogs[0].kind, DialogKind::Message);
    EXPECT_EQ(app.dialogs[0].title, "The song is not saved");
    EXPECT_FALSE(app.dialogs[0].details.empty());
    // On failure, the name, dirty flag and built-in flag stay as before the save.
    EXPECT_EQ(app.song.name, "Demo song");
    EXPECT_TRUE(app.dirty);
    EXPECT_TRUE(app.builtin);
}

TEST_F(AppFixture, OpenDialogSelectsTheSongIgnoringAsciiCase) {
    ASSERT_TRUE(app.write_song("Night Drive"));
    // The song's name differs from the saved one only in ASCII case, so the dialog selects the
    // saved song, listed after the built-in ones.
    app.song.name = "NIGHT DRIVE";
    app.show_open_dialog();
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(app.dialogs[0].selected, builtin_songs().size());
    app.dialogs.clear();
    // A name with no match selects the first entry.
    app.song.name = "Nothing like it";
    app.show_open_dialog();
    EXPECT_EQ(app.dialogs[0].selected, 0u);
    // A built-in entry gives no delete request; the saved song's entry gives one carrying its
    // name.
    EXPECT_FALSE(delete_request_from_entry(app.dialogs[0].entries[0]).has_value());
    const auto request = delete_request_from_entry(app.dialogs[0].entries.back());
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->first, "Night Drive");
}

TEST_F(AppFixture, LoadingASongStopsAndEmptiesTheHistory) {
    app.push_undo();
    app.playing = true;
    // A cue and a fixed display are set, so the check can show that loading a song clears both.
    app.cue = 3;
    app.display = DisplayState::fixed_playing(1, 0, 0, {0.1f, 0.1f});
    // Loading stops playback, clears the cue, returns the display to live, selects section 0 and
    // empties the undo history.
    app.load_song(second_demo_song(), true);
    EXPECT_FALSE(app.playing);
    EXPECT_FALSE(app.cue.has_value());
    EXPECT_TRUE(app.display.is_live());
    EXPECT_EQ(app.selected, 0u);
    EXPECT_TRUE(app.undo.empty());
    EXPECT_EQ(app.status, "Opened the song \"Crossroads - Live\".");
}

TEST_F(AppFixture, DemoSongFollowUpAsksFirstWhenDirty) {
    app.song = new_song();
    app.dirty = true;
    // Dirty: the DemoSong follow-up asks first and loads nothing.
    app.ask_to_save_then(FollowUp::DemoSong);
    ASSERT_EQ(app.dialogs.size(), 1u);
    app.dialogs.clear();
    app.dirty = false;
    // Clean: the demo song loads at once and counts as built in.
    app.ask_to_save_then(FollowUp::DemoSong);
    EXPECT_EQ(app.song.name, "Demo song");
    EXPECT_TRUE(app.builtin);
}

TEST(UnicodeLower, LowersTheScriptsTheNamesUse) {
    EXPECT_EQ(unicode_lower("Demo Song"), "demo song");
    // Lower-casing works beyond ASCII: Latin letters with accents, Greek, Cyrillic and Polish
    // letters.
    EXPECT_EQ(unicode_lower("ÄÖÜ ÉÈ"), "äöü éè");
    EXPECT_EQ(unicode_lower("ΣΟΦΙΑ"), "σοφια");
    // A sigma at the end of a word lowers to the final form U+03C2, one elsewhere to U+03C3.
    EXPECT_EQ(unicode_lower("ΟΔΟΣ ΣΑ"), "\u03bf\u03b4\u03bf\u03c2 \u03c3\u03b1");  // final sigma
    EXPECT_EQ(unicode_lower("МОСКВА Ё"), "москва ё");
    EXPECT_EQ(unicode_lower("ŁÓDŹ"), "łódź");
}

// ---- Start-up ----------------------------------------------------------------------------

namespace {
// Start-up without any working audio device: the audio library finds no driver.
struct NoAudioDriver : ScopedEnvironmentVariable {
    // The variable names a driver the audio library does not have, so no output can open.
    NoAudioDriver() : ScopedEnvironmentVariable("SDL_AUDIODRIVER", "pulsewick-no-such-driver") {}
};

// Options whose data folder is `folder`; everything else keeps its default.
Options data_options(const fs::path& folder) {
    Options options;
    options.data = folder;
    return options;
}
}  // namespace

TEST(StartUp, FirstStartWelcomesUnderTheNoAudioDialogAndSavesTheSettings) {
    TempFolder folder;
    NoAudioDriver no_audio;
    // A first start in an empty folder: Welcome lies under the NoAudio dialog, which is on top as
    // the last entry.
    auto app = App::create(CreationContext{}, data_options(folder.path()));
    ASSERT_EQ(app->dialogs.size(), 2u);
    EXPECT_EQ(app->dialogs[0].kind, DialogKind::Welcome);
    EXPECT_EQ(app->dialogs[1].kind, DialogKind::NoAudio);
    EXPECT_FALSE(app->output.has_value());
    EXPECT_EQ(app->settings_path, folder.path() / "settings.json");
    // The settings file already records the Welcome as seen, so a second start in the same folder
    // shows only NoAudio.
    EXPECT_TRUE(load_settings(folder.path() / "settings.json").welcome_seen);
    EXPECT_EQ(app->song.name, "Demo song");
    // Section 1 is selected at start.
    EXPECT_EQ(app->selected, 1u);
    EXPECT_TRUE(app->builtin);
    EXPECT_FALSE(app->dirty);

    auto second = App::create(CreationContext{}, data_options(folder.path()));
    ASSERT_EQ(second->dialogs.size(), 1u);
    EXPECT_EQ(second->dialogs[0].kind, DialogKind::NoAudio);
}

TEST(StartUp, UnattendedRunsOpenNoDialogAndWriteNoSettings) {
    TempFolder folder;
    NoAudioDriver no_audio;
    Options shots = data_options(folder.path());
    // Picture mode: the App gets a Shots mode with one name per scene and no self-test.
    shots.shots = folder.path() / "pictures";
    AppServices picture_mode = make_unattended_modes(shots);
    auto pictures = App::create(CreationContext{}, std::move(shots), std::move(picture_mode));
    EXPECT_TRUE(pictures->dialogs.empty());
    const auto* made = dynamic_cast<const Shots*>(pictures->shots.get());
    ASSERT_TRUE(made != nullptr);
    // One picture name for each entry of SCENES.
    EXPECT_EQ(made->names.size(), SCENES.size());
    EXPECT_EQ(pictures->selftest, nullptr);
    Options selftest = data_options(folder.path());
    // Self-test mode: a SelfTest mode and no shots.
    selftest.selftest = folder.path() / "selftest.log";
    AppServices selftest_mode = make_unattended_modes(selftest);
    auto checked = App::create(CreationContext{}, std::move(selftest), std::move(selftest_mode));
    EXPECT_TRUE(dynamic_cast<const SelfTest*>(checked->selftest.get()) != nullptr);
    EXPECT_EQ(checked->shots, nullptr);
    EXPECT_TRUE(checked->dialogs.empty());
    // A changed setting in an unattended run writes no settings file.
    checked->dispatch(Action{ActionKind::SetCountIn, 1});
    EXPECT_FALSE(fs::exists(folder.path() / "settings.json"));
}

// A self-test step or a picture scene runs with its state taken out of the App; a setting
// it changes still writes no settings file.
TEST(StartUp, NoSettingsAreWrittenWhileAStepOrASceneRuns) {
    for (const bool pictures : {true, false}) {
        TempFolder folder;
        NoAudioDriver no_audio;
        Options options = data_options(folder.path());
        if (pictures) {
            options.shots = folder.path() / "pictures";
        } else {
            options.selftest = folder.path() / "selftest.log";
        }
        AppServices modes = make_unattended_modes(options);
        auto app = App::create(CreationContext{}, std::move(options), std::move(modes));
        // Either mode is present, depending on which path was set.
        ASSERT_TRUE(app->shots || app->selftest);
        // Taking both modes out of the App reproduces a running step or scene, during which the
        // App holds neither.
        const std::unique_ptr<UnattendedMode> scene = std::move(app->shots);
        const std::unique_ptr<UnattendedMode> step = std::move(app->selftest);
        // Neither a dispatched action nor a direct persist writes the file.
        app->dispatch(Action{ActionKind::SetCountIn, 2});
        app->settings.master = 10;
        app->persist_settings();
        EXPECT_FALSE(fs::exists(folder.path() / "settings.json")) << pictures;
    }
}

// A device lost during an unattended run: nothing would answer "No audio output" there, so
// none opens and the run's input goes on reaching the main screen; the output and its
// count of stream errors stay for the self-test's stream check and the picture log.
TEST(UnattendedRun, ALostDeviceIsCountedAndOpensNoDialog) {
    for (const bool pictures : {true, false}) {
        SCOPED_TRACE(pictures ? "picture mode" : "self-test");
        TempFolder logs;
        HarnessOptions options;
        if (pictures) {
            options.shots = logs.path() / "pictures";
        } else {
            options.selftest = logs.path() / "selftest.log";
        }
        // The harness builds the unattended modes from these options.
        options.unattended = make_unattended_modes;
        AppHarness h(options);
        App& app = *h.app;
        // Two frames first, so the output is open and the run has passed its start.
        h.frames(2);
        ASSERT_TRUE(app.output.has_value());
        app.start_playing();
        ASSERT_TRUE(app.playing);
        ASSERT_EQ(app.play_mode, PlayMode::Section);
        // The harness backend's last stream reports a device failure.
        h.backend.last_stream->fail("the audio device was removed");
        // Tab in the same frame still toggles the play mode, so no dialog took the input.
        h.key(Key::Tab);  // the run's input of that frame reaches the main screen
        EXPECT_EQ(app.play_mode, PlayMode::Song);
        EXPECT_TRUE(app.dialogs.empty());
        EXPECT_EQ(app.stream_errors(), 1u);
        ASSERT_TRUE(app.output.has_value());
        // The same count read straight from the output's atomic counter.
        EXPECT_EQ(app.output->stream_errors->load(), 1u);  // what the picture log reads
        EXPECT_FALSE(h.backend.released);
        h.frames(3);
        EXPECT_TRUE(app.dialogs.empty());
        // Three more frames open nothing and do not count the failure again.
        EXPECT_EQ(app.stream_errors(), 1u);  // counted once
    }
}

TEST(StartUp, FirstFrameSetsTheTitle) {
    TempFolder folder;
    NoAudioDriver no_audio;
    auto app = App::create(CreationContext{}, data_options(folder.path()));
    // A bare context with only the repaint signal set is enough for the first frame to request the
    // title.
    FrameContext ctx;
    ctx.repaint = std::make_shared<RepaintSignal>();
    app->update(ctx);
    EXPECT_EQ(ctx.requests.title, "Demo song - Pulsewick");
}

namespace {
// A harness whose App installs the system's faces itself before its first frame, as the
// window does.
void install_at_first_frame(AppHarness& h) {
    // A fresh, empty Fonts marked as not installed, so the App installs the faces during its first
    // update.
    h.app->fonts = std::make_unique<Fonts>();
    h.app->fonts_installed = false;
}

// Counts distinct (font family, size) pairs over every standard text size at `scale`; the set
// merges styles that share a family and size.
std::size_t all_standard_sizes(float scale) {
    std::set<std::pair<FontFamily, float>> sizes;
    for (const StandardTextSize& text : standard_text_sizes())
        for (float size : baked_sizes(text, scale)) sizes.insert({font_family(text.style), size});
    return sizes.size();
}
}  // namespace

TEST(FirstFrame, FindsEveryTextSizeAndPictureItDrawsBakedAndTheRestFollowsAfterIt) {
    // At the working size the rest follows before the second frame; at another size the
    // start size's rest waits while the window is to take the working size, and follows
    // once it keeps its own.
    for (const WindowSize size : {WindowSize{1366.0f, 768.0f}, WindowSize{1024.0f, 640.0f}}) {
        // Labels the failures with the window width of the case.
        SCOPED_TRACE(size.width);
        HarnessOptions options;
        options.size = size;
        AppHarness h(options);
        install_at_first_frame(h);
        h.frame();
        Fonts& fonts = *h.app->fonts;
        // The first frame draws without asking for any font or icon it lacked.
        EXPECT_FALSE(fonts.frame_asked_for_more());
        EXPECT_FALSE(fonts.icons().frame_asked_for_more());
        // Exactly the icon looks of the track grid are placed, and no others.
        EXPECT_EQ(fonts.icons().placed_count(),
                  track_grid_icon_looks(h.app->layout, 1.0f).size());  // 8 looks a track
        const std::size_t all = all_standard_sizes(h.app->layout.scale);
        // The first frame bakes only what the main screen draws; the dialogs' sizes are left for
        // later.
        EXPECT_LT(fonts.baked_count(), all);  // the dialogs' sizes wait
        EXPECT_TRUE(fonts.rebuild_pending());
        h.frame();  // the second frame: asks for the working size
        // second_frame_inner_size(nullopt) is the working size 1024x640, so this branch runs only
        // for the 1366x768 start.
        if (!(size == second_frame_inner_size(std::nullopt))) {
            EXPECT_LT(fonts.baked_count(), all);
            EXPECT_FALSE(fonts.rebuild_pending());   // no frames asked for meanwhile
            // After RESIZE_WAIT_SECONDS without the asked size, the window keeps its own size and
            // the rest is baked.
            h.frame({}, RESIZE_WAIT_SECONDS + 1.0);  // the window manager did not follow
        }
        EXPECT_EQ(fonts.baked_count(), all);
        EXPECT_FALSE(fonts.frame_asked_for_more());
        h.frame();
        EXPECT_FALSE(fonts.rebuild_pending());
    }
}

namespace {
// The first frame's fonts baked ahead on another thread while no toolkit context is
// current, as the program bakes them while its window starts (the toolkit's faces: the
// tests need no system faces).
FirstFonts baked_ahead(WindowSize size, float pixels_per_point) {
    // The context is saved and cleared, so the bake runs while no toolkit context is current, and
    // restored afterwards.
    ImGuiContext* context = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(nullptr);
    // std::launch::async runs the bake on a new thread.
    std::future<FirstFonts> baking = std::async(std::launch::async, [=] {
        return App::bake_first_fonts(FontDefinitions::builtin(), size, pixels_per_point,
                                     demo_song().sections.size());
    });
    // Waits for the bake to finish before the context is restored.
    FirstFonts baked = baking.get();
    ImGui::SetCurrentContext(context);
    return baked;
}

// Pointers as integers, so they can still be compared after a frame that did not take the baked
// fonts has freed them.
std::uintptr_t address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}
}  // namespace

TEST(FirstFrame, TakesTheFontsBakedAheadOnlyWhenTheyWereBakedForWhatItDraws) {
    struct Case {
        const char* name;
        WindowSize baked_size;
        float baked_pixels_per_point;
        bool welcome;  // a first start: the Welcome dialog opens with the first frame
        WindowSize window;
        bool taken;
    };
    const WindowSize big{1366.0f, 768.0f};
    const WindowSize small{1024.0f, 640.0f};
    // The fonts are taken only for the same window size, pixel scale 1.0 and no dialog in the
    // first frame.
    const Case cases[] = {
        {"baked for the window", big, 1.0f, false, big, true},
        {"baked for the smaller window", small, 1.0f, false, small, true},
        {"the window was made another size", big, 1.0f, false, small, false},
        {"another pixel scale", big, 2.0f, false, big, false},
        {"a dialog opens with the first frame", big, 1.0f, true, big, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HarnessOptions options;
        options.size = c.window;
        options.first_start = c.welcome;
        AppHarness h(options);
        install_at_first_frame(h);
        FirstFonts baked = baked_ahead(c.baked_size, c.baked_pixels_per_point);
        // Where they were baked, to tell whether the frame took them (a frame that does
        // not take them frees them).
        const std::uintptr_t baked_fonts = address(baked.fonts.get());
        const std::uintptr_t baked_atlas = address(baked.atlas.get());
        std::promise<StartFonts> ready;
        // The future is ready before the first frame, so the frame never waits for the bake.
        ready.set_value(StartFonts{std::move(baked), std::nullopt});
        h.app->start_fonts = std::make_shared<std::future<StartFonts>>(ready.get_future());
        h.frame();
        Fonts& fonts = *h.app->fonts;
        // The App's fonts and the toolkit's atlas are the baked ones exactly when the case is
        // expected to take them.
        EXPECT_EQ(address(&fonts) == baked_fonts, c.taken);
        EXPECT_EQ(address(ImGui::GetIO().Fonts) == baked_atlas, c.taken);
        // Whether taken or not, the App no longer holds the future after the first frame.
        EXPECT_EQ(h.app->start_fonts, nullptr);  // taken or dropped, never kept
        EXPECT_FALSE(fonts.frame_asked_for_more());
        EXPECT_FALSE(fonts.icons().frame_asked_for_more());
        EXPECT_EQ(fonts.icons().placed_count(), track_grid_icon_looks(h.app->layout, 1.0f).size());
        if (c.welcome) {
            // With the Welcome dialog, the first frame bakes every standard size itself.
            EXPECT_EQ(fonts.baked_count(), all_standard_sizes(h.app->layout.scale));
        }
    }
}

TEST(FirstFrame, WithTheWelcomeDialogEverySizeIsBakedBeforeIt) {
    HarnessOptions options;
    options.first_start = true;
    AppHarness h(options);
    install_at_first_frame(h);
    // The Welcome dialog is open before the first frame.
    ASSERT_FALSE(h.app->dialogs.empty());
    h.frame();
    EXPECT_FALSE(h.app->fonts->frame_asked_for_more());
    EXPECT_FALSE(h.app->fonts->icons().frame_asked_for_more());
    // Every standard size is baked in the first frame, so the dialog draws without waiting.
    EXPECT_EQ(h.app->fonts->baked_count(), all_standard_sizes(h.app->layout.scale));
}

namespace {
// The fonts the program bakes ahead while its window starts, for a start at `first` and
// the resize to `resized`, baked on another thread while no toolkit context is current.
StartFonts start_fonts_ahead(WindowSize first, WindowSize resized) {
    ImGuiContext* context = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(nullptr);
    std::future<StartFonts> baking = std::async(std::launch::async, [=] {
        // A window that does not wait lets the bake include the resized window's fonts as well.
        const std::atomic<bool> window_waits{false};
        return App::bake_start_fonts(FontDefinitions::builtin(), first, resized, window_waits);
    });
    StartFonts baked = baking.get();
    ImGui::SetCurrentContext(context);
    return baked;
}

// Wraps an already finished bake in a ready future, the form in which the App expects it.
std::shared_ptr<std::future<StartFonts>> ready(StartFonts baked) {
    std::promise<StartFonts> promise;
    promise.set_value(std::move(baked));
    return std::make_shared<std::future<StartFonts>>(promise.get_future());
}
}  // namespace

TEST(ResizedWindow, NoTextIsDrawnWithStandInsFromTheStartToTheFirstFrameAtTheNewSize) {
    struct Case {
        const char* name;
        std::optional<float> native_scale;
        bool baked_ahead;  // the program baked the fonts ahead (for the resize at scale 1)
        bool welcome;      // a first start: the Welcome dialog is open
        WindowSize resized;
        bool ahead_taken;           // the frame at the new size took the fonts baked ahead
        bool small_screen = false;  // a 1366x768 screen: the window fits what it asks for
    };
    const Case cases[] = {
        {"baked ahead", std::nullopt, true, false, {1024.0f, 640.0f}, true},
        {"not baked ahead", std::nullopt, false, false, {1024.0f, 640.0f}, false},
        {"display scale 1.5", 1.5f, true, false, {1536.0f, 960.0f}, false},
        {"display scale 1.5, not baked ahead", 1.5f, false, false, {1536.0f, 960.0f}, false},
        {"Welcome dialog", std::nullopt, true, true, {1024.0f, 640.0f}, false},
        {"display scale 1.5 on a small screen", 1.5f, true, false, {1168.0f, 730.0f}, false, true},
    };
    const WindowSize start{1366.0f, 768.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HarnessOptions options;
        options.size = start;
        options.first_start = c.welcome;
        AppHarness h(options);
        if (c.small_screen) {
            // As the window fits a size to a 1366x768 screen with a frame of 30 + 8 rows.
            h.app->fitted_size = [](WindowSize asked) {
                const float f =
                    std::min(1.0f, std::min(1350.0f / asked.width, 730.0f / asked.height));
                return WindowSize{std::floor(asked.width * f), std::floor(asked.height * f)};
            };
        }
        install_at_first_frame(h);
        // A native display scale of 1.5 makes the second frame ask for 1536x960 instead of
        // 1024x640.
        h.native_scale = c.native_scale;
        std::uintptr_t ahead = 0;
        if (c.baked_ahead) {
            // Baked for the 1366x768 start and the resize to the working size at scale 1.
            StartFonts baked = start_fonts_ahead(start, second_frame_inner_size(std::nullopt));
            ahead = address(baked.resized->fonts.get());
            h.app->start_fonts = ready(std::move(baked));
        }
        h.frames(2);
        ASSERT_TRUE(h.last.inner_size.has_value());
        EXPECT_EQ(h.last.inner_size->width, c.resized.width);
        EXPECT_EQ(h.last.inner_size->height, c.resized.height);
        // The window now takes the size the App asked for, and the next frame runs at it.
        h.size = *h.last.inner_size;
        h.frame();
        EXPECT_EQ(h.app->layout.width, c.resized.width);
        EXPECT_EQ(h.app->fonts->stand_in_count(), 0u);
        EXPECT_FALSE(h.app->fonts->icons().frame_asked_for_more());
        EXPECT_EQ(address(h.app->fonts.get()) == ahead, c.ahead_taken);
        // Fonts baked for the resize are handed over, not kept beside the ones in use.
        EXPECT_FALSE(h.app->resized_fonts.baked.has_value());  // taken, not kept
    }
}

TEST(ResizedWindow, TheStartBakeLeavesItsFontsOutWhenTheWindowWaitsForTheBake) {
    // A window ready for its toolkit before the first frame's fonts are baked waits no
    // longer than for those: the App bakes the resized window's before the second frame.
    const WindowSize resized = second_frame_inner_size(std::nullopt);
    for (const bool waits : {false, true}) {
        SCOPED_TRACE(waits);
        ImGuiContext* context = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(nullptr);
        // A waiting window makes the bake leave out the resized fonts, so the App bakes them
        // itself before the second frame.
        const std::atomic<bool> window_waits{waits};
        const StartFonts baked = App::bake_start_fonts(
            FontDefinitions::builtin(), WindowSize{1366.0f, 768.0f}, resized, window_waits);
        ImGui::SetCurrentContext(context);
        EXPECT_EQ(baked.first.inner_size, (WindowSize{1366.0f, 768.0f}));
        ASSERT_EQ(baked.resized.has_value(), !waits);
        if (baked.resized) {
            EXPECT_EQ(baked.resized->inner_size, resized);
            // The resized fonts are baked at pixel scale 1.
            EXPECT_EQ(baked.resized->pixels_per_point, 1.0f);
        }
    }
}

TEST(ResizedWindow, ABakeCalledOffOnTheWayLeavesNothingBaked) {
    // The bake asks whether to go on before each font and each picture; called off after
    // that many answers (none: never), it bakes nothing.
    for (const int answers : {0, 1, 10, 40, -1}) {
        SCOPED_TRACE(answers);
        ImGuiContext* context = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(nullptr);
        int asked = 0;
        const FirstFonts baked =
            App::bake_first_fonts(FontDefinitions::builtin(), WindowSize{1024.0f, 640.0f}, 1.0f,
                                  demo_song().sections.size(), StandardSizes::MainScreen,
                                  [&] { return answers >= 0 && asked++ >= answers; });
        ImGui::SetCurrentContext(context);
        const Layout layout = Layout::compute(1024.0f, 640.0f, demo_song().sections.size());
        if (answers < 0) {
            // A bake that runs to the end has fonts and every track grid icon look placed.
            EXPECT_GT(baked.fonts->baked_count(), 0u);
            EXPECT_EQ(baked.fonts->icons().placed_count(),
                      track_grid_icon_looks(layout, 1.0f).size());
        } else {
            // A bake called off at any point leaves nothing: no fonts and no icons.
            EXPECT_EQ(baked.fonts->baked_count(), 0u);
            EXPECT_EQ(baked.fonts->icons().placed_count(), 0u);
        }
    }
}

TEST(ResizedWindow, FontsForASizeTheWindowDidNotTakeAreDroppedAndItsOwnFollow) {
    AppHarness h;
    install_at_first_frame(h);
    h.app->start_fonts = ready(start_fonts_ahead(h.size, second_frame_inner_size(std::nullopt)));
    // After two frames, fonts baked for the asked resize are waiting.
    h.frames(2);
    ASSERT_TRUE(h.app->resized_fonts.baked.has_value());
    // The window ends up at a size it did not ask for.
    h.size = WindowSize{1280.0f, 720.0f};  // what a tiling window manager gave instead
    h.frame();
    // Fonts for the asked size that was not taken are dropped.
    EXPECT_FALSE(h.app->resized_fonts.baked.has_value());
    // Two frames at the new size let the fonts for its scale be baked.
    h.frames(2);  // the sizes of the new scale are baked once it holds for a frame
    const std::uint64_t stand_ins = h.app->fonts->stand_in_count();
    h.frame();
    EXPECT_EQ(h.app->fonts->stand_in_count(), stand_ins);
    EXPECT_FALSE(h.app->fonts->rebuild_pending());
}
