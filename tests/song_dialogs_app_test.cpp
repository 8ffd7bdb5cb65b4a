// The song dialogs in a running App (headless frames, a fresh data folder per test): their
// buttons and keys, what they do to the song, the library and the files, the follow-ups
// after "Save your changes?", and the errors they show.
#include <gtest/gtest.h>
#include <imgui.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>

#include "app/dialogs/dialog_window.h"
#include "app/dialogs/menus.h"
#include "app/dialogs/song_dialogs.h"
#include "app_harness.h"
#include "base/text_fill.h"
#include "model/songfile.h"

namespace fs = std::filesystem;

namespace {

constexpr Modifiers CTRL{false, true, false, false};
constexpr Modifiers CTRL_SHIFT{false, true, true, false};

std::vector<fs::path> opened_folders;
int record_folder(const fs::path& folder) {
    opened_folders.push_back(folder);
    return 0;
}
int no_file_manager(const fs::path&) {
    return ENOENT;
}

struct SongDialogs : ::testing::Test {
    AppHarness h;
    App& app = *h.app;

    SongDialogs() {
        opened_folders.clear();
        app.folder_opener = record_folder;
        h.frames(2);
    }

    void save_named(const std::string& name, std::uint16_t tempo = 120) {
        Song s = new_song();
        s.name = name;
        s.tempo = tempo;
        ASSERT_FALSE(save_song(app.data_folder, s).has_value()) << name;
    }
    std::size_t song_files() const {
        std::size_t n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(songs_folder(app.data_folder), ec)) {
            n += e.path().extension() == ".json";
        }
        return n;
    }
    // A frame in which the user asks to close the window; true when the close was held back.
    bool request_close() { return h.close_request().cancel_close; }
    const Dialog* top() const { return app.dialogs.empty() ? nullptr : &app.dialogs.back(); }
    DialogKind top_kind() const { return app.dialogs.back().kind; }

    Rect button_rect(std::uint8_t id) const { return h.dialog_button(id); }
    void press_button(std::uint8_t id) {
        h.click_dialog_button(id);
        h.frame();
    }
    std::size_t row_of(const Dialog& d, std::string_view name) const {
        for (std::size_t i = 0; i < d.entries.size(); ++i) {
            if (d.entries[i].song.name == name) return i;
        }
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
    // Clicks the row with that entry, scrolled into the list's first row.
    void click_row(std::size_t place) {
        ASSERT_LT(place, app.song_list_rects.size());
        h.click(app.song_list_rects[place].centre());
    }
};

}  // namespace

// ---- Open song ---------------------------------------------------------------------------

TEST_F(SongDialogs, OpenListsTheLibraryAndOpensTheClickedSong) {
    save_named("Garage stomp", 148);
    h.key(Key::O, CTRL);
    ASSERT_NE(top(), nullptr);
    ASSERT_EQ(top_kind(), DialogKind::OpenSong);
    h.frame();
    ASSERT_EQ(app.song_list_rects.size(), 3u);  // two built in, one saved
    EXPECT_EQ(top()->selected, 0u);             // named like the current song
    click_row(2);
    EXPECT_EQ(top()->selected, 2u);
    press_button(OPEN_SONG_OPEN);
    EXPECT_TRUE(app.dialogs.empty());
    EXPECT_EQ(app.song.name, "Garage stomp");
    EXPECT_EQ(app.song.tempo, 148);
    EXPECT_FALSE(app.builtin);
    EXPECT_EQ(app.status, "Opened the song \"Garage stomp\".");
}

TEST_F(SongDialogs, OpenByDoubleClickAndByKeys) {
    h.key(Key::O, CTRL);
    h.frame();
    // Down moves the highlight, Enter opens it.
    h.key(Key::ArrowDown);
    EXPECT_EQ(top()->selected, 1u);
    h.key(Key::ArrowDown);  // the last row stays the last
    EXPECT_EQ(top()->selected, 1u);
    h.key(Key::Enter);
    EXPECT_TRUE(app.dialogs.empty());
    EXPECT_EQ(app.song.name, second_demo_song().name);
    EXPECT_TRUE(app.builtin);

    h.key(Key::O, CTRL);
    h.frame();
    const Point first = app.song_list_rects[0].centre();
    h.click(first);
    h.click(first);
    h.frame();
    EXPECT_TRUE(app.dialogs.empty());
    EXPECT_EQ(app.song.name, "Demo song");
}

