// Plays the Demo song through the program's own output path (open_output_stream on SDL) and
// checks a recording of it against the engine's exact output, to find dropouts.
//
//   pulse_playback play SECONDS BUFFER [BUSY_THREADS]
//       opens the default output with BUFFER frames, plays section 1 of the Demo song for
//       SECONDS while BUSY_THREADS threads keep the processor busy, then stops. Reports how
//       the audio thread is scheduled ("audio thread: real-time (fifo N)" or "... normal
//       ..."). PULSEWICK_DROPOUT_INJECT makes it a faulty program, to check that the test
//       catches the fault: "spin" (the callback computes for 70 ms at 4 s of sound and for
//       85 ms at 9 s), "lose" (at 6 s one callback throws away ten buffers of rendered
//       sound) or "not-realtime" (the first callback puts its thread back under the normal
//       policy).
//   pulse_playback record RECORDING STAMPS
//       copies standard input (parec's raw stream) into RECORDING and writes STAMPS: for
//       each read, the time it arrived and the frames recorded after it ("ARRIVAL FRAMES").
//   pulse_playback check RECORDING SECONDS [STAMPS PROBE_LOG PLAY_LOG IN_HAND_MS SLACK_MS
//                        REALTIME_ALLOWED SERVER_REALTIME]
//       RECORDING is raw interleaved stereo float32 at 44100 Hz (parec --format=float32le);
//       compares SECONDS from the first sound with the engine rendered offline and reports
//       each hole: silence, other sound, or sound thrown away. Exit status 1 when anything
//       differs. Given the recorder's STAMPS, the wakeup_probe's log of the machine's holds,
//       the play log, the sound the server holds for the stream, how closely a hole is
//       placed and whether real-time threads are allowed and the server's ran so ("yes" or
//       "no"), each hole is placed on the clock and judged, and the run gets its verdict
//       (dropout_judge.h): exit status 0 pass, 1 fail, 77 skipped.
//   pulse_playback latency BUFFER HITS
//       reads the monitor's raw float32 stereo stream on standard input (parec), sends HITS
//       auditions to an idle engine and reports the time from each push to its sound.
//
// The engine's output does not depend on how the stream slices it into callbacks, so a
// recording without dropouts equals the offline rendering sample for sample.
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "audio/audio_output.h"
#include "audio/engine.h"
#include "audio/kitdata.h"
#include "audio/realtime_thread.h"
#include "audio/sdl_audio.h"
#include "dropout_judge.h"
#include "model/model.h"

namespace {

using Clock = std::chrono::steady_clock;
using dropouts::Span;
using dropouts::Stamp;
constexpr std::uint32_t RATE = 44100;
constexpr std::uint8_t MASTER_PERCENT = 80;  // the settings' default

double monotonic_seconds(const timespec& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double monotonic_now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return monotonic_seconds(t);
}

struct DemoCommands {
    std::shared_ptr<const SampleBank> bank;
    TrackSettings tracks{};
    SongSnapshot song;
};

DemoCommands demo_commands(std::uint32_t rate) {
    KitProgress progress{0};
    KitLoadResult loaded = load_kit(rate, progress);
    if (!loaded.ok()) {
        std::fprintf(stderr, "kit: %s\n", loaded.error().c_str());
        std::exit(2);
    }
    DemoCommands c;
    c.bank = std::make_shared<const SampleBank>(std::move(loaded.value()));
    const Song song = demo_song();
    for (std::size_t k = 0; k < TRACK_COUNT; ++k) {
        c.tracks[k].sound = static_cast<std::uint8_t>(song.tracks[k].sound);
        c.tracks[k].gain = gain_curve(song.tracks[k].volume);
    }
    c.song = make_song_snapshot(song);
    return c;
}

// Sends everything before Play, so the sound from Play on does not depend on which callback
// took which command.
bool send_demo(CommandProducer& commands, const DemoCommands& c, bool play) {
    bool ok = commands.push_bank(c.bank);
    ok = commands.push(EngineCommand::set_tracks(c.tracks)) && ok;
    ok = commands.push(EngineCommand::set_master(gain_curve(MASTER_PERCENT))) && ok;
    ok = commands.push_song(std::make_shared<const SongSnapshot>(c.song)) && ok;
    if (play) ok = commands.push(EngineCommand::play(0, PlayMode::Section, 0)) && ok;
    return ok;
}

// ---- Faults made to order ----------------------------------------------------

enum class Fault { None, Spin, Lose, NotRealtime };

Fault injected_fault() {
    const char* name = std::getenv("PULSEWICK_DROPOUT_INJECT");
    const std::string_view n = name ? name : "";
    if (n == "spin") return Fault::Spin;
    if (n == "lose") return Fault::Lose;
    if (n == "not-realtime") return Fault::NotRealtime;
    return Fault::None;
}

// The program's own callbacks with a fault added around them.
class FaultyCallbacks final : public OutputCallbacks {
  public:
    FaultyCallbacks(std::unique_ptr<OutputCallbacks> inner, Fault fault, std::uint32_t rate,
                    std::uint16_t channels)
        : inner_(std::move(inner)), fault_(fault), rate_(rate), channels_(channels) {}

