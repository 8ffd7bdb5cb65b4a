// Decoding of the embedded WAV samples into a SampleBank, on the kit-loading thread and the
// helper threads it starts for the duration of the load.
// Built with -ffp-contract=off: the trim threshold and the fade gains are f32 products
// that must round the same way everywhere.
#include "audio/kitdata.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include "audio/resample.h"

namespace {

constexpr std::string_view NOT_WAV = "not a WAV file";
constexpr std::string_view NO_AUDIO = "the WAV file has no audio data";
constexpr std::string_view NO_FORMAT = "the WAV file has no format";
constexpr std::string_view NO_RATE = "the WAV file has a sample rate of 0";
constexpr std::string_view NO_DEVICE_RATE = "the output device reports a sample rate of 0";

constexpr std::uint16_t FORMAT_PCM = 1;
constexpr std::uint16_t FORMAT_FLOAT = 3;
constexpr std::uint16_t FORMAT_EXTENSIBLE = 0xFFFE;

// Readers of little-endian values; the caller has checked that the bytes exist.
std::uint16_t u16_le(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t u32_le(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

float pcm16(const std::uint8_t* p) {
    return static_cast<float>(static_cast<std::int16_t>(u16_le(p))) * (1.0f / 32768.0f);
}
float pcm24(const std::uint8_t* p) {
    // Place the 24 bits at the top and shift back down to extend the sign.
    std::uint32_t top = (static_cast<std::uint32_t>(p[0]) << 8) |
                        (static_cast<std::uint32_t>(p[1]) << 16) |
                        (static_cast<std::uint32_t>(p[2]) << 24);
    return static_cast<float>(static_cast<std::int32_t>(top) >> 8) * (1.0f / 8388608.0f);
}
float pcm32(const std::uint8_t* p) {
    return static_cast<float>(static_cast<std::int32_t>(u32_le(p))) * (1.0f / 2147483648.0f);
}
float float32(const std::uint8_t* p) {
    float v = std::bit_cast<float>(u32_le(p));
    return std::isfinite(v) ? v : 0.0f;  // NaN or infinity would poison every mix
}

bool id_is(std::span<const std::uint8_t> file, std::uint64_t pos, std::string_view id) {
    return std::memcmp(file.data() + pos, id.data(), 4) == 0;
}

struct WavFormat {
    std::uint16_t tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sample_rate = 0;
    std::uint16_t bits = 0;
};

bool format_supported(const WavFormat& f) {
    if (f.channels < 1 || f.bits < 8) return false;
    if (f.tag == FORMAT_PCM) return f.bits == 16 || f.bits == 24 || f.bits == 32;
    return f.tag == FORMAT_FLOAT && f.bits == 32;
}

// Where a WAV file's audio lies and how it is stored; the chunk walk's result.
struct WavAudio {
    WavFormat format;
    const std::uint8_t* data = nullptr;
    std::size_t frames = 0;
    std::size_t frame_size = 0;
    std::size_t sample_size = 0;
};

// The header check and the chunk walk: where the audio is, or the error message.
Result<WavAudio> find_audio(std::span<const std::uint8_t> file) {
    const std::uint64_t file_size = file.size();
    if (file_size < 12 || !id_is(file, 0, "RIFF") || !id_is(file, 8, "WAVE")) {
        return Result<WavAudio>::failure(std::string(NOT_WAV));
    }
    if (file_size < 20) return Result<WavAudio>::failure(std::string(NO_AUDIO));

    // Positions are 64-bit so that a chunk size near 2^32 cannot wrap around.
    std::optional<WavFormat> format;
    std::uint64_t data_start = 0;
    std::uint64_t data_end = 0;
    for (std::uint64_t pos = 12;;) {
        if (pos > file_size || file_size - pos < 8)
            return Result<WavAudio>::failure(std::string(NO_AUDIO));
        const std::uint64_t size = u32_le(file.data() + pos + 4);
        const std::uint64_t body = pos + 8;
        const std::uint64_t available = file_size - body;
        if (id_is(file, pos, "data")) {
            data_start = body;
            data_end = body + std::min(size, available);
            break;
        }
        if (id_is(file, pos, "fmt ") && size >= 16) {
            if (available < size)  // cut by the end of the file
                return Result<WavAudio>::failure(std::string(NO_FORMAT));
            const std::uint8_t* b = file.data() + body;
            WavFormat f;
            f.tag = u16_le(b);
            if (size >= 26 && f.tag == FORMAT_EXTENSIBLE) f.tag = u16_le(b + 24);
            f.channels = u16_le(b + 2);
            f.sample_rate = u32_le(b + 4);
            f.bits = u16_le(b + 14);
            format = f;
        }
        pos = body + size + (size & 1);
    }

    if (!format) return Result<WavAudio>::failure(std::string(NO_FORMAT));
    const WavFormat f = *format;
    if (!format_supported(f)) {
        return Result<WavAudio>::failure("WAV format " + std::to_string(f.tag) + " with " +
                                         std::to_string(f.bits) + " bits is not supported");
    }
    if (f.sample_rate == 0) return Result<WavAudio>::failure(std::string(NO_RATE));

    WavAudio audio;
    audio.format = f;
    audio.sample_size = f.bits / 8u;
    audio.frame_size = audio.sample_size * f.channels;
    audio.frames = static_cast<std::size_t>((data_end - data_start) / audio.frame_size);
    audio.data = file.data() + data_start;
    return audio;
}

// Calls `body` with the reader of the audio's sample format, inlined into its loops.
template <class Body>
void with_reader(const WavFormat& f, Body&& body) {
    if (f.tag == FORMAT_PCM && f.bits == 16) {
        body([](const std::uint8_t* p) { return pcm16(p); });
    } else if (f.tag == FORMAT_PCM && f.bits == 24) {
        body([](const std::uint8_t* p) { return pcm24(p); });
    } else if (f.tag == FORMAT_PCM) {
        body([](const std::uint8_t* p) { return pcm32(p); });
    } else {
        body([](const std::uint8_t* p) { return float32(p); });
    }
}

// Decodes the audio into `out` (interleaved stereo), without the leading silence and with
// its start faded in. The silence is found on the stored values first, so that only the
// frames kept are written, each once: a buffer the caller reuses, or a sample's own
// vector of the exact size.
void decode_trimmed(const WavAudio& audio, std::vector<float>& out) {
    // 1.5 ms of lead-in, computed in f32 and truncated: 72 frames at 48000 Hz.
    const auto keep =
        static_cast<std::size_t>(static_cast<float>(audio.format.sample_rate) * 0.0015f);
    const std::size_t right_offset = audio.format.channels >= 2 ? audio.sample_size : 0;
    with_reader(audio.format, [&](auto read) {
        const std::uint8_t* data = audio.data;
        const std::size_t step = audio.frame_size;
        auto loudness = [&](std::size_t i) {
            const std::uint8_t* frame = data + i * step;
            return std::max(std::fabs(read(frame)), std::fabs(read(frame + right_offset)));
        };
        // Frames before the first one louder than 2 % of the peak are cut, all but `keep`
        // of them; a sample that is all zeros is not cut.
        float peak = 0.0f;
        for (std::size_t i = 0; i < audio.frames; ++i) peak = std::max(peak, loudness(i));
        std::size_t cut = 0;
        if (peak > 0.0f) {
            const float threshold = 0.02f * peak;
            std::size_t onset = 0;
            while (loudness(onset) <= threshold) ++onset;  // stops at the peak's frame at the latest
            cut = onset > keep ? onset - keep : 0;
        }
        const std::size_t frames = audio.frames - cut;
        out.resize(2 * frames);
        float* o = out.data();
        const std::uint8_t* frame = data + cut * step;
        for (std::size_t i = 0; i < frames; ++i, frame += step) {
            o[2 * i] = read(frame);
            o[2 * i + 1] = read(frame + right_offset);
        }
    });
    const std::size_t n = std::min(out.size() / 2, keep);
    for (std::size_t i = 0; i < n; ++i) {
        const float gain = static_cast<float>(i) / static_cast<float>(n);
        out[2 * i] *= gain;
        out[2 * i + 1] *= gain;
    }
}

}  // namespace

float read_wav_sample(std::uint16_t format_tag, std::uint16_t bits,
                      std::span<const std::uint8_t> file, std::size_t offset) {
    const std::size_t size = format_tag == FORMAT_PCM ? bits / 8u : 4u;
    if (offset > file.size() || file.size() - offset < size) return 0.0f;
    const std::uint8_t* p = file.data() + offset;
    if (format_tag == FORMAT_PCM) {
        switch (bits) {
            case 16:
                return pcm16(p);
            case 24:
                return pcm24(p);
            case 32:
                return pcm32(p);
            default:
                return 0.0f;
        }
    }
    return float32(p);
}

Result<DecodedWav> decode_wav(std::span<const std::uint8_t> file) {
    Result<WavAudio> audio = find_audio(file);
    if (!audio.ok()) return Result<DecodedWav>::failure(audio.error());
    DecodedWav wav;
    wav.sample_rate = audio.value().format.sample_rate;
    decode_trimmed(audio.value(), wav.frames);
    return wav;
}

Result<std::size_t> find_sample(std::string_view name, std::span<const KitSample> samples) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i].name == name) return i;
    }
    return Result<std::size_t>::failure("the kit has no file " + std::string(name));
}

