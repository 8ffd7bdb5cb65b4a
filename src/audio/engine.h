// The audio engine: the messages between the user interface and the audio thread, the
// shared status block, the step sequencer with its count-in, and the 32-voice sampler.
//
// Threads:
// - user-interface thread: builds rings, status and `Engine` (`make_engine_rings`,
//   `Engine::Engine`), pushes commands (`CommandProducer`), releases returned handles
//   (`RetiredConsumer`), reads `EngineStatus`, and destroys the engine after its stream
//   has stopped.
// - audio thread (the output stream's callback): `Engine::render` and everything it calls,
//   marked `// audio thread`. It takes no lock, allocates nothing and frees nothing.
//
// Shared handles (`SongSnapshot`, `SampleBank`) cross the rings inside a `HandleBox`, a
// small heap object made and deleted on the user-interface thread only, so that every ring
// record is a trivially copyable value and the audio thread never drops a reference count.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "audio/kitdata.h"
#include "model/model.h"

// ---- Messages --------------------------------------------------------------

enum class PlayMode : std::uint8_t { Section = 0, Song = 1 };
const char* play_mode_name(PlayMode mode);  // "Section", "Song"

struct TrackSetting {
    std::uint8_t sound = 0;  // index into the track's sound choices
    float gain = 1.0f;       // linear gain of every hit of the track
    bool operator==(const TrackSetting&) const = default;
};
using TrackSettings = std::array<TrackSetting, TRACK_COUNT>;

// The gain of a volume percent (a track's volume, the master): (v/100)^2 x 1.5625, so
// 80 % is 1.0.
inline float gain_curve(std::uint8_t percent) {
    const float v = static_cast<float>(percent) / 100.0f;
    return v * v * 1.5625f;
}

inline constexpr std::size_t SNAPSHOT_CELLS = TRACK_COUNT * STEP_COUNT;

struct SnapshotSection {
    std::array<std::uint8_t, SNAPSHOT_CELLS> cells{};  // track-major: track t, step s at t * 16 + s
    std::uint8_t bars = 1;                             // 0 plays as 1
    bool operator==(const SnapshotSection&) const = default;
};

// The song as the engine plays it. Immutable once sent.
struct SongSnapshot {
    std::vector<SnapshotSection> sections{SnapshotSection{}};
    float tempo = 120.0f;  // beats per minute; the engine clamps it to 20..400
    float swing = 50.0f;   // percent, 50 = straight
    bool operator==(const SongSnapshot&) const = default;
};

using SongHandle = std::shared_ptr<const SongSnapshot>;
using BankHandle = std::shared_ptr<const SampleBank>;

// The song's steps, bars, tempo and swing as a snapshot (names, types and tracks stay out).
SongSnapshot make_song_snapshot(const Song& song);

// One shared handle in transit, owned by whoever holds the box. Made and deleted on the
// user-interface thread; the audio thread only passes the pointer on. `next` links boxes
// that wait for room in the return ring, so keeping them needs no allocation.
struct HandleBox {
    SongHandle song;
    BankHandle bank;
    HandleBox* next = nullptr;
};

enum class EngineCommandKind : std::uint8_t {
    Play = 0,
    Stop = 1,
    SetMode = 2,
    SetSong = 3,
    SetTracks = 4,
    SetMute = 5,
    SetSolo = 6,
    SetMaster = 7,
    QueueSection = 8,
    Audition = 9,
    SetBank = 10,
};

// One record of the command ring. Each kind reads only its own fields (noted per field).
// Build it with the named constructors; SetSong and SetBank go through
// `CommandProducer::push_song` / `push_bank`, which own the box.
struct EngineCommand {
    EngineCommandKind kind = EngineCommandKind::Stop;
    std::uint8_t count_in = 0;          // Play: bars of count-in clicks (the engine takes up to 4)
    PlayMode mode = PlayMode::Section;  // Play, SetMode
    std::uint8_t accent = 0;            // Audition: not 0 = accent
    std::uint8_t force = 0;             // Audition: bit 0 = ignore mute and solo
    std::uint16_t mask = 0;             // SetMute, SetSolo: bit k = track k
    float gain = 1.0f;                  // SetMaster
    std::uint64_t section = 0;          // Play: start section; QueueSection: target
    std::uint64_t present = 0;          // QueueSection: bit 0 set = jump, clear = cancel
    std::uint64_t track = 0;            // Audition
    HandleBox* box = nullptr;           // SetSong, SetBank: owned by the record in the ring
    TrackSettings tracks{};             // SetTracks

