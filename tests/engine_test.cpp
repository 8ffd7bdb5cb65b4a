// The engine on its own: rings and status, the sequencer's clock, count-in, sections and
// song play, and the voices with round robin, choke, gains, masks and the master stage.
#include "audio/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "engine_rig.h"

namespace {

// ---- Rings and status -------------------------------------------------------

TEST(EngineRings, CommandRingHolds1024AndRefusesHandlesWithoutABox) {
    // make_engine_rings yields both ends of each ring at once. The test pushes through the
    // user-interface ends only, so nothing is ever popped and the capacity shows directly.
    EngineRings rings = make_engine_rings();
    // COMMAND_RING_CAPACITY pushes must all succeed. The count of waiting records afterwards pins
    // that capacity at 1024 exactly, with no slot kept back.
    for (std::size_t i = 0; i < COMMAND_RING_CAPACITY; ++i) {
        ASSERT_TRUE(rings.commands.push(EngineCommand::set_master(0.5f)));
    }
    EXPECT_EQ(rings.commands.waiting(), 1024u);
    // The 1025th push is refused rather than overwriting the oldest record, so a full ring never
    // loses a command that was already accepted.
    EXPECT_FALSE(rings.commands.push(EngineCommand::stop()));

    // A full ring drops a snapshot and releases its reference on this thread.
    auto song = std::make_shared<const SongSnapshot>();
    // The refused push_song must not keep the snapshot. A use_count of 1 shows the ring took no
    // reference, so the snapshot is freed on the pushing thread and not on the rendering one.
    EXPECT_FALSE(rings.commands.push_song(song));
    EXPECT_EQ(song.use_count(), 1);

    // A SetSong command built by hand carries no song handle. The fresh ring (`other`) refuses it
    // although it is empty, as it refuses a null snapshot, so songs enter only through push_song
    // with a real object.
    EngineCommand fake_song;
    fake_song.kind = EngineCommandKind::SetSong;
    EngineRings other = make_engine_rings();
    EXPECT_FALSE(other.commands.push(fake_song));
    EXPECT_FALSE(other.commands.push_song(nullptr));
}

// Handles still queued when the rings are destroyed must be released. While queued, the song's
// use_count is 2: the test's copy and the ring's.
TEST(EngineRings, HandlesLeftInDroppedRingsAreReleased) {
    auto song = std::make_shared<const SongSnapshot>();
    auto bank = impulse_bank();
    {
        EngineRings rings = make_engine_rings();
        ASSERT_TRUE(rings.commands.push_song(song));
        ASSERT_TRUE(rings.commands.push_bank(bank));
        EXPECT_EQ(song.use_count(), 2);
    }
    // After the scope closes, both counts fall back to 1, so destroying the rings dropped the
    // references they held.
    EXPECT_EQ(song.use_count(), 1);
    EXPECT_EQ(bank.use_count(), 1);
}

// A fresh status reads -1 for "no section queued" and 0 for the stopped position word. raise_peak
// keeps the larger value, so 0.25 then 0.125 leaves 0.25. The take_ readers return the value and
// reset it to 0, as the second read shows.
TEST(EngineStatus, StartsEmptyAndTakesByExchange) {
    EngineStatus status;
    EXPECT_EQ(status.queued_section.load(), -1);
    EXPECT_EQ(status.position.load(), 0u);
    raise_peak(status.peak_left, 0.25f);
    raise_peak(status.peak_left, 0.125f);
    EXPECT_EQ(status.take_peak_left(), 0.25f);
    EXPECT_EQ(status.take_peak_left(), 0.0f);
    status.hits = 5;
    EXPECT_EQ(status.take_hits(), 5u);
    EXPECT_EQ(status.hits.load(), 0u);
}

TEST(EngineMessages, ReplacedSongsAndBanksComeBackThroughTheReturnRing) {
    EngineRig rig;
    // The engine starts with a song of its own and no bank. This pointer is kept to recognise that
    // default song when it comes back.
    const SongSnapshot* first_default = rig.engine->song;
    auto song = std::make_shared<const SongSnapshot>(one_section_song({{0, 0}}));
    auto bank_a = impulse_bank();
    auto bank_b = impulse_bank();
    ASSERT_TRUE(rig.commands.push_song(song));
    ASSERT_TRUE(rig.commands.push_bank(bank_a));
    ASSERT_TRUE(rig.commands.push_bank(bank_b));
    // Commands are taken inside render, in push order. Sixteen frames are enough for all three to
    // be applied.
    rig.render(16);
    EXPECT_EQ(rig.engine->song, song.get());
    EXPECT_EQ(rig.engine->bank, bank_b.get());

    // The return ring keeps the order of replacement. The default song was replaced first, then
    // bank_a by bank_b. No bank preceded bank_a, so that push retired nothing.
    auto item = rig.retired.pop();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind, RetiredKind::Song);
    EXPECT_EQ(item->song.get(), first_default);
    item = rig.retired.pop();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind, RetiredKind::Bank);
    EXPECT_EQ(item->bank, bank_a);
    EXPECT_FALSE(rig.retired.pop());  // the first bank replaced nothing
}

TEST(EngineMessages, FullReturnRingKeepsReplacedObjectsAndHandsThemBackLater) {
    EngineRig rig;
    std::vector<std::shared_ptr<const SongSnapshot>> songs;
    // Each song stays referenced from `songs`, so use_count later shows whether the engine still
    // holds it.
    for (int i = 0; i < 300; ++i) {
        songs.push_back(std::make_shared<const SongSnapshot>(one_section_song({{0, 0}})));
        ASSERT_TRUE(rig.commands.push_song(songs.back()));
    }
    rig.send(EngineCommand::play(0, PlayMode::Section, 0));
    rig.render(64);
    // 300 replacements: the default and 299 of ours; 256 fit, 44 wait in the engine.
    EXPECT_EQ(rig.retired.waiting(), RETURN_RING_CAPACITY);
    EXPECT_EQ(rig.engine->waiting_count, 44u);
    EXPECT_EQ(rig.status->steps.load(), 1u);  // playback went on
    EXPECT_EQ(songs[270].use_count(), 2);     // kept, not released

    // Draining the full return ring and rendering again lets the engine move its 44 waiting
    // objects into the freed slots, as the second loop collects them.
    std::vector<const SongSnapshot*> returned;
    while (auto item = rig.retired.pop()) returned.push_back(item->song.get());
    rig.render(64);
    while (auto item = rig.retired.pop()) returned.push_back(item->song.get());
    // 300 items come back in replacement order: the default first, then songs 0 to 298. Song 299
    // is the current song and is not returned.
    ASSERT_EQ(returned.size(), 300u);
    for (int i = 0; i < 299; ++i) EXPECT_EQ(returned[i + 1], songs[i].get()) << i;
    EXPECT_EQ(rig.engine->waiting_count, 0u);
    // Song 299 is left out because the engine still plays it; every replaced song is back to the
    // test's single reference once its popped item is destroyed.
    for (int i = 0; i < 299; ++i) EXPECT_EQ(songs[i].use_count(), 1) << i;
}

TEST(EngineMessages, QueueSectionPublishesAndCancelsEvenWhileStopped) {
    EngineRig rig;
    // Queueing works while stopped. The status publishes the section at once, and pending_jump
    // stores it for the next bar end.
    rig.send(EngineCommand::queue_section(3));
    rig.render(1);
    EXPECT_EQ(rig.status->queued_section.load(), 3);
    EXPECT_EQ(rig.engine->pending_jump, 3u);
    // An empty section cancels the queue. The status goes back to -1 and pending_jump becomes
    // empty.
    rig.send(EngineCommand::queue_section(std::nullopt));
    rig.render(1);
    EXPECT_EQ(rig.status->queued_section.load(), -1);
    EXPECT_FALSE(rig.engine->pending_jump);
}

