// The real SDL2 backend on its disk driver: the engine plays through an SDL stream into a
// file in a temporary folder, and the hits are found there at their frames.
#include <SDL.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sched.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "audio/audio_output.h"
#include "audio/sdl_audio.h"
#include "engine_rig.h"
#include "test_folders.h"

namespace {

namespace fs = std::filesystem;

class SdlDiskOutput : public testing::Test {
  protected:
    void SetUp() override { backend_ = make_sdl_audio_backend(); }
    void TearDown() override { backend_.reset(); }

    // Waits (without a time limit of its own beyond a hang guard) until the stream rendered.
    static void wait_for_frames(const EngineStatus& status, std::uint64_t frames) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (status.frames.load() < frames) {
            ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the stream does not run";
            std::this_thread::yield();
        }
    }

    TempFolder folder_;
    fs::path file_ = folder_.path() / "out.raw";
    ScopedEnvironmentVariable driver_{"SDL_AUDIODRIVER", "disk"};
    ScopedEnvironmentVariable file_name_{"SDL_DISKAUDIOFILE", file_.string()};
#ifndef _WIN32
    // As fast as the callback renders. Not on Windows, where SDL reads its variables into
    // one shared buffer: the delay, read after the file name, would overwrite that name.
    ScopedEnvironmentVariable delay_{"SDL_DISKAUDIODELAY", "0"};
#endif
    std::unique_ptr<AudioBackend> backend_;
};

TEST_F(SdlDiskOutput, DriverWithoutDefaultQueryListsAndOpensItsOneDevice) {
    const std::string device = "System audio output device";
    EXPECT_EQ(output_device_names(*backend_), std::vector<std::string>{device});
    EXPECT_EQ(default_output_device_name(*backend_), device);
    Result<AudioOutput> named = open_output_stream(*backend_, device, 512);
    ASSERT_TRUE(named) << named.error();
    EXPECT_EQ(named->device_name, device);
    // The disk driver reports no rate, channels or format; the backend took what SDL obtained.
    EXPECT_EQ(named->sample_rate, 48000u);
    EXPECT_EQ(named->channels, 2u);
    EXPECT_TRUE(named->fixed_buffer);
    named.value() = AudioOutput{};
    Result<AudioOutput> missing = open_output_stream(*backend_, std::string("Nope"), 512);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "the device Nope is not there");
}

TEST_F(SdlDiskOutput, BufferSizesSdlCannotTakeFallBackToTheDevicesOwn) {
    for (std::uint32_t frames : {0u, 65536u, 4000000000u}) {
        Result<AudioOutput> out = open_output_stream(*backend_, std::nullopt, frames);
        ASSERT_TRUE(out) << out.error();
        EXPECT_FALSE(out->fixed_buffer) << frames;
    }
    Result<AudioOutput> out = open_output_stream(*backend_, std::nullopt, 1024);
    ASSERT_TRUE(out) << out.error();
    EXPECT_TRUE(out->fixed_buffer);
}

TEST_F(SdlDiskOutput, PlayedHitsLandInTheFileAtTheirFrames) {
    constexpr std::size_t BUFFER = 512;
    {
        Result<AudioOutput> out = open_output_stream(*backend_, std::nullopt, BUFFER);
        ASSERT_TRUE(out) << out.error();
        ASSERT_EQ(out->sample_rate, 48000u);
        BankBuilder b;
        b.sound(0, {b.add({0.5f, -0.25f, 0.0f, 0.0f})});
        ASSERT_TRUE(out->commands.push_bank(b.build()));
        SongSnapshot song = one_section_song({{0, 0}, {0, 8}}, 2);
        song.sections[0].cells[4] = 1;  // a normal hit on step 4
        ASSERT_TRUE(out->commands.push_song(std::make_shared<const SongSnapshot>(song)));
        ASSERT_TRUE(out->commands.push(EngineCommand::play(0, PlayMode::Section, 0)));
        wait_for_frames(*out->status, 200000);
        EXPECT_GE(out->status->steps.load(), 3u);
        EXPECT_GE(out->status->callbacks.load(), 200000 / BUFFER);
    }  // the stream closes here and the file is complete

    std::ifstream in(file_, std::ios::binary);
    std::vector<float> samples;
    float value;
    while (in.read(reinterpret_cast<char*>(&value), sizeof value)) samples.push_back(value);
    ASSERT_GE(samples.size(), 2u * 200000);
    std::vector<std::pair<std::size_t, std::pair<float, float>>> hits;
    for (std::size_t f = 0; f < samples.size() / 2 && hits.size() < 3; ++f) {
        if (samples[2 * f] != 0.0f || samples[2 * f + 1] != 0.0f) {
            hits.push_back({f, {samples[2 * f], samples[2 * f + 1]}});
        }
    }
    ASSERT_EQ(hits.size(), 3u);
    const std::size_t start = hits[0].first;
    EXPECT_EQ(start % BUFFER, 0u);  // commands take effect at the start of a callback
    EXPECT_EQ(hits[0].second, std::make_pair(0.5f, -0.25f));
    EXPECT_EQ(hits[1].first, start + 24000);  // step 4 at 120 bpm
    EXPECT_EQ(hits[1].second, std::make_pair(0.5f * 0.6f, -0.25f * 0.6f));
    EXPECT_EQ(hits[2].first, start + 48000);  // step 8
    EXPECT_EQ(hits[2].second, std::make_pair(0.5f, -0.25f));
}

#ifndef _WIN32
// The scheduling policy of SDL's output thread ("SDLAudioP" and a number), or none.
std::optional<int> sdl_audio_thread_policy() {
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name.starts_with("SDLAudioP")) {
            return sched_getscheduler(std::atoi(task.path().filename().c_str())) & ~0x40000000;
        }
    }
    return std::nullopt;
}
#endif

// The disk driver writes as fast as the callback renders: as a real-time thread it would
// keep a processor from every other thread.
TEST_F(SdlDiskOutput, TheDiskDriversThreadStaysOffTheRealTimePolicy) {
#ifdef _WIN32
    GTEST_SKIP() << "Linux only: the kernel's real-time policy (no thread's scheduling is "
                    "changed on Windows)";
#else
    Result<AudioOutput> out = open_output_stream(*backend_, std::nullopt, 512);
    ASSERT_TRUE(out) << out.error();
    wait_for_frames(*out->status, 4096);  // past the first callbacks
    const std::optional<int> policy = sdl_audio_thread_policy();
    ASSERT_TRUE(policy);
    EXPECT_EQ(*policy, SCHED_OTHER);
#endif
}

TEST_F(SdlDiskOutput, RemovedDeviceCountsAsAStreamError) {
    Result<AudioOutput> out = open_output_stream(*backend_, std::nullopt, 512);
    ASSERT_TRUE(out) << out.error();
    testing::internal::CaptureStderr();
    // SDL posts this event when a device goes away; only the stream's own device counts.
    for (Uint32 id = 1; id < 64; ++id) {
        SDL_Event event{};
        event.type = SDL_AUDIODEVICEREMOVED;
        event.adevice.which = id;
        event.adevice.iscapture = 0;
        SDL_PushEvent(&event);
        SDL_PushEvent(&event);  // reported once
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "audio stream error: the audio device was removed\n");
    EXPECT_EQ(out->stream_errors->load(), 1u);
}

}  // namespace
