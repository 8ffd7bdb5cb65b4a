#include "model/library.h"

#include <algorithm>
#include <array>
#include <new>
#include <nlohmann/json.hpp>
#include <system_error>

#include "base/utf8.h"
#include "model/kitfile.h"
#include "model/songfile.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view DATA_FOLDER_NAME = "Pulsewick";
constexpr std::string_view SETTINGS_FILE_NAME = "settings.json";
constexpr std::string_view BUILT_IN_LABEL = "Built in";

// ---- Messages ---------------------------------------------------------------------

// "{path}: {system error text}", the form of every failed file operation.
std::string file_error(const fs::path& path, int code) {
    return platform::display_path(path) + ": " + platform::os_error_text(code);
}

// ---- File names ------------------------------------------------------------------------

// A JSON file name: the part after the last dot is "json" in any case, and that
// dot is not the first character.
bool has_json_extension(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    return names_equal_ignore_ascii_case(std::string_view(name).substr(dot + 1), "json");
}

}  // namespace

// ---- Data folder ------------------------------------------------------------------------

DataFolder default_data_folder(const platform::Environment& env) {
    return {platform::documents_folder(env) / DATA_FOLDER_NAME,
            std::string(platform::platform_text("Documents\\Pulsewick")), true};
}

DataFolder default_data_folder() {
    return default_data_folder(platform::process_environment());
}

fs::path settings_path(const platform::Environment& env) {
    return platform::app_data_folder(env) / DATA_FOLDER_NAME / SETTINGS_FILE_NAME;
}

fs::path settings_path() {
    return settings_path(platform::process_environment());
}

DataFolder data_folder_from_option(const fs::path& folder) {
    // The user is told where the songs really are: the folder in use, made absolute
    // (the path itself stays as given), without a separator at its end.
    std::error_code ec;
    fs::path shown = fs::absolute(folder, ec);
    if (ec) shown = folder;
    shown = shown.lexically_normal();
    if (!shown.has_filename() && shown.has_relative_path()) shown = shown.parent_path();
    return {folder, platform::display_path(shown), false};
}

fs::path settings_path_from_option(const fs::path& folder) {
    return folder / SETTINGS_FILE_NAME;
}

fs::path songs_folder(const DataFolder& data) {
    return data.path / "Songs";
}

fs::path kits_folder(const DataFolder& data) {
    return data.path / "Kits";
}

std::string songs_folder_label(const DataFolder& data) {
    return data.label + std::string(platform::LABEL_SEPARATOR) + "Songs";
}

// ---- Settings ----------------------------------------------------------------------------

Result<Settings> settings_from_json(std::string_view text) {
    static constexpr strict_json::Field FIELDS[] = {{"welcome_seen", false},
                                                    {"device", false},
                                                    {"buffer", false},
                                                    {"master", false},
                                                    {"count_in", false}};
    // Parsing keeps the five fields only.
    static constexpr strict_json::Shape SHAPE = strict_json::record_shape(FIELDS);
    return strict_json::read_document(text, &SHAPE, [](const strict_json::Value& root) {
        const auto fields = strict_json::record_fields(root, FIELDS);
        Settings s;
        if (fields[0]) s.welcome_seen = strict_json::as_bool(*fields[0]);
        if (fields[1]) s.device = strict_json::as_optional_string(*fields[1]);
        if (fields[2])
            s.buffer = static_cast<std::uint32_t>(strict_json::as_uint(*fields[2], UINT32_MAX));
        if (fields[3])
            s.master = static_cast<std::uint8_t>(strict_json::as_uint(*fields[3], UINT8_MAX));
        if (fields[4])
            s.count_in = static_cast<std::uint8_t>(strict_json::as_uint(*fields[4], UINT8_MAX));
        return s;
    });
}

Settings load_settings(const fs::path& path) {
    const auto file = platform::read_regular_file(path, MAX_JSON_FILE_BYTES);
    if (!file || !is_valid_utf8(file->bytes)) return Settings{};
    auto read = settings_from_json(file->bytes);
    return read ? *read : Settings{};
}

std::string settings_to_json(const Settings& s) {
    using nlohmann::ordered_json;
    ordered_json file = ordered_json::object();
    file["welcome_seen"] = s.welcome_seen;
    // Bytes that are not UTF-8 are written as U+FFFD, one per maximal ill-formed
    // subsequence as everywhere else: the reader rejects them, and one such byte in the
    // device name would cost every setting at the next start.
    file["device"] = s.device ? ordered_json(sanitize_utf8(*s.device)) : ordered_json(nullptr);
    file["buffer"] = s.buffer;
    file["master"] = s.master;
    file["count_in"] = s.count_in;
    return file.dump(2);
}

void save_settings(const Settings& settings, const fs::path& path) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    // In place when the folder refuses the temporary file: otherwise a writable
    // settings file in a read-only folder would never change (the Welcome dialog
    // would come back at every start).
    (void)platform::write_file_atomically(path, settings_to_json(settings),
                                          platform::WriteMode::ReplaceInPlaceIfNeeded);
}

// ---- Songs library ----------------------------------------------------------------------

std::vector<JsonFile> sort_json_files(std::vector<JsonFile> files) {
    std::sort(files.begin(), files.end(), [](const JsonFile& a, const JsonFile& b) {
        if (a.modified != b.modified) return a.modified > b.modified;
        return a.path.compare(b.path) < 0;
    });
    return files;
}

std::vector<JsonFile> list_json_files(const fs::path& folder) {
    std::vector<JsonFile> files;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& path = it->path();
        if (!has_json_extension(platform::display_path(path.filename()))) continue;
        // Only regular files are read: a FIFO, device or folder named x.json is passed
        // over, and so is a file too large to be a song or kit, without being read.
        // Running out of memory costs this one file, not the program.
        try {
            auto file = platform::read_regular_file(path, MAX_JSON_FILE_BYTES);
            if (!file || !is_valid_utf8(file->bytes)) continue;
            files.push_back({path, file->modified, std::move(file->bytes)});
        } catch (const std::bad_alloc&) {
            continue;
        }
    }
    return sort_json_files(std::move(files));
}

std::vector<LibraryEntry> builtin_entries(std::span<const Song> songs) {
    std::vector<LibraryEntry> entries;
    for (const Song& song : songs)
        entries.push_back({song, std::string(BUILT_IN_LABEL), std::nullopt});
    return entries;
}

std::optional<LibraryEntry> find_entry_by_name(std::vector<LibraryEntry> entries,
                                               std::string_view name) {
    for (LibraryEntry& entry : entries) {
        if (names_equal_ignore_ascii_case(entry.song.name, name)) return std::move(entry);
    }
    return std::nullopt;
}

std::string file_time_label(std::uint64_t modified) {
    return platform::local_time_label(modified);
}

std::vector<LibraryEntry> scan_library(const DataFolder& data) {
    const std::vector<Song> builtins = builtin_songs();
    std::vector<LibraryEntry> entries = builtin_entries(builtins);
    std::optional<std::vector<std::string>> kit_texts;  // listed once, when a song first needs it

    for (JsonFile& file : list_json_files(songs_folder(data))) {
        // Running out of memory on one file (the readers report it as an error)
        // leaves that file out instead of ending the program.
        try {
            auto read = song_from_json(file.text);
            if (!read) continue;
            Song song = std::move(*read);
            const bool names_builtin = std::any_of(
                builtins.begin(), builtins.end(),
                [&](const Song& b) { return names_equal_ignore_ascii_case(b.name, song.name); });
            if (names_builtin) continue;

            if (const auto kit = song_kit_name(file.text)) {
                if (!kit_texts) {
                    kit_texts.emplace();
                    for (JsonFile& kit_file : list_json_files(kits_folder(data)))
                        kit_texts->push_back(std::move(kit_file.text));
                }
                for (const std::string& kit_text : *kit_texts) {
                    Song completed = song;
                    const auto kit_name = apply_kit_file(completed, kit_text);
                    if (kit_name && names_equal_ignore_ascii_case(*kit_name, *kit)) {
                        song = std::move(completed);
                        break;
                    }
                }
            }
            entries.push_back(
                {std::move(song), file_time_label(file.modified), std::move(file.path)});
        } catch (const std::bad_alloc&) {
        }
    }
    return entries;
}

// ---- Saving and deleting ------------------------------------------------------------------

std::string clean_file_name(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        std::size_t end = i;
        const char32_t code = next_code_point(name, end);
        // A malformed sequence decodes to U+FFFD and is kept as it stands.
        const bool replace =
            code < 0x20 || (code >= 0x7F && code <= 0x9F) ||
            std::u32string_view(U"<>:\"/\\|?*").find(code) != std::u32string_view::npos;
        if (replace) {
            out.push_back('_');
        } else {
            out.append(name.substr(i, end - i));
        }
        i = end;
    }
    return out;
}

std::string file_stem_for_song_name(std::string_view name) {
    std::string stem = clean_file_name(trim_white_space(name));
    while (!stem.empty() && (stem.back() == '.' || stem.back() == ' ')) stem.pop_back();
    return stem.empty() ? "_" : stem;
}

fs::path join_file_name(const fs::path& folder, std::string name) {
    // The name is UTF-8; as a plain string, Windows would read it in the ANSI code page.
    return folder / fs::path(std::u8string(name.begin(), name.end()));
}

std::optional<std::string> save_song(const DataFolder& data, const Song& song) {
    const std::string text = song_to_json(song);
    const auto listed = find_entry_by_name(scan_library(data), song.name);
    const fs::path folder = songs_folder(data);

    if (listed && listed->path) {
        // A saved song of this name: overwrite its file under its present name.
        const fs::path& target = *listed->path;
        std::error_code ec;
        if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
        if (ec) return file_error(target.parent_path(), ec.value());
        if (int error = platform::write_file_atomically(target, text, platform::WriteMode::Replace))
            return file_error(target, error);
        return std::nullopt;
    }

    // A new file named after the song: the first free name of "stem.json",
    // "stem (2).json", ... A name taken between the check and the write moves on.
    const std::string stem = file_stem_for_song_name(song.name);
    auto candidate = [&](unsigned n) {
        return join_file_name(folder,
                              n == 1 ? stem + ".json" : stem + " (" + std::to_string(n) + ").json");
    };
    auto taken = [](const fs::path& path) {
        std::error_code ec;
        return fs::exists(fs::status(path, ec));  // a failed query counts as free
    };
    unsigned n = 1;
    while (taken(candidate(n))) ++n;

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return file_error(folder, ec.value());
    for (;; ++n) {
        const fs::path target = candidate(n);
        const int error =
            platform::write_file_atomically(target, text, platform::WriteMode::CreateNew);
        if (error == 0) return std::nullopt;
        if (error != platform::file_exists_error()) return file_error(target, error);
    }
}

std::optional<std::string> delete_song_file(const DataFolder& data, const fs::path& path,
                                            const platform::Environment& env) {
    if (data.recycle) return platform::move_to_trash(path, env);
    if (int error = platform::remove_file(path)) return platform::os_error_text(error);
    return std::nullopt;
}

std::optional<std::string> delete_song_file(const DataFolder& data, const fs::path& path) {
    return delete_song_file(data, path, platform::process_environment());
}

int open_folder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    return platform::open_in_file_manager(folder);
}
