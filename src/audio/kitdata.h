// The built-in kit's samples and their decoding into a SampleBank.
// Threads: load_kit and run_kit_loader run on the kit-loading thread (load_kit converts the
// samples on helper threads too, joined before it returns); a finished
// SampleBank is immutable and read by any number of engines through shared handles.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/oneshot.h"
#include "base/result.h"
#include "model/model.h"

inline constexpr std::size_t KIT_SAMPLE_COUNT = 45;

struct KitSample {
    std::string_view name;
    std::span<const std::uint8_t> wav;  // one whole RIFF/WAVE file built into the program
};

// The 45 embedded samples, sorted by name.
extern const std::array<KitSample, KIT_SAMPLE_COUNT> KIT_SAMPLES;

struct SampleBank {
    std::vector<std::vector<float>> samples;  // interleaved stereo, KIT_SAMPLES order
    std::vector<std::vector<std::vector<std::size_t>>> tracks;  // [track][sound] -> sample indices
    std::uint32_t sample_rate = 0;
};

// The loading thread's one message: the bank, or an English error text.
using KitLoadResult = Result<SampleBank>;
using KitSender = OneShotSender<KitLoadResult>;
using KitReceiver = OneShotReceiver<KitLoadResult>;

// Samples finished so far; raised by the loading thread, read by the user interface.
using KitProgress = std::atomic<std::uint64_t>;

// One WAV file decoded to stereo f32, its leading silence cut and its start faded in.
struct DecodedWav {
    std::vector<float> frames;  // interleaved stereo
    std::uint32_t sample_rate = 0;
};

// One stored sample value as f32. Format tag 1 is PCM of 16, 24 or 32 bits; any other tag
// reads a 32-bit float, where NaN and infinities read as 0. Bytes past the end read as 0.
float read_wav_sample(std::uint16_t format_tag, std::uint16_t bits,
                      std::span<const std::uint8_t> file, std::size_t offset);

// Header check, chunk walk, decoding, silence trim and fade-in of one WAV file. Errors are
// the bare messages ("not a WAV file", ...), without the sample's name.
Result<DecodedWav> decode_wav(std::span<const std::uint8_t> file);

// The index of the sample called `name` in `samples`, or "the kit has no file {name}".
Result<std::size_t> find_sample(std::string_view name,
                                std::span<const KitSample> samples = KIT_SAMPLES);

// Decodes every sample of `samples` (in order) for a device running at `device_rate`,
// raising `progress` by one after each, and maps the kit tracks' sounds to sample indices.
// Errors come back as text; only a lack of memory throws.
KitLoadResult load_kit(std::uint32_t device_rate, KitProgress& progress,
                       std::span<const KitSample> samples = KIT_SAMPLES);

// The kit-loading thread's body: loads the kit and sends the bank or an error text, so the
// receiver always gets exactly one message, even when loading throws. When the receiver is
// gone the result is dropped on this thread. `samples` must outlive the thread.
void run_kit_loader(KitSender sender, std::shared_ptr<KitProgress> progress,
                    std::uint32_t device_rate,
                    std::span<const KitSample> samples = KIT_SAMPLES) noexcept;

// The error text for a failure that escaped the loading: "out of memory" or
// "the kit could not be loaded: {what}".
std::string kit_failure_text(std::exception_ptr failure) noexcept;

// Runs `load` and sends its result; an exception is sent as its error text.
template <class Load>
void send_kit_result(KitSender& sender, Load&& load) noexcept {
    std::optional<KitLoadResult> result;
    try {
        result.emplace(load());
    } catch (...) {
        result.emplace(KitLoadResult::failure(kit_failure_text(std::current_exception())));
    }
    sender.send(std::move(*result));
}