    static EngineCommand play(std::uint8_t count_in, PlayMode mode, std::uint64_t section);
    static EngineCommand stop();
    static EngineCommand set_mode(PlayMode mode);
    static EngineCommand set_tracks(const TrackSettings& tracks);
    static EngineCommand set_mute(std::uint16_t mask);
    static EngineCommand set_solo(std::uint16_t mask);
    static EngineCommand set_master(float gain);
    static EngineCommand queue_section(std::optional<std::uint64_t> section);
    static EngineCommand audition(std::uint64_t track, bool accent, bool force);
};
static_assert(std::is_trivially_copyable_v<EngineCommand>);

enum class RetiredKind : std::uint64_t { Song = 0, Bank = 1 };

// One record of the return ring: a replaced snapshot or bank on its way back to be released.
struct RetiredItem {
    RetiredKind kind = RetiredKind::Song;
    HandleBox* box = nullptr;
};
static_assert(std::is_trivially_copyable_v<RetiredItem>);

// A returned handle, taken out of its box on the user-interface thread.
struct RetiredHandle {
    RetiredKind kind = RetiredKind::Song;
    SongHandle song;
    BankHandle bank;
};

inline constexpr std::size_t COMMAND_RING_CAPACITY = 1024;
inline constexpr std::size_t RETURN_RING_CAPACITY = 256;

struct CommandRing;
struct ReturnRing;

// User-interface end of the command ring.
class CommandProducer {
  public:
    CommandProducer() = default;
    explicit CommandProducer(std::shared_ptr<CommandRing> ring) : ring_(std::move(ring)) {}
    // False when the ring is full (1024 waiting) or for SetSong/SetBank, which need a handle.
    bool push(const EngineCommand& command);
    // Push SetSong / SetBank carrying one reference; when the ring is full (or the handle is
    // null) nothing is sent and the reference is released here.
    bool push_song(SongHandle song);
    bool push_bank(BankHandle bank);
    std::size_t waiting() const;
    explicit operator bool() const { return ring_ != nullptr; }

  private:
    bool push_box(EngineCommandKind kind, HandleBox* box);
    std::shared_ptr<CommandRing> ring_;
};

// Audio end of the command ring.
class CommandConsumer {
  public:
    CommandConsumer() = default;
    explicit CommandConsumer(std::shared_ptr<CommandRing> ring) : ring_(std::move(ring)) {}
    bool pop(EngineCommand& command) noexcept;  // audio thread

  private:
    std::shared_ptr<CommandRing> ring_;
};

// Audio end of the return ring.
class RetiredProducer {
  public:
    RetiredProducer() = default;
    explicit RetiredProducer(std::shared_ptr<ReturnRing> ring) : ring_(std::move(ring)) {}
    bool push(const RetiredItem& item) noexcept;  // audio thread; false when 256 wait

  private:
    std::shared_ptr<ReturnRing> ring_;
};

// User-interface end of the return ring.
class RetiredConsumer {
  public:
    RetiredConsumer() = default;
    explicit RetiredConsumer(std::shared_ptr<ReturnRing> ring) : ring_(std::move(ring)) {}
    std::optional<RetiredHandle> pop();  // the handle moves to the caller, the box is freed
    std::size_t release_all();           // pops and releases everything waiting
    std::size_t waiting() const;

  private:
    std::shared_ptr<ReturnRing> ring_;
};

struct EngineRings {
    CommandProducer commands;         // user interface
    CommandConsumer engine_commands;  // engine
    RetiredProducer engine_retired;   // engine
    RetiredConsumer retired;          // user interface
};

// A fresh pair of rings. Records left in a ring when its last end goes are released then
// (on the thread that drops the last end: the user-interface thread).
EngineRings make_engine_rings();

// ---- Shared status ---------------------------------------------------------

inline constexpr std::uint32_t POSITION_COUNT_IN = 0x40000000u;
inline constexpr std::uint32_t POSITION_STEPS = 0x80000000u;

