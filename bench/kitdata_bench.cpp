// Whole-kit conversion cost: decoding, trimming and resampling every sample to the device
// rate, on one core; and the resampling alone next to libsoxr on the same decoded data.
//   ./build/kitdata_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "kitdata.h"
#include "resample.h"

#ifdef PULSEWICK_HAVE_SOXR
#include <soxr.h>
#endif

namespace {

// A stand-in for the embedded kit: 45 stereo 24-bit 48000 Hz files in the kit's form,
// about 6.5 million frames in all, each a few ms of silence and a decaying noisy tone.
struct SyntheticKit {
    std::vector<std::string> names;
    std::vector<std::vector<std::uint8_t>> files;
    std::vector<KitSample> table;
    std::size_t frames = 0;

    SyntheticKit() {
        std::uint32_t seed = 1;
        for (std::size_t i = 0; i < 45; ++i) {
            const std::size_t length = 40000 + (i * 7919) % 250000;  // 0.8 s to 6 s
            frames += length;
            std::vector<std::uint8_t> data;
            data.reserve(6 * length);
            for (std::size_t f = 0; f < length; ++f) {
                for (int c = 0; c < 2; ++c) {
                    seed = seed * 1664525u + 1013904223u;
                    double noise = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
                    double t = static_cast<double>(f) / 48000.0;
                    double v =
                        f < 240
                            ? 0.0
                            : std::exp(-t * (2.0 + i % 9)) *
                                  (0.5 * std::sin(2 * 3.14159 * (60.0 + 40 * i) * t) + 0.3 * noise);
                    auto s = static_cast<std::int32_t>(v * 8388607.0);
                    for (int b = 0; b < 3; ++b)
                        data.push_back(static_cast<std::uint8_t>(s >> (8 * b)));
                }
            }
            files.push_back(wav_file(data));
        }
        // The names of the kit, so that the tracks map as with the real table.
        for (const KitTrack& track : KIT_TRACKS) {
            for (const SoundChoice& sound : track.sounds) {
                for (std::string_view name : sound.samples) names.emplace_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        for (std::size_t i = 0; i < files.size(); ++i) table.push_back({names[i], files[i]});
    }

    static std::vector<std::uint8_t> wav_file(const std::vector<std::uint8_t>& data) {
        std::vector<std::uint8_t> b;
        auto put32 = [&](std::uint32_t v) {
            for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
        };
        auto put16 = [&](std::uint32_t v) {
            for (int k = 0; k < 2; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
        };
        auto id = [&](const char* s) { b.insert(b.end(), s, s + 4); };
        id("RIFF");
        put32(static_cast<std::uint32_t>(4 + 36 + 24 + 8 + data.size()));
        id("WAVE");
        id("JUNK");
        put32(28);
        b.insert(b.end(), 28, 0);
        id("fmt ");
        put32(16);
        put16(1);
        put16(2);
        put32(48000);
        put32(48000 * 6);
        put16(6);
        put16(24);
        id("data");
        put32(static_cast<std::uint32_t>(data.size()));
        b.insert(b.end(), data.begin(), data.end());
        return b;
    }
};

const SyntheticKit& kit() {
    static const SyntheticKit k;
    return k;
}

std::span<const KitSample> kit_table() {
    return kit().table;
}

// Every sample decoded at its own rate, the input of the resamplers.
const std::vector<std::vector<float>>& decoded_kit() {
    static const std::vector<std::vector<float>> samples = [] {
        std::vector<std::vector<float>> out;
        for (const KitSample& s : kit_table()) {
            out.push_back(std::get<DecodedWav>(decode_wav(s.wav)).frames);
        }
        return out;
    }();
    return samples;
}

std::size_t decoded_frames() {
    std::size_t n = 0;
    for (const auto& s : decoded_kit()) n += s.size() / 2;
    return n;
}

void BM_LoadKit(benchmark::State& state) {
    const auto rate = static_cast<std::uint32_t>(state.range(0));
    const std::span<const KitSample> table = kit_table();  // built before the clock runs
    for (auto _ : state) {
        KitProgress progress{0};
        KitLoadResult bank = load_kit(rate, progress, table);
        benchmark::DoNotOptimize(bank);
        if (!std::holds_alternative<SampleBank>(bank)) state.SkipWithError("load failed");
    }
    state.counters["input_frames"] = static_cast<double>(kit().frames);
}
BENCHMARK(BM_LoadKit)->Arg(48000)->Arg(44100)->Arg(96000)->Unit(benchmark::kMillisecond);

void BM_ResampleKit(benchmark::State& state) {
    const auto rate = static_cast<std::uint32_t>(state.range(0));
    const auto& samples = decoded_kit();
    for (auto _ : state) {
        Resampler resampler(48000, rate);
        for (const auto& s : samples) {
            std::vector<float> out = resampler.convert(s);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["input_frames"] = static_cast<double>(decoded_frames());
}
BENCHMARK(BM_ResampleKit)->Arg(44100)->Arg(96000)->Unit(benchmark::kMillisecond);

#ifdef PULSEWICK_HAVE_SOXR
// libsoxr on one thread, its default (high) quality, interleaved stereo f32 in and out.
void BM_SoxrKit(benchmark::State& state) {
    const auto rate = static_cast<double>(state.range(0));
    const unsigned long recipe = static_cast<unsigned long>(state.range(1));
    const auto& samples = decoded_kit();
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(recipe, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    for (auto _ : state) {
        for (const auto& s : samples) {
            const std::size_t in_frames = s.size() / 2;
            const auto out_frames = static_cast<std::size_t>(
                std::llround(static_cast<double>(in_frames) * rate / 48000.0));
            std::vector<float> out(2 * out_frames);
            std::size_t done = 0;
            soxr_error_t error =
                soxr_oneshot(48000.0, rate, 2, s.data(), in_frames, nullptr, out.data(), out_frames,
                             &done, &io, &quality, &runtime);
            if (error) state.SkipWithError(error);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["input_frames"] = static_cast<double>(decoded_frames());
}
BENCHMARK(BM_SoxrKit)
    ->ArgNames({"rate", "recipe"})
    ->Args({44100, SOXR_HQ})
    ->Args({96000, SOXR_HQ})
    ->Args({44100, SOXR_VHQ})
    ->Args({96000, SOXR_VHQ})
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace
