// The songs library on disk: the data folder, the settings file, listing the
// saved songs (completed from kit files), saving and deleting songs.
// Everything runs synchronously on the user-interface thread and keeps no
// state between calls; operating-system services come from platform/.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/model.h"
#include "model/strict_json.h"
#include "platform/platform.h"

// ---- Data folder and settings ------------------------------------------------

struct DataFolder {
    std::filesystem::path path;  // holds "Songs" and "Kits"
    std::string label;           // how the interface names it
    bool recycle = false;        // deleting moves to the Trash (true) or removes for good
};

struct Settings {
    bool welcome_seen = false;
    std::optional<std::string> device;  // none: the system's default output device
    std::uint32_t buffer = 480;         // sample frames
    std::uint8_t master = 80;           // percent
    std::uint8_t count_in = 0;          // bars

    bool operator==(const Settings&) const = default;
};

// The data folder of a normal start: "Pulsewick" in the Documents folder,
// deleting to the Trash. Never fails; builds nothing on disk.
DataFolder default_data_folder(const platform::Environment& env);
DataFolder default_data_folder();

// The settings file of a normal start: Pulsewick/settings.json in the
// application-data folder. Never fails.
std::filesystem::path settings_path(const platform::Environment& env);
std::filesystem::path settings_path();

// The data folder and settings file given with "--data FOLDER": the folder as
// given, named in the interface by its absolute path, deleting for good, settings
// directly in it.
DataFolder data_folder_from_option(const std::filesystem::path& folder);
std::filesystem::path settings_path_from_option(const std::filesystem::path& folder);

std::filesystem::path songs_folder(const DataFolder& data);
std::filesystem::path kits_folder(const DataFolder& data);

// The label of the songs folder for the interface ("Documents/Pulsewick/Songs").
std::string songs_folder_label(const DataFolder& data);

// Reads the settings file; defaults for a missing, unreadable or invalid file,
// and when memory runs out. Removes stale temporary files of killed saves beside it.
Settings load_settings(const std::filesystem::path& path);

// Reads a settings text strictly (the song file's rules); nothing of an
// invalid text survives.
Result<Settings> settings_from_json(std::string_view text);

// The settings file text: two-blank indent, no line feed at the end.
std::string settings_to_json(const Settings& settings);

// Writes the whole settings file atomically, creating its folder; in place when
// the folder refuses the temporary file but the file is writable. Failures are
// ignored (a read-only location keeps the old file); a text above
// MAX_JSON_FILE_BYTES, which the reader would refuse, is not written either.
void save_settings(const Settings& settings, const std::filesystem::path& path);

// ---- Songs library ------------------------------------------------------------

// The largest song, kit or settings file that is read; a larger one is left out
// like an invalid file, without being read. The largest song the program can
// hold (24 sections, every step of all ten tracks set, a 40-character song name
// and full section names all written as six-byte escapes, indented as the
// writer does) takes 14.5 KB, a kit file about 1 KB: 1 MiB leaves seventy-fold
// room for hand edits (white space, unknown keys), while reading and checking
// such a file costs a few milliseconds and a few megabytes.
inline constexpr std::uint64_t MAX_JSON_FILE_BYTES = std::uint64_t{1} << 20;

struct JsonFile {
    std::filesystem::path path;
    std::uint64_t modified = 0;  // last-write time, 100 ns units since 1601 (UTC)
    std::string text;            // valid UTF-8
};

struct LibraryEntry {
    Song song;
    std::string label;                          // "Built in", a local time, or empty
    std::optional<std::filesystem::path> path;  // none for a built-in song
};

// The built-in songs, then every readable song file of the songs folder,
// newest first. Never fails. The files are read, parsed and dropped one at a
// time (the kit files once per call, when a song first names a kit), so a
// folder of any size costs the list and one file. First clears what killed saves
// left in the songs folder: stale temporary files go
// (platform::remove_stale_temporary_files), and a file set aside goes back under its
// name, or the next free numbered one, or goes when empty.
std::vector<LibraryEntry> scan_library(const DataFolder& data);

// The song name and file of a saved entry, which the delete question names; none for a
// built-in song.
std::optional<std::pair<std::string, std::filesystem::path>> delete_request_from_entry(
    const LibraryEntry& entry);

// The regular files named *.json (any case) of a folder that are valid UTF-8,
// in the library order, each held whole. A missing or unreadable folder gives
// an empty list.
std::vector<JsonFile> list_json_files(const std::filesystem::path& folder);

// Newest first; equal times by path, component by component, bytewise.
std::vector<JsonFile> sort_json_files(std::vector<JsonFile> files);

std::vector<LibraryEntry> builtin_entries(std::span<const Song> songs);

// The first entry whose song name equals the name, ignoring ASCII case.
std::optional<LibraryEntry> find_entry_by_name(std::vector<LibraryEntry> entries,
                                               std::string_view name);

// The label of a file time: "YYYY-MM-DD hh:mm" local time, empty before 1970.
std::string file_time_label(std::uint64_t modified);

// ---- Saving and deleting -------------------------------------------------------

// Saves the song under its own name: over the file of the listed song of that
// name (ignoring ASCII case), else into a new file named after the song; an
// empty file at that name (left by an interrupted save) does not hold it, and is
// taken away only while it is still empty (another program may save there), and
// only where the file system can rename without replacing; elsewhere it keeps its
// name. A song whose file would exceed MAX_JSON_FILE_BYTES is refused before
// anything is written, as the library could not read it back. Returns none on
// success, else the message for the user.
std::optional<std::string> save_song(const DataFolder& data, const Song& song);

// Calls that save_song makes while it takes an empty file's place, so that a test
// can act as a second program saving into the same folder at that moment.
struct SaveSteps {
    // The empty file at the new song's name was found; it is not yet taken away.
    std::function<void(const std::filesystem::path&)> empty_file_found;
    // The file turned out not to be empty any more; it is about to be put back.
    std::function<void(const std::filesystem::path&)> putting_back;
};
std::optional<std::string> save_song(const DataFolder& data, const Song& song,
                                     const SaveSteps& steps);

// The file name stem a new file of this song name gets: trimmed, cleaned, no
// trailing dots or blanks, "_" when nothing is left.
std::string file_stem_for_song_name(std::string_view name);

// Replaces control characters and < > : " / \ | ? * by "_".
std::string clean_file_name(std::string_view name);

std::filesystem::path join_file_name(const std::filesystem::path& folder, std::string name);

// Moves the file to the Trash (data.recycle) or removes it for good. Returns
// none on success, else the message for the user; a failed move to the Trash
// never falls back to removing the file.
std::optional<std::string> delete_song_file(const DataFolder& data,
                                            const std::filesystem::path& path,
                                            const platform::Environment& env);
std::optional<std::string> delete_song_file(const DataFolder& data,
                                            const std::filesystem::path& path);

// Creates the folder if needed and opens it in the file manager. Returns 0, or the
// system's error code when the file manager could not be started (a folder that
// cannot be created is left to the file manager to report).
int open_folder(const std::filesystem::path& folder);
