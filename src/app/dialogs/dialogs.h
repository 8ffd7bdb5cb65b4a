// The dialog records of the App's dialog stack. The stack is drawn by the dialog
// window code; the App's commands only push and remove records.
#pragma once

#include <cstdint>
#include <filesystem>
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

// One open dialog. Only the fields of its kind are used; the others stay empty.
struct Dialog {
    DialogKind kind = DialogKind::Message;
    std::uint64_t selected = 0;           // OpenSong: highlighted row
    std::vector<LibraryEntry> entries;    // OpenSong, SaveSongAs: the library when opened
    FollowUp follow_up = FollowUp::None;  // SaveSongAs, UnsavedChanges
    bool select_all = false;              // SaveSongAs
    std::string name;                     // SaveSongAs: typed name; DeleteSong: song name
    std::filesystem::path path;           // DeleteSong
    bool focus = false;                   // RenameSection
    std::string text;                     // RenameSection
    std::string default_label;            // RenameSection
    bool open_device_menu = false;        // Settings
    std::string device;                   // NoAudio
    std::string title;                    // Message
    std::string details;                  // Message

    static Dialog of(DialogKind kind) {
        Dialog d;
        d.kind = kind;
        return d;
    }
};
