// Feeds arbitrary bytes to the kit file reader: every input must give a kit or
// an error text, the same as reading the whole parsed tree gives, and applying
// it must keep every track within its limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/kitfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto kept = kit_file_from_json(text);
    const auto whole = strict_json::read_document(text, kit_file_from_value);
    if (kept.ok() != whole.ok() || (!kept && kept.error() != whole.error())) std::abort();
    if (kept && (kept->name != whole->name || kept->format != whole->format)) std::abort();
    Song song = new_song();
    (void)apply_kit_file(song, text);
    for (std::size_t k = 0; k < TRACK_COUNT; ++k)
        if (song.tracks[k].sound >= KIT_TRACKS[k].sounds.size() ||
            song.tracks[k].volume > MAX_VOLUME)
            std::abort();
    return 0;
}
