// The songs library parses every song file on each scan, and the Save as
// dialog scans on every frame, so reading and writing a song must stay cheap.
#include <benchmark/benchmark.h>

#include "model/kitfile.h"
#include "model/songfile.h"

namespace {

void BM_SongToJson(benchmark::State& state) {
    const Song song = second_demo_song();
    for (auto _ : state) benchmark::DoNotOptimize(song_to_json(song));
}
BENCHMARK(BM_SongToJson);

void BM_SongFromJson(benchmark::State& state) {
    const std::string text = song_to_json(second_demo_song());
    for (auto _ : state) benchmark::DoNotOptimize(song_from_json(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SongFromJson);

void BM_SongKitName(benchmark::State& state) {
    const std::string text = song_to_json(demo_song());
    for (auto _ : state) benchmark::DoNotOptimize(song_kit_name(text));
}
BENCHMARK(BM_SongKitName);

}  // namespace
