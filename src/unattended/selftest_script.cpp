// The self-test's script: a table of named steps in run order. Each step checks what the
// previous step's input did, then queues the input for the next one.
#include "unattended/selftest_script.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/screen/section_band.h"
#include "app/screen/top_bar.h"
#include "app/screen/transport.h"
#include "base/text_fill.h"
#include "model/library.h"
#include "unattended/selftest.h"

namespace {
// Row indices into the song's tracks and the step grid, used both for clicks and for reading the
// result; the check texts name these rows as the kick, snare, roll, tom and floor tom.
constexpr std::size_t KICK = 0;
constexpr std::size_t SNARE = 1;
constexpr std::size_t SNARE_ROLL = 2;
constexpr std::size_t TOM = 8;
constexpr std::size_t FLOOR_TOM = 9;
// Which of a track's controls Layout::track_control_rect is asked for: the script clicks the sound
// name, M, S and the volume slider through these.
constexpr std::size_t CONTROL_SOUND = 1;
constexpr std::size_t CONTROL_MUTE = 2;
constexpr std::size_t CONTROL_SOLO = 3;
constexpr std::size_t CONTROL_VOLUME = 4;
// The section the script renames and gives a fifth bar; a song without it fails those
// checks with a clear detail instead of reading past the end.
constexpr std::size_t THIRD = 2;

// Builds a detail such as "[a, b, c]" from the integer values of the first n steps of one track in
// the selected section, so a failed check shows the row; n must not exceed the section's step
// count.
std::string steps_text(const App& app, std::size_t track, std::size_t n) {
    const Section& s = app.selected_section();
    std::string text = "[";
    for (std::size_t k = 0; k < n; ++k) {
        if (k) text += ", ";
        text += to_text(static_cast<int>(s.steps[track][k]));
    }
    return text + "]";
}

// Reads from the selected section, not from a fixed one, so the result follows whatever the
// previous input selected.
StepValue step_at(const App& app, std::size_t track, std::size_t k) {
    return app.selected_section().steps[track][k];
}

// Formats an optional as "Some(x)" or "None", in the same style as the other detail helpers.
template <typename T>
std::string optional_text(const std::optional<T>& v) {
    return v ? fill_text("Some({})", *v) : std::string("None");
}

// The count-in pair as "Some((a, b))"; count_in_clicks expects the second value to be 4 during a
// one-bar count-in.
std::string count_in_text(const App& app) {
    const auto c = app.count_in_display();
    return c ? fill_text("Some(({}, {}))", c->first, c->second) : std::string("None");
}

// The three playhead values as "Some((a, b, c))"; the checks compare the first value with a
// section index.
std::string playhead_text(const App& app) {
    const auto p = app.playhead_display();
    return p ? fill_text("Some(({}, {}, {}))", (*p)[0], (*p)[1], (*p)[2]) : std::string("None");
}

// Wraps the text in double quotes; quotes inside the text are left as they are.
std::string debug_quoted(std::string_view text) {
    return fill_text("\"{}\"", text);
}

std::string optional_quoted(const std::optional<std::string>& text) {
    return text ? fill_text("Some({})", debug_quoted(*text)) : std::string("None");
}

std::string rect_text(Rect r) {
    return fill_text("[[{} {}] - [{} {}]]", r.min_x, r.min_y, r.max_x, r.max_y);
}

// The engine's step counter, read atomically; without an audio output it is 0, so the checks that
// compare two counts see no movement.
std::uint64_t engine_steps(const App& app) {
    return app.output ? app.output->status->steps.load() : 0;
}

// Only the last entry of app.dialogs counts, so a dialog under another one does not match.
bool top_dialog_is(const App& app, DialogKind kind) {
    return !app.dialogs.empty() && app.dialogs.back().kind == kind;
}

bool has_section(const App& app, std::size_t i) {
    return i < app.song.sections.size();
}

// For a song of 2 sections and i = 2 this gives "the song has 2 sections, no section 2".
std::string no_section_detail(const App& app, std::size_t i) {
    return fill_text("the song has {} sections, no section {}", app.song.sections.size(), i);
}

Rect cell(const App& app, std::size_t track, std::size_t step) {
    return app.layout.step_rect(track, step);
}

Rect control(const App& app, std::size_t track, std::size_t which) {
    return Layout::track_control_rect(app.layout, track, which);
}

// An index past the end gives Rect::nothing() instead of reading past the vector, for menu items
// or song rows that were not drawn.
Rect rect_or_nothing(const std::vector<Rect>& rects, std::size_t i) {
    return i < rects.size() ? rects[i] : Rect::nothing();
}

// Looks up a dialog button by number in the rectangles the last drawing recorded; the first match
// wins, and a missing button gives Rect::nothing().
Rect dialog_button(const App& app, std::uint8_t number) {
    for (const auto& [n, r] : app.dialog_button_rects) {
        if (n == number) return r;
    }
    return Rect::nothing();
}

// `r` moved right by dx.
Rect moved_right(Rect r, float dx) {
    // Only the x edges move; the height stays.
    return Rect{r.min_x + dx, r.min_y, r.max_x + dx, r.max_y};
}

// The "Save as…" tool: where the top bar's geometry puts it in the row of song tools that the
// drawing recorded starting at `App.tools_x`.
Rect save_as_tool(const App& app) {
    // The geometry gives the tools at its own origin, so the fourth tool is shifted by where the
    // drawing really put the first one: with left_tools[0] at x 100, left_tools[3] at 190 and
    // tools_x 130, the tool starts at 220.
    const TopBarGeometry g = top_bar_geometry(app.layout);
    return moved_right(g.left_tools[3], app.tools_x - g.left_tools[0].min_x);
}

// The count-in "1 bar" key: the recorded "Off" key moved right as far as the transport's
// geometry puts "1 bar" from "Off".
Rect one_bar_key(const App& app) {
    // With count[0] at x 400, count[1] at x 440 and the recorded Off key at x 520, the "1 bar" key
    // starts at 560.
    const TransportGeometry g = transport_geometry(app.layout);
    return moved_right(app.test_rects[TEST_RECT_COUNT_OFF], g.count[1].min_x - g.count[0].min_x);
}

// The first step sees the window before any scripted input; its detail for the audio check is the
// first part of audio_status().
void start(SelfTest& t, App& app) {
    t.check("start: the demo song, verse 1 selected, no dialog",
            app.song.name == "Demo song" && app.selected == 1 && app.dialogs.empty(),
            fill_text("dialogs {}", app.dialogs.size()));
    t.check("audio device is open and the kit is loaded",
            app.output.has_value() && app.bank != nullptr, app.audio_status().first);
    // Queues a click on the tom's third step (index 2), which the next step reads.
    t.click_rect(cell(app, TOM, 2));
}

void click_a_step(SelfTest& t, App& app) {
    // An undo size of exactly 1 shows that the click was the first undoable edit of the run.
    t.check("click a step: a hit",
            step_at(app, TOM, 2) == StepValue::Hit && app.dirty && app.undo.size() == 1,
            fill_text("{} undo {}", steps_text(app, TOM, 4), app.undo.size()));
    t.pointer_click(cell(app, TOM, 3).centre(), PointerButton::Secondary);
}

void right_click_a_step(SelfTest& t, App& app) {
    t.check("right-click a step: an accent", step_at(app, TOM, 3) == StepValue::Accent,
            steps_text(app, TOM, 4));
    t.click_rect(cell(app, TOM, 2));
}

// Clicking step 2 again must clear it while the accent on step 3 stays.
void click_the_hit_again(SelfTest& t, App& app) {
    t.check("click the hit again: no hit",
            step_at(app, TOM, 3) == StepValue::Accent && step_at(app, TOM, 2) == StepValue::NoHit,
            steps_text(app, TOM, 4));
    t.pointer_click(cell(app, TOM, 5).centre(), PointerButton::Primary, MODS_SHIFT);
}

void shift_click(SelfTest& t, App& app) {
    t.check("Shift + click: an accent", step_at(app, TOM, 5) == StepValue::Accent,
            steps_text(app, TOM, 8));
    // A drag along the floor tom from step 0 to step 3.
    auto centre = [&](std::size_t k) { return cell(app, FLOOR_TOM, k).centre(); };
    // The drag is queued frame by frame: one press frame, one frame per pointer move to steps 1 to
    // 3, then a release frame and an empty frame.
    t.pointer_press(centre(0), PointerButton::Primary);
    for (std::size_t k = 1; k <= 3; ++k) {
        t.queue.push_back({PointerMovedEvent{InputPoint{centre(k).x, centre(k).y}}});
    }
    // The release frame carries the position of step 3, so the drag ends on the cell it last
    // painted.
    PointerButtonEvent up;
    up.position = InputPoint{centre(3).x, centre(3).y};
    up.pressed = false;
    t.queue.push_back({up});
    t.queue.push_back({});
}

void drag_over_steps(SelfTest& t, App& app) {
    bool four = true;
    // Steps 0 to 3 must all be hits, and step 4 must stay empty to show that the drag stopped
    // where the pointer was released.
    for (std::size_t k = 0; k < 4; ++k) four = four && step_at(app, FLOOR_TOM, k) == StepValue::Hit;
    t.check("drag over steps: four hits", four && step_at(app, FLOOR_TOM, 4) == StepValue::NoHit,
            steps_text(app, FLOOR_TOM, 5));
    t.click_rect(one_bar_key(app));
}

void count_in_on(SelfTest& t, App& app) {
    // After the "1 bar" key the count-in setting is 1.
    t.check("click 1 bar: the count-in is on", app.settings.count_in == 1,
            to_text(app.settings.count_in));
    // Space starts playback, and with the count-in on it begins with the clicks; count-in-on's 0.8
    // s pause lets the next check run while they play.
    t.press_key(Key::Space);
}

void count_in_clicks(SelfTest& t, App& app) {
    const auto count = app.count_in_display();
    // Zero engine steps and no playhead prove that only clicks have played so far; the second
    // count value is checked to be 4.
    t.check("Space with count-in: clicks play, Stop shows, the playhead does not move",
            app.playing && count && count->second == 4 && engine_steps(app) == 0 &&
                !app.playhead_display(),
            fill_text("count {} playhead {} steps {}", count_in_text(app), playhead_text(app),
                      engine_steps(app)));
    t.check("the clicks move the level meter", app.meter[0] > 0.0001f,
            fill_text("[{}, {}]", app.meter[0], app.meter[1]));
}

void section_after_count_in(SelfTest& t, App& app) {
    const auto head = app.playhead_display();
    const std::uint64_t steps = engine_steps(app);
    // Between 1 and 8 engine steps means the section has started but has not run far after the
    // count-in; playhead section 1 is the verse selected at the start.
    t.check(
        "after one bar the section plays",
        app.playing && !app.count_in_display() && head && (*head)[0] == 1 && steps >= 1 &&
            steps <= 8,
        fill_text("count {} playhead {} steps {}", count_in_text(app), playhead_text(app), steps));
    t.press_key(Key::Space);
}

void stop_after_count_in(SelfTest& t, App& app) {
    // The step count is kept before the next Space starts a new count-in, so count_in_cancelled
    // can prove that no step played since.
    t.remembered = engine_steps(app);
    t.check("Space: stop", !app.playing);
    t.press_key(Key::Space);
}

void count_in_again(SelfTest& t, App& app) {
    bool counting = false;
    // With a live display the engine's own play position is asked; otherwise the display's fixed
    // kind tells whether a count-in is shown.
    if (app.display.is_live()) {
        counting = app.playing && app.output && app.output->status->play_position().is_count_in();
    } else {
        counting = app.display.kind == DisplayKind::FixedCountIn;
    }
    t.check("the count-in runs again", counting, count_in_text(app));
    // This Space falls inside the count-in; count-in-again's 2.6 s pause lets the cancel check run
    // only later, when steps would have advanced had playback gone on.
    t.press_key(Key::Space);
}

void count_in_cancelled(SelfTest& t, App& app) {
    // An equal step count means the engine played no step after the stop.
    t.check("Space in the count-in cancels it: no step plays",
            !app.playing && !app.count_in_display() && engine_steps(app) == t.remembered,
            fill_text("steps {}, before {}", engine_steps(app), t.remembered));
    t.click_rect(app.test_rects[TEST_RECT_COUNT_OFF]);
}

void count_in_off(SelfTest& t, App& app) {
    t.check("click Off: the count-in is off", app.settings.count_in == 0,
            to_text(app.settings.count_in));
    // Kept before Space starts playback, so section_plays measures only the steps of this run.
    t.remembered = engine_steps(app);
    t.press_key(Key::Space);
}

void section_plays(SelfTest& t, App& app) {
    const auto head = app.playhead_display();
    const std::uint64_t steps = engine_steps(app);
    // The subtraction is held at 0 instead of wrapping: remembered 40 and steps 46 give 6, but a
    // counter below 40 would give 0 rather than a huge number.
    const std::uint64_t moved = steps >= t.remembered ? steps - t.remembered : 0;
    t.check("Space: the section plays and the playhead moves",
            head && (*head)[0] == 1 && app.playing && moved > 1,
            fill_text("playhead {}, steps {}", playhead_text(app), moved));
    // Either channel above the threshold counts as a moving meter.
    t.check("the level meter moves", app.meter[0] > 0.0005f || app.meter[1] > 0.0005f,
            fill_text("[{}, {}]", app.meter[0], app.meter[1]));
    // Clicks the sixth section tile (index 5) while the section plays.
    t.click_rect(Layout::section_tile_rect(app.layout, 5));
}

void section_cued(SelfTest& t, App& app) {
    // Right after the click the tile is only cued: the cue holds 5 and the selection is still
    // section 1; the 190 wait frames give the bar time to end before the next check.
    t.check("click a section while it plays: it waits for the end of the bar",
            app.cue == std::optional<std::uint64_t>(5) && app.selected == 1,
            fill_text("cued {} sel {}", optional_text(app.cue), app.selected));
}

void cued_section_plays(SelfTest& t, App& app) {
    const auto head = app.playhead_display();
    // Once the bar ended, the playhead is in section 5, the selection followed it and the cue is
    // cleared.
    t.check("at the end of the bar the bridge plays, and the grid shows it",
            head && (*head)[0] == 5 && app.selected == 5 && !app.cue,
            fill_text("sel {} playhead {} cued {}", app.selected, playhead_text(app),
                      optional_text(app.cue)));
    t.press_key(Key::Space);
}

void space_stops(SelfTest& t, App& app) {
    t.check("Space: stop", !app.playing && !app.playhead_display());
    t.press_key(Key::Tab);
}

void tab_song_mode(SelfTest& t, App& app) {
    // Tab switches the play mode to Song; loop_section then switches it back by clicking the
    // recorded key.
    t.check("Tab: Play song", app.play_mode == PlayMode::Song, play_mode_debug(app.play_mode));
    t.click_rect(app.test_rects[TEST_RECT_LOOP_SECTION]);
}

void loop_section(SelfTest& t, App& app) {
    t.check("click Loop section", app.play_mode == PlayMode::Section,
            play_mode_debug(app.play_mode));
    t.click_rect(control(app, KICK, CONTROL_MUTE));
}

void mute_kick(SelfTest& t, App& app) {
    // A muted track must also report itself as silent, and the mute marks the song as changed.
    t.check("click M: the kick is muted, and the song has a change",
            app.song.tracks[KICK].mute && app.track_silent(KICK) && app.dirty);
    // Two clicks are queued in one step: the first unmutes the kick and the second solos the
    // snare, and both results are checked together.
    t.click_rect(control(app, KICK, CONTROL_MUTE));
    t.click_rect(control(app, SNARE, CONTROL_SOLO));
}

void solo_snare(SelfTest& t, App& app) {
    // The kick is unmuted yet silent, which shows that a solo on another track silences it.
    t.check("click M again, and S of the snare: only the snare plays",
            !app.song.tracks[KICK].mute && app.song.tracks[SNARE].solo && app.track_silent(KICK) &&
                !app.track_silent(SNARE));
    // The solo is removed before the sound menu opens; sound_menu checks that it is off.
    t.click_rect(control(app, SNARE, CONTROL_SOLO));
    t.click_rect(control(app, SNARE, CONTROL_SOUND));
}

void sound_menu(SelfTest& t, App& app) {
    t.check("click the sound of the snare: a menu with 3 sounds", app.menu.kind.has_value() &&
                                                                      app.menu.items.size() == 3 &&
                                                                      !app.song.tracks[SNARE].solo);
    t.click_rect(rect_or_nothing(app.menu_item_rects, 0));
}

void pick_sound(SelfTest& t, App& app) {
    // Sound index 0 comes from the first menu item, and choosing it closes the menu.
    t.check("click the first sound: the song has it",
            app.song.tracks[SNARE].sound == 0 && app.dirty && !app.menu.kind.has_value(),
            fill_text("sound {}", app.song.tracks[SNARE].sound));
    t.press_key(Key::Z, MODS_CTRL);
}

void undo_sound(SelfTest& t, App& app) {
    // Undo brings back sound 1, the snare's sound before the pick.
    t.check("Ctrl+Z: the old sound", app.song.tracks[SNARE].sound == 1,
            fill_text("sound {}", app.song.tracks[SNARE].sound));
    t.press_key(Key::Y, MODS_CTRL);
}

void redo_sound(SelfTest& t, App& app) {
    t.check("Ctrl+Y: the new sound again", app.song.tracks[SNARE].sound == 0,
            fill_text("sound {}", app.song.tracks[SNARE].sound));
    t.click_rect(control(app, KICK, CONTROL_VOLUME));
}

void volume_middle(SelfTest& t, App& app) {
    const int volume = app.song.tracks[KICK].volume;
    // A tolerance of 45 to 55 allows for where the click centre lands on the slider.
    t.check("click the middle of a volume slider: about 50 %", volume >= 45 && volume <= 55,
            to_text(volume));
    t.click_rect(app.test_rects[TEST_RECT_TEMPO_UP]);
}

void tempo_up(SelfTest& t, App& app) {
    // One click on + must give tempo 113.
    t.check("click +: tempo 113", app.song.tempo == 113, to_text(app.song.tempo));
    t.click_rect(app.test_rects[TEST_RECT_TEMPO]);
}

void tempo_field(SelfTest& t, App& app) {
    t.check("click the tempo: a text field", app.tempo_text.has_value());
    // Text and Enter are queued in the same step, so the next check sees the typed value already
    // applied.
    t.type_text("90");
    t.press_key(Key::Enter);
}

void type_tempo(SelfTest& t, App& app) {
    // After Enter the text field must be gone and the tempo 90.
    t.check("type 90 and Enter: tempo 90", !app.tempo_text && app.song.tempo == 90,
            fill_text("{} {}", app.song.tempo, optional_quoted(app.tempo_text)));
    t.press_key(Key::D, MODS_CTRL);
}

void duplicate_section(SelfTest& t, App& app) {
    // From the selected section 5, the copy goes right after it, at index 6, and the song grows to
    // 9 sections.
    t.check("Ctrl+D: a copy of the section after it",
            app.song.sections.size() == 9 && app.selected == 6,
            fill_text("{} sections, sel {}", app.song.sections.size(), app.selected));
    // The section panel's remove key deletes the selected copy.
    t.click_rect(section_panel_geometry(app.layout).remove);
}

void delete_section(SelfTest& t, App& app) {
    // Back to 8 sections, and the status message must start with "Deleted".
    t.check("click Delete: the section goes away, and a message tells it",
            app.song.sections.size() == 8 && app.status && app.status->starts_with("Deleted"),
            fill_text("{} sections", app.song.sections.size()));
    // Three keys in one step, each in its own frame: Home selects section 0, and two Right presses
    // move to index 2.
    t.press_key(Key::Home);
    t.press_key(Key::ArrowRight);
    t.press_key(Key::ArrowRight);
}

void third_section(SelfTest& t, App& app) {
    t.check("Home, Right, Right: the third section", app.selected == 2,
            fill_text("sel {}", app.selected));
    t.click_rect(section_panel_geometry(app.layout).bars_up);
}

void bars_up(SelfTest& t, App& app) {
    // The section count is checked before indexing, so a shorter song logs a failed check with
    // no_section_detail.
    if (has_section(app, THIRD)) {
        const int bars = app.song.sections[THIRD].bars;
        t.check("click + of the bars: 5 bars", bars == 5, to_text(bars));
    } else {
        t.check("click + of the bars: 5 bars", false, no_section_detail(app, THIRD));
    }
    t.press_key(Key::F2);
}

void rename_dialog(SelfTest& t, App& app) {
    t.check("F2: the rename dialog", top_dialog_is(app, DialogKind::RenameSection));
    // The name and Enter are queued together while the rename dialog is on top.
    t.type_text("Hook");
    t.press_key(Key::Enter);
}

void section_renamed(SelfTest& t, App& app) {
    if (has_section(app, THIRD)) {
        // The name must match exactly and every dialog must be closed.
        const std::string& name = app.song.sections[THIRD].name;
        t.check("type a name and Enter: the section has it", name == "Hook" && app.dialogs.empty(),
                debug_quoted(name));
    } else {
        t.check("type a name and Enter: the section has it", false, no_section_detail(app, THIRD));
    }
    // Clicks Save as at the position save_as_tool computes from the recorded tools row.
    t.click_rect(save_as_tool(app));
}

void save_as_dialog(SelfTest& t, App& app) {
    t.check("click Save as: the dialog", top_dialog_is(app, DialogKind::SaveSongAs));
    t.type_text("Self test");
    t.press_key(Key::Enter);
}

void song_saved(SelfTest& t, App& app) {
    // Reads the data folder again and finds the saved song by name, so the checks test what is on
    // disk and not only the App.
    const std::vector<LibraryEntry> entries = scan_library(app.data_folder);
    const auto saved = std::find_if(entries.begin(), entries.end(),
                                    [](const auto& e) { return e.song.name == "Self test"; });
    const bool found = saved != entries.end();
    t.check("type a name and Enter: the song is saved in the folder",
            found && !app.dirty && app.song.name == "Self test",
            fill_text("name {} dirty {}", debug_quoted(app.song.name), app.dirty));
    // The detail shows the saved snare sound and kick volume, for example "Some((0, 50))", or
    // "None" when no song of that name was found.
    const std::string pair = found ? fill_text("Some(({}, {}))", saved->song.tracks[SNARE].sound,
                                               saved->song.tracks[KICK].volume)
                                   : std::string("None");
    t.check("the saved song has the sound of the snare and the volume of the kick",
            found && saved->song.tracks[KICK].volume >= 45 &&
                saved->song.tracks[KICK].volume <= 55 && saved->song.tracks[SNARE].sound == 0,
            pair);
    t.check("the saved song is the song of the app", found && songs_equal(saved->song, app.song));
    t.click_rect(top_bar_geometry(app.layout).right_tools[2]);  // Settings
}

void settings_dialog(SelfTest& t, App& app) {
    t.check("click Settings: the dialog", top_dialog_is(app, DialogKind::Settings));
    t.press_key(Key::Escape);
}

void escape_closes_dialog(SelfTest& t, App& app) {
    t.check("Esc: the dialog closes", app.dialogs.empty());
    t.press_key(Key::F1);
}

void help_dialog(SelfTest& t, App& app) {
    t.check("F1: the help", top_dialog_is(app, DialogKind::Help));
    // Space is pressed while the help dialog is open, so the next check can show that playback did
    // not start.
    t.press_key(Key::Space);
}

void space_under_dialog(SelfTest& t, App& app) {
    // Exactly one dialog must remain, the help, and nothing may play.
    t.check("Space below a dialog does nothing", !app.playing && app.dialogs.size() == 1);
    t.press_key(Key::Enter);
}

void enter_closes_help(SelfTest& t, App& app) {
    // Help must not have changed the song, which the mute in the next input relies on to become
    // its one change.
    t.check("Enter: the main button closes the help", app.dialogs.empty() && !app.dirty);
    // The mute and Ctrl+N are queued in one step; the mute makes the song changed, so Ctrl+N must
    // ask whether to save.
    t.click_rect(control(app, SNARE_ROLL, CONTROL_MUTE));
    t.press_key(Key::N, MODS_CTRL);
}

void save_question(SelfTest& t, App& app) {
    t.check("Ctrl+N after a mute: the question to save",
            app.song.tracks[SNARE_ROLL].mute && top_dialog_is(app, DialogKind::UnsavedChanges));
    // Clicks the button numbered UNSAVED_DONT_SAVE among the recorded dialog buttons.
    t.click_rect(dialog_button(app, UNSAVED_DONT_SAVE));
}

void dont_save_new_song(SelfTest& t, App& app) {
    t.check(
        "click Don't save: a new song with 5 empty sections and the sounds of a new "
        "song",
        app.song.name == "Untitled" && app.song.sections.size() == 5 &&
            tracks_equal(app.song.tracks, new_song().tracks) && app.dialogs.empty(),
        fill_text("{} {}", debug_quoted(app.song.name), app.song.sections.size()));
    t.press_key(Key::O, MODS_CTRL);
}

void open_dialog(SelfTest& t, App& app) {
    // The rows are counted only when the open dialog is on top; otherwise 0 is used, and the check
    // fails.
    const std::size_t rows =
        top_dialog_is(app, DialogKind::OpenSong) ? app.dialogs.back().entries.size() : 0;
    t.check("Ctrl+O: the list of songs with the built-in songs and the saved song",
            top_dialog_is(app, DialogKind::OpenSong) && rows > builtin_songs().size(),
            fill_text("{} rows", rows));
    // Clicks the row at index builtin_songs().size(), the first past as many rows as there are
    // built-in songs, then Enter opens it.
    t.click_rect(rect_or_nothing(app.song_list_rects, builtin_songs().size()));
    t.press_key(Key::Enter);
}

void song_opened(SelfTest& t, App& app) {
    // The section count is checked before sections[THIRD] is read, and the detail changes to
    // no_section_detail when it is missing.
    const bool third = has_section(app, THIRD);
    t.check("click the song and Enter: the song is open",
            app.song.name == "Self test" && app.song.tempo == 90 && third &&
                app.song.sections[THIRD].name == "Hook",
            third ? fill_text("{} tempo {}", debug_quoted(app.song.name), app.song.tempo)
                  : no_section_detail(app, THIRD));
    const int volume = app.song.tracks[KICK].volume;
    t.check(
        "the song has its sound and its volume again, and not the mute that was not "
        "saved",
        app.song.tracks[SNARE].sound == 0 && volume >= 45 && volume <= 55 &&
            !app.song.tracks[SNARE_ROLL].mute,
        fill_text("sound {} vol {} mute {}", app.song.tracks[SNARE].sound, volume,
                  app.song.tracks[SNARE_ROLL].mute));
    t.click_rect(app.test_rects[TEST_RECT_TEMPO]);
}

// Queues input only and checks nothing: it expects the tempo field that song_opened clicked,
// replaces its text with 240 through Ctrl+A, switches to Play song with Tab, clicks the last
// section's tile and presses Space.
void play_song_from_last(SelfTest& t, App& app) {
    t.press_key(Key::A, MODS_CTRL);
    t.type_text("240");
    t.press_key(Key::Enter);
    t.press_key(Key::Tab);
    // Starting from the last section lets the song end quickly; the 110 wait frames give it time
    // to end before song_ends runs.
    t.click_rect(Layout::section_tile_rect(app.layout, app.song.sections.size() - 1));
    t.press_key(Key::Space);
}

void song_ends(SelfTest& t, App& app) {
    t.check(
        "Play song from the last section: the song ends, and the first section is "
        "selected",
        app.selected == 0 && !app.playing && app.play_mode == PlayMode::Song && app.status &&
            contains_ended(*app.status),
        fill_text("playing {} sel {} msg {}", app.playing, app.selected,
                  optional_quoted(app.status)));
    t.check("the audio stream told no error", app.stream_errors() == 0,
            to_text(app.stream_errors()));
    // Lines without a check only add facts to the log: the window size, scale and the recorded
    // play key.
    t.lines.push_back(fill_text("     window {}x{}, scale {}, play key {}", app.layout.width,
                                app.layout.height, app.layout.scale,
                                rect_text(app.test_rects[TEST_RECT_PLAY])));
    // A count of 0 is replaced by 1 to avoid a division by zero, giving an average of 0 ms; for
    // example cpu_sum 0.5 s over 250 frames gives 2.00 ms.
    const double frames_counted = app.cpu_frames == 0 ? 1.0 : app.cpu_frames;
    t.lines.push_back(
        fill_text("     CPU time of a frame: {} ms on average, {} ms at most, {} frames",
                  fixed_text(app.cpu_sum / frames_counted * 1000.0, 2),
                  fixed_text(app.cpu_max * 1000.0, 2), app.cpu_frames));
    // Marks the script as done, so on_frame ends the run.
    t.finished = true;
}
}  // namespace

