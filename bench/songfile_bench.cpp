// The songs library parses every song file on each scan, and the Save as
// dialog scans on every frame, so reading and writing a song must stay cheap,
// also when the folder holds a huge file that is no song.
//   ./build/songfile_bench
// The "heap_MB" counters give the largest amount of heap memory that one call
// held at once beyond what was in use before it (operator new is counted here).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <string>

#include "model/kitfile.h"
#include "model/library.h"
#include "model/songfile.h"

namespace {

std::atomic<std::int64_t> live_bytes{0};
std::atomic<std::int64_t> peak_bytes{0};

void* counted_allocate(std::size_t size) {
    // The size is kept in front of the block so that delete can count it off.
    constexpr std::size_t HEAD = alignof(std::max_align_t);
    auto* block = static_cast<unsigned char*>(std::malloc(size + HEAD));
    if (!block) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    const std::int64_t now = live_bytes += static_cast<std::int64_t>(size);
    std::int64_t peak = peak_bytes.load();
    while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
    }
    return block + HEAD;
}

void counted_free(void* p) {
    if (!p) return;
    constexpr std::size_t HEAD = alignof(std::max_align_t);
    auto* block = static_cast<unsigned char*>(p) - HEAD;
    live_bytes -= static_cast<std::int64_t>(*reinterpret_cast<std::size_t*>(block));
    std::free(block);
}

// The largest extra heap use of `work`, in megabytes.
template <class Work>
double extra_heap_mb(Work&& work) {
    const std::int64_t before = live_bytes.load();
    peak_bytes = before;
    work();
    return static_cast<double>(peak_bytes.load() - before) / 1e6;
}

}  // namespace

void* operator new(std::size_t size) {
    return counted_allocate(size);
}
void* operator new[](std::size_t size) {
    return counted_allocate(size);
}
void operator delete(void* p) noexcept {
    counted_free(p);
}
void operator delete[](void* p) noexcept {
    counted_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    counted_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    counted_free(p);
}

namespace {

namespace fs = std::filesystem;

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

// "[0,0,...,0]" of about `bytes` bytes: valid JSON, no song.
std::string zeros_text(std::size_t bytes) {
    std::string text;
    text.reserve(bytes + 2);
    text += "[0";
    while (text.size() < bytes) text += ",0";
    text += "]";
    return text;
}

// Reading text that is no song must cost about what reading it takes, not a
// value per element: one MiB of "[0,0,...]" is the largest such file a scan reads.
void BM_SongFromJsonZeros(benchmark::State& state) {
    const std::string text = zeros_text(static_cast<std::size_t>(state.range(0)));
    double heap = 0;
    for (auto _ : state)
        heap = extra_heap_mb([&] { benchmark::DoNotOptimize(song_from_json(text)); });
    state.counters["heap_MB"] = heap;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SongFromJsonZeros)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// A data folder with 100 songs, and with them a 50 MB "[0,0,...]" file when
// `huge` is set; made once, removed at exit.
const fs::path& library_folder(bool huge) {
    static const auto make = [](bool with_huge) {
        fs::path root =
            fs::temp_directory_path() /
            ("pulsewick-bench-" + std::to_string(::getpid()) + (with_huge ? "-huge" : ""));
        fs::create_directories(root / "Songs");
        Song song = second_demo_song();
        for (int i = 0; i < 100; ++i) {
            song.name = "Song " + std::to_string(i);
            std::ofstream(root / "Songs" / (song.name + ".json")) << song_to_json(song);
        }
        if (with_huge) std::ofstream(root / "Songs" / "huge.json") << zeros_text(50'000'000);
        return root;
    };
    static const fs::path plain = make(false);
    static const fs::path with_huge = make(true);
    static const struct Cleanup {
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(plain, ec);
            fs::remove_all(with_huge, ec);
        }
    } cleanup;
    return huge ? with_huge : plain;
}