    void data(void* buffer, std::size_t samples) noexcept override {  // audio thread
        const double at = static_cast<double>(frames_) / rate_;
        const double after = at + static_cast<double>(samples / channels_) / rate_;
        frames_ += samples / channels_;
        const auto crosses = [&](double second) { return at <= second && second < after; };
        if (fault_ == Fault::NotRealtime && at == 0.0) {
            const sched_param normal{};
            sched_setscheduler(0, SCHED_OTHER, &normal);
        }
        if (fault_ == Fault::Spin && (crosses(4.0) || crosses(9.0))) {
            const double until = monotonic_now() + (crosses(4.0) ? 0.070 : 0.085);
            while (monotonic_now() < until) {
            }
        }
        if (fault_ == Fault::Lose && crosses(6.0)) {
            for (int k = 0; k < 10; ++k) inner_->data(buffer, samples);
        }
        inner_->data(buffer, samples);
    }
    void error(std::string_view text) noexcept override { inner_->error(text); }

  private:
    std::unique_ptr<OutputCallbacks> inner_;
    Fault fault_;
    std::uint32_t rate_;
    std::uint16_t channels_;
    std::uint64_t frames_ = 0;
};

// SDL's backend, whose streams get the fault.
class FaultyBackend final : public AudioBackend {
  public:
    explicit FaultyBackend(Fault fault) : fault_(fault) {}
    Result<std::vector<BackendDevice>> output_devices() override { return sdl_->output_devices(); }
    std::optional<BackendDevice> default_output_device() override {
        return sdl_->default_output_device();
    }
    Result<DeviceDescription> describe(const BackendDevice& device) override {
        return sdl_->describe(device);
    }
    bool is_output(const BackendDevice& device) override { return sdl_->is_output(device); }
    Result<OutputConfig> default_output_config(const BackendDevice& device) override {
        return sdl_->default_output_config(device);
    }
    Result<std::unique_ptr<AudioStream>> build_output_stream(
        const BackendDevice& device, const StreamConfig& config, SampleFormat format,
        std::unique_ptr<OutputCallbacks> callbacks) override {
        return sdl_->build_output_stream(
            device, config, format,
            std::make_unique<FaultyCallbacks>(std::move(callbacks), fault_, config.sample_rate,
                                              std::max<std::uint16_t>(config.channels, 1)));
    }

