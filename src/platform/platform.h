// Operating-system services: known folders, file times, atomic writes, the
// Trash or Recycle Bin, system error texts, starting the file manager, the
// process's arguments and the system's font files.
// One interface, two implementations: platform_linux.cpp (freedesktop
// conventions) and platform_windows.cpp (Windows shell calls).
// Everything runs on the caller's thread; nothing here keeps state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How the environment is read. Production code uses process_environment();
// tests pass their own lookup so that no real folder of the user is touched.
struct Environment {
    // The variable's value, or none when it is not set (set but empty gives "").
    std::function<std::optional<std::string>(const std::string& name)> get;
};

Environment process_environment();

// ---- Folders ----------------------------------------------------------------

// The user's Documents folder. Linux: XDG_DOCUMENTS_DIR, else the
// XDG_DOCUMENTS_DIR line of user-dirs.dirs in the XDG config folder ($HOME
// expanded), else USERPROFILE/Documents when that is set, else $HOME/Documents,
// else ./Documents. Windows: the Documents known folder, else
// %USERPROFILE%\Documents, else .\Documents. Never fails.
std::filesystem::path documents_folder(const Environment& env);

// The folder that holds per-user application settings. APPDATA when set
// (empty: the current directory), else on Linux XDG_CONFIG_HOME when absolute,
// else $HOME/.config, else ".". Never fails.
std::filesystem::path app_data_folder(const Environment& env);

// ---- Texts --------------------------------------------------------------------

// The platform's form of a user-visible text that names Windows things
// ("Windows Recycle Bin", "Documents\Pulsewick", ...). Identity on Windows and
// for texts that have no other form.
std::string_view platform_text(std::string_view windows_text);

// The separator that user-visible folder labels use ("\" or "/").
#ifdef _WIN32
inline constexpr std::string_view LABEL_SEPARATOR = "\\";
#else
inline constexpr std::string_view LABEL_SEPARATOR = "/";
#endif

// The system's message for an error code followed by " (os error N)".
std::string os_error_text(int code);

// A path as UTF-8 for messages; parts that are not valid Unicode show as U+FFFD.
std::string display_path(const std::filesystem::path& path);

// ---- File times ------------------------------------------------------------------

// File times are kept in Windows units: 100-nanosecond intervals since
// 1601-01-01 00:00 UTC.
inline constexpr std::uint64_t FILETIME_UNIX_EPOCH = 116444736000000000ULL;

// "YYYY-MM-DD hh:mm" of a file time in the current local time zone; empty
// before 1970 or when the time cannot be converted.
std::string local_time_label(std::uint64_t filetime);

// ---- Files ----------------------------------------------------------------------

struct RegularFile {
    std::string bytes;
    std::uint64_t modified = 0;  // last-write time in Windows units
};

// Reads a regular file whole. None for anything else (folder, FIFO, device,
// socket), for files that cannot be opened or read, and for files of more than
// `max_bytes`, whose content is then not read at all. Never blocks on a FIFO.
std::optional<RegularFile> read_regular_file(const std::filesystem::path& path,
                                             std::uint64_t max_bytes = UINT64_MAX);

// One regular file of a folder listing.
struct ListedFile {
    std::filesystem::path path;  // the folder joined with the name
    std::uint64_t size = 0;
    std::uint64_t modified = 0;  // last-write time in Windows units
};

// The regular files of a folder (a link counts as what it names) whose names,
// as UTF-8, pass `wanted`, in no particular order. Entries that cannot be
// examined are left out; a folder that cannot be listed gives an empty list.
// Nothing is opened: one listing of the folder and one status query per wanted
// name (none on Windows, where the listing holds the sizes and times).
std::vector<ListedFile> list_regular_files(const std::filesystem::path& folder,
                                           bool (*wanted)(std::string_view name));

// Reads a file that list_regular_files gave, as read_regular_file does, without
// a second status query before opening it: the listing made that one, and the
// kind is checked again once the file is open.
std::optional<RegularFile> read_listed_file(const ListedFile& file,
                                            std::uint64_t max_bytes = UINT64_MAX);

// Reads the regular files of a folder whose names, as UTF-8, pass `wanted`, one
// at a time in no particular order, and hands each to `take` with its whole
// content, which stays valid only during the call: what list_regular_files and
// read_listed_file give, in fewer steps. A file above `max_bytes` is not read
// and not handed over, nor is one that cannot be read or for which memory runs
// out; a folder that cannot be listed gives nothing. One buffer serves every file, so the call
// holds about one file at a time. Linux opens a file the listing calls regular through the open
// folder, and looks at anything else (a link) before opening it, so a FIFO or a device is never
// opened.
void read_regular_files(const std::filesystem::path& folder, bool (*wanted)(std::string_view name),
                        std::uint64_t max_bytes,
                        const std::function<void(const ListedFile&, std::string_view)>& take);

// How write_file_atomically treats an existing file at the path.
enum class WriteMode {
    Replace,    // replace its content (a read-only file refuses, as to a plain write)
    CreateNew,  // fail with file_exists_error() instead
    // As Replace; but when no temporary file can be made beside the path (a folder
    // the user may not write) while the file itself is writable, the file is
    // rewritten in place, flushed and synced. Only for small files whose loss is
    // harmless (the settings): a crash during that write can leave it cut short.
    ReplaceInPlaceIfNeeded,
};

// The error code of an existing target under WriteMode::CreateNew.
int file_exists_error();

