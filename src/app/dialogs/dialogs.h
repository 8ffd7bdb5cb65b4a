// The dialog records of the App's dialog stack. The stack is drawn by the dialog
// window code; the App's commands only push and remove records.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/app_types.h"
#include "model/library.h"

enum class DialogKind : std::uint8_t {
    Welcome = 0,
    OpenSong,
    SaveSongAs,
    DeleteSong,
    UnsavedChanges,
    RenameSection,
    Settings,
    Help,
    About,
    NoAudio,
    StepPictures,
    Message,
};

// The ids of each kind's buttons, as its window reports a press; the buttons stand in this
// order in the row. Settings, About, Step pictures and Message have only CLOSE_BUTTON.
enum WelcomeButton : std::uint8_t { WELCOME_EMPTY_SONG = 0, WELCOME_DEMO_SONG };
enum OpenSongButton : std::uint8_t {
    OPEN_SONG_DELETE = 0,
    OPEN_SONG_SHOW_FOLDER,
    OPEN_SONG_CANCEL,
    OPEN_SONG_OPEN,
};
enum SaveSongAsButton : std::uint8_t { SAVE_AS_CANCEL = 0, SAVE_AS_SAVE };
enum DeleteSongButton : std::uint8_t { DELETE_SONG_CANCEL = 0, DELETE_SONG_DELETE };
enum UnsavedChangesButton : std::uint8_t { UNSAVED_DONT_SAVE = 0, UNSAVED_CANCEL, UNSAVED_SAVE };
enum RenameSectionButton : std::uint8_t { RENAME_CANCEL = 0, RENAME_RENAME };
enum HelpButton : std::uint8_t { HELP_DEMO_SONG = 0, HELP_CLOSE };
enum NoAudioButton : std::uint8_t { NO_AUDIO_SETTINGS = 0, NO_AUDIO_CLOSE, NO_AUDIO_TRY_AGAIN };
inline constexpr std::uint8_t CLOSE_BUTTON = 0;

// Which of Enter and Escape went down while the dialog was on top and is still held: only
// such a press (and its automatic repeats) answers the dialog, so a key held down since
// before it opened does nothing.
struct DialogKeyGate {
    bool enter = false;
    bool escape = false;
};

// One open dialog. Only the fields of its kind are used; the others stay empty.
struct Dialog {
    DialogKind kind = DialogKind::Message;
    std::uint64_t selected = 0;         // OpenSong: highlighted row
    std::vector<LibraryEntry> entries;  // OpenSong, SaveSongAs: the library when opened
    // OpenSong, SaveSongAs: the first row the song list shows; none until the list is first
    // laid out, which then scrolls to the highlighted row.
    std::optional<std::uint64_t> list_scroll;
    FollowUp follow_up = FollowUp::None;  // SaveSongAs, UnsavedChanges
    bool select_all = false;              // SaveSongAs
    std::string name;                     // SaveSongAs: typed name; DeleteSong: song name
    std::filesystem::path path;           // DeleteSong
    bool focus = false;                   // RenameSection
    std::uint64_t section = 0;            // RenameSection: its section, set at opening
    std::string text;                     // RenameSection
    std::string default_label;            // RenameSection
    bool open_device_menu = false;        // Settings
    std::string device;                   // NoAudio
    std::string title;                    // Message
    std::string details;                  // Message
    DialogKeyGate keys;                   // every kind

    static Dialog of(DialogKind kind) {
        Dialog d;
        d.kind = kind;
        return d;
    }
};
