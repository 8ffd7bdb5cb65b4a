/*
 * Converts between a Song and its JSON file text. The writer builds an ordered_json tree, with
 * "tracks" entries and "steps" rows in track-id byte order, and dumps it with a two-space indent.
 * The reader runs read_document against SONG_FILE_SHAPE, a tree of constant Shapes built from the
 * Field tables. It turns the parsed value into a SongFile with song_file_from_value, and
 * song_from_file then checks and clamps that into a Song. Each Field table serves both its Shape
 * and the matching *_from_value function, which reads fields by position (f[0], f[1], ...), so a
 * table's order and those indices must change together.
 */
#include "model/songfile.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/utf8.h"

namespace sj = strict_json;

// ---- Writer ----------------------------------------------------------------

namespace {

// Track indices in the byte order of their ids: the order of "tracks" and "steps".
std::array<std::size_t, TRACK_COUNT> tracks_by_id() {
    // Starts from the identity order and sorts it by id; string_view comparison is bytewise, which
    // gives the sorted key order promised in songfile.h.
    std::array<std::size_t, TRACK_COUNT> order{};
    for (std::size_t k = 0; k < TRACK_COUNT; ++k) order[k] = k;
    std::sort(order.begin(), order.end(),
              [](std::size_t a, std::size_t b) { return KIT_TRACKS[a].id < KIT_TRACKS[b].id; });
    return order;
}

// Always 16 characters, one step_char per step.
std::string pattern_text(const std::array<StepValue, STEP_COUNT>& row) {
    std::string out;
    for (StepValue v : row) out += step_char(v);
    return out;
}

}  // namespace

std::string song_to_json(const Song& song) {
    using nlohmann::ordered_json;
    const auto order = tracks_by_id();

    // Keys go in the order they are inserted; ordered_json keeps it.
    ordered_json tracks = ordered_json::object();
    for (std::size_t k : order) {
        const Track& t = song.tracks[k];
        ordered_json entry = ordered_json::object();
        // The file stores the sound's label, not its index, and the reader matches it back by
        // exact label.
        entry["sound"] = std::string(KIT_TRACKS[k].sounds[t.sound].label);
        entry["volume"] = t.volume;
        entry["mute"] = t.mute;
        entry["solo"] = t.solo;
        tracks[std::string(KIT_TRACKS[k].id)] = std::move(entry);
    }

    ordered_json sections = ordered_json::array();
    for (const Section& s : song.sections) {
        ordered_json steps = ordered_json::object();
        // Only tracks with at least one hit get a "steps" entry; on reading, a missing track keeps
        // the all-NoHit row of a new Section.
        for (std::size_t k : order)
            if (track_has_hits(s, k))
                steps[std::string(KIT_TRACKS[k].id)] = pattern_text(s.steps[k]);
        ordered_json entry = ordered_json::object();
        entry["type"] = std::string(section_type_file_key(s.kind));
        entry["name"] = s.name;
        entry["bars"] = s.bars;
        entry["steps"] = std::move(steps);
        sections.push_back(std::move(entry));
    }

    ordered_json file = ordered_json::object();
    file["format"] = std::string(SONG_FORMAT);
    file["version"] = SONG_FILE_VERSION;
    file["name"] = song.name;
    file["tempo"] = song.tempo;
    file["swing"] = song.swing;
    file["tracks"] = std::move(tracks);
    file["sections"] = std::move(sections);
    // Malformed UTF-8 in a name is written as U+FFFD rather than failing the save.
    return file.dump(2, ' ', false, ordered_json::error_handler_t::replace);
}

// ---- Reader ----------------------------------------------------------------

