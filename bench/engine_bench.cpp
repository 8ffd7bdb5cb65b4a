// Render cost of the engine per second of audio with 0, 8 and 32 sounding voices on one
// sample and with 32 voices on 32 different samples of the real kit, the worst single
// callback (1024 queued commands), and the sample writers per format and channel count.
// "realtime" is seconds of audio rendered per second of work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include "audio/audio_output.h"
#include "audio/engine.h"
#include "audio/kitdata.h"

namespace {

constexpr std::uint32_t RATE = 48000;

struct BenchEngine {
    BenchEngine() {
        EngineRings rings = make_engine_rings();
        commands = std::move(rings.commands);
        retired = std::move(rings.retired);
        engine = std::make_unique<Engine>(RATE, std::move(rings.engine_commands),
                                          std::move(rings.engine_retired), status);
        // Two seconds of a decaying tone on every track: long enough that no voice ends.
        SampleBank bank;
        bank.sample_rate = RATE;
        std::vector<float> tone(2 * 2 * RATE);
        for (std::size_t i = 0; i < tone.size() / 2; ++i) {
            const float v = 0.2f * std::sin(0.05f * static_cast<float>(i)) *
                            std::exp(-static_cast<float>(i) / RATE);
            tone[2 * i] = v;
            tone[2 * i + 1] = -v;
        }
        bank.samples.push_back(std::move(tone));
        bank.tracks.assign(TRACK_COUNT, {{0}});
        commands.push_bank(std::make_shared<const SampleBank>(std::move(bank)));
        float scratch[2];
        engine->render(scratch, 2);
    }

    // Starts `count` voices and puts them back at the start of their sample.
    void sound_voices(std::size_t count) {
        if (count > 0 && !engine->voices[count - 1].active) {
            for (std::size_t i = 0; i < count; ++i) {
                commands.push(EngineCommand::audition(i % 3, true, true));  // no hi-hats: no choke
            }
            float scratch[2];
            engine->render(scratch, 2);
        }
        for (std::size_t i = 0; i < count; ++i) engine->voices[i].position = 0;
    }

    std::shared_ptr<EngineStatus> status = std::make_shared<EngineStatus>();
    CommandProducer commands;
    RetiredConsumer retired;
    std::unique_ptr<Engine> engine;
};

// One second of audio per iteration through the f32 stereo writer.
void BM_RenderSecond(benchmark::State& state) {
    BenchEngine bench;
    const auto voices = static_cast<std::size_t>(state.range(0));
    std::vector<float> buffer(2 * RATE);
    for (auto _ : state) {
        bench.sound_voices(voices);
        write_output_f32(*bench.engine, buffer.data(), buffer.size(), 2);
        benchmark::DoNotOptimize(buffer.data());
    }
    std::size_t active = 0;
    for (const Voice& v : bench.engine->voices) active += v.active ? 1 : 0;
    state.counters["voices"] = static_cast<double>(active);
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderSecond)->Arg(0)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

// 32 voices on the 32 longest samples of the real kit (cymbals, open hi-hats and toms, then
// the longest snares and kicks), each its own memory: unlike the one-sample case, the sources
// do not share the cache. Half a second per iteration, shorter than each of those samples, so
// no voice ends; every iteration starts the voices from the beginning again.
void BM_RenderDistinctSamples(benchmark::State& state) {
    BenchEngine bench;
    KitProgress progress{0};
    KitLoadResult loaded = load_kit(RATE, progress);
    if (!loaded.ok()) {
        state.SkipWithError("the kit does not load");
        return;
    }
    auto kit = std::make_shared<const SampleBank>(std::move(loaded.value()));
    std::vector<std::size_t> longest(kit->samples.size());
    std::iota(longest.begin(), longest.end(), std::size_t{0});
    std::stable_sort(longest.begin(), longest.end(), [&](std::size_t a, std::size_t b) {
        return kit->samples[a].size() > kit->samples[b].size();
    });
    bench.commands.push_bank(kit);
    float scratch[2];
    bench.engine->render(scratch, 2);

    constexpr std::size_t FRAMES = RATE / 2;
    std::vector<float> buffer(2 * FRAMES);
    for (auto _ : state) {
        for (std::size_t v = 0; v < VOICE_COUNT; ++v) {
            bench.engine->voices[v] = Voice{longest[v], 0, v + 1, 0.3f, 1.0f, true, 0};
        }
        write_output_f32(*bench.engine, buffer.data(), buffer.size(), 2);
        benchmark::DoNotOptimize(buffer.data());
    }
    std::size_t active = 0;
    for (const Voice& v : bench.engine->voices) active += v.active ? 1 : 0;
    state.counters["voices"] = static_cast<double>(active);
    state.counters["realtime"] = benchmark::Counter(0.5 * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderDistinctSamples)->Unit(benchmark::kMillisecond);

// One callback of 512 frames that first applies a full command ring: 1000 auditions, and
// SetSong, SetTracks and the masks in between, with all 32 voices sounding.
void BM_WorstCallback(benchmark::State& state) {
    BenchEngine bench;
    std::vector<float> buffer(2 * 512);
    const auto song = std::make_shared<const SongSnapshot>();
    for (auto _ : state) {
        state.PauseTiming();
        bench.retired.release_all();
        bench.sound_voices(VOICE_COUNT);
        for (std::size_t i = 0; bench.commands.waiting() < COMMAND_RING_CAPACITY; ++i) {
            switch (i % 40) {
                case 0:
                    bench.commands.push_song(song);
                    break;
                case 1:
                    bench.commands.push(EngineCommand::set_tracks(TrackSettings{}));
                    break;
                case 2:
                    bench.commands.push(EngineCommand::set_mute(0));
                    break;
                default:
                    bench.commands.push(EngineCommand::audition(i % 3, i % 2 == 0, true));
            }
        }
        state.ResumeTiming();
        write_output_f32(*bench.engine, buffer.data(), buffer.size(), 2);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_WorstCallback)->Unit(benchmark::kMicrosecond);

// 8192 frames of an idle engine written in each format and channel count; the render part
// (zero fill and master stage) is the same for all.
template <class Sample, void (*Write)(Engine&, Sample*, std::size_t, std::size_t) noexcept>
void BM_Writer(benchmark::State& state) {
    BenchEngine bench;
    const auto channels = static_cast<std::size_t>(state.range(0));
    std::vector<Sample> buffer(MAX_RENDER_FRAMES * channels);
    for (auto _ : state) {
        Write(*bench.engine, buffer.data(), buffer.size(), channels);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(MAX_RENDER_FRAMES));
}
BENCHMARK(BM_Writer<float, write_output_f32>)
    ->Arg(1)
    ->Arg(2)
    ->Arg(6)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Writer<std::int32_t, write_output_i32>)
    ->Arg(1)
    ->Arg(2)
    ->Arg(6)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Writer<std::int16_t, write_output_i16>)
    ->Arg(1)
    ->Arg(2)
    ->Arg(6)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Writer<std::uint16_t, write_output_u16>)
    ->Arg(1)
    ->Arg(2)
    ->Arg(6)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