namespace {

constexpr std::size_t MAX_LOADING_THREADS = 4;  // the loading thread and its helpers

// The samples' conversion shared by the loading thread and its helpers: each takes the next
// sample of the table, decodes it and converts it to the device rate. The outcome is that of
// converting them one after the other: the first error in table order wins, and every
// sample before it is finished. The progress counter counts the samples finished in table
// order, so it never runs ahead of an error.
class ParallelConversion {
  public:
    ParallelConversion(std::span<const KitSample> samples, std::uint32_t device_rate,
                       KitProgress& progress)
        : samples_(samples),
          device_rate_(device_rate),
          progress_(progress),
          out_(samples.size()),
          done_(samples.size(), false) {}

    // The body of every thread, the loading thread's own included.
    void work() noexcept {
        std::vector<float> buffer;  // one per thread, reused: fresh memory is costly to touch
        std::optional<Resampler> resampler;
        for (;;) {
            const std::size_t i = next_.fetch_add(1);
            if (i >= samples_.size() || i > first_failure_.load()) return;
            try {
                Result<WavAudio> audio = find_audio(samples_[i].wav);
                if (!audio.ok()) {
                    fail(i, std::string(samples_[i].name) + ": " + audio.error(), nullptr);
                    continue;
                }
                const std::uint32_t rate = audio.value().format.sample_rate;
                if (rate == device_rate_ || audio.value().frames == 0) {
                    decode_trimmed(audio.value(), out_[i]);  // straight into the bank
                } else {
                    decode_trimmed(audio.value(), buffer);
                    if (!resampler || resampler->rate_in() != rate) {
                        resampler.emplace(rate, device_rate_);
                    }
                    out_[i] = resampler->convert(buffer);
                }
            } catch (...) {
                fail(i, {}, std::current_exception());
                continue;
            }
            finish(i);
        }
    }

