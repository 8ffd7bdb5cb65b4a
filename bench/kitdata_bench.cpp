// Whole-kit conversion cost: decoding, trimming and resampling every sample to the device
// rate as load_kit does it (on the loading thread and its helper threads: wall-clock time);
// and the resampling alone, on one thread, next to libsoxr on the same decoded data.
//   ./build/kitdata_bench
//   PULSEWICK_NO_AVX2=1 ./build/kitdata_bench    (the portable sum loop)
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/kitdata.h"
#include "audio/resample.h"

#ifdef PULSEWICK_HAVE_SOXR
#include <soxr.h>
#endif

namespace {

// Every sample decoded at its own rate, the input of the resamplers.
const std::vector<std::vector<float>>& decoded_kit() {
    static const std::vector<std::vector<float>> samples = [] {
        std::vector<std::vector<float>> out;
        for (const KitSample& s : KIT_SAMPLES) {
            out.push_back(decode_wav(s.wav).value().frames);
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
    for (auto _ : state) {
        KitProgress progress{0};
        KitLoadResult bank = load_kit(rate, progress);
        benchmark::DoNotOptimize(bank);
        if (!bank.ok()) state.SkipWithError("load failed");
    }
    state.counters["frames"] = static_cast<double>(decoded_frames());
}
BENCHMARK(BM_LoadKit)
    ->Arg(48000)
    ->Arg(44100)
    ->Arg(96000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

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
    state.counters["frames"] = static_cast<double>(decoded_frames());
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
    state.counters["frames"] = static_cast<double>(decoded_frames());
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
