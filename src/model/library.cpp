#include "model/library.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <new>
#include <nlohmann/json.hpp>
#include <system_error>

#include "base/text_fill.h"
#include "base/utf8.h"
#include "model/kitfile.h"
#include "model/songfile.h"
#include "model/songfile_quick.h"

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
bool has_json_extension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    return names_equal_ignore_ascii_case(name.substr(dot + 1), "json");
}

// A new song's file name: "stem.json", then "stem (n).json" for n = 2, 3, ...
std::string numbered_file_name(std::string_view stem, unsigned n) {
    std::string name(stem);
    if (n > 1) name += " (" + std::to_string(n) + ")";
    return name + ".json";
}

// The stem and number of a JSON file name as numbered_file_name makes it: Beat and 3
// for "Beat (3).json", Beat and 1 for "Beat.json" (or any other form).
std::pair<std::string_view, unsigned> stem_and_number(std::string_view file_name) {
    const std::string_view stem = file_name.substr(0, file_name.size() - 5);  // ".json"
    const auto open = stem.rfind(" (");
    if (open == std::string_view::npos || !stem.ends_with(')')) return {stem, 1};
    const std::string_view digits = stem.substr(open + 2, stem.size() - open - 3);
    if (digits.empty() || digits.size() > 6 || digits[0] == '0' ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return {stem, 1};
    const auto n = static_cast<unsigned>(std::stoul(std::string(digits)));
    return n > 1 ? std::pair{stem.substr(0, open), n} : std::pair{stem, 1u};
}

// The library order: newest first, equal times by path, component by component, bytewise.
bool comes_first(std::uint64_t a_modified, const fs::path& a, std::uint64_t b_modified,
                 const fs::path& b) {
    if (a_modified != b_modified) return a_modified > b_modified;
    return a.compare(b) < 0;
}

template <class File>
bool file_comes_first(const File& a, const File& b) {
    return comes_first(a.modified, a.path, b.modified, b.path);
}

// The JSON files of a folder that are small enough to read, in the library order,
// not yet read: a folder of any size costs one entry per file until each is read.
std::vector<platform::ListedFile> listed_json_files(const fs::path& folder) {
    auto files = platform::list_regular_files(folder, has_json_extension);
    std::erase_if(files, [](const auto& f) { return f.size > MAX_JSON_FILE_BYTES; });
    std::sort(files.begin(), files.end(), file_comes_first<platform::ListedFile>);
    return files;
}

// The whole text of a listed file; none when it cannot be read, is too large by
// now or is not UTF-8. Running out of memory costs this one file, not the program.
std::optional<std::string> read_json_text(const platform::ListedFile& file) {
    try {
        auto read = platform::read_listed_file(file, MAX_JSON_FILE_BYTES);
        if (!read || !is_valid_utf8(read->bytes)) return std::nullopt;
        return std::move(read->bytes);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// The kit files of the kits folder that read as kits, in the library order: each
// is parsed once per scan, however many songs ask for a kit.
std::vector<KitFile> read_kit_files(const DataFolder& data) {
    std::vector<KitFile> kits;
    for (const auto& file : listed_json_files(kits_folder(data))) {
        try {
            const auto text = read_json_text(file);
            if (!text) continue;
            auto kit = kit_file_from_json(*text);
            if (kit && kit->format == KIT_FORMAT) kits.push_back(std::move(*kit));
        } catch (const std::bad_alloc&) {
        }
    }
    return kits;
}

// The song of a song file's text and the kit it asks for; none when the text
// is not UTF-8 or no song. The quick reader takes the usual files (a text it
// takes is UTF-8 throughout), the strict one the rest, but for a text whose first
// bytes already show it is no song: the listing needs no more than that verdict.
std::optional<SongWithKit> read_song_file(std::string_view text) {
    if (auto quick = quick_song_from_json(text)) return quick;
    if (cannot_be_song(text) || !is_valid_utf8(text)) return std::nullopt;
    const auto parsed = song_file_from_json(text);
    if (!parsed) return std::nullopt;
    auto song = song_from_file(*parsed);
    if (!song) return std::nullopt;
    return SongWithKit{std::move(*song), song_kit_name(*parsed)};
}

// The song a saved file lists: none when its text is not UTF-8 or no song, or
// when the song is named like a built-in song. Running out of memory on one file
// (the readers report it as an error) leaves that file out instead of ending the
// program.
std::optional<SongWithKit> saved_song(std::string_view text, std::span<const Song> builtins) {
    try {
        auto read = read_song_file(text);
        if (!read) return std::nullopt;
        const bool names_builtin = std::any_of(
            builtins.begin(), builtins.end(),
            [&](const Song& b) { return names_equal_ignore_ascii_case(b.name, read->song.name); });
        if (names_builtin) return std::nullopt;
        return read;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// ---- Files set aside ------------------------------------------------------------------

// A save takes an empty file away by first renaming it to a name of its own,
// ".pulsewick-aside-{seconds since 1970}-{file name}.aside": the name says where the
// file came from, so that what a program killed between its steps left aside can
// go back, and when it went aside, so that none is touched while a program may still
// be at work on it. Never a JSON name: the listing cannot take it for a song.
constexpr std::string_view ASIDE_HEAD = ".pulsewick-aside-", ASIDE_TAIL = ".aside";

// A save holds a file aside for one status query and then one rename or removal. A
// file set aside more than a minute ago (or dated more than a minute ahead, by a
// clock set otherwise) was left by a program killed in between; and since a name
// carries the time it is made, no file set aside later can come to stand under it.
constexpr std::uint64_t ASIDE_FILE_AGE_SECONDS = 60;

std::uint64_t seconds_now() {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return now.count() > 0 ? static_cast<std::uint64_t>(now.count()) : 0;
}

std::string aside_file_name(std::string_view file_name, std::uint64_t seconds) {
    return std::string(ASIDE_HEAD) + std::to_string(seconds) + "-" + std::string(file_name) +
           std::string(ASIDE_TAIL);
}

struct AsideFile {
    std::uint64_t seconds = 0;
    std::string_view file_name;  // the JSON file name it had
};

// The parts of a name made by aside_file_name; none for any other name.
std::optional<AsideFile> parse_aside_file_name(std::string_view name) {
    if (!name.starts_with(ASIDE_HEAD) || !name.ends_with(ASIDE_TAIL)) return std::nullopt;
    name = name.substr(ASIDE_HEAD.size(), name.size() - ASIDE_HEAD.size() - ASIDE_TAIL.size());
    const auto dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 19 ||
        name.substr(0, dash).find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const std::string_view file_name = name.substr(dash + 1);
    if (!has_json_extension(file_name)) return std::nullopt;
    return AsideFile{std::stoull(std::string(name.substr(0, dash))), file_name};
}

bool is_aside_file_name(std::string_view name) {
    return parse_aside_file_name(name).has_value();
}

// An empty regular file (not a link) at a name a new song would get: what an
// interrupted save of an earlier version left while it held the name. It holds
// nothing, so a new song may take its place.
bool is_empty_placeholder(const fs::path& path) {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (ec || !fs::is_regular_file(status)) return false;
    const auto size = fs::file_size(path, ec);
    return !ec && size == 0;
}

// Renames a file set aside to `path`, never over another file: when that name is
// taken, to the first free one of `elsewhere(1)`, `elsewhere(2)`, ... Any other
// failure leaves the file aside, whole.
void put_back(const fs::path& aside, const fs::path& path,
              const std::function<fs::path(unsigned)>& elsewhere) {
    int error = platform::rename_without_replacing(aside, path);
    for (unsigned n = 1; error == platform::file_exists_error(); ++n)
        error = platform::rename_without_replacing(aside, elsewhere(n));
}

// Puts back under their names, or the next free numbered ones, the files that saves
// killed between their steps left aside, and removes those that are empty (the empty
// files they were taking away). Any other file stays as it is.
void put_back_aside_files(const fs::path& folder) {
    const std::uint64_t now = seconds_now();
    for (const auto& file : platform::list_regular_files(folder, is_aside_file_name)) {
        const std::u8string name = file.path.filename().u8string();
        const auto aside = parse_aside_file_name(
            std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
        if (!aside) continue;
        const std::uint64_t away =
            now > aside->seconds ? now - aside->seconds : aside->seconds - now;
        if (away <= ASIDE_FILE_AGE_SECONDS) continue;
        if (is_empty_placeholder(file.path)) {
            (void)platform::remove_file(file.path);
            continue;
        }
        const auto [stem, n] = stem_and_number(aside->file_name);
        put_back(file.path, join_file_name(folder, std::string(aside->file_name)),
                 [&, stem = stem, n = n](unsigned k) {
                     return join_file_name(folder, numbered_file_name(stem, n + k));
                 });
    }
}

// Clears what killed saves left in the songs folder: their stale temporary files
// go, and the files they set aside go back (or, when empty, go).
void clear_left_overs(const fs::path& folder) {
    platform::remove_stale_temporary_files(folder);
    put_back_aside_files(folder);
}

// Reads the song files of the songs folder one at a time in the library order
// and hands each saved song to `take(song, listed file)`, which returns true to
// stop. A text is dropped as soon as it is parsed, so the walk holds one file at
// a time. First clears what killed saves left in the folder.
template <class Take>
void for_each_saved_song(const DataFolder& data, std::span<const Song> builtins, Take&& take) {
    const fs::path folder = songs_folder(data);
    clear_left_overs(folder);
    for (const auto& file : listed_json_files(folder)) {
        try {
            const auto text = read_json_text(file);
            if (!text) continue;
            const auto read = saved_song(*text, builtins);
            if (read && take(read->song, file)) return;
        } catch (const std::bad_alloc&) {
        }
    }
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
    // Clears what saves killed half way left beside the file, as the songs folder's listing does.
    const fs::path folder = path.parent_path();
    platform::remove_stale_temporary_files(folder.empty() ? fs::path(".") : folder);
    // Running out of memory while reading gives the defaults, as a bad file does.
    try {
        const auto file = platform::read_regular_file(path, MAX_JSON_FILE_BYTES);
        if (!file || !is_valid_utf8(file->bytes)) return Settings{};
        auto read = settings_from_json(file->bytes);
        return read ? std::move(*read) : Settings{};
    } catch (const std::bad_alloc&) {
        return Settings{};
    }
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
    const std::string text = settings_to_json(settings);
    // A text the reader would refuse (a hand-edited device name near the limit, grown
    // by the indent) would cost every setting at the next start: the old file stays.
    if (text.size() > MAX_JSON_FILE_BYTES) return;
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    // In place when the folder refuses the temporary file: otherwise a writable
    // settings file in a read-only folder would never change (the Welcome dialog
    // would come back at every start).
    (void)platform::write_file_atomically(path, text, platform::WriteMode::ReplaceInPlaceIfNeeded);
}

// ---- Songs library ----------------------------------------------------------------------

std::vector<JsonFile> sort_json_files(std::vector<JsonFile> files) {
    std::sort(files.begin(), files.end(), file_comes_first<JsonFile>);
    return files;
}

std::vector<JsonFile> list_json_files(const fs::path& folder) {
    std::vector<JsonFile> files;
    for (auto& file : listed_json_files(folder)) {
        auto text = read_json_text(file);
        if (!text) continue;
        try {
            files.push_back({std::move(file.path), file.modified, std::move(*text)});
        } catch (const std::bad_alloc&) {
        }
    }
    return files;  // in the library order already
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
    std::optional<std::vector<KitFile>> kits;  // read once, when a song first needs one

    // The saved songs are appended in the order the folder gives them, with their
    // file times: reading them without a status query each first saves a third of
    // the system calls. They are put in the library order at the end.
    std::vector<LibraryEntry> entries = builtin_entries(builtins);
    const std::size_t saved = entries.size();  // where they start
    std::vector<std::uint64_t> times;          // of entries[saved + i]
    const fs::path folder = songs_folder(data);
    clear_left_overs(folder);
    platform::read_regular_files(
        folder, has_json_extension, MAX_JSON_FILE_BYTES,
        [&](const platform::ListedFile& file, std::string_view text) {
            auto read = saved_song(text, builtins);
            if (!read) return;
            try {
                Song& song = read->song;
                if (read->kit) {
                    if (!kits) kits = read_kit_files(data);
                    const auto kit =
                        std::find_if(kits->begin(), kits->end(), [&](const KitFile& k) {
                            return names_equal_ignore_ascii_case(k.name, *read->kit);
                        });
                    if (kit != kits->end()) apply_track_files(song.tracks, kit->tracks);
                }
                LibraryEntry entry{std::move(song), file_time_label(file.modified), file.path};
                // Room first, so that the entry and its time go in together or not at all.
                if (entries.size() == entries.capacity())
                    entries.reserve(std::max<std::size_t>(64, 2 * entries.capacity()));
                times.push_back(file.modified);
                entries.push_back(std::move(entry));
            } catch (const std::bad_alloc&) {
            }
        });

    // Newest first, equal times by path. All in one folder: comparing the whole
    // paths' bytes orders them as comparing by components does, for a fraction of
    // the cost.
    std::vector<std::size_t> order(times.size());  // order[k]: the entry for place k
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (times[a] != times[b]) return times[a] > times[b];
        return entries[saved + a].path->native() < entries[saved + b].path->native();
    });
    // Each entry moves to its place along the cycles of the order: no second list.
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start) continue;  // in place, or placed already
        LibraryEntry held = std::move(entries[saved + start]);
        for (std::size_t at = start;;) {
            const std::size_t from = order[at];
            order[at] = at;
            if (from == start) {
                entries[saved + at] = std::move(held);
                break;
            }
            entries[saved + at] = std::move(entries[saved + from]);
            at = from;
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

namespace {

// The file of the first saved song in the library order whose name equals the
// name ignoring ASCII case; none when there is none, or when a built-in song has
// the name (it comes first in the library). Stops at the first match and holds
// one file at a time: the song just saved is usually the newest file.
std::optional<fs::path> saved_song_file(const DataFolder& data, std::string_view name) {
    const std::vector<Song> builtins = builtin_songs();
    for (const Song& b : builtins)
        if (names_equal_ignore_ascii_case(b.name, name)) return std::nullopt;
    std::optional<fs::path> found;
    for_each_saved_song(data, builtins, [&](const Song& song, const platform::ListedFile& file) {
        if (!names_equal_ignore_ascii_case(song.name, name)) return false;
        found = file.path;
        return true;
    });
    return found;
}

// Takes away the empty file at `path`, but only while it is still empty: another
// program may have saved its song there since it was found empty. The file is
// first renamed aside (a rename that claims the new name, so no two programs share
// it, and moves whatever file is at `path` at that moment), then removed if it is
// empty. A file that is not empty goes back to `path`, or, when another file has
// taken that name meanwhile, to the first free one of `elsewhere(1)`,
// `elsewhere(2)`, ...: nothing is lost.
void take_empty_file_away(const fs::path& path, const std::function<fs::path(unsigned)>& elsewhere,
                          const SaveSteps& steps) {
    const std::u8string name = path.filename().u8string();
    const fs::path aside = join_file_name(
        path.parent_path(), aside_file_name(std::string(name.begin(), name.end()), seconds_now()));
    // Not moved: where the file system has no rename that never replaces (a link and
    // an unlink in its place could remove a song another program saves at `path`
    // between the two), where the aside name is too long or taken, or where the file
    // went already. The empty file then keeps its name, as any file does, and the
    // save's exclusive create moves on to the next free name.
    if (platform::rename_without_replacing(path, aside) != 0) return;
    if (is_empty_placeholder(aside)) {
        (void)platform::remove_file(aside);
        return;
    }
    if (steps.putting_back) steps.putting_back(path);
    put_back(aside, path, elsewhere);
}

}  // namespace

std::optional<std::string> save_song(const DataFolder& data, const Song& song) {
    return save_song(data, song, SaveSteps{});
}

std::optional<std::string> save_song(const DataFolder& data, const Song& song,
                                     const SaveSteps& steps) {
    const std::string text = song_to_json(song);
    // A file above the read limit would vanish from the library: refuse it before
    // anything is written. Only a very long song name (read from a hand-made file)
    // can get there; the largest song otherwise takes 15 KB.
    if (text.size() > MAX_JSON_FILE_BYTES)
        return fill_text(
            "The song would take {} bytes in its file, more than the {} bytes a song file may "
            "hold. A shorter song name makes it fit.",
            text.size(), MAX_JSON_FILE_BYTES);
    const auto listed = saved_song_file(data, song.name);
    const fs::path folder = songs_folder(data);

    if (listed) {
        // A saved song of this name: overwrite its file under its present name.
        const fs::path& target = *listed;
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
        return join_file_name(folder, numbered_file_name(stem, n));
    };
    auto taken = [](const fs::path& path) {
        std::error_code ec;
        // A failed query counts as free; an empty placeholder does not hold its name.
        return fs::exists(fs::status(path, ec)) && !is_empty_placeholder(path);
    };
    unsigned n = 1;
    while (taken(candidate(n))) ++n;

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return file_error(folder, ec.value());
    for (;; ++n) {
        const fs::path target = candidate(n);
        if (is_empty_placeholder(target)) {
            if (steps.empty_file_found) steps.empty_file_found(target);
            take_empty_file_away(
                target, [&](unsigned k) { return candidate(n + k); }, steps);
        }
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

std::optional<std::pair<std::string, std::filesystem::path>> delete_request_from_entry(
    const LibraryEntry& entry) {
    if (!entry.path) return std::nullopt;
    return std::pair{entry.song.name, *entry.path};
}
