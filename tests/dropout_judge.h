// How the dropout test judges a run. A hole in the recorded sound (silence, or sound thrown
// away) is the program's fault unless the machine itself held back real-time threads as the
// hole began, for about as long as the sound the hole lost.
// Holes and holds are spans on the monotonic clock; the recording's frames are put on that
// clock by the times its reads arrived, the holds are what a probe above the program's
// audio thread saw.
#pragma once

#include <algorithm>
#include <cstddef>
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

// A hole: where its recorded frames lie on the clock, and the seconds of sound it lost
// (silence, other sound and sound thrown away, in all).
struct Hole {
    Span span;
    double lost = 0.0;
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

// Holds less than this apart, on any processors, are one stretch of holding: the threads
// that carry the sound to the server run on several processors, and each of them held in
// turn holds the sound back as long as all of them together.
inline constexpr double JOINED_HOLDS = 0.002;

// The machine's holds joined into stretches of holding, in time order.
inline std::vector<Span> holding_stretches(std::vector<Span> holds) {
    std::sort(holds.begin(), holds.end(), [](Span a, Span b) { return a.from < b.from; });
    std::vector<Span> stretches;
    for (const Span& h : holds) {
        if (!stretches.empty() && h.from <= stretches.back().to + JOINED_HOLDS) {
            stretches.back().to = std::max(stretches.back().to, h.to);
        } else {
            stretches.push_back(h);
        }
    }
    return stretches;
}

// The stretch of holding that excuses `hole`, the longest of those that qualify. It held
// when the hole began: it began before the hole's start and ended after it. It lasted as long
// as the sound the hole lost, less the error in placing the hole's two ends (`slack` each),
// and no less than `slack`: a shorter hold uses up little of the sound the server holds. And
// the hole ended no later than `in_hand` after the stretch did: after a hold has emptied the
// server's buffer, it may wait until it holds that much sound again before it plays on.
// None: nothing the machine did explains the hole.
inline std::optional<Span> excusing_hold(const Hole& hole, const std::vector<Span>& holds,
                                         double in_hand, double slack) {
    std::optional<Span> best;
    for (const Span& s : holding_stretches(holds)) {
        const double length = s.to - s.from;
        if (s.from > hole.span.from + slack || s.to < hole.span.from - slack) continue;
        if (length < hole.lost - 2 * slack || length < slack) continue;
        if (hole.span.to > s.to + in_hand + slack) continue;
        if (!best || length > best->to - best->from) best = s;
    }
    return best;
}

enum class Verdict { Pass, Fail, Skip };

// What a run says about the program besides its sound.
struct RunFacts {
    std::size_t holes = 0;
    std::size_t excused = 0;         // holes that a hold of the machine explains
    bool realtime_allowed = false;   // the system lets the test's processes run real-time
    bool audio_realtime = false;     // the program's audio thread ran real-time
    bool server_realtime = false;    // the sound server's main thread ran real-time
    bool probe_above_audio = false;  // the probe ran real-time, above the audio thread
};

struct RunVerdict {
    Verdict verdict = Verdict::Fail;
    const char* why = "";
};

// A program whose audio thread does not run real-time where the system allows it fails,
// holes or not: it drops out as soon as the machine is busy. Holes fail a run where they say
// something about the program: its audio thread and the server ran real-time, the probe
// could see the machine's holds, and one hole at least is not explained by them. Where they
// say nothing, the run is skipped; sound lost is never a pass.
inline RunVerdict judge_run(const RunFacts& run) {
    if (run.realtime_allowed && !run.audio_realtime) {
        return {Verdict::Fail,
                "the audio thread did not run real-time, though the system allows it"};
    }
    if (run.holes == 0) return {Verdict::Pass, "no hole"};
    if (!run.audio_realtime) {
        return {Verdict::Skip, "holes not judged, no real-time thread is allowed here"};
    }
    if (!run.server_realtime) {
        return {Verdict::Skip, "holes not judged, the server's main thread was not real-time here"};
    }
    if (!run.probe_above_audio) {
        return {Verdict::Skip,
                "holes not judged, the probe could not run real-time above the audio thread"};
    }
    if (run.excused == run.holes) {
        return {Verdict::Skip,
                "every hole began while the machine held real-time threads back long enough to "
                "explain it"};
    }
    return {Verdict::Fail, "a hole that no hold of the machine explains"};
}

}  // namespace dropouts