// What the engine sounds, as one word that the audio thread stores atomically: stopped
// (0); count-in (bit 30, clicks done in bits 8-15, clicks in all in bits 0-7); or steps
// (bit 31, section in bits 16-23, bar in bits 8-15, step in bits 0-7). The one place that
// packs and unpacks it.
struct PlayPosition {
    enum class Kind : std::uint8_t { Stopped = 0, CountIn, Steps };
    Kind kind = Kind::Stopped;
    std::uint32_t section = 0;  // Steps
    std::uint32_t bar = 0;
    std::uint32_t step = 0;
    std::uint32_t clicks_done = 0;  // CountIn
    std::uint32_t clicks_total = 0;

    static constexpr PlayPosition stopped() noexcept { return {}; }
    static constexpr PlayPosition at_step(std::uint32_t section, std::uint32_t bar,
                                          std::uint32_t step) noexcept {
        return {Kind::Steps, section & 0xFF, bar & 0xFF, step & 0xFF, 0, 0};
    }
    static constexpr PlayPosition counting_in(std::uint32_t done, std::uint32_t total) noexcept {
        return {Kind::CountIn, 0, 0, 0, done & 0xFF, total & 0xFF};
    }
    bool is_steps() const noexcept { return kind == Kind::Steps; }
    bool is_count_in() const noexcept { return kind == Kind::CountIn; }

    constexpr std::uint32_t pack() const noexcept {
        switch (kind) {
            case Kind::Steps:
                return POSITION_STEPS | (section & 0xFF) << 16 | (bar & 0xFF) << 8 | (step & 0xFF);
            case Kind::CountIn:
                return POSITION_COUNT_IN | (clicks_done & 0xFF) << 8 | (clicks_total & 0xFF);
            case Kind::Stopped:
                break;
        }
        return 0;
    }
    static constexpr PlayPosition unpack(std::uint32_t word) noexcept {
        if (word & POSITION_STEPS) return at_step(word >> 16, word >> 8, word);
        if (word & POSITION_COUNT_IN) return counting_in(word >> 8, word);
        return stopped();
    }
    friend constexpr bool operator==(const PlayPosition&, const PlayPosition&) = default;
};

// Written by the audio thread with atomic operations, read by the user interface. The user
// interface takes the peaks, the hit bits and the song-ended flag with `take_*` (exchange 0).
struct EngineStatus {
    std::atomic<std::uint64_t> callbacks{0};
    std::atomic<std::uint64_t> frames{0};
    std::atomic<std::uint64_t> steps{0};
    std::atomic<std::uint32_t> position{0};
    std::atomic<std::int32_t> queued_section{-1};
    std::atomic<std::uint32_t> peak_left{0};   // f32 bits
    std::atomic<std::uint32_t> peak_right{0};  // f32 bits
    std::atomic<std::uint32_t> hits{0};        // bit k = a voice started for track k
    std::atomic<std::uint8_t> song_ended{0};

    float take_peak_left() { return take_peak(peak_left); }
    float take_peak_right() { return take_peak(peak_right); }
    std::uint32_t take_hits() { return hits.exchange(0); }
    bool take_song_ended() { return song_ended.exchange(0) != 0; }
    PlayPosition play_position() const { return PlayPosition::unpack(position.load()); }
    void set_play_position(PlayPosition p) noexcept { position.store(p.pack()); }  // audio thread
    static float take_peak(std::atomic<std::uint32_t>& peak);
};

// Raises a peak field to `value` (a non-negative float) by comparing bit patterns.
void raise_peak(std::atomic<std::uint32_t>& peak, float value) noexcept;  // audio thread

// ---- Engine ----------------------------------------------------------------

inline constexpr std::size_t VOICE_COUNT = 32;
inline constexpr std::size_t SCRATCH_SAMPLES = 16384;  // 8192 stereo frames
inline constexpr std::size_t MAX_RENDER_FRAMES = SCRATCH_SAMPLES / 2;

struct Voice {
    std::uint64_t sample = 0;    // index into SampleBank.samples
    std::uint64_t position = 0;  // frames already played
    std::uint64_t stamp = 0;     // Engine.stamp at the start (larger = younger)
    float gain = 0.0f;
    float decay = 1.0f;  // per-frame factor; exactly 1.0 = no decay
    bool active = false;
    std::uint8_t choke = 0;  // KitTrack.choke of the track that started it
};