    // The converted samples in table order, or the first error; rethrows a failure (out of
    // memory) that came first.
    Result<std::vector<std::vector<float>>> result() {
        if (failure_) std::rethrow_exception(failure_);
        if (first_failure_.load() < samples_.size())
            return Result<std::vector<std::vector<float>>>::failure(std::move(error_));
        return std::move(out_);
    }

  private:
    void fail(std::size_t i, std::string error, std::exception_ptr failure) noexcept {
        std::lock_guard lock(mutex_);
        if (i >= first_failure_.load()) return;
        first_failure_ = i;
        error_ = std::move(error);
        failure_ = failure;
    }

    void finish(std::size_t i) noexcept {
        std::lock_guard lock(mutex_);
        done_[i] = true;
        while (counted_ < done_.size() && done_[counted_]) {
            ++counted_;
            progress_.fetch_add(1, std::memory_order_relaxed);
        }
    }

    std::span<const KitSample> samples_;
    std::uint32_t device_rate_;
    KitProgress& progress_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> first_failure_{SIZE_MAX};  // table index of the first failure
    std::vector<std::vector<float>> out_;               // each written by one thread only
    std::mutex mutex_;                                  // guards what follows
    std::vector<bool> done_;
    std::size_t counted_ = 0;
    std::string error_;
    std::exception_ptr failure_;
};

// Helper threads besides the loading thread: one per further core, at most three (the
// program's other threads keep a core while the kit loads at start-up), and none
// where the system cannot start one.
std::vector<std::thread> start_helpers(std::size_t wanted, ParallelConversion& conversion) {
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(wanted);
        for (std::size_t k = 0; k < wanted; ++k)
            helpers.emplace_back([&conversion] { conversion.work(); });
    } catch (...) {
        // Fewer helpers (or none): the loading thread converts the rest itself.
    }
    return helpers;
}

}  // namespace

