// The user-interface thread and a rendering thread working at the same time on one engine,
// sharing only the rings and the status block (run under ThreadSanitizer by the test
// command), and every handle released on the user-interface thread in the end.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "audio/audio_output.h"
#include "engine_rig.h"

namespace {

TEST(EngineThreads, CommandsStatusAndReturnedHandlesCrossThreadsSafely) {
    EngineRig rig;
    std::atomic<bool> interface_done{false};
    std::thread audio([&] {
        std::vector<std::int16_t> buffer(2 * 300);
        while (!interface_done.load()) {
            write_output_i16(*rig.engine, buffer.data(), buffer.size(), 2);
        }
        // Whatever the scheduler did, the last commands are applied and played.
        for (int i = 0; i < 100; ++i)
            write_output_i16(*rig.engine, buffer.data(), buffer.size(), 2);
    });

    std::vector<std::weak_ptr<const SongSnapshot>> songs;
    std::vector<std::weak_ptr<const SampleBank>> banks;
    std::uint32_t seen_hits = 0;
    for (int i = 0; i < 3000; ++i) {
        switch (i % 8) {
            case 0: {
                auto song = std::make_shared<const SongSnapshot>(
                    one_section_song({{0, 0}, {3, 2}, {4, 6}}, 2, 400.0f, 60.0f));
                songs.push_back(song);
                rig.commands.push_song(std::move(song));
                break;
            }
            case 1:
                if (i % 64 == 1) {
                    auto bank = impulse_bank();
                    banks.push_back(bank);
                    rig.commands.push_bank(std::move(bank));
                }
                break;
            case 2:
                rig.commands.push(EngineCommand::audition(i % 12, i % 3 == 0, false));
                break;
            case 3:
                rig.commands.push(EngineCommand::play(i % 3, PlayMode::Song, 0));
                break;
            case 4:
                rig.commands.push(EngineCommand::queue_section(i % 5));
                break;
            case 5:
                rig.commands.push(EngineCommand::set_master(0.5f));
                break;
            case 6:
                rig.commands.push(EngineCommand::set_mute(static_cast<std::uint16_t>(i)));
                break;
            default:
                rig.commands.push(EngineCommand::stop());
                break;
        }
        rig.retired.release_all();
        (void)rig.status->position.load();
        (void)rig.status->queued_section.load();
        EXPECT_LE(rig.status->take_peak_left(), 1.0f);
        seen_hits |= rig.status->take_hits();
        rig.status->take_song_ended();
    }
    interface_done = true;
    audio.join();

    seen_hits |= rig.status->take_hits();
    EXPECT_NE(seen_hits, 0u);
    EXPECT_GE(rig.status->callbacks.load(), 100u);
    rig.engine.reset();                // the stream has stopped: the engine's own handles go here
    rig.commands = CommandProducer{};  // and what still waited in the command ring
    rig.retired.release_all();
    for (const auto& song : songs) EXPECT_TRUE(song.expired());
    for (const auto& bank : banks) EXPECT_TRUE(bank.expired());
}

}  // namespace
