// Feeds arbitrary bytes to the song file reader: every input must give a song
// or an error text, the same as reading the whole parsed tree gives. A song
// that was read must write and read back unchanged. The quick reader must give
// that same song and kit, or nothing; the verdict from the first bytes may
// refuse only a text that the reader refuses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/kitfile.h"
#include "model/songfile.h"
#include "model/songfile_quick.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto kit = song_kit_name(text);
    const auto kept = song_file_from_json(text);
    const auto whole = strict_json::read_document(text, song_file_from_value);
    if (kept.ok() != whole.ok() || (!kept && kept.error() != whole.error())) std::abort();
    const auto song = song_from_json(text);
    const auto quick = quick_song_from_json(text);
    if (quick && (!song || song_to_json(quick->song) != song_to_json(*song) || quick->kit != kit))
        std::abort();
    // The verdict from the first bytes refuses only what the reader refuses.
    if (cannot_be_song(text) && (song || quick)) std::abort();
    if (!song) return 0;
    const std::string written = song_to_json(*song);
    const auto again = song_from_json(written);
    if (!again || song_to_json(*again) != written) std::abort();
    return 0;
}