  private:
    Fault fault_;
    std::unique_ptr<AudioBackend> sdl_ = make_sdl_audio_backend();
};

Result<AudioOutput> open_or_exit(std::uint32_t buffer) {
    const Fault fault = injected_fault();
    Result<AudioOutput> out = [&] {
        if (fault == Fault::None) return open_output_stream(std::nullopt, buffer);
        FaultyBackend faulty(fault);  // the stream keeps SDL's audio started without it
        return open_output_stream(faulty, std::nullopt, buffer);
    }();
    if (!out) {
        std::fprintf(stderr, "audio: %s\n", out.error().c_str());
        std::exit(2);
    }
    std::printf("device \"%s\", %u Hz, %llu channels, buffer %u, fixed buffer %s\n",
                out->device_name.c_str(), out->sample_rate,
                static_cast<unsigned long long>(out->channels), buffer,
                out->fixed_buffer ? "yes" : "no");
    return out;
}

// How the thread that feeds the device is scheduled, read while it plays. SDL names it
// "SDLAudioP" and its device number.
std::string audio_thread_scheduling() {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (!std::getline(comm, name) || !name.starts_with("SDLAudioP")) continue;
        const pid_t tid = std::atoi(task.path().filename().c_str());
        const int policy = sched_getscheduler(tid) & ~0x40000000;  // without reset-on-fork
        sched_param param{};
        sched_getparam(tid, &param);
        if (policy == SCHED_FIFO || policy == SCHED_RR) {
            return std::string("real-time (") + (policy == SCHED_FIFO ? "fifo" : "rr") + " " +
                   std::to_string(param.sched_priority) + ")";
        }
        return "normal (nice " + std::to_string(getpriority(PRIO_PROCESS, static_cast<id_t>(tid))) +
               ")";
    }
    return "not found";
}

int play(double seconds, std::uint32_t buffer, unsigned busy_threads) {
    Result<AudioOutput> out = open_or_exit(buffer);
    const DemoCommands demo = demo_commands(out->sample_rate);
    std::atomic<bool> busy{true};
    std::vector<std::thread> load;
    for (unsigned i = 0; i < busy_threads; ++i) {
        load.emplace_back([&busy, i] {
            volatile double x = 1.0 + i;
            while (busy.load(std::memory_order_relaxed)) {
                for (int k = 0; k < 100000; ++k) x = std::sqrt(x * x + 1.0);
            }
        });
    }
    if (!send_demo(out->commands, demo, true)) return 2;
    const double look = std::min(seconds, 1.0);
    std::this_thread::sleep_for(std::chrono::duration<double>(look));
    std::printf("audio thread: %s\n", audio_thread_scheduling().c_str());
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds - look));
    busy = false;
    for (std::thread& t : load) t.join();
    const EngineStatus& status = *out->status;
    std::printf("callbacks %llu, frames %llu, steps %llu, stream errors %u\n",
                static_cast<unsigned long long>(status.callbacks.load()),
                static_cast<unsigned long long>(status.frames.load()),
                static_cast<unsigned long long>(status.steps.load()), out->stream_errors->load());
    out->commands.push(EngineCommand::stop());
    return 0;
}

using Frames = std::vector<float>;  // interleaved stereo

bool same_frame(const Frames& a, std::size_t i, const Frames& b, std::size_t j) {
    return a[2 * i] == b[2 * j] && a[2 * i + 1] == b[2 * j + 1];
}
bool silent_frame(const Frames& a, std::size_t i) {
    return a[2 * i] == 0.0f && a[2 * i + 1] == 0.0f;
}
std::size_t first_sound(const Frames& a) {
    std::size_t i = 0;
    while (i < a.size() / 2 && silent_frame(a, i)) ++i;
    return i;
}

bool agree(const Frames& rec, std::size_t i, const Frames& ref, std::size_t j) {
    constexpr std::size_t RUN = 256;
    for (std::size_t n = 0; n < RUN; ++n) {
        if (i + n >= rec.size() / 2 || j + n >= ref.size() / 2) return false;
        if (!same_frame(rec, i + n, ref, j + n)) return false;
    }
    return true;
}

// The reference's sounding frames sorted by their bits, to find where a recorded frame
// occurs in the reference.
using FrameIndex = std::vector<std::pair<std::uint64_t, std::size_t>>;

std::uint64_t frame_key(const Frames& a, std::size_t i) {
    return std::uint64_t{std::bit_cast<std::uint32_t>(a[2 * i])} << 32 |
           std::bit_cast<std::uint32_t>(a[2 * i + 1]);
}

