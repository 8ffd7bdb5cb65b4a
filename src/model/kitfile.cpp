#include "model/kitfile.h"

namespace sj = strict_json;

ReadResult<KitFile> kit_file_from_json(std::string_view text) {
    return sj::read_document(text, [](const sj::Value& v) {
        static constexpr sj::Field FIELDS[] = {{"format"}, {"name"}, {"tracks"}};
        const auto f = sj::record_fields(v, FIELDS);
        KitFile kit;
        kit.format = sj::as_string(*f[0]);
        kit.name = sj::as_string(*f[1]);
        kit.tracks = sj::read_map<TrackFile>(*f[2], track_file_from_value);
        return kit;
    });
}

std::optional<std::string> song_kit_name(std::string_view song_text) {
    auto file = song_file_from_json(song_text);
    if (!file || file->tracks || !file->kit || file->kit->empty()) return std::nullopt;
    return std::move(*file->kit);
}

std::optional<std::string> apply_kit_file(Song& song, std::string_view kit_text) {
    auto kit = kit_file_from_json(kit_text);
    if (!kit || kit->format != KIT_FORMAT) return std::nullopt;
    apply_track_files(song.tracks, kit->tracks);
    return std::move(kit->name);
}