TEST(EngineMessages, AuditionOfTrackTenOrAboveChangesNothing) {
    EngineRig rig;
    rig.send_bank(impulse_bank());
    // Track 10 is one past the last track, and ~0ull is the largest 64-bit value. Both must be
    // ignored, not wrapped onto a valid track.
    rig.send(EngineCommand::audition(10, true, true));
    rig.send(EngineCommand::audition(~0ull, true, true));
    const auto out = rig.render(8);
    EXPECT_TRUE(onsets(out).empty());
    EXPECT_EQ(rig.status->hits.load(), 0u);
    // The engine's stamp stays 0, so no voice was started and no hit bit was set.
    EXPECT_EQ(rig.engine->stamp, 0u);
}

TEST(EngineMessages, PlayPublishesItsPositionWord) {
    EngineRig rig;
    rig.send(EngineCommand::play(0, PlayMode::Section, 0));
    rig.render(1);
    // play with 0 count-in bars starts on section 0, bar 0, step 0 at once.
    EXPECT_EQ(rig.status->position.load(), steps_word(0, 0, 0));
    rig.send(EngineCommand::play(1, PlayMode::Section, 0));
    rig.render(1);
    // One count-in bar publishes a count-in word whose low byte holds the number of beats, 4, and
    // whose beat index is 0.
    EXPECT_EQ(rig.status->position.load(), POSITION_COUNT_IN | 4u);
    rig.send(EngineCommand::play(9, PlayMode::Section, 0));  // the engine takes at most 4 bars
    rig.render(1);
    // Nine bars are cut to four, and 4 bars of 4 beats give 16 in the low byte.
    EXPECT_EQ(rig.status->position.load(), POSITION_COUNT_IN | 16u);
    rig.send(EngineCommand::stop());
    rig.render(1);
    EXPECT_EQ(rig.status->position.load(), 0u);
}

// ---- Clock -------------------------------------------------------------------

struct SwingCase {
    // The swing of the song and the frames where its four hits on steps 0 to 3 are expected.
    float swing;
    std::vector<std::size_t> onsets;
};

// At 48000 Hz and 120 bpm a step is 48000 * 15 / 120 = 6000 frames. With swing 75, odd steps are
// delayed by (75 - 50) / 50 of a step, 3000 frames, so step 1 lands at 9000 and step 3 at 21000.
// Swing 40 sounds like 50.
TEST(EngineClock, StepsAndSwingAt48000And120) {
    const SwingCase cases[] = {
        {50.0f, {0, 6000, 12000, 18000}},
        {40.0f, {0, 6000, 12000, 18000}},
        {75.0f, {0, 9000, 12000, 21000}},
        {100.0f, {0, 11400, 12000, 23400}},  // the delay stops at 0.9 of a step
    };
    for (const SwingCase& c : cases) {
        // Blocks of 8192, 777 and 1 frames must give the same onsets, so a step's frame cannot
        // depend on where a render call starts.
        for (std::size_t block : {std::size_t{8192}, std::size_t{777}, std::size_t{1}}) {
            EngineRig rig;
            rig.send_bank(impulse_bank());
            rig.send_song(one_section_song({{0, 0}, {0, 1}, {0, 2}, {0, 3}}, 2, 120.0f, c.swing));
            rig.send(EngineCommand::play(0, PlayMode::Section, 0));
            EXPECT_EQ(onsets(rig.render(24000, block)), c.onsets)
                << "swing " << c.swing << " block " << block;
            // 24000 frames cover frames 0 to 23999. Step 4 falls on frame 24000 and has not fired,
            // so exactly four steps counted.
            EXPECT_EQ(rig.status->steps.load(), 4u);
        }
    }
}

TEST(EngineClock, TempoIsLimitedTo20Through400) {
    // A step lasts 48000 * 15 / tempo frames. Tempo 20 gives 36000 and 400 gives 1800; 10 and NaN
    // act as 20, and 1000 as 400.
    const std::pair<float, std::size_t> cases[] = {
        {10.0f, 36000}, {20.0f, 36000}, {1000.0f, 1800}, {400.0f, 1800}, {NAN, 36000}};
    for (auto [tempo, step] : cases) {
        EngineRig rig;
        rig.send_bank(impulse_bank());
        rig.send_song(one_section_song({{0, 0}, {0, 1}}, 2, tempo));
        rig.send(EngineCommand::play(0, PlayMode::Section, 0));
        // Ten extra frames let the second hit, at exactly one step, be rendered and seen.
        EXPECT_EQ(onsets(rig.render(step + 10)), (std::vector<std::size_t>{0, step})) << tempo;
    }
}

// Frames where a sound starts: not silent, after a silent frame (or at the start).
std::vector<std::size_t> starts(const std::vector<float>& stereo) {
    std::vector<std::size_t> out;
    for (std::size_t f = 0; f < stereo.size() / 2; ++f) {
        // A frame counts only when its left sample is non-zero and the previous frame's left
        // sample, two floats back, is zero. A click that lasts many frames therefore gives one
        // start, where onsets would list every frame.
        if (stereo[2 * f] != 0.0f && (f == 0 || stereo[2 * f - 2] == 0.0f)) out.push_back(f);
    }
    return out;
}

// One case: every step of section 0 plays at `tempo` and `swing` until frame `at`, where a song
// with `new_tempo` and `new_swing` replaces it. The first `frames` frames must show `onsets`.
struct TempoChange {
    const char* name;
    std::uint32_t rate;
    float tempo;
    float swing;
    std::size_t at;  // frame of the change, between two render calls
    float new_tempo;
    float new_swing;
    std::size_t frames;
    std::vector<std::size_t> onsets;  // one accented hit on every step
};