void BM_ScanLibrary(benchmark::State& state) {
    const DataFolder data = data_folder_from_option(library_folder(state.range(0) != 0));
    double heap = 0;
    std::size_t entries = 0;
    for (auto _ : state) heap = extra_heap_mb([&] { entries = scan_library(data).size(); });
    state.counters["heap_MB"] = heap;
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_ScanLibrary)->ArgName("huge")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

enum class Files { Ordinary, NearLimit, ForeignNearLimit };

// A data folder of `count` song files, made once per shape and removed at exit.
// Ordinary files are the two demo songs under many names; near-limit files are
// songs padded by an unknown key's long text to just under the read limit, the
// costliest files a scan still lists; foreign near-limit files are "[0,0,...]"
// of the same size, JSON that is no song.
const fs::path& big_library_folder(int count, Files files) {
    static std::map<std::pair<int, Files>, fs::path> made;
    static const struct Cleanup {
        ~Cleanup() {
            std::error_code ec;
            for (const auto& [key, path] : made) fs::remove_all(path, ec);
        }
    } cleanup;
    auto& root = made[{count, files}];
    if (!root.empty()) return root;
    const bool near_limit = files == Files::NearLimit;
    root = fs::temp_directory_path() /
           ("pulsewick-bench-" + std::to_string(::getpid()) + "-" + std::to_string(count) +
            (near_limit                         ? "-near"
             : files == Files::ForeignNearLimit ? "-foreign"
                                                : ""));
    fs::create_directories(root / "Songs");
    const Song songs[] = {demo_song(), second_demo_song()};
    for (int i = 0; i < count; ++i) {
        Song song = songs[i % 2];
        song.name = "Song " + std::to_string(i);
        std::string text = song_to_json(song);
        if (near_limit) {
            const std::string head = "{\"padding\": \"";
            const std::string tail = "\", " + text.substr(1);
            const std::size_t size = MAX_JSON_FILE_BYTES - 16;
            text = head + std::string(size - head.size() - tail.size(), 'p') + tail;
        } else if (files == Files::ForeignNearLimit) {
            text = zeros_text(MAX_JSON_FILE_BYTES - 16);
        }
        std::ofstream(root / "Songs" / (song.name + ".json"), std::ios::binary) << text;
    }
    return root;
}

// heap_MB: the scan's peak; result_MB: what the list it returns holds. Their
// difference is the scan's working memory, which must not grow with the folder.
void BM_ScanBigLibrary(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const DataFolder data =
        data_folder_from_option(big_library_folder(count, static_cast<Files>(state.range(1))));
    double heap = 0, held = 0;
    std::size_t entries = 0;
    for (auto _ : state) {
        std::int64_t before_drop = 0;
        heap = extra_heap_mb([&] {
            const std::int64_t before = live_bytes.load();
            auto list = scan_library(data);
            before_drop = live_bytes.load() - before;
            entries = list.size();
        });
        held = static_cast<double>(before_drop) / 1e6;
    }
    state.counters["heap_MB"] = heap;
    state.counters["result_MB"] = held;
    state.counters["entries"] = static_cast<double>(entries);
}
// near_limit 2: the files are "[0,0,...]" of the near-limit songs' size, no song at all;
// listing them must cost no more than about what listing those songs costs.
BENCHMARK(BM_ScanBigLibrary)
    ->ArgNames({"songs", "near_limit"})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({1000, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Saving a new name walks the whole library for a song of that name first; the
// file it makes is removed again outside the timing.
void BM_SaveIntoBigLibrary(benchmark::State& state) {
    const DataFolder data = data_folder_from_option(big_library_folder(10000, Files::Ordinary));
    Song song = second_demo_song();
    song.name = "A name no file has";
    double heap = 0;
    for (auto _ : state) {
        heap = extra_heap_mb([&] { benchmark::DoNotOptimize(save_song(data, song)); });
        state.PauseTiming();
        fs::remove(songs_folder(data) / (song.name + ".json"));
        state.ResumeTiming();
    }
    state.counters["heap_MB"] = heap;
}
BENCHMARK(BM_SaveIntoBigLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