KitLoadResult load_kit(std::uint32_t device_rate, KitProgress& progress,
                       std::span<const KitSample> samples) {
    // A rate of 0 would divide by zero in the resampler.
    if (device_rate == 0) return KitLoadResult::failure(std::string(NO_DEVICE_RATE));

    ParallelConversion conversion(samples, device_rate, progress);
    const std::size_t cores = std::max(std::thread::hardware_concurrency(), 1u);
    const std::size_t threads =
        std::min({cores, MAX_LOADING_THREADS, std::max(samples.size(), std::size_t{1})});
    std::vector<std::thread> helpers = start_helpers(threads - 1, conversion);
    conversion.work();
    for (std::thread& helper : helpers) helper.join();
    auto converted = conversion.result();
    if (!converted.ok()) return KitLoadResult::failure(converted.error());

    SampleBank bank;
    bank.samples = std::move(converted.value());
    bank.tracks.reserve(KIT_TRACKS.size());
    for (const KitTrack& track : KIT_TRACKS) {
        std::vector<std::vector<std::size_t>>& sounds = bank.tracks.emplace_back();
        for (const SoundChoice& sound : track.sounds) {
            std::vector<std::size_t>& indices = sounds.emplace_back();
            for (std::string_view name : sound.samples) {
                const Result<std::size_t> found = find_sample(name, samples);
                if (!found.ok()) return KitLoadResult::failure(found.error());
                indices.push_back(found.value());
            }
        }
    }
    bank.sample_rate = device_rate;
    return bank;
}

std::string kit_failure_text(std::exception_ptr failure) noexcept {
    // "out of memory" fits in a string without allocating.
    try {
        if (failure) std::rethrow_exception(failure);
        return "the kit could not be loaded";
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& e) {
        try {
            return std::string("the kit could not be loaded: ") + e.what();
        } catch (...) {
            return "out of memory";
        }
    } catch (...) {
        try {
            return "the kit could not be loaded";
        } catch (...) {
            return "out of memory";
        }
    }
}

void run_kit_loader(KitSender sender, std::shared_ptr<KitProgress> progress,
                    std::uint32_t device_rate, std::span<const KitSample> samples) noexcept {
    KitProgress unshared{0};
    KitProgress& counter = progress ? *progress : unshared;
    send_kit_result(sender, [&] { return load_kit(device_rate, counter, samples); });
}
