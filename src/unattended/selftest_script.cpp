// The self-test's script: each step checks what the previous step's input did, then queues
// the input for the next one. Steps run 0 to 5, 100 to 106, then 6 to 40.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/screen/top_bar.h"
#include "base/text_fill.h"
#include "model/library.h"
#include "unattended/selftest.h"

namespace {
constexpr std::size_t KICK = 0;
constexpr std::size_t SNARE = 1;
constexpr std::size_t SNARE_ROLL = 2;
constexpr std::size_t TOM = 8;
constexpr std::size_t FLOOR_TOM = 9;
constexpr std::size_t CONTROL_SOUND = 1;
constexpr std::size_t CONTROL_MUTE = 2;
constexpr std::size_t CONTROL_SOLO = 3;
constexpr std::size_t CONTROL_VOLUME = 4;
// The section the script renames and gives a fifth bar; a song without it fails those
// checks with a clear detail instead of reading past the end.
constexpr std::size_t THIRD = 2;

// Places the main screen records every frame for the self-test.
enum TestRect : std::size_t { PLAY = 0, LOOP_SECTION, COUNT_OFF, TEMPO, TEMPO_UP };

std::string steps_text(const App& app, std::size_t track, std::size_t n) {
    const Section& s = app.selected_section();
    std::string text = "[";
    for (std::size_t k = 0; k < n; ++k) {
        if (k) text += ", ";
        text += to_text(static_cast<int>(s.steps[track][k]));
    }
    return text + "]";
}

StepValue step_at(const App& app, std::size_t track, std::size_t k) {
    return app.selected_section().steps[track][k];
}

template <typename T>
std::string optional_text(const std::optional<T>& v) {
    return v ? fill_text("Some({})", *v) : std::string("None");
}

std::string count_in_text(const App& app) {
    const auto c = app.count_in_display();
    return c ? fill_text("Some(({}, {}))", c->first, c->second) : std::string("None");
}

std::string playhead_text(const App& app) {
    const auto p = app.playhead_display();
    return p ? fill_text("Some(({}, {}, {}))", (*p)[0], (*p)[1], (*p)[2]) : std::string("None");
}

std::string debug_quoted(std::string_view text) {
    return fill_text("\"{}\"", text);
}

std::string optional_quoted(const std::optional<std::string>& text) {
    return text ? fill_text("Some({})", debug_quoted(*text)) : std::string("None");
}

std::string rect_text(Rect r) {
    return fill_text("[[{} {}] - [{} {}]]", r.min_x, r.min_y, r.max_x, r.max_y);
}

std::uint64_t engine_steps(const App& app) {
    return app.output ? app.output->status->steps.load() : 0;
}

bool top_dialog_is(const App& app, DialogKind kind) {
    return !app.dialogs.empty() && app.dialogs.back().kind == kind;
}

bool has_section(const App& app, std::size_t i) {
    return i < app.song.sections.size();
}

std::string no_section_detail(const App& app, std::size_t i) {
    return fill_text("the song has {} sections, no section {}", app.song.sections.size(), i);
}

Rect cell(const App& app, std::size_t track, std::size_t step) {
    return app.layout.step_rect(track, step);
}

Rect control(const App& app, std::size_t track, std::size_t which) {
    return Layout::track_control_rect(app.layout, track, which);
}

// A cell of the section panel's grid of buttons: quarter q (0..3), row 1 or 2.
Rect panel_cell(const Layout& l, std::size_t q, std::size_t row) {
    const float x = l.margin + static_cast<float>(q) * (l.quarter_width + l.control_gap);
    const float r1 = l.section_top + l.u(8) + l.u(12) + l.u(4);
    const float y = row == 1 ? r1 : r1 + l.u(24) + l.u(4);
    return Rect{x, y, x + l.quarter_width, y + l.u(24)};
}

Rect bars_up(const Layout& l) {
    const Rect q = panel_cell(l, 1, 1);
    return Rect{q.max_x - l.u(22), q.min_y, q.max_x, q.max_y};
}

Rect rect_or_nothing(const std::vector<Rect>& rects, std::size_t i) {
    return i < rects.size() ? rects[i] : Rect::nothing();
}

Rect dialog_button(const App& app, std::uint8_t number) {
    for (const auto& [n, r] : app.dialog_button_rects) {
        if (n == number) return r;
    }
    return Rect::nothing();
}

Rect save_as_tool(const App& app) {
    const TopBarGeometry g = top_bar_geometry(app.layout);
    const float w = app.layout.u(64);
    const float x = app.tools_x + 3.0f * (w + app.layout.u(4));
    return Rect{x, g.title_top, x + w, g.title_bottom};
}
}  // namespace