// Writes the bytes to the path so that a reader sees either the old content or
// the whole new one: a temporary file in the same folder (named as
// is_temporary_file_name says) is written, flushed to disk and renamed over the
// path; under WriteMode::CreateNew it is renamed only where nothing is (where the
// file system lacks such a rename, a hard link claims the name), so no empty file
// ever holds the name meanwhile. A crash or a full disk never leaves the path half
// written. Returns 0 or the system's error code; on failure the old file is
// unchanged and no temporary file is left (a killed process leaves its temporary
// file, which remove_stale_temporary_files clears later).
// WriteMode::ReplaceInPlaceIfNeeded gives up the first promise only where the
// temporary file cannot be made.
int write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                          WriteMode mode);

// The temporary files of write_file_atomically: ".pulsewick-{process id}-{count}.tmp",
// both numbers in decimal digits.
inline bool is_temporary_file_name(std::string_view name) {
    constexpr std::string_view HEAD = ".pulsewick-", TAIL = ".tmp";
    if (!name.starts_with(HEAD) || !name.ends_with(TAIL)) return false;
    name = name.substr(HEAD.size(), name.size() - HEAD.size() - TAIL.size());
    const auto dash = name.find('-');
    auto digits = [](std::string_view d) {
        return !d.empty() && d.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return dash != std::string_view::npos && digits(name.substr(0, dash)) &&
           digits(name.substr(dash + 1));
}

// A temporary file last written longer ago than this (ten minutes, in Windows
// units) is taken as left by a killed process: a write under way, even of a
// large file to a slow disk, touches its file far more often.
inline constexpr std::uint64_t STALE_TEMPORARY_FILE_AGE = 10ULL * 60 * 10'000'000;

// Removes from the folder the temporary files of write_file_atomically that a
// killed process left: regular files (never a link or folder) with exactly that
// name form, last written more than STALE_TEMPORARY_FILE_AGE ago. Nothing else
// is touched; failures are ignored.
void remove_stale_temporary_files(const std::filesystem::path& folder);

// Removes a file for good. Returns 0 or the system's error code (a missing
// file is an error).
int remove_file(const std::filesystem::path& path);

// Renames a file within its folder only when nothing is at `to` (a dangling link
// counts as something): the name is claimed in one step, so a file that appears
// at `to` meanwhile is never replaced, and the file that goes is the one that
// was at `from` at that moment. Returns 0, file_exists_error() when `to` is
// taken, rename_unsupported_error() where the file system has no such rename,
// or the system's error code. Linux: renameat2 with RENAME_NOREPLACE, which the
// NFS client and some FUSE file systems refuse. Windows: MoveFileExW without
// MOVEFILE_REPLACE_EXISTING, which every file system has.
int rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

// The error code of a file system without the rename that never replaces. A link and
// an unlink would stand in for it only where no other program can act on the file's
// first name between the two (write_file_atomically's own temporary file does so).
int rename_unsupported_error();

// ---- For tests -------------------------------------------------------------------

// Lets a test stand in for a file system without the exclusive rename (as the
// Linux NFS client is) and for another program that acts between two steps of
// this one. The program never sets it.
struct FileTestSeam {
    // rename_without_replacing answers rename_unsupported_error() at once.
    bool no_exclusive_rename = false;
    // Called before each system call of write_file_atomically, rename_without_replacing
    // and remove_file that adds, renames or removes a name in a folder.
    std::function<void()> before_change;
};

// Puts the seam in place for the calling thread (none: the real file system) until
// the next call; the caller keeps it alive meanwhile.
void set_file_test_seam(const FileTestSeam* seam);

// ---- Trash and file manager ------------------------------------------------------

// Moves a file to the Trash (Linux: the freedesktop home Trash under
// XDG_DATA_HOME, else $HOME/.local/share; Windows: the Recycle Bin). Returns
// none on success, else the message for the user; the file then stays where it
// is. Never deletes the file for good.
std::optional<std::string> move_to_trash(const std::filesystem::path& path, const Environment& env);

// Starts a program with an argument vector (argv[0] is the program, found on
// the search path), without a shell, and does not wait for it; the child is
// reaped in the background. Returns 0 or the system's error code.
int start_program(const std::vector<std::string>& argv);

// Opens a folder in the file manager (xdg-open, explorer.exe). Returns 0 or the
// system's error code.
int open_in_file_manager(const std::filesystem::path& folder);

// ---- Process and fonts -------------------------------------------------------------

// The program's arguments as UTF-8, the program's name first. Windows: the wide
// command line (argv holds the ANSI code page's forms there); elsewhere argv as given.
std::vector<std::string> process_arguments(int argc, char** argv);

// Windows: a window program has no console, so when started from one its standard output
// and error would go nowhere; this attaches to the console of the parent process, if there
// is one, and sends the streams that have no handle of their own there (a stream
// redirected to a file or a pipe stays so). Started from Explorer nothing changes.
// Elsewhere it does nothing.
void attach_parent_console();

// The faces the screens draw with.
enum class FaceRole : std::uint8_t { Regular, Semibold, Bold, Black, Mono, MonoBold };
inline constexpr std::size_t FACE_ROLE_COUNT = 6;

struct FontFile {
    std::string path;
    int face_index = 0;     // the face within a font collection
    float y_offset = 0.0f;  // glyphs drawn lower by this factor x size (a face that sits
                            // high in its line box); the layout is unchanged
};

// The system's font file for a role. Linux: fontconfig's best match for Inter at the
// role's weight, or JetBrains Mono, DejaVu Sans Mono or any monospace face for the two
// mono roles; none when fontconfig matches nothing. Windows: Segoe UI and Consolas in the
// fonts folder (WINDIR, else C:\Windows, joined with Fonts), named whether or not the
// file is there (a file that cannot be read is skipped by the reader).
std::optional<FontFile> system_font_file(FaceRole role, const Environment& env);

}  // namespace platform