FrameIndex index_frames(const Frames& ref) {
    FrameIndex index;
    for (std::size_t m = 0; m < ref.size() / 2; ++m) {
        if (!silent_frame(ref, m)) index.push_back({frame_key(ref, m), m});
    }
    std::sort(index.begin(), index.end());
    return index;
}

// Where recording and reference agree again after they parted: from the first sound after
// the silence at k on (within a second of it), the recording matches the reference within
// five seconds of j, earlier or later, nearest j first. Nothing when they never do.
std::optional<std::pair<std::size_t, std::size_t>> agree_again(const Frames& rec, std::size_t k,
                                                               const Frames& ref,
                                                               const FrameIndex& index,
                                                               std::size_t j) {
    const std::size_t from = j > 5 * RATE ? j - 5 * RATE : 0;
    for (std::size_t a = k; a < std::min(k + RATE, rec.size() / 2); ++a) {
        if (silent_frame(rec, a)) continue;
        const std::uint64_t key = frame_key(rec, a);
        auto it = std::lower_bound(index.begin(), index.end(), std::pair{key, std::size_t{0}});
        // The song repeats bar by bar: of several matches the one nearest j is meant.
        std::optional<std::size_t> best;
        const auto distance = [j](std::size_t m) { return m > j ? m - j : j - m; };
        for (; it != index.end() && it->first == key; ++it) {
            const std::size_t m = it->second;
            if (m >= from && m < j + 5 * RATE && (!best || distance(m) < distance(*best)) &&
                agree(rec, a, ref, m)) {
                best = m;
            }
        }
        if (best) return std::pair{a, *best};
    }
    return std::nullopt;
}

// Copies the recorder's stream from standard input into `path` and notes when each read
// arrived, to put the recording's frames on the clock.
int record(const char* path, const char* stamps_path) {
    std::FILE* out = std::fopen(path, "wb");
    if (!out) return 2;
    std::vector<Stamp> stamps;
    stamps.reserve(1 << 16);
    std::vector<char> block(1 << 16);
    std::uint64_t bytes = 0;
    for (;;) {
        const ssize_t n = ::read(0, block.data(), block.size());
        if (n <= 0) break;
        const double now = monotonic_now();
        bytes += static_cast<std::uint64_t>(n);
        stamps.push_back({now, bytes / (2 * sizeof(float))});
        std::fwrite(block.data(), 1, static_cast<std::size_t>(n), out);
    }
    std::fclose(out);
    std::FILE* times = std::fopen(stamps_path, "w");
    if (!times) return 2;
    for (const Stamp& s : stamps) {
        std::fprintf(times, "%.6f %llu\n", s.arrival, static_cast<unsigned long long>(s.frames));
    }
    std::fclose(times);
    return 0;
}

// What a run's holes are judged by: the recorder's stamps, the machine's holds as the probe
// saw them, the sound the server holds for the stream and how closely a hole is placed; and
// what else the run says about the program.
struct Judgement {
    std::vector<Stamp> stamps;
    std::vector<Span> holds;
    double in_hand = 0.0;
    double slack = 0.0;
    dropouts::RunFacts facts;
};

// The priority of "fifo N" or "rr N" after `prefix` in a log line; none when the line
// reports the normal policy.
std::optional<int> realtime_priority(const std::string& line, std::string_view prefix) {
    if (!line.starts_with(prefix)) return std::nullopt;
    int priority = 0;
    const char* rest = line.c_str() + prefix.size();
    if (std::sscanf(rest, "real-time (fifo %d)", &priority) == 1 ||
        std::sscanf(rest, "real-time (rr %d)", &priority) == 1) {
        return priority;
    }
    return std::nullopt;
}