// A new tempo or swing acts from the next step: the step that is sounding keeps its length
// and its swing delay, so no step is skipped or fired twice.
TEST(EngineClock, TempoAndSwingChangesWhilePlayingActFromTheNextStep) {
    // Traced for the first case: at 60 bpm a step is 12000 frames, so step 1 runs from 12000 to
    // 24000. The change at 18000 leaves it whole, and 240 bpm steps of 3000 frames follow at
    // 24000, 27000, 30000 and 33000.
    const TempoChange cases[] = {
        {"60 to 240 in step 1",
         48000,
         60,
         50,
         18000,
         240,
         50,
         34000,
         {0, 12000, 24000, 27000, 30000, 33000}},
        {"240 to 60 in step 1", 48000, 240, 50, 4500, 60, 50, 31000, {0, 3000, 6000, 18000, 30000}},
        {"20 to 400", 48000, 20, 50, 40000, 400, 50, 76000, {0, 36000, 72000, 73800, 75600}},
        {"400 to 20", 48000, 400, 50, 2700, 20, 50, 76000, {0, 1800, 3600, 39600, 75600}},
        {"10 to 1000 play as 20 to 400",
         48000,
         10,
         50,
         40000,
         1000,
         50,
         76000,
         {0, 36000, 72000, 73800, 75600}},
        {"swing up before an odd step fires",
         48000,
         120,
         75,
         7000,
         120,
         100,
         24000,
         {0, 9000, 12000, 23400}},
        {"swing down before an odd step fires",
         48000,
         120,
         75,
         7000,
         120,
         50,
         19000,
         {0, 9000, 12000, 18000}},
        {"swing up after an odd step fired",
         48000,
         120,
         50,
         7000,
         120,
         100,
         24000,
         {0, 6000, 12000, 23400}},
        {"tempo up while an odd step waits for its swing",
         48000,
         120,
         75,
         7000,
         240,
         75,
         18500,
         {0, 9000, 12000, 16500, 18000}},
        {"400 to 20 with the largest swing",
         48000,
         400,
         100,
         2000,
         20,
         100,
         72100,
         {0, 3420, 3600, 72000}},
        // Steps of 5378.05 and then 6819.59 frames: the fractions stay in the timer.
        {"123 to 97 at 44100",
         44100,
         123,
         50,
         12000,
         97,
         50,
         30000,
         {0, 5379, 10757, 16135, 22954, 29774}},
    };
    // Track 0 on every step, so each step leaves exactly one onset and missing or doubled steps
    // show as wrong frames.
    std::vector<std::pair<std::size_t, std::size_t>> every_step;
    for (std::size_t s = 0; s < STEP_COUNT; ++s) every_step.push_back({0, s});
    for (const TempoChange& c : cases) {
        for (std::size_t block : {std::size_t{8192}, std::size_t{441}, std::size_t{1}}) {
            EngineRig rig(c.rate);
            rig.send_bank(impulse_bank(c.rate));
            rig.send_song(one_section_song(every_step, 2, c.tempo, c.swing));
            rig.send(EngineCommand::play(0, PlayMode::Section, 0));
            // The song is replaced between two render calls, so the change takes effect at frame
            // `at` whatever the block size.
            std::vector<float> out = rig.render(c.at, block);
            rig.send_song(one_section_song(every_step, 2, c.new_tempo, c.new_swing));
            const std::vector<float> rest = rig.render(c.frames - c.at, block);
            out.insert(out.end(), rest.begin(), rest.end());
            EXPECT_EQ(onsets(out), c.onsets) << c.name << ", block " << block;
            // As many steps counted as onsets heard means no step fired silently or twice.
            EXPECT_EQ(rig.status->steps.load(), c.onsets.size()) << c.name << ", block " << block;
        }
    }
}

// The count-in beat keeps the tempo it started with, like a step.
TEST(EngineClock, TempoChangeDuringTheCountInActsFromTheNextBeat) {
    // A count-in beat is four steps. At 60 bpm it lasts 48000 frames, so changing to 240 at frame
    // 24000 keeps beat 0 whole, and the next beats last 12000 frames: 48000, 60000, 72000, then
    // step 0 at 84000.
    struct Case {
        float tempo;
        std::size_t at;
        float new_tempo;
        std::vector<std::size_t> starts;  // four clicks, then step 0
    };
    const Case cases[] = {
        {60, 24000, 240, {0, 48000, 60000, 72000, 84000}},
        {240, 6000, 60, {0, 12000, 60000, 108000, 156000}},
        {20, 100000, 400, {0, 144000, 151200, 158400, 165600}},
        {400, 3000, 20, {0, 7200, 151200, 295200, 439200}},
    };
    for (const Case& c : cases) {
        EngineRig rig;
        rig.send_bank(impulse_bank());
        rig.send_song(one_section_song({{0, 0}}, 2, c.tempo));
        rig.send(EngineCommand::play(1, PlayMode::Section, 0));
        // Blocks of 1000 frames end exactly at each case's `at`, so the song change falls between
        // calls at that frame.
        std::vector<float> out = rig.render(c.at, 1000);
        rig.send_song(one_section_song({{0, 0}}, 2, c.new_tempo));
        const std::vector<float> rest = rig.render(c.starts.back() + 10 - c.at, 1000);
        out.insert(out.end(), rest.begin(), rest.end());
        EXPECT_EQ(starts(out), c.starts) << c.tempo << " to " << c.new_tempo;
        // The last start is step 0's accented impulse on track 0, height 1/16 in impulse_bank, and
        // not a count-in click.
        EXPECT_EQ(out[2 * c.starts.back()], 1.0f / 16.0f);
        EXPECT_EQ(rig.status->steps.load(), 1u);
    }
}

// Tempo and swing jump between the extremes every few thousand frames, in the middle of
// steps: every step fires exactly once (one accented impulse, never two in one frame) and
// never closer to the previous one than a tenth of the shortest step.
TEST(EngineClock, NoStepIsSkippedOrDoubledWhileTempoAndSwingJump) {
    std::vector<std::pair<std::size_t, std::size_t>> every_step;
    for (std::size_t s = 0; s < STEP_COUNT; ++s) every_step.push_back({0, s});
    // 1000 and 0 lie outside the 20 to 400 range and test the limits while jumping; swing 0 tests
    // the lower side.
    const float tempos[] = {20, 400, 37.5f, 400, 250, 20, 1000, 0};
    const float swings[] = {50, 100, 75, 0, 90, 100, 50, 63};
    EngineRig rig;
    rig.send_bank(impulse_bank());
    rig.send(EngineCommand::play(0, PlayMode::Section, 0));
    std::vector<float> out;
    for (std::size_t k = 0; k < 64; ++k) {
        rig.send_song(one_section_song(every_step, 2, tempos[k % 8], swings[(k * 3) % 8]));
        // Segments of 1000 to 9999 frames, (k * 2713) % 9000 above 1000, each rendered in calls of
        // 700, so changes land at many points inside steps.
        const auto part = rig.render(1000 + (k * 2713) % 9000, 700);
        out.insert(out.end(), part.begin(), part.end());
    }
    const std::vector<std::size_t> hits = onsets(out);
    ASSERT_GT(hits.size(), 20u);
    EXPECT_EQ(rig.status->steps.load(), hits.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
        // Only track 0 is accented on every step. A value other than 1/16 would mean two impulses
        // summed in one frame, or a wrong hit.
        ASSERT_EQ(out[2 * hits[i]], 1.0f / 16.0f) << "onset " << i << " at " << hits[i];
        if (i > 0) {
            // 180 frames is a tenth of 1800, the step length at the 400 bpm limit.
            ASSERT_GE(hits[i] - hits[i - 1], 180u) << "onset " << i << " at " << hits[i];
        }
    }
}

TEST(EngineClock, EventsLandOnTheFirstWholeFrameWithoutDrift) {
    EngineRig rig(44100);
    rig.send_bank(impulse_bank(44100));
    std::vector<std::pair<std::size_t, std::size_t>> every_step;
    for (std::size_t s = 0; s < STEP_COUNT; ++s) every_step.push_back({0, s});
    rig.send_song(one_section_song(every_step, 2, 123.0f));
    rig.send(EngineCommand::play(0, PlayMode::Section, 0));
    // Onset k should be at ceil(k * step), computed afresh for each k. Step 1 at 5378.05 lands on
    // 5379 and step 2 at 10756.10 on 10757, with no error carried from step to step.
    const double step = 44100.0 * 15.0 / 123.0;  // 5378.05 frames
    std::vector<std::size_t> expected;
    // Up to step 40: step 41 falls exactly on a whole frame, where rounding may go either way.
    for (int k = 0; k <= 40; ++k) expected.push_back(static_cast<std::size_t>(std::ceil(k * step)));
    EXPECT_EQ(onsets(rig.render(expected.back() + 1, 1000)), expected);
}

