// Feeds arbitrary bytes to the WAV decoder and resamples what decodes: no read outside the
// input, no crash, and never a value that is not a finite number.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "audio/kitdata.h"
#include "audio/resample.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto result = decode_wav(std::span<const std::uint8_t>(data, size));
    if (!result.ok()) return 0;
    const DecodedWav* wav = &result.value();
    for (float v : wav->frames) {
        if (!std::isfinite(v)) std::abort();
    }
    // Keep the output small: the resampler's cost grows with the rate ratio.
    if (wav->sample_rate < 8000 || wav->sample_rate > 192000) return 0;
    for (float v : resample_stereo(wav->frames, wav->sample_rate, 44100)) {
        if (!std::isfinite(v)) std::abort();
    }
    return 0;
}