namespace {

// The largest value of each target type, given to as_uint as its limit before the narrowing casts
// below.
constexpr std::uint64_t U8_MAX = 255;
constexpr std::uint64_t U16_MAX = 65535;
constexpr std::uint64_t U32_MAX = 4294967295u;

// Declared ahead because the SECTIONS_SHAPE check lambda calls it before its definition.
SectionFile section_file_from_value(const sj::Value& v);

bool is_track_id(std::string_view id) {
    return track_index(id).has_value();
}

// What the parser keeps of a song file: the records' own keys, the entries of
// "tracks" and "steps" under track ids and the first 24 sections; the rest is
// read as the reader would and dropped (strict_json.h).
constexpr sj::Field TRACK_FIELDS[] = {{"sound"}, {"volume"}, {"mute", false}, {"solo", false}};
// TRACK_FIELDS also fixes the f[0]..f[3] indices used in track_file_from_value.
constexpr sj::Shape TRACK_SHAPE = sj::record_shape(TRACK_FIELDS);
// Has no nested shape; keys are filtered by is_track_id, and the lambda requires each kept value
// to be a string.
constexpr sj::Shape STEPS_SHAPE = sj::map_shape(
    nullptr, is_track_id, [](const sj::Value& pattern) { (void)sj::as_string(pattern); });
}  // namespace

// Kept outside the anonymous namespace to match the extern declaration in songfile.h.
constexpr sj::Shape TRACK_FILES_SHAPE = sj::map_shape(
    &TRACK_SHAPE, is_track_id, [](const sj::Value& track) { (void)track_file_from_value(track); });

namespace {

constexpr sj::Field SECTION_FIELDS[] = {
    {"type"}, {"name", false}, {"bars"}, {"steps", false, &STEPS_SHAPE}};
constexpr sj::Shape SECTION_SHAPE = sj::record_shape(SECTION_FIELDS);
// The check lambda runs the full section conversion, so a malformed section fails the parse
// itself.
constexpr sj::Shape SECTIONS_SHAPE =
    sj::list_shape(&SECTION_SHAPE, MAX_SECTIONS,
                   [](const sj::Value& section) { (void)section_file_from_value(section); });
// Positions 0 to 7 are the f[0]..f[7] indices of song_file_from_value; "sections" is the only
// entry marked true besides those without a flag.
constexpr sj::Field SONG_FIELDS[] = {{"format"},
                                     {"version"},
                                     {"name"},
                                     {"tempo"},
                                     {"swing"},
                                     {"kit", false},
                                     {"tracks", false, &TRACK_FILES_SHAPE},
                                     {"sections", true, &SECTIONS_SHAPE}};
}  // namespace

constexpr sj::Shape SONG_FILE_SHAPE = sj::record_shape(SONG_FIELDS);

namespace {

SectionFile section_file_from_value(const sj::Value& v) {
    const auto f = sj::record_fields(v, SECTION_FIELDS);
    SectionFile s;
    s.type = sj::as_string(*f[0]);
    if (f[1]) s.name = sj::as_string(*f[1]);
    // Any value up to 255 is accepted here; song_from_file clamps it into 1..16.
    s.bars = static_cast<std::uint8_t>(sj::as_uint(*f[2], U8_MAX));
    if (f[3])
        s.steps =
            sj::read_map<std::string>(*f[3], [](const sj::Value& p) { return sj::as_string(p); });
    return s;
}

}  // namespace

SongFile song_file_from_value(const sj::Value& v) {
    const auto f = sj::record_fields(v, SONG_FIELDS);
    SongFile file;
    file.format = sj::as_string(*f[0]);
    file.version = static_cast<std::uint32_t>(sj::as_uint(*f[1], U32_MAX));
    file.name = sj::as_string(*f[2]);
    file.tempo = static_cast<std::uint16_t>(sj::as_uint(*f[3], U16_MAX));
    file.swing = static_cast<std::uint8_t>(sj::as_uint(*f[4], U8_MAX));
    if (f[5]) file.kit = sj::as_optional_string(*f[5]);
    // A "tracks" written as null counts the same as a missing one.
    if (f[6] && f[6]->kind != sj::Kind::Null)
        file.tracks = sj::read_map<TrackFile>(*f[6], track_file_from_value);
    // f[7] needs no check, since "sections" is required in SONG_FIELDS.
    const auto& sections = sj::as_array(*f[7]);
    file.sections.reserve(sections.size());
    for (const sj::Value& s : sections) file.sections.push_back(section_file_from_value(s));
    return file;
}

