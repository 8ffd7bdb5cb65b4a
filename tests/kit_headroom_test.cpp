// The built-in kit played by the engine: both built-in songs, at their own track volumes and
// the default master, must never reach the output's clamp. Sample levels alone cannot show
// this; only the real mix of overlapping hits can.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "audio/engine.h"
#include "audio/kitdata.h"
#include "engine_rig.h"
#include "model/library.h"
#include "model/model.h"

namespace {

struct Loudest {
    float peak = 0.0f;
    std::size_t at_clamp = 0;  // output samples at full scale
    double seconds = 0.0;      // length of the render
};

// Plays `song` once through in song mode, as the window would send it, and keeps rendering
// until every voice has died away.
Loudest play_through(const Song& song, std::shared_ptr<const SampleBank> bank) {
    EngineRig rig(bank->sample_rate);
    rig.send_bank(std::move(bank));
    rig.send_song(make_song_snapshot(song));
    TrackSettings tracks{};
    for (std::size_t k = 0; k < TRACK_COUNT; ++k) {
        tracks[k].sound = static_cast<std::uint8_t>(song.tracks[k].sound);
        tracks[k].gain = gain_curve(song.tracks[k].volume);
    }
    rig.send(EngineCommand::set_tracks(tracks));
    rig.send(EngineCommand::set_master(gain_curve(Settings{}.master)));
    rig.send(EngineCommand::play(0, PlayMode::Song, 0));

    Loudest loudest;
    const auto rate = static_cast<std::size_t>(rig.engine->sample_rate);
    const std::size_t block = 4096;
    std::size_t frames = 0, after_end = 0;
    const std::size_t tail = 6 * rate;     // the longest sample rings for about 5 s
    const std::size_t limit = 600 * rate;  // a song that never ends is a failure too
    while (after_end < tail && frames < limit) {
        const std::vector<float> out = rig.render(block);
        for (float x : out) {
            loudest.peak = std::max(loudest.peak, std::abs(x));
            if (std::abs(x) >= 1.0f) ++loudest.at_clamp;
        }
        frames += block;
        if (after_end > 0 || rig.status->take_song_ended()) after_end += block;
    }
    EXPECT_LT(frames, limit) << "the song did not end";
    loudest.seconds = static_cast<double>(frames) / static_cast<double>(rate);
    return loudest;
}

TEST(KitHeadroom, BuiltInSongsStayBelowFullScaleAtDefaultSettings) {
    // The kit's own rate and a common device rate that resamples every file.
    for (std::uint32_t rate : {48000u, 44100u}) {
        KitProgress progress{0};
        KitLoadResult loaded = load_kit(rate, progress);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        auto bank = std::make_shared<const SampleBank>(std::move(loaded.value()));
        for (const Song& song : builtin_songs()) {
            SCOPED_TRACE(song.name + " at " + std::to_string(rate) + " Hz");
            const Loudest loudest = play_through(song, bank);
            EXPECT_GT(loudest.seconds, 50.0);
            EXPECT_EQ(loudest.at_clamp, 0u);
            EXPECT_LT(loudest.peak, 1.0f);
            // Loud enough to be a real test of the mix, not a silent render.
            EXPECT_GT(loudest.peak, 0.5f);
            std::printf("%s at %u Hz: peak %.2f dBFS over %.0f s\n", song.name.c_str(), rate,
                        20.0 * std::log10(loudest.peak), loudest.seconds);
        }
    }
}

}  // namespace
