// Song commands: new song, open, the Demo song, save, save as, and the confirmation
// that carries a FollowUp through "Save your changes?" and "Save song as".
#include "app/app.h"
#include "app/dialogs/song_dialogs.h"
#include "base/text_fill.h"

namespace {
// Song names are compared without regard to ASCII letter case.
bool ascii_lower_equal(std::string_view a, std::string_view b) {
    return names_equal_ignore_ascii_case(a, b);
}
}  // namespace

// The dialog carries the follow-up, so the step that was asked for can go on after the answer.
void App::push_unsaved_changes(FollowUp f) {
    Dialog d = Dialog::of(DialogKind::UnsavedChanges);
    d.follow_up = f;
    dialogs.push_back(std::move(d));
}

void App::save(FollowUp f) {
    // A built-in or unnamed song has no name of its own to save under, so the follow-up goes
    // through Save As instead.
    if (builtin || unnamed) {
        show_save_as_dialog(f);
        return;
    }
    // The follow-up runs only when the write succeeds; on failure the error dialog is left
    // showing.
    if (write_song(song.name)) follow_up(f);
}

bool App::write_song(const std::string& name) {
    // The write works on a copy, so a failed save leaves the song, its name and its flags
    // untouched.
    Song copy = song;
    copy.name = name;
    if (auto error = save_song(data_folder, copy)) {
        Dialog d = Dialog::of(DialogKind::Message);
        d.title = "The song is not saved";
        d.details = std::move(*error);
        dialogs.push_back(std::move(d));
        return false;
    }
    // Only a successful save adopts the new name and clears the changed, built-in and unnamed
    // flags.
    song = std::move(copy);
    dirty = false;
    builtin = false;
    unnamed = false;
    set_status(fill_text("Saved the song \"{}\".", name));
    return true;
}

void App::ask_to_save_then(FollowUp f) {
    // With no unsaved changes the follow-up runs at once; otherwise the question is asked first.
    if (!dirty) {
        follow_up(f);
    } else {
        push_unsaved_changes(f);
    }
}

void App::follow_up(FollowUp f) {
    switch (f) {
        case FollowUp::None:
            break;
        case FollowUp::NewSong:
            // The new song is marked unnamed, so its first save goes through Save As.
            replace_song(new_song(), false, true);
            set_status("New song: one empty section of each type.");
            break;
        case FollowUp::OpenSong:
            show_open_dialog();
            break;
        case FollowUp::DemoSong:
            load_song(demo_song(), true);
            break;
        case FollowUp::CloseWindow:
            close_confirmed = true;
            break;
    }
}

void App::replace_song(Song s, bool is_builtin, bool is_unnamed) {
    // Playback is stopped before the song is swapped. The selection goes back to the first section
    // and both undo and redo histories are dropped, since they belong to the old song.
    if (playing) stop_playing();
    song = std::move(s);
    dirty = false;
    builtin = is_builtin;
    unnamed = is_unnamed;
    selected = 0;
    drop_undo_snapshots(undo);
    drop_undo_snapshots(redo);
}

void App::load_song(Song s, bool is_builtin) {
    replace_song(std::move(s), is_builtin, false);
    set_status(fill_text("Opened the song \"{}\".", song.name));
}

void App::show_open_dialog() {
    Dialog d = Dialog::of(DialogKind::OpenSong);
    d.entries = scan_library(data_folder);
    d.selected = 0;
    // The current song's entry is preselected when the library has one with the same name
    // (ignoring ASCII case); otherwise the first entry is.
    for (std::size_t i = 0; i < d.entries.size(); ++i) {
        if (ascii_lower_equal(d.entries[i].song.name, song.name)) {
            d.selected = i;
            break;
        }
    }
    dialogs.push_back(std::move(d));
}

void App::show_save_as_dialog(FollowUp f) {
    Dialog d = Dialog::of(DialogKind::SaveSongAs);
    d.name = proposed_song_name(song, builtin, unnamed);
    d.entries = scan_library(data_folder);
    d.follow_up = f;
    // The proposed name starts fully selected, so typing replaces it.
    d.select_all = true;
    dialogs.push_back(std::move(d));
}
