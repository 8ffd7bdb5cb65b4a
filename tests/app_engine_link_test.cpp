// The App's engine link without a sound device: an AudioOutput made of fresh rings and a
// status block, with the test taking the engine's place at the other end of the rings.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app.h"
#include "app_harness.h"
#include "fake_audio_backend.h"

namespace {
// Builds the facts for one App::update at absolute time `time` with a fixed 0.1 s step; each key
// in `keys` becomes a KeyEvent input event in the same order, and the frame gets a repaint signal
// of its own.
FrameContext frame_at(double time, const std::vector<KeyEvent>& keys = {}) {
    FrameContext ctx;
    ctx.time = time;
    ctx.dt = 0.1f;
    ctx.repaint = std::make_shared<RepaintSignal>();
    for (const KeyEvent& k : keys) ctx.input.events.emplace_back(std::in_place_type<KeyEvent>, k);
    return ctx;
}

// An App with no audio device whose output is then replaced by test_audio_output over fresh rings,
// so the App sends into rings whose engine end the fixture holds in `engine_side` and reads with
// drain.
struct LinkFixture : ::testing::Test {
    AppHarness h{{.audio = false}};  // the demo song with its second section selected
    App& app = *h.app;
    CommandConsumer engine_side;

    LinkFixture() {
        // Cleared so each test's dialog counts start from zero.
        app.dialogs.clear();  // "No audio output" from App::create
        // The engine's consumer end is kept here; the remaining ends are moved into the output by
        // test_audio_output, which also fixes the output's rate at 48000.
        EngineRings rings = make_engine_rings();
        engine_side = std::move(rings.engine_commands);
        app.output = test_audio_output(rings);
    }

    // The songs that SetSong carried, in order, kept after their boxes are gone.
    std::vector<SongHandle> songs;

    // Pops every waiting command in the order the App sent it. For a command with a box, the box's
    // song handle is kept in `songs` before the box is deleted, so a test can still inspect a sent
    // song; the copies returned carry a null box so none points at freed memory.
    std::vector<EngineCommand> drain() {
        std::vector<EngineCommand> out;
        EngineCommand c;
        while (engine_side.pop(c)) {
            if (c.box != nullptr) {
                if (c.box->song) songs.push_back(c.box->song);
                delete c.box;  // the engine would hand it back to be released
                c.box = nullptr;
            }
            out.push_back(c);
        }
        return out;
    }

    // Only the kinds, so a whole sequence of commands can be checked with one comparison.
    static std::vector<EngineCommandKind> kinds(const std::vector<EngineCommand>& cs) {
        std::vector<EngineCommandKind> k;
        for (const auto& c : cs) k.push_back(c.kind);
        return k;
    }

    // Pushes Stop commands until push fails, so the ring is full and nothing the App sends next
    // can fit; SingleCommandsAreDroppedWhenTheRingIsFull shows the ring then holds
    // COMMAND_RING_CAPACITY commands.
    void fill_ring() {
        while (app.output->commands.push(EngineCommand::stop())) {
        }
    }
};
}  // namespace

TEST_F(LinkFixture, FirstSyncSendsSongTracksAndMasterThenNothing) {
    app.sync_engine();
    const auto sent = drain();
    EXPECT_EQ(kinds(sent), (std::vector<EngineCommandKind>{EngineCommandKind::SetSong,
                                                           EngineCommandKind::SetTracks,
                                                           EngineCommandKind::SetMaster}));
    // The demo song's track 1 is expected at gain 1.0 with sound 1.
    EXPECT_FLOAT_EQ(sent[1].tracks[1].gain, 1.0f);
    EXPECT_EQ(sent[1].tracks[1].sound, 1);
    // A second sync with nothing changed must send nothing: what was sent is remembered and
    // compared.
    app.sync_engine();
    EXPECT_TRUE(drain().empty());
}

