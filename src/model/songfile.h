// The song file: one JSON text per song. song_to_json writes it byte for byte
// in the one layout the program produces; song_from_json reads it strictly
// (see strict_json.h), repairs what a hand edit may leave out of range and
// rejects the rest with an error text. Pure functions of text: no file access,
// no state; the library reads and writes the files.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "model/strict_json.h"

inline constexpr std::string_view SONG_FORMAT = "pulsewick-song";
inline constexpr std::uint32_t SONG_FILE_VERSION = 2;

inline constexpr std::string_view NOT_A_SONG_MESSAGE = "this is not a song of Pulsewick";
inline constexpr std::string_view UNKNOWN_SECTION_TYPE_MESSAGE = "unknown section type ";
inline constexpr std::string_view NO_SECTIONS_MESSAGE = "the song has no sections";

// The settings of one track, as a song or kit file holds them.
struct TrackFile {
    std::string sound;  // a SoundChoice label of the track
    std::uint8_t volume = 0;
    bool mute = false;
    bool solo = false;
};

struct SectionFile {
    std::string type;  // a section type's file key
    std::string name;
    std::uint8_t bars = 0;
    std::map<std::string, std::string> steps;  // track id -> pattern text
};

// The song file as the reader uses it: sections after the 24th and entries of
// "tracks" and "steps" under other ids than track ids are checked while parsing
// and not kept.
struct SongFile {
    std::string format;
    std::uint32_t version = 0;
    std::string name;
    std::uint16_t tempo = 0;
    std::uint8_t swing = 0;
    std::optional<std::string> kit;
    std::optional<std::map<std::string, TrackFile>> tracks;
    std::vector<SectionFile> sections;
};

// The song file text; never fails. Two-space indent, keys in the written
// order, track ids sorted by their bytes, no line feed after the last brace.
std::string song_to_json(const Song& song);

// Parses the text as one SongFile by the strict rules; no song checks.
Result<SongFile> song_file_from_json(std::string_view text);

// The SongFile of a parsed value, and what parsing keeps for it:
// song_file_from_json is read_document with the two.
SongFile song_file_from_value(const strict_json::Value& v);
extern const strict_json::Shape SONG_FILE_SHAPE;

// What parsing keeps of a "tracks" map: the TrackFile entries under track ids.
extern const strict_json::Shape TRACK_FILES_SHAPE;

// Reads a song file text into a Song, or gives the error text:
// song_from_file of song_file_from_json.
Result<Song> song_from_json(std::string_view text);

// The Song of a parsed song file, or the error text (format, section types, no sections).
Result<Song> song_from_file(const SongFile& file);

// Reads one TrackFile record (object or array form); throws strict_json::Error.
TrackFile track_file_from_value(const strict_json::Value& v);

// Applies the entries of a "tracks" map whose ids are track ids: the sound by
// its exact label (unchanged when no label matches), the volume capped at 100,
// mute and solo as given. Other tracks keep their settings.
void apply_track_files(std::array<Track, TRACK_COUNT>& tracks,
                       const std::map<std::string, TrackFile>& files);

// One "tracks" entry as it stands in the text.
struct TrackFileView {
    std::string_view sound;
    std::uint8_t volume = 0;
    bool mute = false;
    bool solo = false;
};

// Applies one entry to the track of index `k`, as apply_track_files does.
void apply_track_file(Track& track, std::size_t k, const TrackFileView& file);