void SelfTest::run_step(App& app) {
    wait = 3;
    const std::array<Rect, 5>& places = app.test_rects;
    switch (step) {
        case 0: {
            check("start: the demo song, verse 1 selected, no dialog",
                  app.song.name == "Demo song" && app.selected == 1 && app.dialogs.empty(),
                  fill_text("dialogs {}", app.dialogs.size()));
            check("audio device is open and the kit is loaded",
                  app.output.has_value() && app.bank != nullptr, app.audio_status().first);
            click_rect(cell(app, TOM, 2));
            break;
        }
        case 1:
            check("click a step: a hit",
                  step_at(app, TOM, 2) == StepValue::Hit && app.dirty && app.undo.size() == 1,
                  fill_text("{} undo {}", steps_text(app, TOM, 4), app.undo.size()));
            pointer_click(cell(app, TOM, 3).centre(), PointerButton::Secondary);
            break;
        case 2:
            check("right-click a step: an accent", step_at(app, TOM, 3) == StepValue::Accent,
                  steps_text(app, TOM, 4));
            click_rect(cell(app, TOM, 2));
            break;
        case 3:
            check("click the hit again: no hit",
                  step_at(app, TOM, 3) == StepValue::Accent &&
                      step_at(app, TOM, 2) == StepValue::NoHit,
                  steps_text(app, TOM, 4));
            pointer_click(cell(app, TOM, 5).centre(), PointerButton::Primary, MODS_SHIFT);
            break;
        case 4:
            check("Shift + click: an accent", step_at(app, TOM, 5) == StepValue::Accent,
                  steps_text(app, TOM, 8));
            {
                auto centre = [&](std::size_t k) { return cell(app, FLOOR_TOM, k).centre(); };
                pointer_press(centre(0), PointerButton::Primary);
                for (std::size_t k = 1; k <= 3; ++k) {
                    queue.push_back({PointerMovedEvent{InputPoint{centre(k).x, centre(k).y}}});
                }
                PointerButtonEvent up;
                up.position = InputPoint{centre(3).x, centre(3).y};
                up.pressed = false;
                queue.push_back({up});
                queue.push_back({});
            }
            break;
        case 5: {
            bool four = true;
            for (std::size_t k = 0; k < 4; ++k)
                four = four && step_at(app, FLOOR_TOM, k) == StepValue::Hit;
            check("drag over steps: four hits",
                  four && step_at(app, FLOOR_TOM, 4) == StepValue::NoHit,
                  steps_text(app, FLOOR_TOM, 5));
            const Rect off = places[COUNT_OFF];
            const float shift = off.width() + app.layout.u(4);
            click_rect(Rect{off.min_x + shift, off.min_y, off.max_x + shift, off.max_y});
            step = 99;
            break;
        }
        case 100:
            check("click 1 bar: the count-in is on", app.settings.count_in == 1,
                  to_text(app.settings.count_in));
            press_key(Key::Space);
            deadline = app.now + 0.8;
            break;
        case 101: {
            const auto count = app.count_in_display();
            check("Space with count-in: clicks play, Stop shows, the playhead does not move",
                  app.playing && count && count->second == 4 && engine_steps(app) == 0 &&
                      !app.playhead_display(),
                  fill_text("count {} playhead {} steps {}", count_in_text(app), playhead_text(app),
                            engine_steps(app)));
            check("the clicks move the level meter", app.meter[0] > 0.0001f,
                  fill_text("[{}, {}]", app.meter[0], app.meter[1]));
            deadline = app.now + 1.9;
            break;
        }
        case 102: {
            const auto head = app.playhead_display();
            const std::uint64_t steps = engine_steps(app);
            check("after one bar the section plays",
                  app.playing && !app.count_in_display() && head && (*head)[0] == 1 && steps >= 1 &&
                      steps <= 8,
                  fill_text("count {} playhead {} steps {}", count_in_text(app), playhead_text(app),
                            steps));
            press_key(Key::Space);
            break;
        }
        case 103:
            remembered = engine_steps(app);
            check("Space: stop", !app.playing);
            press_key(Key::Space);
            deadline = app.now + 0.7;
            break;
        case 104: {
            bool counting = false;
            if (app.display.is_live()) {
                counting =
                    app.playing && app.output && app.output->status->play_position().is_count_in();
            } else {
                counting = app.display.kind == DisplayKind::FixedCountIn;
            }
            check("the count-in runs again", counting, count_in_text(app));
            press_key(Key::Space);
            deadline = app.now + 2.6;
            break;
        }
        case 105:
            check("Space in the count-in cancels it: no step plays",
                  !app.playing && !app.count_in_display() && engine_steps(app) == remembered,
                  fill_text("steps {}, before {}", engine_steps(app), remembered));
            click_rect(places[COUNT_OFF]);
            break;
        case 106:
            check("click Off: the count-in is off", app.settings.count_in == 0,
                  to_text(app.settings.count_in));
            remembered = engine_steps(app);
            press_key(Key::Space);
            step = 5;
            wait = 50;
            break;
        case 6: {
            const auto head = app.playhead_display();
            const std::uint64_t steps = engine_steps(app);
            const std::uint64_t moved = steps >= remembered ? steps - remembered : 0;
            check("Space: the section plays and the playhead moves",
                  head && (*head)[0] == 1 && app.playing && moved > 1,
                  fill_text("playhead {}, steps {}", playhead_text(app), moved));
            check("the level meter moves", app.meter[0] > 0.0005f || app.meter[1] > 0.0005f,
                  fill_text("[{}, {}]", app.meter[0], app.meter[1]));
            click_rect(Layout::section_tile_rect(app.layout, 5));
            wait = 8;
            break;
        }
        case 7:
            check("click a section while it plays: it waits for the end of the bar",
                  app.cue == std::optional<std::uint64_t>(5) && app.selected == 1,
                  fill_text("cued {} sel {}", optional_text(app.cue), app.selected));
            wait = 190;
            break;
        case 8: {
            const auto head = app.playhead_display();
            check("at the end of the bar the bridge plays, and the grid shows it",
                  head && (*head)[0] == 5 && app.selected == 5 && !app.cue,
                  fill_text("sel {} playhead {} cued {}", app.selected, playhead_text(app),
                            optional_text(app.cue)));
            press_key(Key::Space);
            break;
        }
        case 9:
            check("Space: stop", !app.playing && !app.playhead_display());
            press_key(Key::Tab);
            break;
        case 10:
            check("Tab: Play song", app.play_mode == PlayMode::Song,
                  play_mode_debug(app.play_mode));
            click_rect(places[LOOP_SECTION]);
            break;
        case 11:
            check("click Loop section", app.play_mode == PlayMode::Section,
                  play_mode_debug(app.play_mode));
            click_rect(control(app, KICK, CONTROL_MUTE));
            break;
        case 12:
            check("click M: the kick is muted, and the song has a change",
                  app.song.tracks[KICK].mute && app.track_silent(KICK) && app.dirty);
            click_rect(control(app, KICK, CONTROL_MUTE));
            click_rect(control(app, SNARE, CONTROL_SOLO));
            break;
        case 13:
            check("click M again, and S of the snare: only the snare plays",
                  !app.song.tracks[KICK].mute && app.song.tracks[SNARE].solo &&
                      app.track_silent(KICK) && !app.track_silent(SNARE));
            click_rect(control(app, SNARE, CONTROL_SOLO));
            click_rect(control(app, SNARE, CONTROL_SOUND));
            break;
        case 14:
            check("click the sound of the snare: a menu with 3 sounds",
                  app.menu.kind.has_value() && app.menu.items.size() == 3 &&
                      !app.song.tracks[SNARE].solo);
            click_rect(rect_or_nothing(app.menu_item_rects, 0));
            break;
        case 15:
            check("click the first sound: the song has it",
                  app.song.tracks[SNARE].sound == 0 && app.dirty && !app.menu.kind.has_value(),
                  fill_text("sound {}", app.song.tracks[SNARE].sound));
            press_key(Key::Z, MODS_CTRL);
            break;
        case 16:
            check("Ctrl+Z: the old sound", app.song.tracks[SNARE].sound == 1,
                  fill_text("sound {}", app.song.tracks[SNARE].sound));
            press_key(Key::Y, MODS_CTRL);
            break;
        case 17:
            check("Ctrl+Y: the new sound again", app.song.tracks[SNARE].sound == 0,
                  fill_text("sound {}", app.song.tracks[SNARE].sound));
            click_rect(control(app, KICK, CONTROL_VOLUME));
            break;
        case 18: {
            const int volume = app.song.tracks[KICK].volume;
            check("click the middle of a volume slider: about 50 %", volume >= 45 && volume <= 55,
                  to_text(volume));
            click_rect(places[TEMPO_UP]);
            break;
        }
        case 19:
            check("click +: tempo 113", app.song.tempo == 113, to_text(app.song.tempo));
            click_rect(places[TEMPO]);
            wait = 5;
            break;
        case 20:
            check("click the tempo: a text field", app.tempo_text.has_value());
            type_text("90");
            press_key(Key::Enter);
            break;
        case 21:
            check("type 90 and Enter: tempo 90", !app.tempo_text && app.song.tempo == 90,
                  fill_text("{} {}", app.song.tempo, optional_quoted(app.tempo_text)));
            press_key(Key::D, MODS_CTRL);
            break;
        case 22:
            check("Ctrl+D: a copy of the section after it",
                  app.song.sections.size() == 9 && app.selected == 6,
                  fill_text("{} sections, sel {}", app.song.sections.size(), app.selected));
            click_rect(panel_cell(app.layout, 3, 2));
            break;
        case 23:
            check("click Delete: the section goes away, and a message tells it",
                  app.song.sections.size() == 8 && app.status && app.status->starts_with("Deleted"),
                  fill_text("{} sections", app.song.sections.size()));
            press_key(Key::Home);
            press_key(Key::ArrowRight);
            press_key(Key::ArrowRight);
            break;
        case 24:
            check("Home, Right, Right: the third section", app.selected == 2,
                  fill_text("sel {}", app.selected));
            click_rect(bars_up(app.layout));
            break;
        case 25:
            if (has_section(app, THIRD)) {
                const int bars = app.song.sections[THIRD].bars;
                check("click + of the bars: 5 bars", bars == 5, to_text(bars));
            } else {
                check("click + of the bars: 5 bars", false, no_section_detail(app, THIRD));
            }
            press_key(Key::F2);
            wait = 6;
            break;
        case 26:
            check("F2: the rename dialog", top_dialog_is(app, DialogKind::RenameSection));
            type_text("Hook");
            press_key(Key::Enter);
            break;
        case 27:
            if (has_section(app, THIRD)) {
                const std::string& name = app.song.sections[THIRD].name;
                check("type a name and Enter: the section has it",
                      name == "Hook" && app.dialogs.empty(), debug_quoted(name));
            } else {
                check("type a name and Enter: the section has it", false,
                      no_section_detail(app, THIRD));
            }
            click_rect(save_as_tool(app));
            wait = 6;
            break;
        case 28:
            check("click Save as: the dialog", top_dialog_is(app, DialogKind::SaveSongAs));
            type_text("Self test");
            press_key(Key::Enter);
            wait = 6;
            break;
        case 29: {
            const std::vector<LibraryEntry> entries = scan_library(app.data_folder);
            const auto saved = std::find_if(entries.begin(), entries.end(), [](const auto& e) {
                return e.song.name == "Self test";
            });
            const bool found = saved != entries.end();
            check("type a name and Enter: the song is saved in the folder",
                  found && !app.dirty && app.song.name == "Self test",
                  fill_text("name {} dirty {}", debug_quoted(app.song.name), app.dirty));
            const std::string pair =
                found ? fill_text("Some(({}, {}))", saved->song.tracks[SNARE].sound,
                                  saved->song.tracks[KICK].volume)
                      : std::string("None");
            check("the saved song has the sound of the snare and the volume of the kick",
                  found && saved->song.tracks[KICK].volume >= 45 &&
                      saved->song.tracks[KICK].volume <= 55 && saved->song.tracks[SNARE].sound == 0,
                  pair);
            check("the saved song is the song of the app",
                  found && songs_equal(saved->song, app.song));
            click_rect(top_bar_geometry(app.layout).right_tools[2]);  // Settings
            wait = 6;
            break;
        }
        case 30:
            check("click Settings: the dialog", top_dialog_is(app, DialogKind::Settings));
            press_key(Key::Escape);
            break;
        case 31:
            check("Esc: the dialog closes", app.dialogs.empty());
            press_key(Key::F1);
            wait = 6;
            break;
        case 32:
            check("F1: the help", top_dialog_is(app, DialogKind::Help));
            press_key(Key::Space);
            break;
        case 33:
            check("Space below a dialog does nothing", !app.playing && app.dialogs.size() == 1);
            press_key(Key::Enter);
            break;
        case 34:
            check("Enter: the main button closes the help", app.dialogs.empty() && !app.dirty);
            click_rect(control(app, SNARE_ROLL, CONTROL_MUTE));
            press_key(Key::N, MODS_CTRL);
            wait = 6;
            break;
        case 35:
            check(
                "Ctrl+N after a mute: the question to save",
                app.song.tracks[SNARE_ROLL].mute && top_dialog_is(app, DialogKind::UnsavedChanges));
            click_rect(dialog_button(app, 0));  // "Don't save"
            wait = 6;
            break;
        case 36:
            check(
                "click Don't save: a new song with 5 empty sections and the sounds of a new "
                "song",
                app.song.name == "Untitled" && app.song.sections.size() == 5 &&
                    tracks_equal(app.song.tracks, new_song().tracks) && app.dialogs.empty(),
                fill_text("{} {}", debug_quoted(app.song.name), app.song.sections.size()));
            press_key(Key::O, MODS_CTRL);
            wait = 6;
            break;
        case 37: {
            const std::size_t rows =
                top_dialog_is(app, DialogKind::OpenSong) ? app.dialogs.back().entries.size() : 0;
            check("Ctrl+O: the list of songs with the built-in songs and the saved song",
                  top_dialog_is(app, DialogKind::OpenSong) && rows > builtin_songs().size(),
                  fill_text("{} rows", rows));
            click_rect(rect_or_nothing(app.song_list_rects, builtin_songs().size()));
            press_key(Key::Enter);
            wait = 6;
            break;
        }
        case 38: {
            const bool third = has_section(app, THIRD);
            check("click the song and Enter: the song is open",
                  app.song.name == "Self test" && app.song.tempo == 90 && third &&
                      app.song.sections[THIRD].name == "Hook",
                  third ? fill_text("{} tempo {}", debug_quoted(app.song.name), app.song.tempo)
                        : no_section_detail(app, THIRD));
            const int volume = app.song.tracks[KICK].volume;
            check(
                "the song has its sound and its volume again, and not the mute that was not "
                "saved",
                app.song.tracks[SNARE].sound == 0 && volume >= 45 && volume <= 55 &&
                    !app.song.tracks[SNARE_ROLL].mute,
                fill_text("sound {} vol {} mute {}", app.song.tracks[SNARE].sound, volume,
                          app.song.tracks[SNARE_ROLL].mute));
            click_rect(places[TEMPO]);
            wait = 5;
            break;
        }
        case 39:
            press_key(Key::A, MODS_CTRL);
            type_text("240");
            press_key(Key::Enter);
            press_key(Key::Tab);
            click_rect(Layout::section_tile_rect(app.layout, app.song.sections.size() - 1));
            press_key(Key::Space);
            wait = 110;
            break;
        case 40: {
            check(
                "Play song from the last section: the song ends, and the first section is "
                "selected",
                app.selected == 0 && !app.playing && app.play_mode == PlayMode::Song &&
                    app.status && contains_ended(*app.status),
                fill_text("playing {} sel {} msg {}", app.playing, app.selected,
                          optional_quoted(app.status)));
            check("the audio stream told no error", app.stream_errors() == 0,
                  to_text(app.stream_errors()));
            lines.push_back(fill_text("     window {}x{}, scale {}, play key {}", app.layout.width,
                                      app.layout.height, app.layout.scale,
                                      rect_text(places[PLAY])));
            const double frames_counted = app.cpu_frames == 0 ? 1.0 : app.cpu_frames;
            lines.push_back(
                fill_text("     CPU time of a frame: {} ms on average, {} ms at most, {} frames",
                          fixed_text(app.cpu_sum / frames_counted * 1000.0, 2),
                          fixed_text(app.cpu_max * 1000.0, 2), app.cpu_frames));
            finished = true;
            break;
        }
        default:
            break;
    }
}