TEST_F(LinkFixture, AFullRingRepeatsTheSongOnTheNextFrame) {
    app.sync_engine();
    drain();
    fill_ring();
    app.song.sections[1].steps[0][1] = StepValue::Accent;
    app.song.tracks[3].mute = true;
    app.sync_engine();
    // Nothing fitted, so the send cache must still hold the old values (mute mask 0, the old
    // cell); had it taken the new ones, the next sync would see nothing left to send.
    EXPECT_EQ(app.send_cache.mute, 0);
    EXPECT_NE(app.send_cache.song->sections[1].cells[1], 2);
    drain();  // the engine empties the ring
    app.sync_engine();
    const auto sent = drain();
    EXPECT_EQ(kinds(sent), (std::vector<EngineCommandKind>{EngineCommandKind::SetSong,
                                                           EngineCommandKind::SetMute}));
    // The Accent written at section 1, step 0 of track 1 is expected in the sent song as cell
    // value 2.
    EXPECT_EQ(songs.back()->sections[1].cells[1], 2);
    // One bit per track index: track 3 muted gives 1 << 3 = 8.
    EXPECT_EQ(sent[1].mask, 1u << 3);
}

// Each change reaches the engine as exactly the command that carries it, also when the
// ring was full at first; what the engine does not play (names, types) sends nothing.
struct ChangeCase {
    // Used in the failure message and, through the name generator below, as the test's suffix.
    const char* name;
    // Alters the App after the ring has been filled.
    void (*change)(App&);
    // The kinds expected on the first sync that finds room; empty when the change must send
    // nothing.
    std::vector<EngineCommandKind> sent;
};

class SyncChanges : public LinkFixture, public ::testing::WithParamInterface<ChangeCase> {};

// Settle with one sync and drain, fill the ring, change, sync into the full ring, empty it, then
// sync again: exactly `c.sent` must arrive, and a further sync must find nothing left to send.
TEST_P(SyncChanges, SendOnlyWhatChangedAndRepeatUntilItGetsThrough) {
    const ChangeCase& c = GetParam();
    app.sync_engine();
    drain();
    fill_ring();
    c.change(app);
    app.sync_engine();  // nothing fits
    // Empties the Stops so the next sync has room; what this drain returns is not checked.
    drain();
    app.sync_engine();
    EXPECT_EQ(kinds(drain()), c.sent) << c.name;
    app.sync_engine();
    EXPECT_TRUE(drain().empty()) << c.name;
}

// Test names may hold only letters, digits and underscores, so the generator turns each '-' into
// '_' ("section-added" becomes "section_added").
INSTANTIATE_TEST_SUITE_P(
    Table, SyncChanges,
    ::testing::Values(
        ChangeCase{"tempo", [](App& a) { a.song.tempo += 1; }, {EngineCommandKind::SetSong}},
        ChangeCase{"swing", [](App& a) { a.song.swing = 66; }, {EngineCommandKind::SetSong}},
        ChangeCase{
            "bars", [](App& a) { a.song.sections[2].bars = 7; }, {EngineCommandKind::SetSong}},
        ChangeCase{"step",
                   [](App& a) { a.song.sections[4].steps[9][15] = StepValue::Hit; },
                   {EngineCommandKind::SetSong}},
        ChangeCase{"section-added",
                   [](App& a) { a.song.sections.push_back(a.song.sections[0]); },
                   {EngineCommandKind::SetSong}},
        ChangeCase{
            "volume", [](App& a) { a.song.tracks[5].volume = 81; }, {EngineCommandKind::SetTracks}},
        ChangeCase{
            "sound", [](App& a) { a.song.tracks[0].sound += 1; }, {EngineCommandKind::SetTracks}},
        ChangeCase{
            "mute", [](App& a) { a.song.tracks[9].mute = true; }, {EngineCommandKind::SetMute}},
        ChangeCase{
            "solo", [](App& a) { a.song.tracks[2].solo = true; }, {EngineCommandKind::SetSolo}},
        ChangeCase{
            "master", [](App& a) { a.settings.master = 79; }, {EngineCommandKind::SetMaster}},
        ChangeCase{"names-and-types",
                   [](App& a) {
                       // The song's name, a section's name and its type are expected to send no
                       // command at all.
                       a.song.name = "Renamed";
                       a.song.sections[1].name = "Hook";
                       a.song.sections[1].kind = SectionType::Bridge;
                   },
                   {}}),
    [](const auto& info) {
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), '-', '_');
        return n;
    });

