// How the dropout test judges a hole in the recorded sound: a hole is the program's fault
// unless the machine itself held back a real-time thread across it, for as long as the sound
// the server held. Holes and holds are spans on the monotonic clock; the recording's frames
// are put on that clock by the times its reads arrived.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace dropouts {

// A span in seconds on CLOCK_MONOTONIC.
struct Span {
    double from = 0.0;
    double to = 0.0;
};

// One read of the recorder: when it arrived and how many frames the recording held after it.
struct Stamp {
    double arrival = 0.0;
    std::uint64_t frames = 0;
};

// When the sink made frame `frame` of the recording. The server hands each frame to the
// recorder after making it, never before, and makes frames at the sample rate, so each read
// gives a latest time for the recording's frame 0 (its arrival less the frames before it);
// the least of those given by the reads within `window` seconds of the frame is the estimate,
// so that a read that arrived late moves nothing. None without such a read.
inline std::optional<double> frame_time(const std::vector<Stamp>& stamps, double frame, double rate,
                                        double window) {
    std::optional<double> origin;
    for (const Stamp& s : stamps) {
        const double frames = static_cast<double>(s.frames);
        if (frames < frame - window * rate || frames > frame + window * rate) continue;
        const double o = s.arrival - frames / rate;
        if (!origin || o < *origin) origin = o;
    }
    if (!origin) return std::nullopt;
    return *origin + frame / rate;
}

// The hold that excuses `hole`: the longest that lasted at least `in_hand` seconds (the sound
// the server holds, which a shorter hold cannot use up) and overlaps the hole widened by
// `slack` on each side (how closely the hole is placed on the clock). None: nothing the
// machine did explains the hole.
inline std::optional<Span> excusing_hold(Span hole, const std::vector<Span>& holds, double in_hand,
                                         double slack) {
    std::optional<Span> best;
    for (const Span& h : holds) {
        const double length = h.to - h.from;
        if (length < in_hand) continue;
        if (h.from > hole.to + slack || h.to < hole.from - slack) continue;
        if (!best || length > best->to - best->from) best = h;
    }
    return best;
}

}  // namespace dropouts
