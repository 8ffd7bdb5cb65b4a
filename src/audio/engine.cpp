// The audio engine: rings, shared status, sequencer, voices and mixing.
//
// Threads: everything marked `// audio thread` runs on the output stream's callback thread
// and must not lock, allocate or free; the rest (ring ends of the user interface, the
// engine's construction and destruction) runs on the user-interface thread.
#include "audio/engine.h"

#include <algorithm>
#include <bit>
#include <boost/lockfree/spsc_queue.hpp>
#include <cmath>
#include <limits>
#include <numbers>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#define PULSEWICK_HAS_MXCSR 1
#endif

// ---- Rings -----------------------------------------------------------------

struct CommandRing {
    // The capacity is fixed at compile time, so pushes and pops never allocate; a full ring makes
    // a push fail instead.
    boost::lockfree::spsc_queue<EngineCommand, boost::lockfree::capacity<COMMAND_RING_CAPACITY>>
        queue;
    // Runs when both ends are gone (user-interface thread): release what never arrived.
    ~CommandRing() {
        // A box still in the ring was never taken by the engine, so it is freed here with its
        // handles instead of being lost.
        EngineCommand command;
        while (queue.pop(command)) delete command.box;
    }
};

struct ReturnRing {
    boost::lockfree::spsc_queue<RetiredItem, boost::lockfree::capacity<RETURN_RING_CAPACITY>> queue;
    // The same for retired boxes the user interface never drained.
    ~ReturnRing() {
        RetiredItem item;
        while (queue.pop(item)) delete item.box;
    }
};

EngineRings make_engine_rings() {
    // Both ends of each ring hold the same shared_ptr, so a ring lives until its last end is
    // destroyed.
    auto commands = std::make_shared<CommandRing>();
    auto retired = std::make_shared<ReturnRing>();
    return EngineRings{CommandProducer(commands), CommandConsumer(commands),
                       RetiredProducer(retired), RetiredConsumer(retired)};
}

bool CommandProducer::push(const EngineCommand& command) {
    // Song and bank commands need an owned box and must go through push_song or push_bank; this
    // path copies the command with its box cleared, so no stray pointer reaches the engine.
    if (!ring_ || command.kind == EngineCommandKind::SetSong ||
        command.kind == EngineCommandKind::SetBank) {
        return false;
    }
    EngineCommand record = command;
    record.box = nullptr;
    return ring_->queue.push(record);
}

bool CommandProducer::push_box(EngineCommandKind kind, HandleBox* box) {
    EngineCommand record;
    record.kind = kind;
    record.box = box;
    // On success the ring owns the box until the engine pops it; with the ring full or absent the
    // box is deleted here, so the caller never has to.
    if (ring_ && ring_->queue.push(record)) return true;
    delete box;
    return false;
}

bool CommandProducer::push_song(SongHandle song) {
    // A null handle is refused, so each SetSong box this sends holds a song.
    if (!song) return false;
    return push_box(EngineCommandKind::SetSong, new HandleBox{std::move(song), nullptr});
}

bool CommandProducer::push_bank(BankHandle bank) {
    if (!bank) return false;
    return push_box(EngineCommandKind::SetBank, new HandleBox{nullptr, std::move(bank)});
}

std::size_t CommandProducer::waiting() const {
    // Entries now in the ring: capacity minus free slots, or 0 without a ring.
    return ring_ ? COMMAND_RING_CAPACITY - ring_->queue.write_available() : 0;
}

bool CommandConsumer::pop(EngineCommand& command) noexcept {
    return ring_ && ring_->queue.pop(command);
}

bool RetiredProducer::push(const RetiredItem& item) noexcept {
    return ring_ && ring_->queue.push(item);
}

std::optional<RetiredHandle> RetiredConsumer::pop() {
    RetiredItem item;
    if (!ring_ || !ring_->queue.pop(item)) return std::nullopt;
    // The handles move out and the box is deleted on this thread, so the last release of a song or
    // bank the engine replaced happens on the user-interface thread, not the audio thread.
    RetiredHandle handle{item.kind, nullptr, nullptr};
    if (item.box) {
        handle.song = std::move(item.box->song);
        handle.bank = std::move(item.box->bank);
        delete item.box;
    }
    return handle;
}

// Drains every retired item, dropping its handles, and returns how many there were.
std::size_t RetiredConsumer::release_all() {
    std::size_t count = 0;
    while (pop()) ++count;
    return count;
}

std::size_t RetiredConsumer::waiting() const {
    return ring_ ? ring_->queue.read_available() : 0;
}

// ---- Messages --------------------------------------------------------------