// Unlike the song state that sync_engine repeats, a single command sent into a full ring is not
// kept: the drain finds only the Stops that filled it.
TEST_F(LinkFixture, SingleCommandsAreDroppedWhenTheRingIsFull) {
    app.sync_engine();
    drain();
    fill_ring();
    app.send_command(EngineCommand::play(0, PlayMode::Section, 1));
    const auto sent = drain();
    EXPECT_EQ(sent.size(), COMMAND_RING_CAPACITY);
    for (const auto& c : sent) EXPECT_EQ(c.kind, EngineCommandKind::Stop);
}

TEST_F(LinkFixture, MasterZeroIsSentAfterOpening) {
    // Zero still has to go out on the first sync; gain_curve(0) is 0.0 (see GainCurve below).
    app.settings.master = 0;
    app.sync_engine();
    const auto sent = drain();
    ASSERT_EQ(sent.back().kind, EngineCommandKind::SetMaster);
    EXPECT_EQ(sent.back().gain, 0.0f);
}

// A bank at 44100 does not match the output's 48000, so it is kept in app.bank but never sent; a
// second bank at 48000 goes out as one SetBank, and only once.
TEST_F(LinkFixture, KitFromTheChannelIsSentOnceAndOnlyAtTheOutputRate) {
    auto [sender, receiver] = make_one_shot_channel<KitLoadResult>();
    app.kit_channel = std::move(receiver);
    app.sync_engine();
    EXPECT_TRUE(app.kit_channel.has_value());  // nothing yet
    SampleBank bank;
    bank.sample_rate = 44100;
    sender.send(KitLoadResult(std::move(bank)));
    // Removes the first sync's song, tracks and master so only the kit's effect is seen below.
    drain();
    app.sync_engine();
    EXPECT_FALSE(app.kit_channel.has_value());
    ASSERT_TRUE(app.bank != nullptr);
    EXPECT_TRUE(drain().empty());  // another rate: never sent
    EXPECT_FALSE(app.send_cache.bank_sent);

    auto [sender2, receiver2] = make_one_shot_channel<KitLoadResult>();
    app.kit_channel = std::move(receiver2);
    SampleBank right;
    right.sample_rate = 48000;
    sender2.send(KitLoadResult(std::move(right)));
    app.sync_engine();
    EXPECT_EQ(kinds(drain()), std::vector<EngineCommandKind>{EngineCommandKind::SetBank});
    app.sync_engine();
    EXPECT_TRUE(drain().empty());
}

// A failed load leaves its message in kit_error and the channel is consumed, so nothing waits on
// it any more.
TEST_F(LinkFixture, KitErrorIsKept) {
    auto [sender, receiver] = make_one_shot_channel<KitLoadResult>();
    app.kit_channel = std::move(receiver);
    sender.send(KitLoadResult::failure("broken"));
    app.sync_engine();
    EXPECT_EQ(app.kit_error, "broken");
    EXPECT_FALSE(app.kit_channel.has_value());
}

TEST_F(LinkFixture, PlayStopAndSectionQueue) {
    // A count-in setting of 4 is expected to reach the Play command as 2, with the selected
    // section 1.
    app.settings.count_in = 4;
    app.dispatch(Action::of(ActionKind::PlayStop));
    EXPECT_TRUE(app.playing);
    auto sent = drain();
    ASSERT_EQ(sent.back().kind, EngineCommandKind::Play);
    EXPECT_EQ(sent.back().count_in, 2);
    EXPECT_EQ(sent.back().section, 1u);

    // Steps of section 1 are playing: choosing it again cancels a jump, another queues.
    app.output->status->position.store(POSITION_STEPS | (1u << 16));
    app.select_section(1);
    EXPECT_FALSE(app.cue.has_value());
    EXPECT_FALSE(app.status.has_value());
    app.select_section(5);
    EXPECT_EQ(app.cue, std::optional<std::uint64_t>(5));
    EXPECT_EQ(app.status, "Bridge starts at the end of this bar.");
    EXPECT_EQ(app.selected, 1u);
    sent = drain();
    ASSERT_EQ(sent.size(), 2u);
    // Bit 0 of `present` is clear on the first command (the cancel for section 1) and set on the
    // second, which queues section 5.
    EXPECT_EQ(sent[0].present & 1, 0u);
    EXPECT_EQ(sent[1].present & 1, 1u);
    EXPECT_EQ(sent[1].section, 5u);

    app.dispatch(Action::of(ActionKind::PlayStop));
    EXPECT_FALSE(app.playing);
    EXPECT_EQ(kinds(drain()), std::vector<EngineCommandKind>{EngineCommandKind::Stop});
}

