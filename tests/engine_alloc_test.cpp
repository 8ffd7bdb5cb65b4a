// Proof that the render path neither allocates nor frees: every malloc and free (operator
// new and delete go through them) is counted while a rendering thread runs the sample
// writers over a busy song with command traffic, retired objects and a full return ring.
//
// Plain builds replace malloc and friends in this program; sanitizer builds, whose runtime
// owns malloc, install the sanitizer's allocation hooks instead. On Windows malloc lives in
// the C runtime's library, which a program cannot replace: there the global operator new
// and delete are replaced, which all of the engine's allocations (containers, shared
// pointers, functions) go through.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <malloc.h>
#endif

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "audio/audio_output.h"
#include "engine_rig.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PULSEWICK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PULSEWICK_SANITIZED 1
#endif
#endif

namespace {

thread_local bool counting = false;  // set only on the rendering thread, around rendering
std::atomic<std::uint64_t> allocations{0};
std::atomic<std::uint64_t> frees{0};

void count_allocation() {
    if (counting) allocations.fetch_add(1);
}
void count_free(const volatile void* p) {
    if (counting && p) frees.fetch_add(1);
}

}  // namespace

#ifdef PULSEWICK_SANITIZED
// From the sanitizer runtime's allocator interface (GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {
void on_malloc(const volatile void*, std::size_t) {
    count_allocation();
}
void on_free(const volatile void* p) {
    count_free(p);
}
const int hooks_installed = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
}  // namespace
#elif defined(_WIN32)
namespace {
void* counted_new(std::size_t n) {
    count_allocation();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* counted_new(std::size_t n, std::align_val_t alignment) {
    count_allocation();
    if (void* p = _aligned_malloc(n ? n : 1, static_cast<std::size_t>(alignment))) return p;
    throw std::bad_alloc();
}
void counted_delete(void* p) noexcept {
    count_free(p);
    std::free(p);
}
void counted_delete(void* p, std::align_val_t) noexcept {
    count_free(p);
    _aligned_free(p);
}
}  // namespace

// Every replaceable form; the nothrow ones must not throw.
void* operator new(std::size_t n) {
    return counted_new(n);
}
void* operator new[](std::size_t n) {
    return counted_new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return counted_new(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return operator new(n, std::nothrow);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return counted_new(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return counted_new(n, a);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return counted_new(n, a);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return operator new(n, a, std::nothrow);
}
void operator delete(void* p) noexcept {
    counted_delete(p);
}
void operator delete[](void* p) noexcept {
    counted_delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
    counted_delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    counted_delete(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    counted_delete(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    counted_delete(p);
}
void operator delete(void* p, std::align_val_t a) noexcept {
    counted_delete(p, a);
}
void operator delete[](void* p, std::align_val_t a) noexcept {
    counted_delete(p, a);
}
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept {
    counted_delete(p, a);
}
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept {
    counted_delete(p, a);
}
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
    counted_delete(p, a);
}
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
    counted_delete(p, a);
}
#else
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) noexcept {
    count_allocation();
    return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t n) noexcept {
    count_allocation();
    return __libc_calloc(count, n);
}
void* realloc(void* p, std::size_t n) noexcept {
    count_allocation();
    return __libc_realloc(p, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) noexcept {
    count_allocation();
    return __libc_memalign(alignment, n);
}
void* memalign(std::size_t alignment, std::size_t n) noexcept {
    count_allocation();
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t n) noexcept {
    count_allocation();
    *out = __libc_memalign(alignment, n);
    return *out ? 0 : ENOMEM;
}
void free(void* p) noexcept {
    count_free(p);
    __libc_free(p);
}
}
#endif

namespace {

struct Counts {
    std::uint64_t allocations;
    std::uint64_t frees;
};

// Runs `work` on a fresh thread with counting switched on around it alone.
template <class Work>
Counts count_on_rendering_thread(Work work) {
    allocations = 0;
    frees = 0;
    std::thread thread([&] {
        counting = true;
        work();
        counting = false;
    });
    thread.join();
    return {allocations.load(), frees.load()};
}

TEST(EngineAllocations, TheHookSeesAnAllocationOnTheRenderingThread) {
#if defined(_WIN32) && !defined(PULSEWICK_SANITIZED)
    void* (*volatile allocate)(std::size_t) = ::operator new;
    void (*volatile release)(void*) = ::operator delete;
#else
    void* (*volatile allocate)(std::size_t) = std::malloc;
    void (*volatile release)(void*) = std::free;
#endif
    const Counts counts = count_on_rendering_thread([&] { release(allocate(64)); });
    EXPECT_EQ(counts.allocations, 1u);
    EXPECT_EQ(counts.frees, 1u);
}

// Every cell hit or accent in 24 sections: all ten tracks fire on every step.
SongSnapshot busy_song(float tempo) {
    SongSnapshot song;
    song.sections.assign(MAX_SECTIONS, SnapshotSection{});
    for (std::size_t s = 0; s < MAX_SECTIONS; ++s) {
        for (std::size_t c = 0; c < SNAPSHOT_CELLS; ++c) {
            song.sections[s].cells[c] = static_cast<std::uint8_t>(1 + (c + s) % 2);
        }
        song.sections[s].bars = static_cast<std::uint8_t>(1 + s % 2);
    }
    song.tempo = tempo;
    song.swing = 62.0f;
    return song;
}

// Ten tracks with two sounds of two long samples each.
std::shared_ptr<const SampleBank> busy_bank() {
    BankBuilder b;
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        for (std::size_t sound = 0; sound < 2; ++sound) {
            std::vector<std::size_t> list;
            for (std::size_t k = 0; k < 2; ++k) {
                std::vector<float> s(2 * 20000);
                for (std::size_t i = 0; i < s.size(); ++i) {
                    s[i] = 0.01f * static_cast<float>((i * 7919 + t * 31 + k) % 200) / 200.0f;
                }
                list.push_back(b.add(std::move(s)));
            }
            b.sound(t, list);
        }
    }
    return b.build();
}

// Fills the command ring with every kind of command (1024 records at most).
void command_traffic(EngineRig& rig, const std::shared_ptr<const SampleBank>& bank, int round,
                     std::size_t songs) {
    for (std::size_t i = 0; i < songs; ++i) {
        rig.commands.push_song(
            std::make_shared<const SongSnapshot>(busy_song(static_cast<float>(200 + i % 40))));
    }
    for (int i = 0; i < 3; ++i) rig.commands.push_bank(bank);
    TrackSettings tracks{};
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        tracks[t] = {static_cast<std::uint8_t>((t + round) % 2), 0.5f + 0.05f * t};
    }
    rig.commands.push(EngineCommand::set_tracks(tracks));
    rig.commands.push(EngineCommand::set_master(0.8f));
    rig.commands.push(EngineCommand::set_mute(static_cast<std::uint16_t>(round & 1)));
    rig.commands.push(EngineCommand::set_solo(0));
    rig.commands.push(EngineCommand::play(2, PlayMode::Song, 3));
    rig.commands.push(EngineCommand::queue_section(7));
    rig.commands.push(EngineCommand::set_mode(PlayMode::Section));
    while (rig.commands.push(EngineCommand::audition(round % 10, true, true))) {
    }
}

TEST(EngineAllocations, RenderingABusySongAllocatesAndFreesNothing) {
    EngineRig rig;
    const auto bank = busy_bank();
    std::vector<float> f32(2 * 20000);
    std::vector<std::int32_t> i32(6 * 9000);
    std::vector<std::int16_t> i16(1 * 12000);
    std::vector<std::uint16_t> u16(2 * 10000);
    auto render_all = [&] {
        for (int k = 0; k < 10; ++k) {
            write_output_f32(*rig.engine, f32.data(), f32.size(), 2);
            write_output_i32(*rig.engine, i32.data(), i32.size(), 6);
            write_output_i16(*rig.engine, i16.data(), i16.size(), 1);
            write_output_u16(*rig.engine, u16.data(), u16.size(), 2);
        }
    };
    std::uint64_t total_allocations = 0;
    std::uint64_t total_frees = 0;
    std::size_t most_voices = 0;
    std::size_t most_waiting = 0;
    for (int round = 0; round < 4; ++round) {
        // Round 0 retires 300 snapshots into an undrained ring; round 1 drains part of it,
        // so waiting objects go back; rounds 2 and 3 find the ring full again.
        command_traffic(rig, bank, round, round == 0 ? 300 : 200);
        if (round == 1) {
            for (int i = 0; i < 100; ++i) rig.retired.pop();
        }
        const Counts counts = count_on_rendering_thread(render_all);
        total_allocations += counts.allocations;
        total_frees += counts.frees;
        std::size_t active = 0;
        for (const Voice& v : rig.engine->voices) active += v.active ? 1 : 0;
        most_voices = std::max(most_voices, active);
        most_waiting = std::max(most_waiting, rig.engine->waiting_count);
        EXPECT_EQ(rig.retired.waiting(), RETURN_RING_CAPACITY) << round;
    }
    EXPECT_EQ(total_allocations, 0u);
    EXPECT_EQ(total_frees, 0u);
    // The run did what it claims: a full song, all voices, a full return ring.
    EXPECT_GT(rig.status->steps.load(), 100u);
    EXPECT_EQ(most_voices, VOICE_COUNT);
    EXPECT_GT(most_waiting, 100u);
    EXPECT_NE(rig.status->take_hits(), 0u);
}

}  // namespace