// The steps, each named after what it checks (the one before the last: what it plays), with
// the frames to skip after its input and the seconds the next step waits on the App clock.
const std::array<ScriptStep, 48> SELFTEST_SCRIPT = {{
    {"start", start, 3, 0.0},
    {"click-a-step", click_a_step, 3, 0.0},
    {"right-click-a-step", right_click_a_step, 3, 0.0},
    {"click-the-hit-again", click_the_hit_again, 3, 0.0},
    {"shift-click", shift_click, 3, 0.0},
    {"drag-over-steps", drag_over_steps, 3, 0.0},
    {"count-in-on", count_in_on, 3, 0.8},
    {"count-in-clicks", count_in_clicks, 3, 1.9},
    {"section-after-count-in", section_after_count_in, 3, 0.0},
    {"stop-after-count-in", stop_after_count_in, 3, 0.7},
    {"count-in-again", count_in_again, 3, 2.6},
    {"count-in-cancelled", count_in_cancelled, 3, 0.0},
    {"count-in-off", count_in_off, 50, 0.0},
    {"section-plays", section_plays, 8, 0.0},
    {"section-cued", section_cued, 190, 0.0},
    {"cued-section-plays", cued_section_plays, 3, 0.0},
    {"space-stops", space_stops, 3, 0.0},
    {"tab-song-mode", tab_song_mode, 3, 0.0},
    {"loop-section", loop_section, 3, 0.0},
    {"mute-kick", mute_kick, 3, 0.0},
    {"solo-snare", solo_snare, 3, 0.0},
    {"sound-menu", sound_menu, 3, 0.0},
    {"pick-sound", pick_sound, 3, 0.0},
    {"undo-sound", undo_sound, 3, 0.0},
    {"redo-sound", redo_sound, 3, 0.0},
    {"volume-middle", volume_middle, 3, 0.0},
    {"tempo-up", tempo_up, 5, 0.0},
    {"tempo-field", tempo_field, 3, 0.0},
    {"type-tempo", type_tempo, 3, 0.0},
    {"duplicate-section", duplicate_section, 3, 0.0},
    {"delete-section", delete_section, 3, 0.0},
    {"third-section", third_section, 3, 0.0},
    {"bars-up", bars_up, 6, 0.0},
    {"rename-dialog", rename_dialog, 3, 0.0},
    {"section-renamed", section_renamed, 6, 0.0},
    {"save-as-dialog", save_as_dialog, 6, 0.0},
    {"song-saved", song_saved, 6, 0.0},
    {"settings-dialog", settings_dialog, 3, 0.0},
    {"escape-closes-dialog", escape_closes_dialog, 6, 0.0},
    {"help-dialog", help_dialog, 3, 0.0},
    {"space-under-dialog", space_under_dialog, 3, 0.0},
    {"enter-closes-help", enter_closes_help, 6, 0.0},
    {"save-question", save_question, 6, 0.0},
    {"dont-save-new-song", dont_save_new_song, 6, 0.0},
    {"open-dialog", open_dialog, 6, 0.0},
    {"song-opened", song_opened, 5, 0.0},
    {"play-song-from-last", play_song_from_last, 110, 0.0},
    {"song-ends", song_ends, 3, 0.0},
}};

// Linear search over the table; the first step with the name wins, and an unknown name gives
// nullopt.
std::optional<std::size_t> find_script_step(std::string_view name) {
    for (std::size_t i = 0; i < SELFTEST_SCRIPT.size(); ++i) {
        if (SELFTEST_SCRIPT[i].name == name) return i;
    }
    return std::nullopt;
}

void SelfTest::run_step(App& app) {
    // Past the last step nothing runs, so calling it again after the end is harmless.
    if (step >= SELFTEST_SCRIPT.size()) return;
    const ScriptStep& s = SELFTEST_SCRIPT[step];
    // The wait is taken from the table before the step runs, so it counts the frames after this
    // step's queued input.
    wait = s.wait_frames;
    s.run(*this, app);
    // The deadline is set only when the step has a pause, and the old value stays otherwise; with
    // app.now 12.0 and a pause of 1.9 the next step waits until 13.9.
    if (s.pause_seconds > 0.0) deadline = app.now + s.pause_seconds;
}