// The recorder's stamps, the probe's log (its priority and holds), the player's log (how
// its audio thread ran) and the script's word on whether real-time threads are allowed here
// and the server's thread ran so ("yes" or "no").
std::optional<Judgement> read_judgement(char** args) {
    const auto yes = [](const char* word) { return std::string_view(word) == "yes"; };
    Judgement j;
    std::ifstream stamps(args[0]);
    double arrival = 0.0;
    unsigned long long frames = 0;
    while (stamps >> arrival >> frames) j.stamps.push_back({arrival, frames});
    if (j.stamps.empty()) return std::nullopt;
    std::optional<int> probe_priority;
    std::ifstream probe_log(args[1]);
    std::string line;
    while (std::getline(probe_log, line)) {
        Span h;
        if (std::sscanf(line.c_str(), "hold: %lf %lf", &h.from, &h.to) == 2) j.holds.push_back(h);
        if (const auto p = realtime_priority(line, "probe: ")) probe_priority = p;
    }
    std::optional<int> audio_priority;
    std::ifstream play_log(args[2]);
    while (std::getline(play_log, line)) {
        if (const auto p = realtime_priority(line, "audio thread: ")) audio_priority = p;
    }
    j.in_hand = std::atof(args[3]) / 1000.0;
    j.slack = std::atof(args[4]) / 1000.0;
    j.facts.realtime_allowed = yes(args[5]);
    j.facts.server_realtime = yes(args[6]);
    j.facts.audio_realtime = audio_priority.has_value();
    // A probe at the audio thread's priority or below would be held back by it.
    j.facts.probe_above_audio =
        probe_priority && (!audio_priority || *probe_priority > *audio_priority);
    return j;
}

// Whether the hole over the recorded frames [from, to) of `lost` seconds of sound is
// excused, and why, on one line.
bool judge_hole(const Judgement& j, std::size_t from, std::size_t to, double lost) {
    constexpr double WINDOW = 2.0;  // seconds of reads either side that place the hole
    const auto start = dropouts::frame_time(j.stamps, static_cast<double>(from), RATE, WINDOW);
    const auto end = dropouts::frame_time(j.stamps, static_cast<double>(to), RATE, WINDOW);
    if (!start || !end) {
        std::printf("  not excused: no read of the recorder near it places it on the clock\n");
        return false;
    }
    const dropouts::Hole hole{{*start, *end}, lost};
    if (const auto held = dropouts::excusing_hold(hole, j.holds, j.in_hand, j.slack)) {
        const double before_ms = 1000.0 * (*start - held->from);
        std::printf(
            "  excused: the machine held real-time threads back for %.1f ms, from %.1f ms "
            "%s\n",
            1000.0 * (held->to - held->from), std::abs(before_ms),
            before_ms >= 0.0 ? "before the hole" : "after the hole began (as placed)");
        return true;
    }
    std::printf(
        "  not excused: the machine held nothing back from before it began for %.1f ms; holds "
        "near it (ms from its start + length):",
        1000.0 * lost);
    int shown = 0;
    for (const Span& h : j.holds) {
        if (h.to < *start - 0.2 || h.from > *end + 0.05) continue;
        if (++shown > 12) break;
        std::printf(" %.1f+%.1f", 1000.0 * (h.from - *start), 1000.0 * (h.to - h.from));
    }
    std::printf(shown == 0 ? " none\n" : "\n");
    return false;
}

