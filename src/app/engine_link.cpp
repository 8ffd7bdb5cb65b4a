// The App's link to the audio side: opening the output, the kit-loading thread and its
// channel, incremental sending of the song and settings, single commands, and the
// displays read back from the engine's status.
// Threads: everything here runs on the user-interface thread; the kit-loading thread
// is started here and never joined.
#include <charconv>
#include <cmath>
#include <iostream>
#include <system_error>
#include <thread>

#include "app/app.h"
#include "audio/sdl_audio.h"
#include "base/text_fill.h"
#include "base/utf8.h"

namespace {
std::uint16_t mask_of(const Song& song, bool Track::*flag) {
    std::uint16_t mask = 0;
    for (std::size_t k = 0; k < TRACK_COUNT; ++k) {
        if (song.tracks[k].*flag) mask = static_cast<std::uint16_t>(mask | (1u << k));
    }
    return mask;
}

}  // namespace

EngineSendCache EngineSendCache::nothing_sent() {
    return EngineSendCache{};
}

AudioBackend& App::audio() const {
    return audio_backend != nullptr ? *audio_backend : system_audio_backend();
}

std::string App::no_audio_device_name() const {
    if (settings.device) return *settings.device;
    if (auto name = default_output_device_name(audio())) return *name;
    return "the default device";
}

void App::push_no_audio_dialog() {
    Dialog d = Dialog::of(DialogKind::NoAudio);
    d.device = no_audio_device_name();
    dialogs.push_back(std::move(d));
}

void App::open_audio(bool hold_kit_start) {
    playing = false;
    cue.reset();
    output.reset();
    send_cache = EngineSendCache::nothing_sent();
    auto opened = open_output_stream(audio(), settings.device, settings.buffer);
    if (!opened) {
        std::cerr << "audio: " << opened.error() << '\n';
        push_no_audio_dialog();
        return;
    }
    AudioOutput o = std::move(*opened);
    if (!bank || bank->sample_rate != o.sample_rate) {
        bank.reset();
        kit_progress = std::make_shared<std::atomic<std::uint64_t>>(0);
        auto [sender, receiver] = make_one_shot_channel<KitLoadResult>();
        kit_channel = std::move(receiver);
        kit_error.reset();
        held_kit_start.reset();  // it was for the channel just replaced
        if (hold_kit_start) {
            held_kit_start = HeldKitStart{std::move(sender), o.sample_rate};
        } else {
            start_kit_conversion(std::move(sender), o.sample_rate);
        }
    }
    output = std::move(o);
}

void App::start_kit_conversion(KitSender sender, std::uint32_t device_rate) {
    // A thread that cannot start is a failed conversion: the footer shows the error and no
    // message will come, so the channel goes too.
    if (auto failed = kit_thread_starter(std::move(sender), kit_progress, device_rate)) {
        kit_channel.reset();
        kit_error = std::move(*failed);
    }
}

void App::release_kit_start() {
    if (!held_kit_start) return;
    HeldKitStart held = std::move(*held_kit_start);
    held_kit_start.reset();
    start_kit_conversion(std::move(held.sender), held.device_rate);
}

void App::drop_failed_output() {
    // The backend reports a stream error when the device goes away; the stream then plays
    // no more (the playhead would freeze), so it is let go and the user is told. In the
    // unattended modes nobody would answer the dialog: the output stays, its counter tells
    // the self-test's stream check and the picture log, and the run goes on.
    if (!output || !output->stream_errors || unattended()) return;
    const std::uint32_t errors = output->stream_errors->load();
    if (errors == 0) return;
    lost_stream_errors += errors;
    playing = false;
    cue.reset();
    // The dialog names the device that went away (the default device may be another now).
    Dialog lost = Dialog::of(DialogKind::NoAudio);
    lost.device = output->device_name;
    output.reset();
    send_cache = EngineSendCache::nothing_sent();
    std::erase_if(dialogs, [](const Dialog& d) { return d.kind == DialogKind::NoAudio; });
    dialogs.push_back(std::move(lost));
}

std::uint32_t App::stream_errors() const {
    const bool counted = output && output->stream_errors;
    return lost_stream_errors + (counted ? output->stream_errors->load() : 0u);
}

void App::retry_audio() {
    std::erase_if(dialogs, [](const Dialog& d) { return d.kind == DialogKind::NoAudio; });
    open_audio();
    sync_engine();
}

void App::take_kit_message() {
    if (!kit_channel) return;
    auto message = kit_channel->try_receive();
    if (!message) return;
    kit_channel.reset();
    if (!message->ok()) {
        kit_error = message->error();
    } else {
        bank = std::make_shared<const SampleBank>(std::move(message->value()));
    }
}