TEST_F(SongDialogs, CancelAndEscapeCloseOpenSong) {
    h.key(Key::O, CTRL);
    h.frame();
    press_button(OPEN_SONG_CANCEL);
    EXPECT_TRUE(app.dialogs.empty());
    h.key(Key::O, CTRL);
    h.frame();
    h.key(Key::Escape);
    EXPECT_TRUE(app.dialogs.empty());
    EXPECT_EQ(app.song.name, "Demo song");
}

TEST_F(SongDialogs, ShowFolderOpensTheSongsFolderAndKeepsTheDialog) {
    save_named("Garage stomp");
    h.key(Key::O, CTRL);
    h.frame();
    click_row(2);
    press_button(OPEN_SONG_SHOW_FOLDER);
    ASSERT_EQ(opened_folders.size(), 1u);
    EXPECT_EQ(opened_folders[0], songs_folder(app.data_folder));
    // With "--data" the folder named is the one in use.
    const std::string songs = h.data().string() + std::string(platform::LABEL_SEPARATOR) + "Songs";
    EXPECT_EQ(app.status, fill_text(platform::platform_text("Windows Explorer shows {}."), songs));
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(top_kind(), DialogKind::OpenSong);
    EXPECT_EQ(top()->selected, 2u);
}

TEST_F(SongDialogs, ShowFolderTellsWhenTheFileManagerDoesNotStart) {
    app.folder_opener = no_file_manager;
    h.key(Key::O, CTRL);
    h.frame();
    press_button(OPEN_SONG_SHOW_FOLDER);
    EXPECT_EQ(app.status, fill_text(platform::platform_text("Windows Explorer did not start: {}"),
                                    platform::os_error_text(ENOENT)));
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(top_kind(), DialogKind::OpenSong);
}

TEST_F(SongDialogs, DeleteAsksThenRemovesTheFileAndRebuildsTheList) {
    save_named("Garage stomp");
    save_named("Psych shuffle");
    h.key(Key::O, CTRL);
    h.frame();
    // Built-in songs cannot be deleted.
    press_button(OPEN_SONG_DELETE);
    ASSERT_EQ(app.dialogs.size(), 1u);

    const std::size_t row = row_of(*top(), "Garage stomp");
    click_row(row);
    ASSERT_EQ(app.dialogs.size(), 1u);  // a quick click after another elsewhere is no double
    const fs::path file = *top()->entries[row].path;
    press_button(OPEN_SONG_DELETE);
    ASSERT_EQ(app.dialogs.size(), 2u);
    EXPECT_EQ(top_kind(), DialogKind::DeleteSong);
    EXPECT_EQ(top()->name, "Garage stomp");
    EXPECT_EQ(top()->path, file);

    // Cancel: the list below keeps its rows.
    press_button(DELETE_SONG_CANCEL);
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(top()->entries.size(), 4u);
    EXPECT_TRUE(fs::exists(file));

    press_button(OPEN_SONG_DELETE);
    h.key(Key::Enter);  // Enter presses "Delete"
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(app.status, "Deleted the song \"Garage stomp\".");
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(top_kind(), DialogKind::OpenSong);
    EXPECT_EQ(top()->entries.size(), 3u);
    EXPECT_EQ(song_files(), 1u);
}

TEST_F(SongDialogs, AFailedDeleteShowsItsMessageAboveTheRebuiltList) {
    save_named("Garage stomp");
    h.key(Key::O, CTRL);
    h.frame();
    click_row(2);
    press_button(OPEN_SONG_DELETE);
    ASSERT_EQ(top_kind(), DialogKind::DeleteSong);
    fs::remove(top()->path);  // gone behind the program's back
    press_button(DELETE_SONG_DELETE);
    ASSERT_EQ(app.dialogs.size(), 2u);
    EXPECT_EQ(app.dialogs[0].kind, DialogKind::OpenSong);
    EXPECT_EQ(app.dialogs[0].entries.size(), 2u);
    EXPECT_EQ(top_kind(), DialogKind::Message);
    EXPECT_EQ(top()->title, "The song is not deleted");
    EXPECT_FALSE(top()->details.empty());
}