// Exit status 0 when the recording is the engine's sound, else 1; with a judgement, the
// run's verdict: 0 pass, 1 fail, 77 skipped.
int check(const char* path, double seconds, const std::optional<Judgement>& judgement) {
    std::ifstream in(path, std::ios::binary);
    Frames rec;
    float v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) rec.push_back(v);
    rec.resize(rec.size() / 2 * 2);
    const std::size_t rec_start = first_sound(rec);
    const auto want = static_cast<std::size_t>(seconds * RATE);
    if (rec_start + want > rec.size() / 2) {
        std::printf("the recording holds %.2f s of sound, %.2f s wanted\n",
                    static_cast<double>(rec.size() / 2 - rec_start) / RATE, seconds);
        return 1;
    }

    // The engine offline, fed the same commands, in the writers' largest chunks.
    EngineRings rings = make_engine_rings();
    auto status = std::make_shared<EngineStatus>();
    Engine engine(RATE, std::move(rings.engine_commands), std::move(rings.engine_retired), status);
    const DemoCommands demo = demo_commands(RATE);
    send_demo(rings.commands, demo, true);
    Frames ref(2 * (want + 2 * RATE));
    write_output_f32(engine, ref.data(), ref.size(), 2);
    const std::size_t ref_start = first_sound(ref);
    const FrameIndex index = index_frames(ref);

    std::size_t i = rec_start;
    std::size_t j = ref_start;
    const std::size_t end = rec_start + want;
    std::size_t holes = 0;
    std::size_t excused = 0;
    double longest_ms = 0.0;
    double late_ms = 0.0;
    while (i < end) {
        if (same_frame(rec, i, ref, j)) {
            ++i;
            ++j;
            continue;
        }
        // A dropout: mostly the sound stops and goes on later from where it stopped; sound may
        // also be thrown away, with or without silence in its place. Either is a hole.
        std::size_t silence = 0;
        while (i + silence < end && silent_frame(rec, i + silence)) ++silence;
        const auto again = agree_again(rec, i + silence, ref, index, j);
        const double ms = 1000.0 * static_cast<double>(silence) / RATE;
        const double at = static_cast<double>(i - rec_start) / RATE;
        ++holes;
        if (!again) {
            longest_ms = std::max(longest_ms, ms);
            std::printf(
                "hole at %.3f s: %.2f ms of silence, the sound never matches again "
                "(recorded %g %g, expected %g %g)\n",
                at, ms, rec[2 * i], rec[2 * i + 1], ref[2 * j], ref[2 * j + 1]);
            if (judgement &&
                judge_hole(*judgement, i, i + std::max<std::size_t>(silence, 1), ms / 1000.0)) {
                ++excused;
            }
            break;
        }
        // Recorded frames that are neither silence nor the sound, and sound that never came.
        const auto ms_of = [](std::size_t frames) {
            return 1000.0 * static_cast<double>(frames) / RATE;
        };
        const double other_ms = ms_of(again->first - i - silence);
        const double thrown_ms = ms_of(again->second - j);
        late_ms += ms + other_ms - thrown_ms;
        const double lost_ms = ms + other_ms + thrown_ms;
        longest_ms = std::max(longest_ms, lost_ms);
        std::printf("hole at %.3f s: %.2f ms of silence", at, ms);
        if (other_ms > 0.0) std::printf(", %.2f ms of other sound", other_ms);
        if (thrown_ms > 0.0) std::printf(", %.2f ms of the sound thrown away", thrown_ms);
        std::printf(", then %.2f ms %s in all\n", std::abs(late_ms),
                    late_ms < 0.0 ? "early" : "late");
        if (judgement && judge_hole(*judgement, i, again->first, lost_ms / 1000.0)) ++excused;
        i = again->first;
        j = again->second;
    }
    std::printf("checked %.1f s: %zu holes, longest %.2f ms", seconds, holes, longest_ms);
    if (judgement) std::printf(", %zu of them excused", excused);
    std::printf("\n");
    if (!judgement) return holes == 0 ? 0 : 1;
    dropouts::RunFacts facts = judgement->facts;
    facts.holes = holes;
    facts.excused = excused;
    const dropouts::RunVerdict verdict = dropouts::judge_run(facts);
    switch (verdict.verdict) {
        case dropouts::Verdict::Pass:
            return 0;
        case dropouts::Verdict::Fail:
            std::printf("FAIL: %s\n", verdict.why);
            return 1;
        case dropouts::Verdict::Skip:
            std::printf("SKIP: %s\n", verdict.why);
            return 77;
    }
    return 1;
}