TEST_F(LinkFixture, FrameFollowsThePlayheadAndTheSongEnd) {
    app.start_playing();
    app.cue = 3;
    // Section 3 from bit 16, bar 1 from bit 8 and step 4 in the low bits, read back by
    // playhead_display as {3, 1, 4}; hits bit 2 flashes track 2.
    app.output->status->position.store(POSITION_STEPS | (3u << 16) | (1u << 8) | 4u);
    app.output->status->hits.store(1u << 2);
    FrameContext ctx = frame_at(0.5);
    app.update(ctx);
    // Reaching the cued section 3 selects it and clears the cue.
    EXPECT_EQ(app.selected, 3u);
    EXPECT_FALSE(app.cue.has_value());
    EXPECT_GT(app.flash_until[2], app.now);
    EXPECT_EQ(app.playhead_display(), (std::array<std::uint64_t, 3>{3, 1, 4}));
    // While playing, the frame asks for a repaint with no delay.
    EXPECT_EQ(ctx.requests.repaint_after, 0.0);

    // The song end stops playback and selects section 0 again.
    app.output->status->song_ended.store(1);
    ctx = frame_at(1.0);
    app.update(ctx);
    EXPECT_FALSE(app.playing);
    EXPECT_EQ(app.selected, 0u);
    EXPECT_EQ(app.status, "The song ended. Play starts it again from the first section.");
}

// The engine reached the song's end just before it took a Stop: the flag it raised belongs
// to the stopped run, and the next Play must not end at once.
TEST_F(LinkFixture, ASongEndThatRacedAStopDoesNotEndTheNextPlay) {
    // Play, then Stop, and only then the engine's end flag arrives; the Play that follows must
    // ignore it.
    app.start_playing();
    app.dispatch(Action::of(ActionKind::PlayStop));
    app.output->status->song_ended.store(1);
    app.start_playing();
    FrameContext ctx = frame_at(0.5);
    app.update(ctx);
    EXPECT_TRUE(app.playing);
    EXPECT_FALSE(app.status.has_value());
    EXPECT_EQ(app.selected, 1u);
}

TEST_F(LinkFixture, ACueTheEngineNoLongerHoldsIsDroppedAfterAMoment) {
    struct Case {
        double elapsed;
        std::int32_t queued;
        bool kept;
    };
    // The cue survives 0.2 s without the engine reporting a queued section (-1), survives 0.31 s
    // while section 4 is reported queued, and is dropped at 0.31 s with -1. Each pass resets
    // playing, now and the position so cases do not carry state.
    for (const Case c : {Case{0.2, -1, true}, Case{0.31, 4, true}, Case{0.31, -1, false}}) {
        app.playing = true;
        app.now = 10.0;
        app.output->status->position.store(POSITION_STEPS | (1u << 16));
        app.select_section(4);
        ASSERT_EQ(app.cue, std::optional<std::uint64_t>(4));
        app.output->status->queued_section.store(c.queued);
        FrameContext ctx = frame_at(10.0 + c.elapsed);
        app.update(ctx);
        EXPECT_EQ(app.cue.has_value(), c.kept) << c.elapsed << " " << c.queued;
        EXPECT_TRUE(app.playing);
    }
}

TEST_F(LinkFixture, FixedDisplayShowsItsOwnMeterAndSpaceReturnsToLive) {
    // The peak atomic holds a float's bits; the fixed display must show its own meter values
    // instead of that 0.9.
    app.display = DisplayState::fixed_playing(2, 0, 2, {0.1764f, 0.1296f});
    app.output->status->peak_left.store(std::bit_cast<std::uint32_t>(0.9f));
    FrameContext ctx = frame_at(0.1);
    app.update(ctx);
    EXPECT_EQ(app.meter, (std::array<float, 2>{0.1764f, 0.1296f}));
    EXPECT_EQ(app.playhead_display(), (std::array<std::uint64_t, 3>{2, 0, 2}));
    // Space returns the display to live and, as the play key, stops playback.
    ctx = frame_at(0.2, {KeyEvent{Key::Space, true, false, Modifiers{}}});
    app.update(ctx);
    EXPECT_TRUE(app.display.is_live());
    EXPECT_FALSE(app.playing);
}