// The click as the engine computes it: f64 phase, f32 amplitude with a per-frame decay.
std::vector<float> expected_click(double frequency, float amplitude, double rate) {
    std::vector<float> out;
    // Starting at a phase of pi/2 makes the first sample sin(pi/2) * amplitude, the full
    // amplitude.
    double phase = std::numbers::pi / 2.0;
    const double phase_step = 2.0 * std::numbers::pi * frequency / rate;
    // Per-frame factor exp(-1 / (rate * 0.008)), so the amplitude falls to 1/e after 8 ms, 384
    // frames at 48000 Hz.
    const float decay = static_cast<float>(std::exp(-1.0 / (rate * 0.008)));
    // The click lasts 0.04 s, 1920 frames at 48000 Hz, as the test below asserts.
    for (int i = 0; i < static_cast<int>(rate * 0.04); ++i) {
        out.push_back(static_cast<float>(std::sin(phase)) * amplitude);
        phase += phase_step;
        amplitude *= decay;
    }
    return out;
}

TEST(EngineClock, CountInOfOneBarClicksFourTimesThenPlays) {
    EngineRig rig;
    rig.send_bank(impulse_bank());
    rig.send_song(one_section_song({{0, 0}}));
    rig.send(EngineCommand::play(1, PlayMode::Section, 0));
    std::vector<std::pair<std::size_t, std::uint32_t>> words;
    std::vector<float> out;
    // One frame per render call, so the frame where each position word changes is recorded
    // exactly. Frames 0 to 96000 reach the first step.
    for (std::size_t f = 0; f <= 96000; ++f) {
        const auto frame = rig.render(1);
        out.insert(out.end(), frame.begin(), frame.end());
        const std::uint32_t word = rig.status->position.load();
        if (words.empty() || words.back().second != word) words.push_back({f, word});
    }
    // Beats come 24000 frames apart, four steps of 6000. The beat index sits in the second byte
    // and the beat count, 4, in the low byte, as counting_in packs them in the PlayPosition test.
    const std::vector<std::pair<std::size_t, std::uint32_t>> expected_words = {
        {0, 0x40000004u},
        {24000, 0x40000104u},
        {48000, 0x40000204u},
        {72000, 0x40000304u},
        {96000, steps_word(0, 0, 0)}};
    EXPECT_EQ(words, expected_words);

    // The first beat clicks higher and louder, at 1500 Hz and 0.42, than the other three, at 1000
    // Hz and 0.3.
    const auto first = expected_click(1500.0, 0.42f, 48000.0);
    const auto other = expected_click(1000.0, 0.3f, 48000.0);
    ASSERT_EQ(first.size(), 1920u);
    for (std::size_t beat = 0; beat < 4; ++beat) {
        const auto& click = beat == 0 ? first : other;
        for (std::size_t i = 0; i < 24000; ++i) {
            // After its 1920 click frames each beat must be exactly silent until the next one.
            const float want = i < click.size() ? click[i] : 0.0f;
            ASSERT_EQ(out[2 * (beat * 24000 + i)], want) << "beat " << beat << " frame " << i;
        }
    }
    EXPECT_EQ(out[2 * 96000], 1.0f / 16.0f);  // the first step, four beats after the first click
    EXPECT_EQ(rig.status->steps.load(), 1u);
}

TEST(EngineClock, StopDuringTheCountInSilencesTheClickAtOnce) {
    EngineRig rig;
    // Two count-in bars and no bank, so the only sound is the click. Frame 99 falls inside the
    // first click.
    rig.send(EngineCommand::play(2, PlayMode::Section, 0));
    const auto before = rig.render(100);
    EXPECT_NE(before[2 * 99], 0.0f);
    rig.send(EngineCommand::stop());
    const auto after = rig.render(100);
    EXPECT_TRUE(onsets(after).empty());
    // Stop clears the position word, ends playback and puts the sequencer back in its steps phase,
    // so a later play does not resume mid count-in.
    EXPECT_EQ(rig.status->position.load(), 0u);
    EXPECT_FALSE(rig.engine->playing);
    EXPECT_EQ(rig.engine->phase, SequencerPhase::Steps);
}

// Each section gets the given bar count and one accent on track 0, step 0, so each section start
// is audible.
SongSnapshot sections_song(std::vector<std::uint8_t> bars) {
    SongSnapshot song;
    song.sections.assign(bars.size(), SnapshotSection{});
    for (std::size_t i = 0; i < bars.size(); ++i) {
        song.sections[i].bars = bars[i];
        song.sections[i].cells[0] = 2;  // track 0, step 0
    }
    return song;
}

constexpr std::size_t BAR = 96000;  // 16 steps of 6000 frames at 48000 Hz and 120 bpm

TEST(EngineClock, PlayBeyondTheLastSectionStartsTheLastSection) {
    EngineRig rig;
    rig.send_song(sections_song({1, 1, 1}));
    // Starting section 7 of a three-section song plays section 2, the last.
    rig.send(EngineCommand::play(0, PlayMode::Section, 7));
    rig.render(1);
    EXPECT_EQ(rig.status->position.load(), steps_word(2, 0, 0));
}

TEST(EngineClock, QueuedSectionDuringCountInJumpsAfterTheFirstPlayedBarAndLoops) {
    EngineRig rig;
    rig.send_song(sections_song({1, 1}));
    rig.send(EngineCommand::play(1, PlayMode::Section, 0));
    // Ten frames into the one-bar count-in, which lasts four beats of 24000 = 96000 frames, one
    // BAR.
    rig.render(10);
    rig.send(EngineCommand::queue_section(1));
    rig.render(BAR - 10);  // still counting in
    EXPECT_EQ(rig.status->queued_section.load(), 1);
    // Frame 96000 is the first played step. The jump is still queued and waits for this bar to
    // end.
    rig.render(1);  // the first played bar: section 0
    EXPECT_EQ(rig.status->position.load(), steps_word(0, 0, 0));
    rig.render(BAR);
    EXPECT_EQ(rig.status->position.load(), steps_word(1, 0, 0));
    EXPECT_EQ(rig.status->queued_section.load(), -1);
    // The queue is cleared once taken, so in Section mode section 1 repeats and does not return to
    // section 0.
    rig.render(BAR);  // Section mode: the new section loops
    EXPECT_EQ(rig.status->position.load(), steps_word(1, 0, 0));
}

TEST(EngineClock, QueuedSectionBeyondTheSongJumpsToTheLastSection) {
    EngineRig rig;
    rig.send_song(sections_song({1, 1, 1}));
    rig.send(EngineCommand::play(0, PlayMode::Section, 0));
    // The status shows 99 as asked; only the jump itself is limited to the last section.
    rig.send(EngineCommand::queue_section(99));
    rig.render(1);
    EXPECT_EQ(rig.status->queued_section.load(), 99);
    rig.render(BAR);
    EXPECT_EQ(rig.status->position.load(), steps_word(2, 0, 0));
}