int latency(std::uint32_t buffer, int hits) {
    Result<AudioOutput> out = open_or_exit(buffer);
    const DemoCommands demo = demo_commands(out->sample_rate);
    if (!send_demo(out->commands, demo, false)) return 2;
    const double rate = out->sample_rate;

    // The reader stamps the first sound after `armed` was set with the time it reached the
    // monitor: the arrival of its block less the frames that follow it in the block.
    std::atomic<bool> armed{false};
    std::atomic<Clock::rep> heard{0};
    std::atomic<Clock::rep> last_sound{Clock::now().time_since_epoch().count()};
    std::atomic<bool> reading{true};
    std::atomic<std::uint64_t> frames_read{0};
    std::thread reader([&] {
        std::vector<float> block(2 * 4096);
        std::size_t have = 0;  // bytes of a partial frame carried over
        auto* bytes = reinterpret_cast<char*>(block.data());
        while (reading) {
            const ssize_t n = ::read(0, bytes + have, block.size() * sizeof(float) - have);
            if (n <= 0) break;
            const auto now = Clock::now();
            have += static_cast<std::size_t>(n);
            const std::size_t frames = have / (2 * sizeof(float));
            frames_read += frames;
            for (std::size_t f = 0; f < frames; ++f) {
                if (block[2 * f] == 0.0f && block[2 * f + 1] == 0.0f) continue;
                const auto when = now - std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>((frames - f) / rate));
                last_sound = now.time_since_epoch().count();
                if (armed.exchange(false)) heard = when.time_since_epoch().count();
            }
            const std::size_t used = frames * 2 * sizeof(float);
            std::copy(bytes + used, bytes + have, bytes);
            have -= used;
        }
    });

    // The recording starts late and in a burst; hits wait for half a second of it.
    while (frames_read.load() < out->sample_rate / 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<double> ms;
    for (int k = 0; k < hits; ++k) {
        // Wait for 300 ms of silence, then a little more, so hits never overlap.
        while (Clock::now() - Clock::time_point(Clock::duration(last_sound.load())) <
               std::chrono::milliseconds(300)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(37 + 13 * (k % 7)));
        heard = 0;
        armed = true;
        const auto pushed = Clock::now();
        out->commands.push(EngineCommand::audition(3, true, true));  // the closed hi-hat
        while (heard.load() == 0 && Clock::now() - pushed < std::chrono::seconds(2)) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (heard.load() == 0) {
            std::printf("hit %d was not heard within 2 s\n", k);
            continue;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(
                         Clock::time_point(Clock::duration(heard.load())) - pushed)
                         .count());
    }
    reading = false;
    out = Result<AudioOutput>(AudioOutput{});
    ::close(0);
    reader.detach();  // it may wait in read() until parec ends
    if (ms.empty()) return 1;
    for (double m : ms) std::printf("%.1f ", m);
    std::printf("\n");
    std::sort(ms.begin(), ms.end());
    double sum = 0.0;
    for (double m : ms) sum += m;
    std::printf("key to sound over %zu hits: min %.1f ms, mean %.1f ms, max %.1f ms\n", ms.size(),
                ms.front(), sum / static_cast<double>(ms.size()), ms.back());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "play" && argc >= 4) {
        return play(std::atof(argv[2]), static_cast<std::uint32_t>(std::atol(argv[3])),
                    argc > 4 ? static_cast<unsigned>(std::atoi(argv[4])) : 0);
    }
    if (mode == "record" && argc == 4) return record(argv[2], argv[3]);
    if (mode == "check" && argc == 4) return check(argv[2], std::atof(argv[3]), std::nullopt);
    if (mode == "check" && argc == 11) {
        const std::optional<Judgement> judgement = read_judgement(argv + 4);
        if (!judgement) {
            std::fprintf(stderr, "check: no stamps in %s\n", argv[4]);
            return 2;
        }
        return check(argv[2], std::atof(argv[3]), judgement);
    }
    if (mode == "latency" && argc == 4) {
        return latency(static_cast<std::uint32_t>(std::atol(argv[2])), std::atoi(argv[3]));
    }
    std::fprintf(stderr,
                 "usage: pulse_playback play SECONDS BUFFER [BUSY_THREADS]\n"
                 "       pulse_playback record RECORDING STAMPS\n"
                 "       pulse_playback check RECORDING SECONDS [STAMPS PROBE_LOG PLAY_LOG "
                 "IN_HAND_MS SLACK_MS REALTIME_ALLOWED SERVER_REALTIME]\n"
                 "       pulse_playback latency BUFFER HITS\n");
    return 2;
}