// Index of the voice with the smallest stamp; the first of equal stamps wins.
std::size_t oldest_voice(const std::array<Voice, VOICE_COUNT>& voices) noexcept;

// Mixes the active voices into `frames` stereo frames of `out` and moves them on: every
// output sample gets s x gain of each voice added in voice index order (f32, no fused
// multiply-add), a decaying voice's gain shrinks after every frame, and a voice stops when
// its sample ends or its gain falls below 0.0001.
void mix_voices(std::array<Voice, VOICE_COUNT>& voices, const SampleBank& bank, float* out,
                std::size_t frames) noexcept;  // audio thread
using VoiceMixer = void (*)(std::array<Voice, VOICE_COUNT>&, const SampleBank&, float*,
                            std::size_t) noexcept;

enum class SequencerPhase : std::uint8_t { CountInClick = 0, CountInWait = 1, Steps = 2 };

// The whole state of the audio thread. Built on the user-interface thread, then owned by
// the output stream's data callback; destroyed on the user-interface thread after the
// stream stopped, which releases the song, the bank and every box still waiting here.
struct Engine {
    Engine(std::uint32_t sample_rate, CommandConsumer commands, RetiredProducer retired,
           std::shared_ptr<EngineStatus> status);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Renders n / 2 interleaved stereo frames into `buffer` (n floats, at most 8192 frames).
    void render(float* buffer, std::size_t n) noexcept;  // audio thread
    // Starts one hit of `track` (no-op without a bank or a playable sound).
    void trigger_voice(std::size_t track, bool accent) noexcept;  // audio thread

    std::optional<std::uint64_t> pending_jump;
    std::vector<float> scratch;  // SCRATCH_SAMPLES floats for the sample writers
    std::array<Voice, VOICE_COUNT> voices{};
    VoiceMixer mixer = mix_voices;  // the mixing step; tests compare it with a reference
    std::uint64_t clicks_done = 0;
    std::uint64_t clicks_total = 0;
    double click_timer = 0.0;
    SequencerPhase phase = SequencerPhase::Steps;
    std::shared_ptr<EngineStatus> status;
    const SongSnapshot* song = nullptr;  // held through song_box
    double sample_rate = 0.0;
    CommandConsumer commands;
    RetiredProducer retired;
    const SampleBank* bank = nullptr;  // held through bank_box; null = no bank
    TrackSettings tracks{};
    std::uint64_t section = 0;
    std::uint64_t bar = 0;
    std::uint64_t step = 0;
    double step_timer = 0.0;
    // Length and swing delay of the current step in frames, fixed when the step starts;
    // 0 = the step has not started yet (the clock fixes them from the song then).
    double step_length = 0.0;
    double step_delay = 0.0;
    double beat_length = 0.0;  // of the current count-in beat, fixed at its click
    std::uint64_t click_frames_left = 0;
    double click_phase = 0.0;
    double click_phase_step = 0.0;
    float click_amplitude = 0.0f;
    float click_decay = 1.0f;
    std::array<std::uint64_t, TRACK_COUNT> round_robin{};
    std::uint64_t stamp = 0;
    float master = 1.0f;
    float choke_decay = 1.0f;
    std::uint16_t mute_mask = 0;
    std::uint16_t solo_mask = 0;
    bool playing = false;
    PlayMode mode = PlayMode::Section;
    bool step_fired = false;

    HandleBox* song_box = nullptr;
    HandleBox* bank_box = nullptr;
    // Replaced objects that found the return ring full, oldest first; handed back as soon as
    // the ring has room again.
    HandleBox* waiting_head = nullptr;
    HandleBox* waiting_tail = nullptr;
    std::size_t waiting_count = 0;

  private:
    void apply(const EngineCommand& command) noexcept;              // audio thread
    void retire(RetiredKind kind, HandleBox* box) noexcept;         // audio thread
    void hand_back_waiting() noexcept;                              // audio thread
    std::size_t run_clock(std::size_t segment) noexcept;            // audio thread
    void fire_step() noexcept;                                      // audio thread
    void end_bar() noexcept;                                        // audio thread
    void start_click() noexcept;                                    // audio thread
    void render_click(float* out, std::size_t frames) noexcept;     // audio thread
    void master_stage(float* buffer, std::size_t frames) noexcept;  // audio thread
    bool track_audible(std::size_t track) const noexcept;           // audio thread
};