// One row: output rate, buffer setting in frames, device name, and the expected status text.
struct StatusCase {
    std::uint32_t rate;
    std::uint32_t buffer;
    std::string device;
    std::string text;
};

class AudioStatus : public LinkFixture, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(AudioStatus, Text) {
    const StatusCase& c = GetParam();
    app.output->sample_rate = c.rate;
    app.output->device_name = c.device;
    app.settings.buffer = c.buffer;
    // The second member false marks a normal status, against true for the error case below.
    EXPECT_EQ(app.audio_status(), (std::pair{c.text, false}));
}

// Latency is the buffer over the rate, rounded: 480 at 44100 is 10.88 ms, shown 11; 256 at 11025
// is 23.2 ms, shown 23. Rates with a fraction of a kHz show one decimal, whole ones none; names of
// up to 34 characters stay whole, longer ones are cut to 33 plus an ellipsis.
INSTANTIATE_TEST_SUITE_P(
    Table, AudioStatus,
    ::testing::Values(StatusCase{44100, 480, "Speakers", "Audio: Speakers, 44.1 kHz, 11 ms"},
                      StatusCase{48000, 480, "Speakers", "Audio: Speakers, 48 kHz, 10 ms"},
                      StatusCase{22050, 480, "Speakers", "Audio: Speakers, 22.0 kHz, 22 ms"},
                      StatusCase{11025, 256, "Speakers", "Audio: Speakers, 11.0 kHz, 23 ms"},
                      StatusCase{88200, 1024, "Speakers", "Audio: Speakers, 88.2 kHz, 12 ms"},
                      StatusCase{96000, 1024, "Speakers", "Audio: Speakers, 96 kHz, 11 ms"},
                      StatusCase{48000, 480, std::string(34, 'a'),
                                 "Audio: " + std::string(34, 'a') + ", 48 kHz, 10 ms"},
                      StatusCase{48000, 480, std::string(35, 'b'),
                                 "Audio: " + std::string(33, 'b') + "\u2026, 48 kHz, 10 ms"}));

TEST_F(LinkFixture, NoOutputShowsTheErrorAndPlayOpensTheDialog) {
    app.no_output = true;
    EXPECT_EQ(app.audio_status(), (std::pair{std::string("Audio: no output device"), true}));
    // With no output and a device in the settings, Play opens the NoAudio dialog naming that
    // device instead of playing.
    app.output.reset();
    app.settings.device = "Gone card";
    app.dispatch(Action::of(ActionKind::PlayStop));
    EXPECT_FALSE(app.playing);
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(app.dialogs[0].kind, DialogKind::NoAudio);
    EXPECT_EQ(app.dialogs[0].device, "Gone card");
}

// 0 is silence, 80 is unity gain, and 100 gives 1.5625, which equals (100 / 80) squared.
TEST(GainCurve, Points) {
    EXPECT_EQ(gain_curve(0), 0.0f);
    EXPECT_NEAR(gain_curve(80), 1.0f, 1e-6f);
    EXPECT_EQ(gain_curve(100), 1.5625f);
}

// ---- Opening the output through the fake audio backend ----------------------------------

namespace {
// Starts with no output and the two fake devices, Speakers as the default; each test calls
// open_audio itself.
struct OpenFixture : ::testing::Test {
    AppHarness h{{.audio = false}};  // no output yet: the tests open it
    App& app = *h.app;
    FakeAudioBackend& backend = h.backend;

    OpenFixture() {
        app.dialogs.clear();  // "No audio output" from App::create
        backend.devices = {fake_device("Speakers"), fake_device("Headphones")};
        backend.default_device = 0;
    }
};
}  // namespace

