/*
 * Reads kit files through strict_json and applies their tracks to a song. kit_file_from_json
 * checks the text against KIT_SHAPE, then kit_file_from_value takes the three fields by their
 * place in KIT_FIELDS; apply_kit_file uses the result only when its format equals KIT_FORMAT.
 */
#include "model/kitfile.h"

namespace sj = strict_json;

namespace {

// Parsing keeps the kit's own keys and the tracks under track ids (strict_json.h).
constexpr sj::Field KIT_FIELDS[] = {{"format"}, {"name"}, {"tracks", true, &TRACK_FILES_SHAPE}};
constexpr sj::Shape KIT_SHAPE = sj::record_shape(KIT_FIELDS);

}  // namespace

KitFile kit_file_from_value(const sj::Value& v) {
    // The entries of f follow the order of KIT_FIELDS: format, name, tracks.
    const auto f = sj::record_fields(v, KIT_FIELDS);
    KitFile kit;
    kit.format = sj::as_string(*f[0]);
    kit.name = sj::as_string(*f[1]);
    kit.tracks = sj::read_map<TrackFile>(*f[2], track_file_from_value);
    return kit;
}

Result<KitFile> kit_file_from_json(std::string_view text) {
    return sj::read_document(text, &KIT_SHAPE, kit_file_from_value);
}

std::optional<std::string> song_kit_name(std::string_view song_text) {
    auto file = song_file_from_json(song_text);
    if (!file) return std::nullopt;
    return song_kit_name(*file);
}

std::optional<std::string> song_kit_name(const SongFile& file) {
    // Any "tracks" value, even an empty one, wins over a named kit.
    if (file.tracks || !file.kit || file.kit->empty()) return std::nullopt;
    return *file.kit;
}

std::optional<std::string> apply_kit_file(Song& song, std::string_view kit_text) {
    auto kit = kit_file_from_json(kit_text);
    if (!kit || kit->format != KIT_FORMAT) return std::nullopt;
    apply_track_files(song.tracks, kit->tracks);
    return std::move(kit->name);
}