TEST(EngineClock, SongModePlaysSectionsWithTheirBarsThenStops) {
    EngineRig rig;
    BankBuilder b;
    // A 20000-frame constant sample keeps sounding past the song's end, so a ringing tail can be
    // checked.
    b.sound(0, {b.add_constant(20000, 0.5f, 0.5f)});
    rig.send_bank(b.build());
    SongSnapshot song = sections_song({0, 2});  // bars 0 plays as 1
    song.sections[1].cells[0] = 0;
    song.sections[1].cells[15] = 1;  // track 0, step 15
    rig.send_song(song);
    rig.send(EngineCommand::play(0, PlayMode::Song, 0));
    // Section 0 counts as one bar, so frame BAR is section 1, bar 0, step 0.
    rig.render(BAR + 1);
    EXPECT_EQ(rig.status->position.load(), steps_word(1, 0, 0));
    rig.render(BAR);
    EXPECT_EQ(rig.status->position.load(), steps_word(1, 1, 0));
    // Up to frame 3 * BAR - 10. Step 15 of bar 1 in section 1 began at 2 * BAR + 90000 = 282000,
    // and the song ends at 288000.
    rig.render(BAR - 1 - 10);
    EXPECT_TRUE(rig.engine->playing);
    EXPECT_EQ(rig.status->position.load(), steps_word(1, 1, 15));
    // These 20 frames cross the end of the last bar. In Song mode the engine stops instead of
    // looping: the position resets, the queue clears, song_ended is raised and section returns to
    // 0.
    rig.render(20);
    EXPECT_FALSE(rig.engine->playing);
    EXPECT_EQ(rig.status->position.load(), 0u);
    EXPECT_EQ(rig.status->queued_section.load(), -1);
    EXPECT_TRUE(rig.status->take_song_ended());
    EXPECT_EQ(rig.engine->section, 0u);
    EXPECT_TRUE(rig.engine->voices[0].active);  // the last hit rings out
    const auto tail = rig.render(100);
    // The step-15 hit was normal, not accented, so it rings at 0.5 * 0.6.
    EXPECT_EQ(tail[0], 0.5f * 0.6f);
}

TEST(EngineClock, SetModeToSongGoesOnToTheNextSectionAtTheSectionEnd) {
    EngineRig rig;
    rig.send_song(sections_song({1, 1}));
    rig.send(EngineCommand::play(0, PlayMode::Section, 0));
    rig.render(BAR / 2);
    rig.send(EngineCommand::set_mode(PlayMode::Song));
    // The switch to Song mode halfway through the bar acts at the section end: frame BAR starts
    // section 1, not section 0 again.
    rig.render(BAR / 2 + 1);
    EXPECT_EQ(rig.status->position.load(), steps_word(1, 0, 0));
}

TEST(EngineClock, NewSongWithFewerSectionsPlaysItsLastSectionAtTheNextStep) {
    EngineRig rig;
    rig.send_song(sections_song({1, 1, 1}));
    rig.send(EngineCommand::play(0, PlayMode::Section, 2));
    rig.render(1);
    EXPECT_EQ(rig.status->position.load(), steps_word(2, 0, 0));
    rig.send_song(sections_song({1}));
    // The shorter song applies from the next step. After 6001 frames in all, step 1 at frame 6000
    // plays in section 0, the new song's last section.
    rig.render(6000);
    EXPECT_EQ(rig.status->position.load(), steps_word(0, 0, 1));
}

TEST(EngineClock, WithoutABankTheClockRunsAndOnlyTheHitsAreSilent) {
    EngineRig rig;
    rig.send_song(one_section_song({{0, 0}, {1, 4}}));
    rig.send(EngineCommand::play(0, PlayMode::Section, 0));
    // Without a bank the steps still advance: 16 steps at 0, 6000, ... 90000, but no hit bit is
    // set and nothing sounds.
    const auto out = rig.render(BAR);
    EXPECT_TRUE(onsets(out).empty());
    EXPECT_EQ(rig.status->steps.load(), 16u);
    EXPECT_EQ(rig.status->hits.load(), 0u);
    EXPECT_EQ(rig.status->position.load(), steps_word(0, 0, 15));
    EXPECT_EQ(rig.status->frames.load(), BAR);
}

TEST(EngineClock, SnapshotWithoutSectionsFiresNothing) {
    EngineRig rig;
    SongSnapshot empty;
    empty.sections.clear();
    rig.send_song(empty);
    // A song with no sections never fires a step, even in Song mode from section 5, and the
    // section index stays 0.
    rig.send(EngineCommand::play(0, PlayMode::Song, 5));
    rig.render(BAR + 10);
    EXPECT_EQ(rig.status->steps.load(), 0u);
    EXPECT_EQ(rig.engine->section, 0u);
}

TEST(EngineClock, StepsHonourMuteAndSolo) {
    EngineRig rig;
    rig.send_bank(impulse_bank());
    rig.send_song(one_section_song({{0, 0}, {1, 0}, {2, 0}}));
    rig.send(EngineCommand::set_mute(1u << 1));
    rig.send(EngineCommand::play(0, PlayMode::Section, 0));
    // Mute bit 1 silences track 1, so step 0 sums tracks 0 and 2: 1/16 + 3/16.
    EXPECT_EQ(rig.render(1)[0], 1.0f / 16 + 3.0f / 16);
    rig.send(EngineCommand::set_solo(1u << 2));
    rig.render(BAR - 1);
    // With solo on track 2, the next bar's step 0 plays only track 2. Track 0 no longer sounds
    // although it is not muted.
    EXPECT_EQ(rig.render(1)[0], 3.0f / 16);
    // Hit bits gather until taken: track 0 and track 2 from the first step, track 2 again from the
    // second, giving 0b101.
    EXPECT_EQ(rig.status->take_hits(), 0b101u);
}

// ---- Voices --------------------------------------------------------------------

TEST(EngineVoices, RoundRobinAlternatesAndTheCounterBelongsToTheTrack) {
    EngineRig rig;
    BankBuilder b;
    const auto a = b.add_impulse(0.25f), bb = b.add_impulse(0.5f);
    const auto c = b.add_impulse(0.125f), d = b.add_impulse(0.0625f);
    // Track 0 gets two sounds: the first with samples a and bb, the second with c and d.
    b.sound(0, {a, bb}).sound(0, {c, d});
    rig.send_bank(b.build());
    std::vector<float> heard;
    for (bool accent : {true, false, true}) {
        rig.send(EngineCommand::audition(0, accent, false));
        // Auditions play a, bb, a in turn. The second is a normal hit, so bb sounds at 0.5 * 0.6.
        heard.push_back(rig.render(1)[0]);
    }
    TrackSettings tracks{};
    tracks[0].sound = 1;
    rig.send(EngineCommand::set_tracks(tracks));
    rig.send(EngineCommand::audition(0, true, false));
    heard.push_back(rig.render(1)[0]);
    // After three hits, switching to sound 1 plays d, its second sample, not c. The count of
    // earlier hits carries over to the new sound rather than restarting.
    EXPECT_EQ(heard, (std::vector<float>{0.25f, 0.5f * 0.6f, 0.25f, 0.0625f}));
}

TEST(EngineVoices, HiHatHitChokesRingingHiHatsWithA12MsFade) {
    EngineRig rig;
    BankBuilder b;
    b.sound(0, {b.add_impulse(0.0f)});                // kick
    b.sound(3, {b.add_impulse(0.0f)});                // closed hat
    b.sound(4, {b.add_constant(48000, 1.0f, 1.0f)});  // open hat
    rig.send_bank(b.build());
    rig.send(EngineCommand::audition(4, true, false));
    rig.render(100);
    // Track 0 (kick) is no hat. The ringing open hat on voice 0 keeps a decay of 1.0, that is no
    // fade.
    rig.send(EngineCommand::audition(0, true, false));  // a kick chokes nothing
    rig.render(1);
    EXPECT_EQ(rig.engine->voices[0].decay, 1.0f);

    rig.send(EngineCommand::audition(3, true, false));
    // The closed hat's impulse is 0.0, so the output is the open hat's constant 1.0 times its
    // falling gain.
    const auto out = rig.render(1000);
    // exp(-1 / 576) per frame at 48000 Hz makes the gain 1/e after 576 frames, 12 ms.
    const float decay = static_cast<float>(std::exp(-1.0 / (0.012 * 48000.0)));
    EXPECT_EQ(rig.engine->choke_decay, decay);
    float gain = 1.0f;
    for (std::size_t i = 0; i < 1000; ++i) {
        ASSERT_EQ(out[2 * i], gain) << i;
        gain *= decay;
    }
    EXPECT_NEAR(out[2 * 576], std::exp(-1.0f), 1e-4f);  // 1/e after 12 ms
    EXPECT_TRUE(rig.engine->voices[0].active);
    // Falling below 0.0001 takes about ln(10000) * 576 ≈ 5305 frames, so 8192 more frames end the
    // voice.
    rig.render(8192);
    EXPECT_FALSE(rig.engine->voices[0].active);  // below 0.0001
    EXPECT_LT(rig.engine->voices[0].gain, 0.0001f);
}