void App::sync_engine() {
    take_kit_message();
    if (!output) return;
    AudioOutput& out = *output;
    // Objects the engine replaced are released here, at most one frame after it let go.
    out.retired.release_all();

    if (!send_cache.bank_sent && bank && bank->sample_rate == out.sample_rate) {
        if (out.commands.push_bank(bank)) send_cache.bank_sent = true;
    }

    SongSnapshot wanted = make_song_snapshot(song);
    if (!send_cache.song || !(*send_cache.song == wanted)) {
        auto snapshot = std::make_shared<const SongSnapshot>(std::move(wanted));
        // A full ring releases the pushed reference; the comparison fails again next frame.
        if (out.commands.push_song(snapshot)) send_cache.song = std::move(snapshot);
    }

    std::array<TrackSetting, TRACK_COUNT> tracks{};
    for (std::size_t k = 0; k < TRACK_COUNT; ++k) {
        tracks[k].sound = static_cast<std::uint8_t>(song.tracks[k].sound);
        tracks[k].gain = gain_curve(song.tracks[k].volume);
    }
    bool tracks_differ = !send_cache.tracks_sent;
    for (std::size_t k = 0; k < TRACK_COUNT && !tracks_differ; ++k) {
        tracks_differ = tracks[k].sound != send_cache.tracks[k].sound ||
                        tracks[k].gain != send_cache.tracks[k].gain;
    }
    if (tracks_differ && out.commands.push(EngineCommand::set_tracks(tracks))) {
        send_cache.tracks = tracks;
        send_cache.tracks_sent = true;
    }

    const std::uint16_t mute = mask_of(song, &Track::mute);
    if (mute != send_cache.mute && out.commands.push(EngineCommand::set_mute(mute))) {
        send_cache.mute = mute;
    }
    const std::uint16_t solo = mask_of(song, &Track::solo);
    if (solo != send_cache.solo && out.commands.push(EngineCommand::set_solo(solo))) {
        send_cache.solo = solo;
    }
    const float master = gain_curve(settings.master);
    if (master != send_cache.master && out.commands.push(EngineCommand::set_master(master))) {
        send_cache.master = master;
    }
}

void App::send_command(EngineCommand command) {
    if (!output) return;
    (void)output->commands.push(command);  // a full ring drops it
}

void App::stop_playing() {
    send_command(EngineCommand::stop());
    playing = false;
    cue.reset();
    display = DisplayState::live();
}

void App::send_set_mode(PlayMode mode) {
    send_command(EngineCommand::set_mode(mode));
}

void App::send_audition(std::uint64_t track, bool accent, bool force) {
    send_command(EngineCommand::audition(track, accent, force));
}

void App::start_playing() {
    if (!output) {
        push_no_audio_dialog();
        return;
    }
    sync_engine();
    // A song end that raced an earlier Stop may still be flagged; it belongs to the run
    // that was stopped, not to this one.
    (void)output->status->take_song_ended();
    selected = selected_index();
    send_command(
        EngineCommand::play(std::min<std::uint8_t>(settings.count_in, 2), play_mode, selected));
    playing = true;
    cue.reset();
}

void App::select_section(std::uint64_t r) {
    if (r >= song.sections.size()) return;
    if (playing) {
        bool queue = true;
        switch (display.kind) {
            case DisplayKind::FixedCountIn:
                queue = true;
                break;
            case DisplayKind::FixedPlaying:
                queue = r != display.section;
                break;
            case DisplayKind::Live:
                if (output) {
                    const PlayPosition pos = output->status->play_position();
                    queue = !(pos.is_steps() && pos.section == r);
                }
                break;
        }
        cue = queue ? std::optional<std::uint64_t>(r) : std::nullopt;
        cue_time = now;
        send_command(
            EngineCommand::queue_section(queue ? std::optional<std::uint64_t>(r) : std::nullopt));
        if (queue)
            set_status(fill_text("{} starts at the end of this bar.", section_label(song, r)));
        return;
    }
    if (display.is_live()) selected = r;
}

void App::persist_settings() {
    if (unattended()) return;
    save_settings(settings, settings_path);
}

std::pair<std::string, bool> App::audio_status() const {
    if (!output || no_output) return {"Audio: no output device", true};
    const std::uint32_t rate = output->sample_rate;
    std::string name = output->device_name;
    if (utf8_char_count(name) >= 35) name = utf8_prefix(name, 33) + "\u2026";
    const float khz = static_cast<float>(rate) / 1000.0f;
    // One decimal when the rate has a fraction of a kHz (44.1), none otherwise (48). The
    // decimal is that of the f32 value itself (22050 Hz is 22.049999 kHz, so 22.0):
    // scaling by ten first would round it twice.
    std::string khz_text = to_text(static_cast<std::uint64_t>(khz));
    if (khz != std::floor(khz)) khz_text = fixed_text(khz, 1);
    const float ms =
        rate == 0 ? 0.0f : static_cast<float>(settings.buffer) * 1000.0f / static_cast<float>(rate);
    return {fill_text("Audio: {}, {} kHz, {} ms", name, khz_text,
                      static_cast<std::int64_t>(std::round(ms))),
            false};
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> App::count_in_display() const {
    switch (display.kind) {
        case DisplayKind::FixedCountIn:
            return std::pair{display.clicks_done, display.clicks_total};
        case DisplayKind::FixedPlaying:
            return std::nullopt;
        case DisplayKind::Live:
            break;
    }
    if (!playing || !output) return std::nullopt;
    const PlayPosition pos = output->status->play_position();
    if (!pos.is_count_in()) return std::nullopt;
    return std::pair<std::uint64_t, std::uint64_t>{pos.clicks_done, pos.clicks_total};
}

std::optional<std::array<std::uint64_t, 3>> App::playhead_display() const {
    switch (display.kind) {
        case DisplayKind::FixedPlaying:
            return std::array<std::uint64_t, 3>{display.section, display.bar, display.step};
        case DisplayKind::FixedCountIn:
            return std::nullopt;
        case DisplayKind::Live:
            break;
    }
    if (!playing || !output) return std::nullopt;
    const PlayPosition pos = output->status->play_position();
    if (!pos.is_steps()) return std::nullopt;
    return std::array<std::uint64_t, 3>{pos.section, pos.bar, pos.step};
}

bool App::track_silent(std::uint64_t k) const {
    if (k >= TRACK_COUNT) return true;  // no such track: nothing of it sounds
    if (song.tracks[k].mute) return true;
    bool any_solo = false;
    for (const Track& t : song.tracks) any_solo = any_solo || t.solo;
    return any_solo && !song.tracks[k].solo;
}