const char* play_mode_name(PlayMode mode) {
    return mode == PlayMode::Song ? "Song" : "Section";
}

// Copies the song into the flat form the engine reads: cells go track after track, so step s of
// track t sits at t * STEP_COUNT + s, each the step's state as a byte that fire_step reads.
SongSnapshot make_song_snapshot(const Song& song) {
    SongSnapshot snapshot;
    snapshot.sections.clear();
    snapshot.sections.reserve(song.sections.size());
    for (const Section& section : song.sections) {
        SnapshotSection out;
        for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
            for (std::size_t s = 0; s < STEP_COUNT; ++s) {
                out.cells[t * STEP_COUNT + s] = static_cast<std::uint8_t>(section.steps[t][s]);
            }
        }
        out.bars = section.bars;
        snapshot.sections.push_back(out);
    }
    // Tempo and swing are narrowed to float; the engine clamps them when it uses them.
    snapshot.tempo = static_cast<float>(song.tempo);
    snapshot.swing = static_cast<float>(song.swing);
    return snapshot;
}

EngineCommand EngineCommand::play(std::uint8_t count_in, PlayMode mode, std::uint64_t section) {
    EngineCommand c;
    c.kind = EngineCommandKind::Play;
    c.count_in = count_in;
    c.mode = mode;
    c.section = section;
    return c;
}

EngineCommand EngineCommand::stop() {
    EngineCommand c;
    c.kind = EngineCommandKind::Stop;
    return c;
}

EngineCommand EngineCommand::set_mode(PlayMode mode) {
    EngineCommand c;
    c.kind = EngineCommandKind::SetMode;
    c.mode = mode;
    return c;
}

EngineCommand EngineCommand::set_tracks(const TrackSettings& tracks) {
    EngineCommand c;
    c.kind = EngineCommandKind::SetTracks;
    c.tracks = tracks;
    return c;
}

EngineCommand EngineCommand::set_mute(std::uint16_t mask) {
    EngineCommand c;
    c.kind = EngineCommandKind::SetMute;
    c.mask = mask;
    return c;
}

EngineCommand EngineCommand::set_solo(std::uint16_t mask) {
    EngineCommand c;
    c.kind = EngineCommandKind::SetSolo;
    c.mask = mask;
    return c;
}

EngineCommand EngineCommand::set_master(float gain) {
    EngineCommand c;
    c.kind = EngineCommandKind::SetMaster;
    c.gain = gain;
    return c;
}

// present tells the engine whether a section was given; without one, section is 0 and the engine
// cancels any queued jump.
EngineCommand EngineCommand::queue_section(std::optional<std::uint64_t> section) {
    EngineCommand c;
    c.kind = EngineCommandKind::QueueSection;
    c.present = section ? 1 : 0;
    c.section = section.value_or(0);
    return c;
}

EngineCommand EngineCommand::audition(std::uint64_t track, bool accent, bool force) {
    EngineCommand c;
    c.kind = EngineCommandKind::Audition;
    c.track = track;
    c.accent = accent ? 1 : 0;
    c.force = force ? 1 : 0;
    return c;
}

// ---- Status ----------------------------------------------------------------

float EngineStatus::take_peak(std::atomic<std::uint32_t>& peak) {
    // Reads and clears in one step, so each call gets the peak reached since the previous call.
    return std::bit_cast<float>(peak.exchange(0));
}

void raise_peak(std::atomic<std::uint32_t>& peak, float value) noexcept {  // audio thread
    // The peak is kept as the bits of a non-negative float, which order like the values; the loop
    // retries only while the stored peak is lower, and compare_exchange_weak reloads current on
    // failure, so a larger concurrent value is never overwritten.
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    std::uint32_t current = peak.load();
    while (current < bits && !peak.compare_exchange_weak(current, bits)) {
    }
}

// ---- Engine helpers --------------------------------------------------------

namespace {

// Denormal numbers in decaying tails cost a hundred times more to multiply; the audio thread
// flushes them to zero while it renders and puts the caller's mode back afterwards.
class DenormalsOff {
  public:
    DenormalsOff() noexcept {
#ifdef PULSEWICK_HAS_MXCSR
        // The caller's mode is saved so the destructor can restore it.
        saved_ = _mm_getcsr();
        _mm_setcsr(saved_ | 0x8040u);  // flush to zero, denormals are zero
#endif
    }
    ~DenormalsOff() {
#ifdef PULSEWICK_HAS_MXCSR
        _mm_setcsr(saved_);
#endif
    }
    DenormalsOff(const DenormalsOff&) = delete;
    DenormalsOff& operator=(const DenormalsOff&) = delete;