TEST(EngineVoices, SecondOpenHatChokesTheFirst) {
    EngineRig rig;
    BankBuilder b;
    b.sound(4, {b.add_constant(48000, 0.5f, 0.5f)});
    rig.send_bank(b.build());
    rig.send(EngineCommand::audition(4, true, false));
    rig.send(EngineCommand::audition(4, true, false));
    rig.render(1);
    // The second open-hat hit, on voice 1, sets voice 0 to the choke decay and keeps its own gain.
    EXPECT_EQ(rig.engine->voices[0].decay, rig.engine->choke_decay);
    EXPECT_EQ(rig.engine->voices[1].decay, 1.0f);
}

TEST(EngineVoices, The33rdHitTakesOverTheOldestVoice) {
    EngineRig rig;
    BankBuilder b;
    b.sound(0, {b.add_constant(1000, 0.01f, 0.01f)});
    rig.send_bank(b.build());
    // 32 auditions fill all VOICE_COUNT voices with stamps 1 to 32 in order.
    for (int i = 0; i < 32; ++i) rig.send(EngineCommand::audition(0, true, false));
    rig.render(10);
    rig.send(EngineCommand::audition(0, true, false));
    rig.render(1);
    // The 33rd hit reuses voice 0, which had stamp 1, and takes stamp 33. Voice 1 is now the
    // oldest.
    EXPECT_EQ(oldest_voice(rig.engine->voices), 1u);
    EXPECT_EQ(rig.engine->voices[0].stamp, 33u);
    EXPECT_EQ(rig.engine->voices[0].position, 1u);
    // The restarted voice 0 has played 1 frame; voice 1 played all 11 rendered frames.
    EXPECT_EQ(rig.engine->voices[1].position, 11u);
}

// Voices are mixed in blocks of frames; the sum of each output sample must not depend on
// where a render call or a block starts: one long call and one call per frame agree bit for
// bit, with distinct sample values at every frame, chokes, stolen voices and a master gain.
TEST(EngineVoices, MixingDoesNotDependOnTheCallSize) {
    BankBuilder b;
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        std::vector<float> s;
        // Sample lengths 300 to 2613 frames, so voices end at many different points.
        const std::size_t frames = 300 + 257 * t;
        for (std::size_t f = 0; f < frames; ++f) {
            s.push_back(0.2f * std::sin(0.013f * static_cast<float>(f * (t + 1))));
            s.push_back(0.1f * std::cos(0.029f * static_cast<float>(f + t)));
        }
        b.sound(t, {b.add(std::move(s))});
    }
    const auto bank = b.build();
    // (frame, track) of each audition: open hats choked by later hats, 40 hits for 32 voices.
    std::vector<std::pair<std::size_t, std::size_t>> hits;
    // Hit k goes at frame k * 61 % 1500 on track (k * 7 + 4) % TRACK_COUNT. Sorting by frame makes
    // the audition loop below meet them in order.
    for (std::size_t k = 0; k < 40; ++k) hits.push_back({k * 61 % 1500, (k * 7 + 4) % TRACK_COUNT});
    std::sort(hits.begin(), hits.end());

    auto play = [&](std::size_t call) {
        EngineRig rig;
        rig.send_bank(bank);
        rig.send(EngineCommand::set_master(0.7f));
        std::vector<float> out;
        std::size_t next = 0;
        for (std::size_t frame = 0; frame < 4000;) {
            // Every hit sent for this frame is queued before rendering, so it starts at the same
            // frame whatever the call size.
            while (next < hits.size() && hits[next].first == frame) {
                rig.send(EngineCommand::audition(hits[next].second, next % 3 != 0, false));
                ++next;
            }
            const std::size_t until = next < hits.size() ? hits[next].first : 4000;
            // A call never runs past the next hit's frame, so the two plays apply every audition
            // at the same frame.
            const std::size_t n = std::min(call, until - frame);
            const auto part = rig.render(n);
            out.insert(out.end(), part.begin(), part.end());
            frame += n;
        }
        return out;
    };
    // One play in calls of MAX_RENDER_FRAMES, the other frame by frame.
    const auto whole = play(MAX_RENDER_FRAMES);
    const auto per_frame = play(1);
    ASSERT_EQ(whole.size(), per_frame.size());
    for (std::size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(whole[i], per_frame[i]) << i;
    EXPECT_NE(onsets(whole).size(), 0u);
}

// The mixing as it was before voices were added several at a time: one pass per voice over
// each block of 256 frames. The engine's mixing must give the very same floats.
void mix_one_voice_per_pass(std::array<Voice, VOICE_COUNT>& voices, const SampleBank& bank,
                            float* out, std::size_t frames) noexcept {
    // First pass: per voice, the frames it plays in this call (`length`), whether its sample ends
    // within the call (`ends`), and its starting gain. A voice with 1000 frames left in a
    // 1500-frame call plays 1000 and ends.
    std::array<std::size_t, VOICE_COUNT> length{};
    std::array<bool, VOICE_COUNT> ends{};
    std::array<float, VOICE_COUNT> gain{};
    for (std::size_t v = 0; v < VOICE_COUNT; ++v) {
        const Voice& voice = voices[v];
        if (!voice.active) continue;
        const std::uint64_t sample_frames = bank.samples[voice.sample].size() / 2;
        const std::uint64_t available =
            sample_frames > voice.position ? sample_frames - voice.position : 0;
        // A position past the sample's end gives 0 available frames rather than wrapping round in
        // the subtraction.
        length[v] = static_cast<std::size_t>(std::min<std::uint64_t>(available, frames));
        ends[v] = available <= frames;
        gain[v] = voice.gain;
    }
    constexpr std::size_t BLOCK = 256;
    // Within each 256-frame block, voices are added in index order. That fixes the order of the
    // float additions for each output sample.
    for (std::size_t start = 0; start < frames; start += BLOCK) {
        for (std::size_t v = 0; v < VOICE_COUNT; ++v) {
            if (length[v] <= start) continue;
            const Voice& voice = voices[v];
            // The last block may be short. For length 1000, the blocks starting at 0, 256 and 512
            // take 256 frames and the one at 768 takes 232.
            const std::size_t count = std::min(BLOCK, length[v] - start);
            const float* src = bank.samples[voice.sample].data() + 2 * (voice.position + start);
            float* dst = out + 2 * start;
            float g = gain[v];
            for (std::size_t i = 0; i < count; ++i) {
                dst[2 * i] += src[2 * i] * g;
                dst[2 * i + 1] += src[2 * i + 1] * g;
                // Only a choked voice, with decay other than 1, has its gain lowered each frame.
                // Unchoked gains stay bit-exact.
                if (voice.decay != 1.0f) g *= voice.decay;
            }
            gain[v] = g;
        }
    }
    // The new gain is written back only for decaying voices, which stop below 0.0001. Each voice
    // moves on by the frames it played and stops when its sample ran out.
    for (std::size_t v = 0; v < VOICE_COUNT; ++v) {
        Voice& voice = voices[v];
        if (!voice.active) continue;
        if (voice.decay != 1.0f) {
            voice.gain = gain[v];
            if (voice.gain < 0.0001f) voice.active = false;
        }
        voice.position += length[v];
        if (ends[v]) voice.active = false;
    }
}

