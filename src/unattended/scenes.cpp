// The picture scenes. Most use the program's own operations (actions, dialog openers, the
// undo push, the sticky status message); the fixed display states make the grid, the
// transport and the meter show a moment of playback without any sound.
#include "unattended/scenes.h"

#include <algorithm>

#include "app/app.h"
#include "app/screen/section_band.h"
#include "unattended/shots.h"

namespace {
// The two meter levels shown by every fixed playing state.
constexpr std::array<float, 2> PLAYING_METER{0.1764f, 0.1296f};

// Section `section` selected, and the playhead fixed in it.
void fixed_playing(App& app, std::uint64_t section, std::uint64_t bar, std::uint64_t step) {
    // The selected section is set together with the display's section, so the grid shows the
    // section the playhead is in.
    app.selected = section;
    app.display = DisplayState::fixed_playing(section, bar, step, PLAYING_METER);
}

// done of total counted in, with level feeding both meter values. The display's section is set
// afterwards because the count-in state is built without one.
void fixed_count_in(App& app, std::uint64_t done, std::uint64_t total, std::uint64_t section,
                    float level) {
    app.display = DisplayState::fixed_count_in(done, total, {level, level});
    app.display.section = section;
}

// Sets the App's mode and also sends it, so the App and the receiver of send_set_mode agree.
void song_mode(App& app) {
    app.play_mode = PlayMode::Song;
    app.send_set_mode(app.play_mode);
}

void show_song(App& app, Song song, std::uint64_t selected) {
    app.song = std::move(song);
    app.selected = selected;
}

void dispatch_at(App& app, ActionKind kind, std::uint64_t index, Rect anchor) {
    Action a = Action::with_index(kind, index);
    a.anchor = anchor;
    app.dispatch(a);
}

void base(App&) {}

// The total follows the count-in setting: 4 for one bar here, 8 for two bars in the next scene.
void count_in(App& app) {
    app.settings.count_in = 1;
    fixed_count_in(app, 2, 4, 1, 0.03f);
}

void count_in_2_bars(App& app) {
    app.settings.count_in = 2;
    song_mode(app);
    app.selected = 0;
    fixed_count_in(app, 4, 8, 0, 0.06f);
}

void playing_section(App& app) {
    fixed_playing(app, 1, 1, 6);
}

void playing_song_verse(App& app) {
    song_mode(app);
    fixed_playing(app, 1, 2, 10);
}

void playing_song_chorus(App& app) {
    song_mode(app);
    fixed_playing(app, 2, 0, 2);
}

void playing_song_outro(App& app) {
    song_mode(app);
    fixed_playing(app, 7, 0, 13);
}

// The cue time is now, so the cue of section 5 is fresh when the picture is taken.
void section_cued(App& app) {
    fixed_playing(app, 1, 3, 4);
    app.cue = 5;
    app.cue_time = app.now;
    app.set_sticky_status("Bridge starts at the end of this bar.");
}

void mute(App& app) {
    // The base Demo song needs at least eight tracks for these indices.
    app.song.tracks[4].mute = true;
    app.song.tracks[7].mute = true;
    app.selected = 2;
}

void solo(App& app) {
    app.song.tracks[0].solo = true;
    app.song.tracks[1].solo = true;
    app.selected = 2;
}

void edited(App& app) {
    // The undo step is recorded before the changes, so it holds the song as it was.
    app.record_edit();
    app.song.tracks[0].sound = 2;
    app.song.tracks[1].volume = 62;
    // The step is set in whichever section selected_index gives for the current selection.
    app.song.sections[app.selected_index()].steps[8][14] = StepValue::Accent;
    app.set_sticky_status("Deleted Verse 3. Undo brings it back.");
}

void sound_menu(App& app) {
    // The menu of track 0, anchored at that track's control 1, as a user's click would anchor it.
    dispatch_at(app, ActionKind::SoundMenu, 0, Layout::track_control_rect(app.layout, 0, 1));
}

void sound_menu_last_row(App& app) {
    // The same menu for track 9, anchored at its own row.
    dispatch_at(app, ActionKind::SoundMenu, 9, Layout::track_control_rect(app.layout, 9, 1));
}

void section_type_menu(App& app) {
    // Anchored at the section panel's first button, the type box.
    dispatch_at(app, ActionKind::SectionTypeMenu, 0, section_panel_geometry(app.layout).type_box);
}

void section_add_menu(App& app) {
    // The anchor is the tile at index equal to the section count, the one after the last section.
    dispatch_at(app, ActionKind::AddSectionMenu, 0,
                Layout::section_tile_rect(app.layout, app.song.sections.size()));
}

void sections_max(App& app) {
    show_song(app, sections_max_song(), 8);
}

void section_rename(App& app) {
    app.dispatch(Action::of(ActionKind::RenameSection));
}

void empty_song(App& app) {
    // builtin false and unnamed true: the new song shows as the user's own and not yet saved.
    show_song(app, new_song(), 1);
    app.builtin = false;
    app.unnamed = true;
}

void crossroads(App& app) {
    show_song(app, second_demo_song(), 2);
}

void crossroads_solo(App& app) {
    show_song(app, second_demo_song(), 18);
}

void crossroads_fill(App& app) {
    show_song(app, second_demo_song(), 13);
}

void crossroads_playing(App& app) {
    // show_song already selects 16; fixed_playing sets it again along with the playhead.
    show_song(app, second_demo_song(), 16);
    song_mode(app);
    fixed_playing(app, 16, 2, 6);
}

void crossroads_add_menu(App& app) {
    show_song(app, second_demo_song(), 22);
    // The anchor comes from the layout of the song shown before this set-up.
    dispatch_at(app, ActionKind::AddSectionMenu, 0, Layout::section_tile_rect(app.layout, 23));
}

void welcome(App& app) {
    app.dialogs.push_back(Dialog::of(DialogKind::Welcome));
}

void song_open(App& app) {
    app.show_open_dialog();
}

void song_save_as(App& app) {
    app.show_save_as_dialog(FollowUp::None);
}

void song_save_as_exists(App& app) {
    app.show_save_as_dialog(FollowUp::None);
    // The name is filled in only when the save-as dialog ended up on top.
    if (!app.dialogs.empty() && app.dialogs.back().kind == DialogKind::SaveSongAs) {
        app.dialogs.back().name = "Garage stomp";
    }
}

void delete_confirm(App& app) {
    app.show_open_dialog();
    // Each step returns early when its precondition fails, and the picture then shows whatever
    // state was reached.
    if (app.dialogs.empty() || app.dialogs.back().kind != DialogKind::OpenSong) return;
    Dialog& open = app.dialogs.back();
    const std::optional<std::size_t> row = find_example_song_row(open.entries);
    if (!row) return;
    open.selected = *row;
    // A delete dialog is pushed only when the example row has a path.
    if (const auto& path = open.entries[*row].path) {
        app.dialogs.push_back(delete_dialog_for_row(open.entries, *row, *path));
    }
}

void unsaved_changes(App& app) {
    // The song is marked changed before the question; FollowUp::NewSong names what follows the
    // answer.
    app.dirty = true;
    app.ask_to_save_then(FollowUp::NewSong);
}

void settings(App& app) {
    app.dispatch(Action::of(ActionKind::ShowSettings));
}

void settings_device_menu(App& app) {
    // Built directly instead of through ShowSettings, so the device menu can open at once. The
    // device names are filled in first.
    app.device_names = output_device_names(app.audio());
    Dialog d = Dialog::of(DialogKind::Settings);
    d.open_device_menu = true;
    app.dialogs.push_back(std::move(d));
}

void help(App& app) {
    app.dispatch(Action::of(ActionKind::ShowHelp));
}

void about(App& app) {
    app.dispatch(Action::of(ActionKind::ShowAbout));
}

void error_no_audio(App& app) {
    // no_output is set along with the dialog, so the rest of the screen matches the error it
    // shows.
    app.no_output = true;
    Dialog d = Dialog::of(DialogKind::NoAudio);
    d.device = "Speakers (Realtek(R) Audio)";
    app.dialogs.push_back(std::move(d));
}

void loading_kit(App& app) {
    // The status text is set directly, with no kit actually loading.
    app.samples_text = "Samples: loading 17 of 45";
}

void tempo_edit(App& app) {
    // The tempo box shows text being typed, with focus held.
    app.tempo_text = "13";
    app.tempo_focus = true;
}

void step_pictures(App& app) {
    app.dialogs.push_back(Dialog::of(DialogKind::StepPictures));
}

void live_playing_section(App& app) {
    // Really plays: the table gives this scene a capture time instead of settling frames.
    app.start_playing();
}

void live_playing_song(App& app) {
    song_mode(app);
    app.start_playing();
}
}  // namespace

