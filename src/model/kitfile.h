// Kit files: named sets of track settings, made by hand and kept apart from the
// songs. A song file without "tracks" may name a kit; the library then tries
// the kit files on copies of the song (apply_kit_file) until one's name
// matches. Pure functions of text, as the song file's; read with the same
// strict rules. The program never writes a kit file.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "model/model.h"
#include "model/songfile.h"
#include "model/strict_json.h"

inline constexpr std::string_view KIT_FORMAT = "pulsewick-kit";

struct KitFile {
    std::string format;
    std::string name;
    std::map<std::string, TrackFile> tracks;
};

// Entries of "tracks" under other ids than track ids are checked and not kept.
Result<KitFile> kit_file_from_json(std::string_view text);

// The KitFile of a value parsed whole (kit_file_from_json keeps less).
KitFile kit_file_from_value(const strict_json::Value& v);

// The kit a song file asks for: none when the text is no SongFile, when it has
// "tracks" of its own (even {}), or when "kit" is absent, null or empty.
std::optional<std::string> song_kit_name(std::string_view song_text);

// The same for a song file already parsed.
std::optional<std::string> song_kit_name(const SongFile& file);

// Applies a kit file's tracks to the song and gives the kit's name; none, with
// the song untouched, when the text is not a kit file.
std::optional<std::string> apply_kit_file(Song& song, std::string_view kit_text);