// Samples whose values differ at every frame and between samples, so that any change in
// which products are added, or in what order, shows in the sum.
std::shared_ptr<const SampleBank> dense_bank(std::size_t samples_per_track) {
    BankBuilder b;
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        std::vector<std::size_t> sounds;
        for (std::size_t k = 0; k < samples_per_track; ++k) {
            const std::size_t id = t * samples_per_track + k;
            std::vector<float> s;
            // Frames are 3000 + (911 * id) % 12000, as % binds tighter than +: 3000 to 14999,
            // different per sample.
            const std::size_t frames = 3000 + 911 * id % 12000;
            for (std::size_t f = 0; f < frames; ++f) {
                s.push_back(0.3f * std::sin(0.0123f * static_cast<float>(f * (id + 3))) +
                            1e-4f * static_cast<float>(id));
                s.push_back(0.2f * std::cos(0.0311f * static_cast<float>(f + 7 * id)));
            }
            sounds.push_back(b.add(std::move(s)));
        }
        b.sound(t, std::move(sounds));
    }
    return b.build();
}

// A dense song (every track on every step at 400 bpm, accents and normal hits, open hats
// choked by closed ones, more hits than voices) played with the engine's mixing and with
// one pass per voice: the same floats, and the same voices afterwards.
TEST(EngineVoices, MixingEqualsOnePassPerVoiceOnADenseSong) {
    const auto bank = dense_bank(4);
    SongSnapshot song;
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        for (std::size_t s = 0; s < STEP_COUNT; ++s) {
            // Every cell fires, an accent where (s + t) % 3 == 0 and a normal hit otherwise, so
            // ten voices start on each step.
            song.sections[0].cells[t * STEP_COUNT + s] = (s + t) % 3 == 0 ? 2 : 1;
        }
    }
    // At 400 bpm a step is 1800 frames, so long samples overlap and all 32 voices fill up, as the
    // check below requires.
    song.tempo = 400.0f;
    song.swing = 61.0f;
    auto play = [&](VoiceMixer mixer, std::size_t block) {
        EngineRig rig;
        // The engine calls its mixing through this replaceable function, so the same engine runs
        // with either mixer.
        rig.engine->mixer = mixer;
        rig.send_bank(bank);
        rig.send(EngineCommand::set_master(0.9f));
        rig.send_song(song);
        rig.send(EngineCommand::play(0, PlayMode::Section, 0));
        std::vector<float> out;
        std::size_t most_voices = 0;
        // 48000 is not a multiple of 97, so the last call overshoots to 48015 frames, the same in
        // both plays.
        for (std::size_t done = 0; done < 48000; done += block) {
            const auto part = rig.render(block);
            out.insert(out.end(), part.begin(), part.end());
            std::size_t active = 0;
            for (const Voice& v : rig.engine->voices) active += v.active ? 1 : 0;
            most_voices = std::max(most_voices, active);
        }
        EXPECT_EQ(most_voices, VOICE_COUNT);
        return std::pair{out, rig.engine->voices};
    };
    for (std::size_t block : {std::size_t{8192}, std::size_t{480}, std::size_t{97}}) {
        const auto [expected, expected_voices] = play(mix_one_voice_per_pass, block);
        const auto [actual, actual_voices] = play(mix_voices, block);
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            // Comparing bit patterns makes even a rounding difference in the last bit fail.
            ASSERT_EQ(std::bit_cast<std::uint32_t>(actual[i]),
                      std::bit_cast<std::uint32_t>(expected[i]))
                << "block " << block << ", sample " << i;
        }
        for (std::size_t v = 0; v < VOICE_COUNT; ++v) {
            EXPECT_EQ(actual_voices[v].active, expected_voices[v].active) << v;
            EXPECT_EQ(actual_voices[v].position, expected_voices[v].position) << v;
            EXPECT_EQ(actual_voices[v].gain, expected_voices[v].gain) << v;
        }
    }
}

// Voices in every state at once: 32 distinct samples, some choked, some ending inside a
// block, some idle, mixed in segments of many lengths, against one pass per voice.
TEST(EngineVoices, MixingEqualsOnePassPerVoiceInEveryVoiceState) {
    const auto bank = dense_bank(4);
    std::array<Voice, VOICE_COUNT> voices{};
    for (std::size_t v = 0; v < VOICE_COUNT; ++v) {
        const std::size_t sample = (v * 7) % bank->samples.size();
        const std::size_t frames = bank->samples[sample].size() / 2;
        // The initializer gives each voice its own sample, start position, stamp and gain. Voices
        // with v % 5 == 2 get 0.999 instead of 1.0, and those with v % 9 == 4 get false.
        voices[v] = Voice{sample,
                          (v * 131) % frames,
                          v + 1,
                          0.05f + 0.03f * static_cast<float>(v),
                          v % 5 == 2 ? 0.999f : 1.0f,
                          v % 9 != 4,
                          0};
    }
    auto expected_voices = voices;
    auto actual_voices = voices;
    std::size_t segment = 1;
    for (int round = 0; round < 60; ++round) {
        // Segment lengths run from 1 to 1100: from 1 the next is (1 * 37 + 11) % 1100 + 1 = 49,
        // then 725.
        segment = (segment * 37 + 11) % 1100 + 1;
        // The buffers start at 0.01, not 0, so both mixers must add to what is already there.
        std::vector<float> expected(2 * segment, 0.01f);
        std::vector<float> actual = expected;
        mix_one_voice_per_pass(expected_voices, *bank, expected.data(), segment);
        mix_voices(actual_voices, *bank, actual.data(), segment);
        for (std::size_t i = 0; i < actual.size(); ++i) {
            ASSERT_EQ(std::bit_cast<std::uint32_t>(actual[i]),
                      std::bit_cast<std::uint32_t>(expected[i]))
                << "round " << round << ", sample " << i;
        }
        for (std::size_t v = 0; v < VOICE_COUNT; ++v) {
            ASSERT_EQ(actual_voices[v].active, expected_voices[v].active) << v;
            ASSERT_EQ(actual_voices[v].position, expected_voices[v].position) << v;
            ASSERT_EQ(actual_voices[v].gain, expected_voices[v].gain) << v;
        }
    }
}

TEST(EngineVoices, OldestVoicePrefersTheFirstOfEqualStamps) {
    std::array<Voice, VOICE_COUNT> voices{};
    // Stamps of 10 to 12 everywhere, except voices 7 and 9 at 2. The tie on the smallest stamp
    // goes to the lower index.
    for (std::size_t i = 0; i < VOICE_COUNT; ++i) voices[i].stamp = 10 + (i % 3);
    voices[7].stamp = 2;
    voices[9].stamp = 2;
    EXPECT_EQ(oldest_voice(voices), 7u);
}

TEST(EngineVoices, GainsAndTheMasterScaleTheHit) {
    EngineRig rig;
    BankBuilder b;
    b.sound(0, {b.add_impulse(0.5f)});
    rig.send_bank(b.build());
    TrackSettings tracks{};
    tracks[0].gain = 0.5f;
    rig.send(EngineCommand::set_tracks(tracks));
    rig.send(EngineCommand::set_master(0.5f));
    rig.send(EngineCommand::audition(0, true, false));
    // Accent: sample 0.5, times track gain 0.5, times master 0.5, gives 0.125.
    EXPECT_EQ(rig.render(1)[0], 0.125f);
    rig.send(EngineCommand::audition(0, false, false));
    // A normal hit adds the 0.6 factor to the same chain.
    EXPECT_EQ(rig.render(1)[0], 0.5f * (0.5f * 0.6f) * 0.5f);
}