// The table's order is the order in which pictures are taken. The array's size must match the
// entries: surplus ones fail to compile, and missing ones would be empty scenes with no set-up.
const std::array<Scene, 39> SCENES = {{
    {"count-in", count_in, std::nullopt},
    {"count-in-2-bars", count_in_2_bars, std::nullopt},
    {"main", base, std::nullopt},
    {"playing-section", playing_section, std::nullopt},
    {"playing-song-verse", playing_song_verse, std::nullopt},
    {"playing-song-chorus", playing_song_chorus, std::nullopt},
    {"playing-song-outro", playing_song_outro, std::nullopt},
    {"section-cued", section_cued, std::nullopt},
    {"mute", mute, std::nullopt},
    {"solo", solo, std::nullopt},
    {"edited", edited, std::nullopt},
    {"sound-menu", sound_menu, std::nullopt},
    {"sound-menu-last-row", sound_menu_last_row, std::nullopt},
    {"section-type-menu", section_type_menu, std::nullopt},
    {"section-add-menu", section_add_menu, std::nullopt},
    {"sections-max", sections_max, std::nullopt},
    {"section-rename", section_rename, std::nullopt},
    {"empty-song", empty_song, std::nullopt},
    {"crossroads", crossroads, std::nullopt},
    {"crossroads-solo", crossroads_solo, std::nullopt},
    {"crossroads-fill", crossroads_fill, std::nullopt},
    {"crossroads-playing", crossroads_playing, std::nullopt},
    {"crossroads-add-menu", crossroads_add_menu, std::nullopt},
    {"welcome", welcome, std::nullopt},
    {"song-open", song_open, std::nullopt},
    {"song-save-as", song_save_as, std::nullopt},
    {"song-save-as-exists", song_save_as_exists, std::nullopt},
    {"delete-confirm", delete_confirm, std::nullopt},
    {"unsaved-changes", unsaved_changes, std::nullopt},
    {"settings", settings, std::nullopt},
    {"settings-device-menu", settings_device_menu, std::nullopt},
    {"help", help, std::nullopt},
    {"about", about, std::nullopt},
    {"error-no-audio", error_no_audio, std::nullopt},
    {"loading-kit", loading_kit, std::nullopt},
    {"tempo-edit", tempo_edit, std::nullopt},
    {"step-pictures", step_pictures, std::nullopt},
    {"live-playing-section", live_playing_section, 1.9},
    {"live-playing-song", live_playing_song, 9.3},
}};