  private:
    // Unused where the platform has no MXCSR.
    [[maybe_unused]] unsigned saved_ = 0;
};

// ceil(x) as a frame count: NaN and anything below 0 give 0, huge values saturate.
std::uint64_t ceil_frames(double x) noexcept {
    // Rounding up makes a segment reach the event instead of stopping short; !(c > 0.0) catches
    // NaN as well as 0 and negatives, and 2^64 or more would not fit the cast.
    const double c = std::ceil(x);
    if (!(c > 0.0)) return 0;
    if (c >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(c);
}

// The snapshot's tempo limited to 20..400 (a NaN plays at 20).
float clamped_tempo(float tempo) noexcept {
    // A NaN fails the first comparison and becomes 20.
    tempo = tempo >= 20.0f ? tempo : 20.0f;
    return tempo <= 400.0f ? tempo : 400.0f;
}

// The fraction of a step by which odd steps are late: 0 at swing 50, at most 0.9.
float swing_fraction(float swing) noexcept {
    // Swing 75 gives 0.5, swing 95 and above give 0.9, and NaN gives 0, since comparisons with NaN
    // are false.
    float f = (swing - 50.0f) / 50.0f;
    f = f > 0.0f ? f : 0.0f;
    return f < 0.9f ? f : 0.9f;
}

// Master stage clamp; a NaN (never produced by sane input) becomes silence, not full scale.
float clamp_unit(float x) noexcept {
    // NaN passes both clamps unchanged, as every comparison with it is false; only the x == x test
    // catches it.
    x = x < -1.0f ? -1.0f : x;
    x = x > 1.0f ? 1.0f : x;
    return x == x ? x : 0.0f;
}

// A SetBank box carries a bank and a SetSong box a song; used when a waiting box is handed back,
// since its kind is not stored with it.
RetiredKind box_kind(const HandleBox* box) noexcept {
    return box->bank ? RetiredKind::Bank : RetiredKind::Song;
}

}  // namespace

// ---- Engine ----------------------------------------------------------------

Engine::Engine(std::uint32_t rate, CommandConsumer command_end, RetiredProducer retired_end,
               std::shared_ptr<EngineStatus> shared_status)
    : scratch(SCRATCH_SAMPLES, 0.0f),
      status(std::move(shared_status)),
      // An open stream always has a positive rate; 1 keeps a faulty 0 from stalling the clock.
      sample_rate(static_cast<double>(std::max<std::uint32_t>(rate, 1))),
      commands(std::move(command_end)),
      retired(std::move(retired_end)) {
    // The engine starts with an empty song of its own, so song is never null and fire_step sees
    // zero sections until a SetSong arrives.
    song_box = new HandleBox{std::make_shared<const SongSnapshot>(), nullptr};
    song = song_box->song.get();
    // Per-frame factor for a choked voice: its gain falls by a factor of e every 12 ms, about 576
    // frames at 48000 Hz.
    choke_decay = static_cast<float>(std::exp(-1.0 / (0.012 * sample_rate)));
}

Engine::~Engine() {
    // The engine owns its current song and bank boxes and every box still waiting for the return
    // ring; bank_box stays null until the first SetBank.
    delete song_box;
    delete bank_box;
    while (waiting_head) {
        HandleBox* next = waiting_head->next;
        delete waiting_head;
        waiting_head = next;
    }
}

void Engine::render(float* buffer, std::size_t n) noexcept {  // audio thread
    DenormalsOff denormals_off;
    // Boxes left waiting by earlier calls go out before the commands below can retire more, which
    // keeps the return order.
    hand_back_waiting();
    EngineCommand command;
    while (commands.pop(command)) apply(command);

    // n counts floats of interleaved stereo, so frames is n / 2; the buffer starts at zero because
    // the click and the voices add to it.
    std::fill(buffer, buffer + n, 0.0f);
    const std::size_t frames = n / 2;
    std::size_t done = 0;
    while (done < frames) {
        std::size_t segment = frames - done;
        // While playing, run_clock fires every event due now and shortens the segment to end at
        // the next one, so no step or click falls inside a segment; stopped, the rest renders as
        // one segment.
        if (playing) segment = run_clock(segment);
        float* out = buffer + 2 * done;
        render_click(out, segment);
        if (bank) mixer(voices, *bank, out, segment);
        // Time advances after the segment renders, on the timer of the phase the clock left; a
        // count-in that just ended has already moved its leftover into step_timer.
        if (playing) {
            if (phase == SequencerPhase::Steps) {
                step_timer += static_cast<double>(segment);
            } else {
                click_timer += static_cast<double>(segment);
            }
        }
        done += segment;
    }
    // Master gain, clamp and peak metering run once over the whole buffer.
    master_stage(buffer, frames);
}

void Engine::apply(const EngineCommand& c) noexcept {  // audio thread
    switch (c.kind) {
        case EngineCommandKind::Play: {
            // A count_in of 0 starts on the first step at once; otherwise there are min(count_in,
            // 4) * 4 clicks, one per beat, so 2 gives 8 and 9 gives 16.
            if (c.count_in == 0) {
                phase = SequencerPhase::Steps;
                status->set_play_position(PlayPosition::stopped());
            } else {
                clicks_total = std::min<std::uint64_t>(c.count_in, 4) * 4;
                phase = SequencerPhase::CountInClick;
                status->set_play_position(
                    PlayPosition::counting_in(0, static_cast<std::uint32_t>(clicks_total)));
            }
            clicks_done = 0;
            click_timer = 0.0;
            mode = c.mode;
            const std::uint64_t count = song->sections.size();
            // The section is clamped to the current song; with no sections it is 0 and fire_step
            // plays nothing.
            section = count == 0 ? 0 : std::min<std::uint64_t>(c.section, count - 1);
            step_fired = false;
            pending_jump.reset();
            bar = 0;
            step = 0;
            step_timer = 0.0;
            step_length = 0.0;  // fixed by the clock, after every command of this call
            playing = true;
            status->queued_section.store(-1);
            status->song_ended.store(0);
            break;
        }
        case EngineCommandKind::Stop:
            playing = false;
            pending_jump.reset();
            phase = SequencerPhase::Steps;
            // The click is cut too, so a stop during a count-in is silent at once; voices already
            // sounding are left to finish.
            click_frames_left = 0;
            status->queued_section.store(-1);
            status->set_play_position(PlayPosition::stopped());
            break;
        case EngineCommandKind::SetMode:
            mode = c.mode;
            break;
        case EngineCommandKind::SetSong: {
            if (!c.box) break;
            if (!c.box->song) {  // never sent by push_song; hand it back untouched
                retire(RetiredKind::Song, c.box);
                break;
            }
            // The previous song box goes back through the return ring, so its handle is never
            // released on the audio thread.
            HandleBox* old = song_box;
            song_box = c.box;
            song = song_box->song.get();
            retire(RetiredKind::Song, old);
            break;
        }
        case EngineCommandKind::SetTracks:
            tracks = c.tracks;
            break;
        case EngineCommandKind::SetMute:
            mute_mask = c.mask;
            break;
        case EngineCommandKind::SetSolo:
            solo_mask = c.mask;
            break;
        case EngineCommandKind::SetMaster:
            master = c.gain;
            break;
        case EngineCommandKind::QueueSection:
            if (c.present & 1) {
                pending_jump = c.section;
                // The status keeps a section index of a song of at most 24 sections.
                status->queued_section.store(static_cast<std::int32_t>(
                    std::min<std::uint64_t>(c.section, std::numeric_limits<std::int32_t>::max())));
            } else {
                pending_jump.reset();
                status->queued_section.store(-1);
            }
            break;
        case EngineCommandKind::Audition:
            // Tracks past TRACK_COUNT are ignored; force plays a muted or unsoloed track anyway.
            if (c.track >= TRACK_COUNT) break;
            if (!(c.force & 1) && !track_audible(c.track)) break;
            trigger_voice(c.track, c.accent != 0);
            break;
        case EngineCommandKind::SetBank: {
            if (!c.box) break;
            // Voices refer to the bank's samples by index, so all are cleared before the new bank
            // takes over.
            voices.fill(Voice{});
            HandleBox* old = bank_box;
            bank_box = c.box;
            bank = bank_box->bank.get();
            // bank_box is null before the first bank, so there is nothing to retire then.
            if (old) retire(RetiredKind::Bank, old);
            break;
        }
    }
}

void Engine::retire(RetiredKind kind, HandleBox* box) noexcept {  // audio thread
    if (!box) return;
    // next links the engine's waiting list, an intrusive queue that needs no allocation on this
    // thread.
    box->next = nullptr;
    // Boxes already waiting go first, so the user interface gets them back in order.
    if (!waiting_head && retired.push(RetiredItem{kind, box})) return;
    // The return ring was full or boxes were already waiting: the box joins the list and
    // hand_back_waiting retries it at the start of each render.
    if (waiting_tail) {
        waiting_tail->next = box;
    } else {
        waiting_head = box;
    }
    waiting_tail = box;
    ++waiting_count;
}

void Engine::hand_back_waiting() noexcept {  // audio thread
    while (waiting_head) {
        HandleBox* box = waiting_head;
        HandleBox* next = box->next;
        // Stops at the first failed push, leaving the rest in order for the next call.
        if (!retired.push(RetiredItem{box_kind(box), box})) return;
        waiting_head = next;
        if (!waiting_head) waiting_tail = nullptr;
        --waiting_count;
    }
}

bool Engine::track_audible(std::size_t track) const noexcept {  // audio thread
    // Mute wins over solo, and with no solo bit set every unmuted track plays; solo_mask 0b0100
    // with no mutes makes only track 2 audible.
    const std::uint16_t bit = static_cast<std::uint16_t>(1u << track);
    if (mute_mask & bit) return false;
    return solo_mask == 0 || (solo_mask & bit) != 0;
}

std::size_t Engine::run_clock(std::size_t segment) noexcept {  // audio thread
    while (playing) {
        switch (phase) {
            case SequencerPhase::Steps: {
                // A step keeps the length and swing delay it started with: a new tempo or
                // swing acts from the next step, and time spent is never measured against
                // another step's length (which would skip or repeat steps).
                if (!(step_length > 0.0)) {
                    const double tempo = static_cast<double>(clamped_tempo(song->tempo));
                    // A step is a quarter of a beat: 6000 frames at 48000 Hz and 120 beats per
                    // minute. Odd steps fire late by the swing fraction of that, 3000 frames at
                    // swing 75.
                    step_length = sample_rate * 15.0 / tempo;
                    step_delay = step % 2 == 1 ? static_cast<double>(swing_fraction(song->swing)) *
                                                     step_length
                                               : 0.0;
                }
                // The loop handles every event due at the current time before returning, such as a
                // step that ends and the next one firing at once.
                if (!step_fired && step_timer >= step_delay) {
                    fire_step();
                    step_fired = true;
                    continue;
                }
                if (step_timer >= step_length) {
                    // Leftover time carries into the next step instead of being dropped, so
                    // fractional step lengths add up without drift.
                    step_timer -= step_length;
                    step_length = 0.0;
                    step_fired = false;
                    if (++step >= STEP_COUNT) {
                        step = 0;
                        end_bar();
                    }
                    continue;
                }
                // Frames to the next event, rounded up and at least 1, capped by what the caller's
                // segment has left.
                const double ahead = (step_fired ? step_length : step_delay) - step_timer;
                return std::min<std::size_t>(segment,
                                             std::max<std::uint64_t>(1, ceil_frames(ahead)));
            }
            case SequencerPhase::CountInClick:
                // start_click begins the click; the beat's length follows it, 24000 frames at
                // 48000 Hz and 120 beats per minute.
                start_click();
                // The beat, like a step, keeps the tempo it started with.
                beat_length = sample_rate * 60.0 / static_cast<double>(clamped_tempo(song->tempo));
                phase = SequencerPhase::CountInWait;
                continue;
            case SequencerPhase::CountInWait: {
                // The last beat ending switches to steps with its leftover as step_timer, so the
                // first step starts one beat after the last click.
                if (click_timer >= beat_length) {
                    click_timer -= beat_length;
                    ++clicks_done;
                    if (clicks_done < clicks_total) {
                        phase = SequencerPhase::CountInClick;
                    } else {
                        phase = SequencerPhase::Steps;
                        step_timer = click_timer;
                        step_length = 0.0;
                        step_fired = false;
                    }
                    continue;
                }
                return std::min<std::size_t>(
                    segment, std::max<std::uint64_t>(1, ceil_frames(beat_length - click_timer)));
            }
        }
    }
    // Reached only after end_bar stopped playback during this call; the rest of the segment then
    // renders unclocked.
    return segment;
}

void Engine::fire_step() noexcept {  // audio thread
    const std::uint64_t count = song->sections.size();
    if (count == 0) return;
    // Keeps the index valid even if a SetSong shrank the song after the section was chosen.
    section = std::min(section, count - 1);
    const SnapshotSection& current = song->sections[section];
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        const std::uint8_t cell = current.cells[t * STEP_COUNT + step];
        // A cell of 0 is silent and 2 is accented; any other value plays unaccented.
        if (cell != 0 && track_audible(t)) trigger_voice(t, cell == 2);
    }
    // A bars value of 0 counts as 1, and the bar shown never passes the section's last bar.
    const std::uint64_t bars = std::max<std::uint8_t>(current.bars, 1);
    const std::uint64_t shown_bar = std::min(bar, bars - 1);
    status->set_play_position(PlayPosition::at_step(static_cast<std::uint32_t>(section),
                                                    static_cast<std::uint32_t>(shown_bar),
                                                    static_cast<std::uint32_t>(step)));
    status->steps.fetch_add(1);
}