struct MaskCase {
    std::uint16_t mute, solo;
    bool force, sounds;
};

TEST(EngineVoices, AuditionRespectsMuteAndSoloUnlessForced) {
    // Mute on track 0 silences it, and solo on another track (bit 2) does too. Solo on track 0
    // itself lets it through, mute wins over its own solo, and force overrides both masks.
    const MaskCase cases[] = {
        {0, 0, false, true},  {1, 0, false, false}, {0, 1u << 2, false, false}, {0, 1, false, true},
        {1, 1, false, false}, {1, 0, true, true},   {0, 1u << 2, true, true},
    };
    for (const MaskCase& c : cases) {
        EngineRig rig;
        rig.send_bank(impulse_bank());
        rig.send(EngineCommand::set_mute(c.mute));
        rig.send(EngineCommand::set_solo(c.solo));
        rig.send(EngineCommand::audition(0, true, c.force));
        const float heard = rig.render(1)[0];
        EXPECT_EQ(heard != 0.0f, c.sounds) << c.mute << " " << c.solo << " " << c.force;
        // The hit bit is set only for an audition that actually sounded.
        EXPECT_EQ(rig.status->take_hits(), c.sounds ? 1u : 0u);
    }
}

TEST(EngineVoices, LoudSumsAreClampedAndThePeakReadsOne) {
    EngineRig rig;
    BankBuilder b;
    const auto loud = b.add_constant(4, 0.8f, -0.8f);
    b.sound(0, {loud}).sound(1, {loud});
    rig.send_bank(b.build());
    rig.send(EngineCommand::audition(0, true, false));
    rig.send(EngineCommand::audition(1, true, false));
    const auto out = rig.render(4);
    // Two 0.8 samples sum to 1.6 and are clamped to 1; -1.6 becomes -1.
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], -1.0f);
    EXPECT_EQ(rig.status->take_peak_left(), 1.0f);
    // The right peak reads 1.0 for a -1 sample, so peaks measure size regardless of sign. Taking
    // resets the left peak to 0.
    EXPECT_EQ(rig.status->take_peak_right(), 1.0f);
    EXPECT_EQ(rig.status->take_peak_left(), 0.0f);
}

TEST(EngineVoices, NotANumberInASampleBecomesSilence) {
    EngineRig rig;
    BankBuilder b;
    b.sound(0, {b.add_constant(2, NAN, 0.5f)});
    rig.send_bank(b.build());
    rig.send(EngineCommand::audition(0, true, false));
    const auto out = rig.render(2);
    // A NaN on the left becomes 0 without touching the right channel's 0.5, and the peak stays
    // within 1.
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.5f);
    EXPECT_LE(rig.status->take_peak_left(), 1.0f);
}

TEST(EngineVoices, AuditionWhileStoppedSoundsAndSetsItsHitBit) {
    EngineRig rig;
    rig.send_bank(impulse_bank());
    rig.send(EngineCommand::audition(7, false, false));
    // Track 7's impulse is 8/16, times 0.6 for a normal hit. It sounds and sets hit bit 7 without
    // starting playback.
    EXPECT_EQ(rig.render(1)[0], 8.0f / 16 * 0.6f);
    EXPECT_EQ(rig.status->take_hits(), 1u << 7);
    EXPECT_FALSE(rig.engine->playing);
}

TEST(EngineVoices, SetBankStopsEveryVoice) {
    EngineRig rig;
    BankBuilder b;
    b.sound(0, {b.add_constant(1000, 0.5f, 0.5f)});
    rig.send_bank(b.build());
    rig.send(EngineCommand::audition(0, true, false));
    rig.render(10);
    EXPECT_TRUE(rig.engine->voices[0].active);
    rig.send_bank(impulse_bank());
    // The new bank's arrival stops the ringing voice, so no voice keeps reading the replaced
    // bank's samples.
    EXPECT_TRUE(onsets(rig.render(10)).empty());
    EXPECT_FALSE(rig.engine->voices[0].active);
}

TEST(EngineVoices, UnplayableSoundsStartNoVoice) {
    EngineRig rig;
    BankBuilder b;
    // Four ways to have nothing to play. Track 0 has no sound, track 1 an empty sound, track 2
    // refers to sample 99 in a bank with no samples, and track 3 selects sound 5, which it lacks.
    b.bank.tracks[1].push_back({});  // an empty sound
    b.sound(2, {99});                // a sample that does not exist
    rig.send_bank(b.build());
    TrackSettings tracks{};
    tracks[3].sound = 5;  // no such sound
    rig.send(EngineCommand::set_tracks(tracks));
    // Forced auditions skip the masks, so only the missing sounds can explain the silence.
    for (std::uint64_t t : {0, 1, 2, 3}) rig.send(EngineCommand::audition(t, true, true));
    EXPECT_TRUE(onsets(rig.render(4)).empty());
    EXPECT_EQ(rig.status->hits.load(), 0u);
}

TEST(EngineSnapshot, MadeFromTheSongsStepsBarsTempoAndSwing) {
    Song song;
    song.sections.resize(2);
    song.sections[1].steps[3][5] = StepValue::Accent;
    song.sections[1].steps[0][15] = StepValue::Hit;
    song.sections[1].bars = 4;
    song.tempo = 97;
    song.swing = 66;
    const SongSnapshot snapshot = make_song_snapshot(song);
    ASSERT_EQ(snapshot.sections.size(), 2u);
    // A cell index is track * 16 + step; Accent becomes 2 and Hit becomes 1.
    EXPECT_EQ(snapshot.sections[1].cells[3 * 16 + 5], 2);
    EXPECT_EQ(snapshot.sections[1].cells[15], 1);
    EXPECT_EQ(snapshot.sections[1].bars, 4);
    EXPECT_EQ(snapshot.tempo, 97.0f);
    EXPECT_EQ(snapshot.swing, 66.0f);
    // Two snapshots of the same song compare equal, and a change to any section's bars makes them
    // differ.
    EXPECT_EQ(snapshot, make_song_snapshot(song));
    song.sections[0].bars = 2;
    EXPECT_NE(snapshot, make_song_snapshot(song));
}

}  // namespace

TEST(PlayPosition, PacksAndUnpacksTheWordTheStatusHolds) {
    struct Case {
        PlayPosition position;
        std::uint32_t word;
    };
    // The packed step word holds the section from bit 16, the bar in bits 8 to 15 and the step in
    // the low byte. A count-in word holds the beat in bits 8 to 15 and the number of beats in the
    // low byte.
    const Case cases[] = {
        {PlayPosition::stopped(), 0u},
        {PlayPosition::at_step(0, 0, 0), POSITION_STEPS},
        {PlayPosition::at_step(23, 15, 15), POSITION_STEPS | (23u << 16) | (15u << 8) | 15u},
        {PlayPosition::counting_in(0, 4), POSITION_COUNT_IN | 4u},
        {PlayPosition::counting_in(7, 8), POSITION_COUNT_IN | (7u << 8) | 8u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.position.pack(), c.word) << c.word;
        // Unpacking each word gives back the same position, so pack and unpack round-trip.
        EXPECT_EQ(PlayPosition::unpack(c.word), c.position) << c.word;
    }
    // Fields wider than a byte keep their low byte, as the word can hold nothing more.
    EXPECT_EQ(PlayPosition::at_step(0x1FF, 0, 0).section, 0xFFu);
}
