#include "dropout_judge.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using dropouts::excusing_hold;
using dropouts::frame_time;
using dropouts::Span;
using dropouts::Stamp;

namespace {

// The server holds 33 ms of sound; a hole is placed within 10 ms.
constexpr double IN_HAND = 0.033;
constexpr double SLACK = 0.010;
// 50 ms of silence from 10 s on.
constexpr Span HOLE{10.000, 10.050};

struct HoldCase {
    const char* what;
    std::vector<Span> holds;
    std::optional<double> excused_by;  // the start of the excusing hold
};

}  // namespace

// A hole is excused only by a hold long enough to use up the sound in hand that overlaps
// the hole itself: a long hold elsewhere in the run excuses nothing.
TEST(DropoutJudge, OnlyAHoldAcrossTheHoleExcusesIt) {
    const std::vector<HoldCase> cases = {
        {"no hold", {}, std::nullopt},
        {"a long hold 8 s earlier", {{2.000, 2.100}}, std::nullopt},
        {"a long hold after the hole", {{10.070, 10.200}}, std::nullopt},
        {"a hold across the hole", {{9.975, 10.055}}, 9.975},
        {"a hold ending just before the hole is placed", {{9.900, 9.995}}, 9.900},
        {"a hold ending 15 ms before it", {{9.900, 9.985}}, std::nullopt},
        {"a hold across it shorter than the sound in hand", {{9.990, 10.020}}, std::nullopt},
        {"a short hold across it and a long one far off",
         {{2.0, 2.1}, {9.990, 10.020}},
         std::nullopt},
        {"two holds across it: the longer", {{9.960, 10.000}, {9.980, 10.060}}, 9.980},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Span> hold = excusing_hold(HOLE, c.holds, IN_HAND, SLACK);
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