void Engine::end_bar() noexcept {  // audio thread
    ++bar;
    const std::uint64_t count = song->sections.size();
    const std::uint64_t bars =
        section < count ? std::max<std::uint8_t>(song->sections[section].bars, 1) : 1;
    const std::uint64_t last = std::max<std::uint64_t>(count, 1) - 1;
    // A queued jump takes effect at the end of any bar, before the section's bars run out; its
    // target is clamped to the last section.
    if (pending_jump) {
        section = std::min(*pending_jump, last);
        pending_jump.reset();
        bar = 0;
        status->queued_section.store(-1);
    } else if (bar >= bars) {
        bar = 0;
        if (mode == PlayMode::Song) {
            ++section;
            if (section > last) {
                section = 0;
                playing = false;
                click_frames_left = 0;
                status->queued_section.store(-1);
                status->set_play_position(PlayPosition::stopped());
                status->song_ended.store(1);
            }
        }
    }
}

void Engine::start_click() noexcept {  // audio thread
    // Every fourth click, starting with the first, is the higher and louder downbeat.
    const bool downbeat = clicks_done % 4 == 0;
    const double frequency = downbeat ? 1500.0 : 1000.0;
    // 40 ms of click, 1920 frames at 48000 Hz; the check keeps the cast in range.
    const double frames = sample_rate * 0.04;
    click_frames_left = frames >= 1.8e19 ? std::numeric_limits<std::uint64_t>::max()
                                         : static_cast<std::uint64_t>(frames);
    // Starting the phase at pi / 2 makes the first sample the full amplitude, as the sine is 1
    // there.
    click_phase = std::numbers::pi / 2.0;
    click_phase_step = 2.0 * std::numbers::pi * frequency / sample_rate;
    click_amplitude = downbeat ? 0.42f : 0.3f;
    // The click's amplitude falls by a factor of e every 8 ms.
    click_decay = static_cast<float>(std::exp(-1.0 / (sample_rate * 0.008)));
    status->set_play_position(PlayPosition::counting_in(static_cast<std::uint32_t>(clicks_done),
                                                        static_cast<std::uint32_t>(clicks_total)));
}

