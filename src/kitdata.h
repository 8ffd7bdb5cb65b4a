// The built-in kit's samples and their decoding into a SampleBank.
// Threads: load_kit and run_kit_loader run on the kit-loading thread; a finished
// SampleBank is immutable and read by any number of engines through shared handles.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "model.h"

inline constexpr std::size_t KIT_SAMPLE_COUNT = 45;

struct KitSample {
    std::string_view name;
    std::span<const std::uint8_t> wav;  // one whole RIFF/WAVE file built into the program
};

// The 45 embedded samples, sorted by name.
extern const std::array<KitSample, KIT_SAMPLE_COUNT> KIT_SAMPLES;

struct SampleBank {
    std::vector<std::vector<float>> samples;                     // interleaved stereo, KIT_SAMPLES order
    std::vector<std::vector<std::vector<std::size_t>>> tracks;  // [track][sound] -> sample indices
    std::uint32_t sample_rate = 0;
};