// Opening resets playing and the cue; a kept bank at the output's rate needs no conversion
// channel, and the first sync queues four commands.
TEST_F(OpenFixture, AKeptBankOfTheSameRateIsSentToTheNewEngineWithoutAConversion) {
    SampleBank kept;
    kept.sample_rate = 48000;
    app.bank = std::make_shared<const SampleBank>(std::move(kept));
    app.playing = true;
    app.cue = 2;
    app.open_audio();
    ASSERT_TRUE(app.output.has_value());
    EXPECT_EQ(app.output->device_name, "Speakers");
    EXPECT_FALSE(app.playing);
    EXPECT_FALSE(app.cue.has_value());
    EXPECT_FALSE(app.kit_channel.has_value());
    ASSERT_TRUE(app.bank != nullptr);
    app.sync_engine();
    EXPECT_TRUE(app.send_cache.bank_sent);
    EXPECT_TRUE(app.send_cache.tracks_sent);
    EXPECT_EQ(app.output->commands.waiting(), 4u);  // bank, song, tracks, master

    app.settings.device = "Headphones";
    // The new engine has not had the bank yet, so bank_sent is cleared until the next sync.
    app.open_audio();  // another device of the same rate: the bank goes to its engine
    EXPECT_EQ(app.output->device_name, "Headphones");
    EXPECT_FALSE(app.send_cache.bank_sent);
    EXPECT_FALSE(app.kit_channel.has_value());
    app.sync_engine();
    EXPECT_TRUE(app.send_cache.bank_sent);
}

TEST_F(OpenFixture, AMissingDeviceLeavesNoOutputAndTryAgainAsksAgain) {
    app.open_audio();
    ASSERT_TRUE(app.output.has_value());
    app.settings.device = "Gone card";
    app.dialogs.push_back(Dialog::of(DialogKind::Help));
    // A named device that is missing leaves no output and adds a NoAudio dialog above the Help
    // one.
    app.open_audio();  // the old device is never kept as a fallback
    EXPECT_FALSE(app.output.has_value());
    ASSERT_EQ(app.dialogs.size(), 2u);
    EXPECT_EQ(app.dialogs[1].kind, DialogKind::NoAudio);
    EXPECT_EQ(app.dialogs[1].device, "Gone card");
    // Retrying with the same missing device must not stack a second NoAudio dialog.
    app.retry_audio();
    ASSERT_EQ(app.dialogs.size(), 2u);
    EXPECT_EQ(app.dialogs[0].kind, DialogKind::Help);
    EXPECT_EQ(app.dialogs[1].kind, DialogKind::NoAudio);
    app.settings.device.reset();
    app.settings.master = 0;
    SampleBank kept;
    kept.sample_rate = 48000;
    app.bank = std::make_shared<const SampleBank>(std::move(kept));
    // With the device choice cleared, retry opens the default, closes only the NoAudio dialog, and
    // the first sync sends master 0.
    app.retry_audio();
    ASSERT_EQ(app.dialogs.size(), 1u);
    ASSERT_TRUE(app.output.has_value());
    EXPECT_EQ(app.send_cache.master, 0.0f);  // the first sync sends master 0
}

// The starter reports an error string instead of starting: the output still opens, the new error
// replaces the old one, and no bank or dialog appears.
TEST_F(OpenFixture, AKitThreadThatCannotStartIsAKitErrorNotACrash) {
    app.kit_error = "an older error";
    app.kit_thread_starter = [](KitSender, std::shared_ptr<KitProgress>,
                                std::uint32_t) -> std::optional<std::string> {
        return "the kit-loading thread could not start: no threads left";
    };
    app.open_audio();
    ASSERT_TRUE(app.output.has_value());        // sound goes on without samples
    EXPECT_FALSE(app.kit_channel.has_value());  // no message will come: no endless redraw
    EXPECT_EQ(app.kit_error, "the kit-loading thread could not start: no threads left");
    EXPECT_EQ(app.bank, nullptr);
    app.sync_engine();
    EXPECT_FALSE(app.send_cache.bank_sent);
    EXPECT_TRUE(app.dialogs.empty());
}

// With no devices and no default, the dialog names "the default device".
TEST_F(OpenFixture, WithoutADefaultDeviceTheDialogNamesTheDefaultDevice) {
    backend.devices.clear();
    backend.default_device.reset();
    app.open_audio();
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(app.dialogs[0].device, "the default device");
}