void Engine::render_click(float* out, std::size_t frames) noexcept {  // audio thread
    // A click longer than the segment continues in the next one with phase and amplitude kept;
    // both channels get the same value.
    const std::size_t count = static_cast<std::size_t>(
        std::min<std::uint64_t>(click_frames_left, static_cast<std::uint64_t>(frames)));
    for (std::size_t i = 0; i < count; ++i) {
        const float v = static_cast<float>(std::sin(click_phase)) * click_amplitude;
        out[2 * i] += v;
        out[2 * i + 1] += v;
        click_phase += click_phase_step;
        click_amplitude *= click_decay;
    }
    click_frames_left -= count;
}

void Engine::trigger_voice(std::size_t track, bool accent) noexcept {  // audio thread
    if (!bank || track >= bank->tracks.size() || track >= TRACK_COUNT) return;
    // Each bank track holds a list of sounds, each a list of sample indices; the track settings
    // pick the sound and successive hits cycle its samples, so with three samples the fifth hit
    // takes index 4 % 3 = 1.
    const auto& sounds = bank->tracks[track];
    const std::size_t sound = tracks[track].sound;
    if (sound >= sounds.size() || sounds[sound].empty()) return;
    const auto& list = sounds[sound];
    const float gain = tracks[track].gain;
    const std::size_t sample = list[round_robin[track] % list.size()];
    ++round_robin[track];
    // round_robin has already advanced, so the next hit moves on even when this one is dropped.
    if (sample >= bank->samples.size()) return;  // a bank that names a missing sample

    const std::uint8_t choke = KIT_TRACKS[track].choke;
    // A track with choke 1 shortens every active voice with a nonzero choke to choke_decay,
    // earlier hits of its own included; the new voice starts undecayed.
    if (choke == 1) {
        for (Voice& v : voices) {
            if (v.active && v.choke != 0) v.decay = choke_decay;
        }
    }
    ++stamp;
    std::size_t index = VOICE_COUNT;
    for (std::size_t i = 0; i < VOICE_COUNT; ++i) {
        if (!voices[i].active) {
            index = i;
            break;
        }
    }
    // With every voice busy, the one with the oldest stamp is taken over.
    if (index == VOICE_COUNT) index = oldest_voice(voices);
    // Unaccented hits play at 0.6 of the track gain; the track's bit in hits records that it
    // sounded.
    voices[index] = Voice{sample, 0, stamp, accent ? gain : gain * 0.6f, 1.0f, true, choke};
    status->hits.fetch_or(1u << track);
}

