// A quick reader for song files in the usual layout, for the songs library,
// which reads every song file on each listing. It reads the text straight into
// the Song, without the strict reader's value tree, but only a text it can
// vouch for: one object with the song file's own keys (in any order, each
// once), records as objects, no escapes in strings, every section type known,
// 1 to 24 sections and track ids only. Anything else (an error, a repair it
// does not make, a form it does not read) gives none, and the caller reads the
// text with the strict reader, which then decides and words any error.
// Whatever it gives is exactly what song_from_json and song_kit_name give for
// the same text, and a text it takes is valid UTF-8. Pure function of text; no
// state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/model.h"

struct SongWithKit {
    Song song;
    std::optional<std::string> kit;  // what song_kit_name gives
};

// The song and the kit it asks for, or none when the strict reader must decide.
std::optional<SongWithKit> quick_song_from_json(std::string_view text);

// True only for a text that song_from_json surely refuses, found from its first
// bytes alone: a byte order mark, a top level that is neither an object nor an
// array, or a "format" that is not "pulsewick-song" where a song has it first (the
// first element of the array form; the first key of an object, when it is
// "format"). The library skips such a text without reading the rest of it, where
// the strict reader would walk it all to word its error. False decides nothing.
bool cannot_be_song(std::string_view text);
