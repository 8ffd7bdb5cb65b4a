// Test helpers for the engine: an engine with both ring ends at hand, and small synthetic
// sample banks built by hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/engine.h"

// An engine driven directly, as the stream's callback would, plus the user-interface ends.
struct EngineRig {
    explicit EngineRig(std::uint32_t rate = 48000) {
        EngineRings rings = make_engine_rings();
        commands = std::move(rings.commands);
        retired = std::move(rings.retired);
        engine = std::make_unique<Engine>(rate, std::move(rings.engine_commands),
                                          std::move(rings.engine_retired), status);
    }

    void send(const EngineCommand& command) { ASSERT_TRUE(commands.push(command)); }
    void send_song(const SongSnapshot& song) {
        ASSERT_TRUE(commands.push_song(std::make_shared<const SongSnapshot>(song)));
    }
    void send_bank(std::shared_ptr<const SampleBank> bank) {
        ASSERT_TRUE(commands.push_bank(std::move(bank)));
    }

    // Renders `frames` stereo frames in calls of at most `block` frames.
    std::vector<float> render(std::size_t frames, std::size_t block = MAX_RENDER_FRAMES) {
        std::vector<float> out(2 * frames);
        for (std::size_t done = 0; done < frames;) {
            const std::size_t n = std::min(block, frames - done);
            engine->render(out.data() + 2 * done, 2 * n);
            done += n;
        }
        return out;
    }

    std::shared_ptr<EngineStatus> status = std::make_shared<EngineStatus>();
    CommandProducer commands;
    RetiredConsumer retired;
    std::unique_ptr<Engine> engine;
};

// A bank whose tracks each have one sound; `sample_of[t]` lists the samples of track t.
struct BankBuilder {
    std::size_t add(std::vector<float> interleaved) {
        bank.samples.push_back(std::move(interleaved));
        return bank.samples.size() - 1;
    }
    std::size_t add_constant(std::size_t frames, float left, float right) {
        std::vector<float> s;
        for (std::size_t i = 0; i < frames; ++i) {
            s.push_back(left);
            s.push_back(right);
        }
        return add(std::move(s));
    }
    // One frame of `value` on both channels, then silence.
    std::size_t add_impulse(float value, std::size_t frames = 1) {
        std::vector<float> s(2 * frames, 0.0f);
        s[0] = s[1] = value;
        return add(std::move(s));
    }
    BankBuilder& sound(std::size_t track, std::vector<std::size_t> samples) {
        bank.tracks[track].push_back(std::move(samples));
        return *this;
    }
    std::shared_ptr<const SampleBank> build(std::uint32_t rate = 48000) {
        bank.sample_rate = rate;
        return std::make_shared<const SampleBank>(bank);
    }

    SampleBank bank{{}, std::vector<std::vector<std::vector<std::size_t>>>(TRACK_COUNT), 0};
};

// Every track plays one impulse whose height tells the track: (t + 1) / 16.
inline std::shared_ptr<const SampleBank> impulse_bank(std::uint32_t rate = 48000) {
    BankBuilder b;
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        b.sound(t, {b.add_impulse(static_cast<float>(t + 1) / 16.0f)});
    }
    return b.build(rate);
}

inline SongSnapshot one_section_song(std::vector<std::pair<std::size_t, std::size_t>> hits,
                                     std::uint8_t value = 2, float tempo = 120.0f,
                                     float swing = 50.0f) {
    SongSnapshot song;
    for (auto [track, step] : hits) song.sections[0].cells[track * STEP_COUNT + step] = value;
    song.tempo = tempo;
    song.swing = swing;
    return song;
}

// Frames whose left sample is not 0.
inline std::vector<std::size_t> onsets(const std::vector<float>& stereo) {
    std::vector<std::size_t> out;
    for (std::size_t f = 0; f < stereo.size() / 2; ++f) {
        if (stereo[2 * f] != 0.0f) out.push_back(f);
    }
    return out;
}

inline std::uint32_t steps_word(std::uint32_t section, std::uint32_t bar, std::uint32_t step) {
    return PlayPosition::at_step(section, bar, step).pack();
}