std::size_t oldest_voice(const std::array<Voice, VOICE_COUNT>& voices) noexcept {
    // Ties go to the lowest index.
    std::size_t oldest = 0;
    for (std::size_t i = 1; i < VOICE_COUNT; ++i) {
        if (voices[i].stamp < voices[oldest].stamp) oldest = i;
    }
    return oldest;
}

namespace {

// The voice kernels: each adds k voices of constant gain to n floats of the output. Every
// output sample takes the voices one after another in the order given, exactly the
// additions of one pass per voice, but the output is loaded and stored once per k voices.
// Sources may share a sample (they are only read); they never overlap the output.
void add_voices(float* __restrict dst, std::size_t n, const float* __restrict s0,
                float g0) noexcept {  // audio thread
    // __restrict promises the output does not alias the sources, which lets the loop vectorize.
    for (std::size_t i = 0; i < n; ++i) dst[i] += s0[i] * g0;
}

void add_voices(float* __restrict dst, std::size_t n, const float* __restrict s0, float g0,
                const float* __restrict s1, float g1) noexcept {  // audio thread
    for (std::size_t i = 0; i < n; ++i) {
        float acc = dst[i];
        acc += s0[i] * g0;
        acc += s1[i] * g1;
        dst[i] = acc;
    }
}

void add_voices(float* __restrict dst, std::size_t n, const float* __restrict s0, float g0,
                const float* __restrict s1, float g1, const float* __restrict s2, float g2,
                const float* __restrict s3, float g3) noexcept {  // audio thread
    for (std::size_t i = 0; i < n; ++i) {
        float acc = dst[i];
        acc += s0[i] * g0;
        acc += s1[i] * g1;
        acc += s2[i] * g2;
        acc += s3[i] * g3;
        dst[i] = acc;
    }
}

void add_voices(float* __restrict dst, std::size_t n, const float* __restrict s0, float g0,
                const float* __restrict s1, float g1, const float* __restrict s2, float g2,
                const float* __restrict s3, float g3, const float* __restrict s4, float g4,
                const float* __restrict s5, float g5, const float* __restrict s6, float g6,
                const float* __restrict s7, float g7) noexcept {  // audio thread
    for (std::size_t i = 0; i < n; ++i) {
        float acc = dst[i];
        acc += s0[i] * g0;
        acc += s1[i] * g1;
        acc += s2[i] * g2;
        acc += s3[i] * g3;
        acc += s4[i] * g4;
        acc += s5[i] * g5;
        acc += s6[i] * g6;
        acc += s7[i] * g7;
        dst[i] = acc;
    }
}

// Adds the voices of `src` / `gain` (in order) in passes of eight, four, two and one.
void add_voice_run(float* dst, std::size_t n, const float* const* src, const float* gain,
                   std::size_t count) noexcept {  // audio thread
    // Thirteen voices go as 8, 4 and 1; count - k never wraps because k never passes count.
    std::size_t k = 0;
    for (; count - k >= 8; k += 8) {
        add_voices(dst, n, src[k], gain[k], src[k + 1], gain[k + 1], src[k + 2], gain[k + 2],
                   src[k + 3], gain[k + 3], src[k + 4], gain[k + 4], src[k + 5], gain[k + 5],
                   src[k + 6], gain[k + 6], src[k + 7], gain[k + 7]);
    }
    if (count - k >= 4) {
        add_voices(dst, n, src[k], gain[k], src[k + 1], gain[k + 1], src[k + 2], gain[k + 2],
                   src[k + 3], gain[k + 3]);
        k += 4;
    }
    if (count - k >= 2) {
        add_voices(dst, n, src[k], gain[k], src[k + 1], gain[k + 1]);
        k += 2;
    }
    if (count - k == 1) add_voices(dst, n, src[k], gain[k]);
}

}  // namespace

