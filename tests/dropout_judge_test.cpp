#include "dropout_judge.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using dropouts::excusing_hold;
using dropouts::frame_time;
using dropouts::Hole;
using dropouts::judge_run;
using dropouts::RunFacts;
using dropouts::Span;
using dropouts::Stamp;
using dropouts::Verdict;

namespace {

// The server holds 43 ms of sound; a hole's ends are placed within 10 ms.
constexpr double IN_HAND = 0.043;
constexpr double SLACK = 0.010;
// 50 ms of silence from 10 s on, and 5 ms of sound thrown away after it.
constexpr Hole HOLE{{10.000, 10.050}, 0.055};
// 150 ms of silence from 10 s on.
constexpr Hole LONG{{10.000, 10.150}, 0.150};
// 2 ms of silence at 10 s.
constexpr Hole SHORT{{10.000, 10.002}, 0.002};
// 108 ms of sound thrown away at 10 s, with no silence in its place.
constexpr Hole SKIP{{10.000, 10.000}, 0.108};

struct HoldCase {
    const char* what;
    Hole hole;
    std::vector<Span> holds;
    std::optional<double> excused_by;  // the start of the excusing stretch of holds
};

}  // namespace

// A hole is excused only by the machine's holding as it began, about as long as the sound it
// lost: a long hold elsewhere in the run, one that began later or ended long before the hole
// did excuses nothing. Holds on several processors in turn are one stretch of holding.
TEST(DropoutJudge, OnlyAHoldAsTheHoleBeganAsLongAsItExcusesIt) {
    const std::vector<HoldCase> cases = {
        {"no hold", HOLE, {}, std::nullopt},
        {"a long hold 8 s earlier", HOLE, {{2.000, 2.100}}, std::nullopt},
        {"a long hold after the hole", HOLE, {{10.070, 10.200}}, std::nullopt},
        {"a long hold that began 20 ms after the hole", HOLE, {{10.020, 10.120}}, std::nullopt},
        {"a hold across the hole", HOLE, {{9.975, 10.055}}, 9.975},
        {"a hold that began as the hole is placed", HOLE, {{10.008, 10.070}}, 10.008},
        {"a hold that ended before the hole did", HOLE, {{9.980, 10.040}}, 9.980},
        {"a hold that ended 15 ms before the hole began", HOLE, {{9.900, 9.985}}, std::nullopt},
        {"a hold across its start much shorter than the sound lost",
         HOLE,
         {{9.990, 10.020}},
         std::nullopt},
        {"a hold as long that ended long before the hole did",
         LONG,
         {{9.850, 10.010}},
         std::nullopt},
        {"a hold across a long hole", LONG, {{9.975, 10.140}}, 9.975},
        {"a short hold across a short hole", SHORT, {{9.980, 10.004}}, 9.980},
        {"a hold too short to count across a short hole", SHORT, {{9.998, 10.003}}, std::nullopt},
        {"holds on processors in turn, 1 ms apart", HOLE, {{9.960, 9.985}, {9.986, 10.020}}, 9.960},
        {"holds on processors in turn, 5 ms apart",
         HOLE,
         {{9.960, 9.985}, {9.990, 10.020}},
         std::nullopt},
        {"holds on two processors at once", HOLE, {{9.970, 10.040}, {9.975, 10.020}}, 9.970},
        {"two stretches that both explain it: the longer",
         HOLE,
         {{9.930, 9.999}, {10.005, 10.090}},
         10.005},
        {"sound thrown away, a hold shorter than it", SKIP, {{9.970, 10.050}}, std::nullopt},
        {"sound thrown away, a hold as long across it", SKIP, {{9.950, 10.100}}, 9.950},
        {"sound thrown away, a long hold that ended before", SKIP, {{9.800, 9.940}}, std::nullopt},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Span> hold = excusing_hold(c.hole, c.holds, IN_HAND, SLACK);
        ASSERT_EQ(hold.has_value(), c.excused_by.has_value());
        if (hold) {
            EXPECT_DOUBLE_EQ(hold->from, *c.excused_by);
        }
    }
}

// Reads that arrive late (a busy recorder) do not move a frame's time: the earliest read
// near it places it; reads far away do not count.
TEST(DropoutJudge, TheEarliestNearbyReadPlacesAFrame) {
    constexpr double RATE = 1000.0;  // frames per second, for round numbers
    // Frame f is made at 100 + f / 1000 s.
    const std::vector<Stamp> stamps = {
        {100.012, 10},    // read 2 ms after its last frame was made
        {100.025, 20},    // 5 ms after
        {100.090, 30},    // 60 ms after
        {100.042, 40},    // 2 ms after
        {101.000, 5000},  // far off: would put frame 0 at 96 s
    };
    const std::optional<double> t = frame_time(stamps, 35.0, RATE, 2.0);
    ASSERT_TRUE(t);
    EXPECT_NEAR(*t, 100.037, 1e-9);
    EXPECT_FALSE(frame_time(stamps, 3000.0, RATE, 0.5));
    EXPECT_FALSE(frame_time({}, 0.0, RATE, 2.0));
}

namespace {

struct RunCase {
    const char* what;
    RunFacts run;
    Verdict verdict;
};

// A run on a machine that allows real-time threads, where everything that should be
// real-time was.
constexpr RunFacts judged(std::size_t holes, std::size_t excused) {
    return {holes, excused, true, true, true, true};
}

}  // namespace

// Sound lost never passes a run; an audio thread left under the normal policy where the
// system allows real-time fails it; holes fail it unless the run cannot tell the machine's
// holds from the program's or the machine's holds explain every hole.
TEST(DropoutJudge, ARunPassesOnlyWithoutHolesAndWithARealTimeAudioThread) {
    RunFacts not_realtime = judged(0, 0);
    not_realtime.audio_realtime = false;
    RunFacts nothing_realtime = {2, 0, false, false, false, false};
    RunFacts server_normal = judged(2, 0);
    server_normal.server_realtime = false;
    RunFacts probe_not_above = judged(2, 0);
    probe_not_above.probe_above_audio = false;
    RunFacts quiet_not_allowed = {0, 0, false, false, false, false};
    const std::vector<RunCase> cases = {
        {"no hole", judged(0, 0), Verdict::Pass},
        {"a hole no hold explains", judged(3, 2), Verdict::Fail},
        {"every hole explained", judged(3, 3), Verdict::Skip},
        {"audio thread not real-time where allowed, no hole", not_realtime, Verdict::Fail},
        {"no real-time allowed, holes", nothing_realtime, Verdict::Skip},
        {"no real-time allowed, no hole", quiet_not_allowed, Verdict::Pass},
        {"the server's thread not real-time, holes", server_normal, Verdict::Skip},
        {"the probe not above the audio thread, holes", probe_not_above, Verdict::Skip},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(judge_run(c.run).verdict, c.verdict);
    }
}