TEST_F(SongDialogs, TheDeleteQuestionSaysWhereTheFileGoes) {
    // With --data the file is removed for good, and the question says so.
    ASSERT_FALSE(app.data_folder.recycle);
    save_named("Garage stomp");
    h.key(Key::O, CTRL);
    h.frame();
    click_row(2);
    press_button(OPEN_SONG_DELETE);
    ASSERT_EQ(top_kind(), DialogKind::DeleteSong);
    EXPECT_EQ(delete_question(top()->name, app.data_folder.recycle).after,
              " is deleted for good. This cannot be undone.");
    // ... and the dialog shows that question.
    h.frame();
    const std::string shown = h.drawn_letters();
    EXPECT_NE(
        shown.find(h.letters("The song Garage stomp is deleted for good. This cannot be undone.")),
        std::string::npos)
        << shown;
    EXPECT_EQ(shown.find(h.letters(platform::platform_text("Windows Recycle Bin"))),
              std::string::npos);
    const fs::path file = top()->path;
    press_button(DELETE_SONG_DELETE);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(SongDialogs, DeletingToTheTrashSaysSoAndMovesTheFileThere) {
    // A data folder that deletes to the Trash, with the Trash in this test's own folder.
    // (Windows: the Recycle Bin, whose place no variable changes.)
    TempFolder trash_home;
    std::optional<ScopedEnvironmentVariable> data_home;
    data_home.emplace("XDG_DATA_HOME", trash_home.path().string());
    app.data_folder.recycle = true;
    save_named("Garage stomp");
    h.key(Key::O, CTRL);
    h.frame();
    click_row(2);
    press_button(OPEN_SONG_DELETE);
    ASSERT_EQ(top_kind(), DialogKind::DeleteSong);
    const std::string bin(platform::platform_text("Windows Recycle Bin"));
    EXPECT_EQ(delete_question(top()->name, app.data_folder.recycle).after,
              " goes to the " + bin + ".");
    h.frame();
    EXPECT_NE(h.drawn_letters().find(h.letters("The song Garage stomp goes to the " + bin + ".")),
              std::string::npos);
    const fs::path file = top()->path;
    press_button(DELETE_SONG_DELETE);
    data_home.reset();
    EXPECT_FALSE(fs::exists(file));
#ifndef _WIN32
    EXPECT_TRUE(fs::exists(trash_home.path() / "Trash" / "files" / file.filename()));
#endif
    EXPECT_EQ(app.status, "Deleted the song \"Garage stomp\".");
}

// ---- Save song as ------------------------------------------------------------------------

TEST_F(SongDialogs, SaveAsProposesANameAndSavesWithEnter) {
    h.key(Key::S, CTRL_SHIFT);
    ASSERT_EQ(top_kind(), DialogKind::SaveSongAs);
    EXPECT_EQ(top()->name, "My demo song");
    h.frame();
    h.type("Night drive");  // replaces the selected proposal
    EXPECT_EQ(top()->name, "Night drive");
    h.key(Key::Enter);
    EXPECT_TRUE(app.dialogs.empty());
    EXPECT_EQ(app.song.name, "Night drive");
    EXPECT_FALSE(app.builtin);
    EXPECT_FALSE(app.dirty);
    EXPECT_TRUE(fs::exists(songs_folder(app.data_folder) / "Night drive.json"));
    EXPECT_EQ(app.status, "Saved the song \"Night drive\".");
}

TEST_F(SongDialogs, SaveAsRefusesEmptyAndBuiltInNamesAndReplacesASavedOne) {
    save_named("Garage stomp");
    h.key(Key::S, CTRL_SHIFT);
    h.frame();
    h.type("   ");
    EXPECT_FALSE(save_as_can_save(app, *top()));
    h.key(Key::Enter);  // the main button is disabled: nothing happens
    ASSERT_EQ(app.dialogs.size(), 1u);

    h.key(Key::A, CTRL);
    h.type("DEMO song");
    EXPECT_EQ(check_save_name(top()->entries, top()->name),
              (SaveNameCheck{"\"Demo song\" is built in and stays as it is. Use another name.",
                             true, false}));
    h.key(Key::Enter);
    ASSERT_EQ(app.dialogs.size(), 1u);

    h.key(Key::A, CTRL);
    h.type("garage stomp");
    EXPECT_TRUE(check_save_name(top()->entries, top()->name).warning);
    press_button(SAVE_AS_SAVE);
    EXPECT_TRUE(app.dialogs.empty());
    EXPECT_EQ(song_files(), 1u);  // replaced, not added
    EXPECT_EQ(app.song.name, "garage stomp");
}

TEST_F(SongDialogs, TheNameFieldDropsWhatNoFileNameMayHold) {
    h.key(Key::S, CTRL_SHIFT);
    h.frame();
    h.type("a/b:c");
    h.frame();
    EXPECT_EQ(top()->name, "abc");
    h.key(Key::A, CTRL);
    h.type("?*|");
    h.frame();
    EXPECT_EQ(top()->name, "");
    EXPECT_FALSE(save_as_can_save(app, *top()));
}

TEST_F(SongDialogs, ClickingASavedSongPutsItsNameIntoTheField) {
    save_named("Garage stomp");
    h.key(Key::S, CTRL_SHIFT);
    h.frame();
    click_row(2);
    h.frame();
    EXPECT_EQ(top()->name, "Garage stomp");
    // Focused with the whole name selected: typing replaces it.
    h.type("X");
    EXPECT_EQ(top()->name, "X");
}

TEST_F(SongDialogs, ASongFileThatCannotBeWrittenShowsTheErrorAndDropsTheFollowUp) {
    const fs::path songs = songs_folder(app.data_folder);
#ifdef _WIN32
    const bool root = false;  // the read-only attribute holds for every user
#else
    const bool root = ::geteuid() == 0;
#endif
    if (!root) {
        // A read-only song file refuses the save.
        save_named("Locked");
        fs::permissions(songs / "Locked.json",
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    } else {
        // root writes through read-only bits: a file where the songs folder should be.
        fs::remove_all(songs);
        write_text(songs, "");
    }
    app.dirty = true;
    app.ask_to_save_then(FollowUp::NewSong);
    h.frame();
    press_button(UNSAVED_SAVE);  // Save: a built-in song goes through Save song as
    ASSERT_EQ(top_kind(), DialogKind::SaveSongAs);
    EXPECT_EQ(top()->follow_up, FollowUp::NewSong);
    h.key(Key::A, CTRL);
    h.type("Locked");
    press_button(SAVE_AS_SAVE);
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(top_kind(), DialogKind::Message);
    EXPECT_EQ(top()->title, "The song is not saved");
    EXPECT_NE(top()->details.find(root ? "Songs" : "Locked.json"), std::string::npos)
        << top()->details;
    EXPECT_EQ(app.song.name, "Demo song");  // the follow-up (a new song) was dropped
    EXPECT_TRUE(app.dirty);
    press_button(CLOSE_BUTTON);
    EXPECT_TRUE(app.dialogs.empty());
    // Windows removes no read-only file, so the test's folder could not go.
    std::error_code ec;
    fs::permissions(songs / "Locked.json", fs::perms::owner_write, fs::perm_options::add, ec);
}

TEST_F(SongDialogs, TheLibraryIsListedOnceWhenSaveAsOpens) {
    h.key(Key::S, CTRL_SHIFT);
    h.frame();
    h.key(Key::A, CTRL);
    h.type("Later");
    EXPECT_FALSE(check_save_name(top()->entries, top()->name).warning);
    save_named("Later");  // appears on disk while the dialog is open
    h.frames(3);
    EXPECT_EQ(top()->entries.size(), 2u);
    EXPECT_TRUE(save_as_can_save(app, *top()));
}

// ---- Save your changes? and its follow-ups -------------------------------------------------

TEST_F(SongDialogs, DontSaveRunsTheFollowUp) {
    app.dirty = true;
    h.key(Key::N, CTRL);
    ASSERT_EQ(top_kind(), DialogKind::UnsavedChanges);
    h.frame();
    press_button(UNSAVED_DONT_SAVE);
    EXPECT_TRUE(app.dialogs.empty());
    EXPECT_EQ(app.song.name, new_song().name);
    EXPECT_FALSE(app.dirty);

    app.dirty = true;
    h.key(Key::O, CTRL);
    h.frame();
    press_button(UNSAVED_DONT_SAVE);
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(top_kind(), DialogKind::OpenSong);
}

// "Don't save" lets the follow-up drop the changes; a cancelled Open song drops nothing, so
// the song keeps its changes and the next command asks again.
TEST_F(SongDialogs, DontSaveThenCancelInOpenSongKeepsTheChanges) {
    app.song.tempo = 99;
    app.dirty = true;
    h.key(Key::O, CTRL);
    h.frame();
    press_button(UNSAVED_DONT_SAVE);
    ASSERT_EQ(top_kind(), DialogKind::OpenSong);
    press_button(OPEN_SONG_CANCEL);
    EXPECT_TRUE(app.dialogs.empty());
    EXPECT_TRUE(app.dirty);
    EXPECT_EQ(app.song.tempo, 99);
    h.key(Key::N, CTRL);
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(top_kind(), DialogKind::UnsavedChanges);
    EXPECT_EQ(app.song.tempo, 99);

    h.key(Key::Escape);
    h.key(Key::O, CTRL);
    h.frame();
    press_button(UNSAVED_DONT_SAVE);
    press_button(OPEN_SONG_OPEN);  // the Open song list opens the song: now the changes are gone
    EXPECT_TRUE(app.dialogs.empty());
    EXPECT_FALSE(app.dirty);
    EXPECT_EQ(app.song.name, "Demo song");
    EXPECT_NE(app.song.tempo, 99);
}

TEST_F(SongDialogs, CancelAndEscapeDropTheFollowUp) {
    app.dirty = true;
    h.key(Key::N, CTRL);
    h.frame();
    press_button(UNSAVED_CANCEL);
    EXPECT_TRUE(app.dialogs.empty());
    EXPECT_EQ(app.song.name, "Demo song");
    h.key(Key::N, CTRL);
    h.frame();
    h.key(Key::Escape);
    EXPECT_TRUE(app.dialogs.empty());
    EXPECT_TRUE(app.dirty);
    EXPECT_EQ(app.song.name, "Demo song");
}

TEST_F(SongDialogs, SaveCarriesTheFollowUpThroughSaveAs) {
    app.dirty = true;
    h.key(Key::N, CTRL);
    h.frame();
    press_button(UNSAVED_SAVE);
    ASSERT_EQ(top_kind(), DialogKind::SaveSongAs);
    h.frame();
    h.type("Before new");
    press_button(SAVE_AS_SAVE);
    EXPECT_TRUE(app.dialogs.empty());
    EXPECT_TRUE(fs::exists(songs_folder(app.data_folder) / "Before new.json"));
    EXPECT_EQ(app.song.name, new_song().name);  // then the new song

    // Cancelling Save song as drops the follow-up.
    app.dirty = true;
    h.key(Key::N, CTRL);
    h.frame();
    press_button(UNSAVED_SAVE);
    h.frame();
    press_button(SAVE_AS_CANCEL);
    EXPECT_TRUE(app.dialogs.empty());
    EXPECT_TRUE(app.dirty);
}

TEST_F(SongDialogs, SavingANamedSongSavesAndFollowsUpAtOnce) {
    h.key(Key::S, CTRL_SHIFT);
    h.frame();
    h.type("Mine");
    h.key(Key::Enter);
    app.song.tempo = 99;
    app.dirty = true;
    app.ask_to_save_then(FollowUp::OpenSong);
    h.frame();
    press_button(UNSAVED_SAVE);
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(top_kind(), DialogKind::OpenSong);
    const auto entry = find_entry_by_name(scan_library(app.data_folder), "Mine");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->song.tempo, 99);
}

TEST_F(SongDialogs, ClosingTheWindowWithChangesAsksAndDontSaveQuits) {
    app.dirty = true;
    const WindowRequests asked = h.close_request();
    EXPECT_TRUE(asked.cancel_close);
    ASSERT_EQ(top_kind(), DialogKind::UnsavedChanges);
    EXPECT_EQ(top()->follow_up, FollowUp::CloseWindow);
    h.frame();
    press_button(UNSAVED_DONT_SAVE);
    EXPECT_TRUE(app.close_confirmed);
    EXPECT_TRUE(h.last.close);
}

// "Save" on the close question opens Save song as for the Demo song; asking to close again
// meanwhile adds no second question.
TEST_F(SongDialogs, ASecondCloseWhileSaveAsCarriesTheCloseAsksNothingMore) {
    app.dirty = true;
    EXPECT_TRUE(request_close());
    h.frame();
    press_button(UNSAVED_SAVE);
    ASSERT_EQ(top_kind(), DialogKind::SaveSongAs);
    EXPECT_EQ(top()->follow_up, FollowUp::CloseWindow);
    EXPECT_TRUE(request_close());
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(top_kind(), DialogKind::SaveSongAs);
    press_button(SAVE_AS_SAVE);
    EXPECT_TRUE(app.dialogs.empty());
    EXPECT_TRUE(app.close_confirmed);
    EXPECT_TRUE(h.last.close);
}

// ---- A long library ------------------------------------------------------------------------

TEST_F(SongDialogs, ALongListScrollsAndKeepsTheButtonsInTheWindow) {
    h.size = WindowSize{1024.0f, 640.0f};
    for (int i = 0; i < 40; ++i) save_named("Song " + std::to_string(100 + i));
    h.key(Key::O, CTRL);
    h.frame();
    ASSERT_FALSE(app.dialog_button_rects.empty());
    for (const auto& [id, r] : app.dialog_button_rects) EXPECT_LE(r.max_y, 640.0f) << int(id);
    const std::size_t shown = app.song_list_rects.size();
    EXPECT_GT(shown, 6u);
    EXPECT_LT(shown, 42u);
    EXPECT_LE(app.song_list_rects.back().max_y, 640.0f);

    // The wheel scrolls by three rows; the arrow keys move the highlight into view.
    h.wheel(app.song_list_rects[0].centre(), -1.0f);
    h.frame();
    EXPECT_EQ(top()->list_scroll, 3u);
    h.wheel(app.song_list_rects[0].centre(), 100.0f);
    h.frame();
    EXPECT_EQ(top()->list_scroll, 0u);
    for (std::size_t i = 0; i < shown + 2; ++i) h.key(Key::ArrowDown);
    EXPECT_EQ(top()->selected, shown + 2);
    const std::string expected = top()->entries[shown + 2].song.name;
    EXPECT_EQ(top()->list_scroll, 3u);
    // The highlighted row is drawn (and clickable) at its place in the list.
    click_row(shown - 1);
    EXPECT_EQ(top()->selected, shown + 2);
    press_button(OPEN_SONG_OPEN);
    EXPECT_EQ(app.song.name, expected);
}

TEST_F(SongDialogs, AShortListKeepsSixPlacesAndDoesNotScroll) {
    const auto open_button = [this] {
        h.key(Key::O, CTRL);
        h.frame();
        const Rect r = button_rect(OPEN_SONG_OPEN);
        h.key(Key::Escape);
        return r;
    };
    const Rect two = open_button();  // the two built-in songs
    for (int i = 0; i < 4; ++i) save_named("Song " + std::to_string(i));
    EXPECT_EQ(open_button(), two);  // six songs: the same six places
    save_named("Song 4");
    const Rect seven = open_button();
    // One row more: the centred window grows by a row, its button row moves half a row.
    EXPECT_GT(seven.min_y, two.min_y);
    EXPECT_LE(seven.min_y - two.min_y, app.layout.u(30));
    h.key(Key::O, CTRL);
    h.frame();
    EXPECT_EQ(app.song_list_rects.size(), 7u);
    h.wheel(app.song_list_rects[0].centre(), -1.0f);
    h.frame();
    EXPECT_EQ(top()->list_scroll, 0u);  // everything shows: nothing to scroll
}

TEST_F(SongDialogs, AnEndlessSongNameIsFittedIntoItsColumn) {
    Song s = new_song();
    s.name = std::string(100000, 'W');
    write_text(songs_folder(app.data_folder) / "long.json", song_to_json(s));
    h.key(Key::O, CTRL);
    h.frame();
    ASSERT_EQ(app.song_list_rects.size(), 3u);
    EXPECT_EQ(top()->entries[2].song.name.size(), 100000u);
    // The row shows as many letters as its name column holds, then "…" (the built-in
    // font draws it as its fallback glyph).
    const std::string shown = h.drawn_letters();
    const std::size_t first = shown.find("WWWW");
    ASSERT_NE(first, std::string::npos) << shown;
    const std::size_t end = shown.find_first_not_of('W', first);
    ASSERT_NE(end, std::string::npos);
    const float column = app.song_list_rects[2].width() / 2.0f;  // at most half the row
    EXPECT_LT(static_cast<float>(end - first) * 6.0f, column) << end - first;
    EXPECT_EQ(shown.substr(end, 1), "?");
}

TEST_F(SongDialogs, OpenShowsTheCurrentSongFarDownTheList) {
    h.size = WindowSize{1024.0f, 640.0f};
    for (int i = 0; i < 40; ++i) save_named("Song " + std::to_string(100 + i));
    app.song.name = "Song 100";  // the oldest file: at the end of the list
    h.key(Key::O, CTRL);
    h.frame();
    const std::uint64_t selected = top()->selected;
    ASSERT_EQ(top()->entries[selected].song.name, "Song 100");
    const std::size_t shown = app.song_list_rects.size();
    ASSERT_TRUE(top()->list_scroll.has_value());
    EXPECT_LE(*top()->list_scroll, selected);
    EXPECT_LT(selected, *top()->list_scroll + shown);
    // Its row is the one drawn highlighted: clicking that place keeps the selection.
    click_row(static_cast<std::size_t>(selected - *top()->list_scroll));
    EXPECT_EQ(top()->selected, selected);
}