void mix_voices(std::array<Voice, VOICE_COUNT>& voices, const SampleBank& bank, float* out,
                std::size_t frames) noexcept {  // audio thread
    // What each voice plays in this segment; 0 frames for idle voices.
    std::array<std::size_t, VOICE_COUNT> length{};
    std::array<bool, VOICE_COUNT> ends{};  // the sample ends within the segment
    std::array<float, VOICE_COUNT> gain{};
    for (std::size_t v = 0; v < VOICE_COUNT; ++v) {
        const Voice& voice = voices[v];
        if (!voice.active) continue;
        // Samples are stereo, so their frames are half their floats; a voice already past its end
        // plays 0 frames and ends.
        const std::uint64_t sample_frames = bank.samples[voice.sample].size() / 2;
        const std::uint64_t available =
            sample_frames > voice.position ? sample_frames - voice.position : 0;
        length[v] = static_cast<std::size_t>(std::min<std::uint64_t>(available, frames));
        // Ending exactly on the segment's last frame counts as ending, so the voice stops without
        // an extra empty segment.
        ends[v] = available <= frames;
        gain[v] = voice.gain;
    }
    // Blocks small enough to keep the output in the first-level cache while the voices add
    // to it. Within a block, runs of voices that play the whole block at a constant gain go
    // through the kernels together; a decaying voice or one that ends in the block gets a
    // pass of its own between them. Each output sample still gets its voices in index order.
    constexpr std::size_t BLOCK = 256;
    std::array<const float*, VOICE_COUNT> run_src{};
    std::array<float, VOICE_COUNT> run_gain{};
    for (std::size_t start = 0; start < frames; start += BLOCK) {
        const std::size_t block = std::min(BLOCK, frames - start);
        // out is interleaved stereo, so a frame offset is doubled in floats; a full block is 512
        // floats.
        float* dst = out + 2 * start;
        std::size_t run = 0;
        for (std::size_t v = 0; v < VOICE_COUNT; ++v) {
            // Voices that ended before this block are skipped.
            if (length[v] <= start) continue;
            const Voice& voice = voices[v];
            const std::size_t count = std::min(BLOCK, length[v] - start);
            const float* src = bank.samples[voice.sample].data() + 2 * (voice.position + start);
            // Constant gain over the whole block: the voice joins the run instead of getting its
            // own pass.
            if (voice.decay == 1.0f && count == block) {
                run_src[run] = src;
                run_gain[run] = gain[v];
                ++run;
                continue;
            }
            // The run gathered so far is added before this voice's own pass, so each output sample
            // still receives the voices in index order.
            add_voice_run(dst, 2 * block, run_src.data(), run_gain.data(), run);
            run = 0;
            float g = gain[v];
            if (voice.decay == 1.0f) {
                add_voices(dst, 2 * count, src, g);
            } else {
                const float decay = voice.decay;
                // The gain decays per frame, and the gain reached is stored in gain[v] so the next
                // block continues from it.
                for (std::size_t i = 0; i < count; ++i) {
                    dst[2 * i] += src[2 * i] * g;
                    dst[2 * i + 1] += src[2 * i + 1] * g;
                    g *= decay;
                }
                gain[v] = g;
            }
        }
        // Adds whatever run is left at the end of the block.
        add_voice_run(dst, 2 * block, run_src.data(), run_gain.data(), run);
    }
    for (std::size_t v = 0; v < VOICE_COUNT; ++v) {
        Voice& voice = voices[v];
        if (!voice.active) continue;
        if (voice.decay != 1.0f) {
            voice.gain = gain[v];
            // A decaying voice below 0.0001, which is -80 dB, is freed.
            if (voice.gain < 0.0001f) voice.active = false;
        }
        voice.position += length[v];
        // The voice moves past what it played; one whose sample ended in this segment is freed.
        if (ends[v]) voice.active = false;
    }
}

void Engine::master_stage(float* buffer, std::size_t frames) noexcept {  // audio thread
    const float gain = master;
    // The master gain applies before the clamp, so the clamp limits the final level and turns NaN
    // into 0.
    for (std::size_t i = 0; i < 2 * frames; ++i) buffer[i] = clamp_unit(buffer[i] * gain);
    // For non-negative floats the bit patterns order like the values: integer maxima.
    std::int32_t peak_l = 0;
    std::int32_t peak_r = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        // fabs makes every value non-negative, so the integer maxima above pick the largest
        // sample.
        peak_l = std::max(peak_l, std::bit_cast<std::int32_t>(std::fabs(buffer[2 * i])));
        peak_r = std::max(peak_r, std::bit_cast<std::int32_t>(std::fabs(buffer[2 * i + 1])));
    }
    // raise_peak only lifts the stored peak, which take_peak reads and clears.
    raise_peak(status->peak_left, std::bit_cast<float>(peak_l));
    raise_peak(status->peak_right, std::bit_cast<float>(peak_r));
    // Counts rendered frames in the shared status.
    status->frames.fetch_add(frames);
}