// A linear search that returns the first match. The pointer refers to the static table and stays
// valid for the whole run.
const Scene* find_scene(std::string_view name) {
    const auto it =
        std::find_if(SCENES.begin(), SCENES.end(), [&](const Scene& s) { return s.name == name; });
    return it == SCENES.end() ? nullptr : &*it;
}

Song sections_max_song() {
    Song song = demo_song();
    // Indices beyond the end are clamped, so an insert then appends.
    auto insert = [&](std::size_t at, Section s) {
        at = std::min(at, song.sections.size());
        song.sections.insert(song.sections.begin() + static_cast<std::ptrdiff_t>(at), std::move(s));
    };
    // The Section parameter is taken by value, so the copy is made before the vector grows and the
    // reference into it is not used after an insert.
    insert(5, song.sections[1]);
    insert(6, song.sections[2]);
    Section drum_break = section_from_patterns(SectionType::Bridge, 2, {});
    drum_break.name = "Drum break";
    insert(8, std::move(drum_break));
    song.sections.push_back(section_from_patterns(SectionType::Outro, 2, {}));
    static constexpr PatternEntry FILL[] = {{"snare", "....X...X.x.X.xx"}};
    // Fill k is inserted at 2k after the earlier fills, so fills land at indices 2, 4, 6, …
    // between the other sections, until the count reaches MAX_SECTIONS. No fill is added if the
    // song already has that many.
    for (std::size_t k = 1; song.sections.size() < MAX_SECTIONS; ++k) {
        insert(2 * k, section_from_patterns(SectionType::Fill, 1, FILL));
    }
    return song;
}