TrackFile track_file_from_value(const sj::Value& v) {
    const auto f = sj::record_fields(v, TRACK_FIELDS);
    TrackFile t;
    t.sound = sj::as_string(*f[0]);
    t.volume = static_cast<std::uint8_t>(sj::as_uint(*f[1], U8_MAX));
    if (f[2]) t.mute = sj::as_bool(*f[2]);
    if (f[3]) t.solo = sj::as_bool(*f[3]);
    return t;
}

void apply_track_files(std::array<Track, TRACK_COUNT>& tracks,
                       const std::map<std::string, TrackFile>& files) {
    for (const auto& [id, file] : files) {
        const auto k = track_index(id);
        // Ids that are not track ids are skipped.
        if (k) apply_track_file(tracks[*k], *k, {file.sound, file.volume, file.mute, file.solo});
    }
}

void apply_track_file(Track& track, std::size_t k, const TrackFileView& file) {
    const auto& sounds = KIT_TRACKS[k].sounds;
    const auto match = std::find_if(sounds.begin(), sounds.end(),
                                    [&](const SoundChoice& c) { return c.label == file.sound; });
    // When no label matches, the track keeps its current sound, here the default from
    // default_tracks.
    if (match != sounds.end()) track.sound = static_cast<std::uint64_t>(match - sounds.begin());
    // A volume of 150 becomes 100.
    track.volume = std::min(file.volume, MAX_VOLUME);
    track.mute = file.mute;
    track.solo = file.solo;
}

Result<SongFile> song_file_from_json(std::string_view text) {
    return sj::read_document(text, &SONG_FILE_SHAPE, song_file_from_value);
}

Result<Song> song_from_json(std::string_view text) {
    auto parsed = song_file_from_json(text);
    if (!parsed) return Result<Song>::failure(parsed.error());
    return song_from_file(*parsed);
}

Result<Song> song_from_file(const SongFile& file) {
    // The format is checked before any section, so a foreign file gets this message and no other.
    if (file.format != SONG_FORMAT) return Result<Song>::failure(std::string(NOT_A_SONG_MESSAGE));

    Song song;
    song.sections.reserve(std::min(file.sections.size(), MAX_SECTIONS));
    // Sections after the 24th are dropped rather than rejected.
    const std::size_t taken = std::min(file.sections.size(), MAX_SECTIONS);
    for (std::size_t i = 0; i < taken; ++i) {
        const SectionFile& sf = file.sections[i];
        const auto kind = section_type_from_file_key(sf.type);
        // The first unknown type fails the whole read, for example "unknown section type solo".
        if (!kind)
            return Result<Song>::failure(std::string(UNKNOWN_SECTION_TYPE_MESSAGE) + sf.type);
        Section s;
        s.kind = *kind;
        // Bars of 0 become 1, and 20 become 16.
        s.bars = std::clamp(sf.bars, MIN_BARS, MAX_BARS);
        // Keeps at most the first 10 characters of the name.
        s.name = utf8_prefix(sf.name, MAX_SECTION_NAME_CHARS);
        for (const auto& [id, pattern] : sf.steps)
            if (const auto k = track_index(id)) s.steps[*k] = steps_from_pattern(pattern);
        song.sections.push_back(std::move(s));
    }
    // Emptiness is checked after the cap; with zero sections in the file the loop adds none and
    // this fails.
    if (song.sections.empty()) return Result<Song>::failure(std::string(NO_SECTIONS_MESSAGE));

    // Defaults go in first, so tracks absent from "tracks" keep them.
    song.tracks = default_tracks();
    if (file.tracks) apply_track_files(song.tracks, *file.tracks);
    // A tempo of 300 becomes 240, and a swing of 40 becomes 50.
    song.tempo = std::clamp(file.tempo, MIN_TEMPO, MAX_TEMPO);
    song.swing = std::clamp(file.swing, MIN_SWING, MAX_SWING);
    // The song name is taken unshortened.
    song.name = file.name;
    return song;
}