// Opening settings lists the backend's devices again, in its order.
TEST_F(OpenFixture, SettingsListTheDevicesAnew) {
    app.dispatch(Action::of(ActionKind::ShowSettings));
    EXPECT_EQ(app.device_names, (std::vector<std::string>{"Speakers", "Headphones"}));
    EXPECT_EQ(app.dialogs.at(0).kind, DialogKind::Settings);
}

// The device goes away while the song plays: the stream reports it and plays no more.
TEST(LostOutput, PlaybackStopsTheUserIsToldAndTryAgainRecovers) {
    AppHarness h;
    App& app = *h.app;
    h.frames(2);
    ASSERT_TRUE(app.output.has_value());
    h.key(Key::Space);
    ASSERT_TRUE(app.playing);
    // The stream reports its failure; the next frame stops playback, drops and releases the
    // output, and names the device that failed.
    h.backend.last_stream->fail("the audio device was removed");
    h.backend.default_device = 1;  // the system falls back to another device
    h.frame();
    EXPECT_FALSE(app.playing);
    EXPECT_FALSE(app.output.has_value());
    EXPECT_TRUE(h.backend.released);
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(app.dialogs[0].kind, DialogKind::NoAudio);
    EXPECT_EQ(app.dialogs[0].device, "Speakers");
    EXPECT_EQ(app.audio_status(), (std::pair<std::string, bool>{"Audio: no output device", true}));
    EXPECT_EQ(app.stream_errors(), 1u);  // still counted for the run

    h.frame();
    // Try again opens the new default, Headphones; the error count stays at 1 across the reopen.
    h.click_dialog_button(NO_AUDIO_TRY_AGAIN);
    EXPECT_TRUE(app.dialogs.empty());
    ASSERT_TRUE(app.output.has_value());
    EXPECT_EQ(app.output->device_name, "Headphones");
    h.key(Key::Space);
    EXPECT_TRUE(app.playing);
    EXPECT_EQ(app.stream_errors(), 1u);
}

namespace {
// Global so the free starter below can record each rate; every test using it clears it first.
std::vector<std::uint32_t> g_started_rates;  // the conversions the counting starter started

// Returning no error counts as a start; the sender is dropped, so its channel never gets a
// message.
std::optional<std::string> counting_kit_starter(KitSender, std::shared_ptr<KitProgress>,
                                                std::uint32_t rate) {
    g_started_rates.push_back(rate);
    return std::nullopt;  // the sender is dropped: no message will come
}
}  // namespace

// The start is held at creation; the first frame only draws, the second starts one conversion at
// 48000, and later frames start no more.
TEST(KitStart, TheStartUpConversionWaitsUntilTheFirstFrameIsOnScreen) {
    g_started_rates.clear();
    AppHarness h;
    h.app->kit_thread_starter = counting_kit_starter;
    ASSERT_TRUE(h.app->output.has_value());
    EXPECT_TRUE(h.app->kit_channel.has_value());  // the footer counts from the first frame
    ASSERT_TRUE(h.app->held_kit_start.has_value());
    h.frame();  // drawn and then swapped by the window
    EXPECT_TRUE(g_started_rates.empty());
    h.frame();
    EXPECT_EQ(g_started_rates, std::vector<std::uint32_t>{48000});
    EXPECT_FALSE(h.app->held_kit_start.has_value());
    h.frames(3);
    EXPECT_EQ(g_started_rates.size(), 1u);
}

// Reopening before the first frame starts the new channel's conversion at once and drops the held
// start of the old one, so later frames add no second start.
TEST(KitStart, AnOutputOpenedAgainBeforeTheFirstFrameStartsItsOwnConversionOnly) {
    g_started_rates.clear();
    AppHarness h;
    h.app->kit_thread_starter = counting_kit_starter;
    h.app->settings.device = "Headphones";
    h.app->open_audio();  // a new channel: the held start of the old one goes
    EXPECT_EQ(g_started_rates.size(), 1u);
    EXPECT_FALSE(h.app->held_kit_start.has_value());
    h.frames(3);
    EXPECT_EQ(g_started_rates.size(), 1u);
}
