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
    std::uint64_t selected = 0;           // OpenSong: highlighted row
    std::vector<LibraryEntry> entries;    // OpenSong, SaveSongAs: the library when opened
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
