// Device names, device choice, the two stream attempts and their error texts (on a fake
// backend), and the four sample writers.
#include "audio/audio_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine_rig.h"
#include "fake_audio_backend.h"

namespace {

// ---- Device names -------------------------------------------------------------

struct NameCase {
    std::string name;
    std::optional<std::string> extra;
    std::string shown;
};

// Each case checks the display name for one raw name and optional description. The cases show
// several rules. Runs of white space, including the Unicode space characters here, collapse to one
// space and are trimmed. A blank or absent description adds nothing. A description that the name
// already holds is not appended twice. A space just before a closing parenthesis is dropped, as in
// "Out ( x)".
TEST(DeviceNames, DisplayNameJoinsTheDescriptionAndTidiesWhiteSpace) {
    const NameCase cases[] = {
        {"Speakers", "Realtek Audio", "Speakers (Realtek Audio)"},
        {"Speakers (Realtek Audio)", "Realtek Audio", "Speakers (Realtek Audio)"},
        {"Realtek Speakers", "  Realtek ", "Realtek Speakers"},
        {"Speakers", "   ", "Speakers"},
        {"Speakers", std::nullopt, "Speakers"},
        {"  Line   Out\t", " USB  Audio\n", "Line Out (USB Audio)"},
        {"Out ( x )", std::nullopt, "Out ( x)"},
        {"Monitor", "HDMI )", "Monitor (HDMI))"},
        {"Laut\u00A0\u2003sprecher", "\u3000Pro\u205F", "Laut sprecher (Pro)"},
        {"Caf\u00E9 \u00C0", std::nullopt, "Caf\u00E9 \u00C0"},  // letters, not white space
    };
    // Every case gets a fresh backend with its device at index 0, so the device reference {0,
    // name} points at it; the raw name labels any failure.
    for (const NameCase& c : cases) {
        FakeAudioBackend backend;
        backend.devices.push_back(fake_device(c.name, c.extra));
        EXPECT_EQ(device_display_name(backend, {0, c.name}), c.shown) << c.name;
    }
    // A device whose description fails gets the empty string rather than its raw name.
    FakeAudioBackend broken;
    broken.devices.push_back(fake_device("Speakers"));
    broken.devices[0].describe_fails = true;
    EXPECT_EQ(device_display_name(broken, {0, "Speakers"}), "");
}

// Several devices are left out of the list. The Mic is input only. "Speakers (Realtek)" shows the
// same text as "Speakers" with "Realtek". The Broken device's description fails, giving an empty
// name. What remains keeps the backend's order.
TEST(DeviceNames, ListSkipsInputsEmptyAndRepeatedNames) {
    FakeAudioBackend backend;
    backend.devices.push_back(fake_device("Speakers", "Realtek"));
    backend.devices.push_back(fake_device("Mic"));
    backend.devices.back().output = false;
    backend.devices.push_back(fake_device("Speakers (Realtek)"));  // same display name
    backend.devices.push_back(fake_device("Broken"));
    backend.devices.back().describe_fails = true;
    backend.devices.push_back(fake_device("Headphones"));
    EXPECT_EQ(output_device_names(backend),
              (std::vector<std::string>{"Speakers (Realtek)", "Headphones"}));
    // Deduplication keeps the first occurrence of each name in its original order and drops empty
    // names.
    EXPECT_EQ(dedupe_device_names({"b", "", "a", "b", "a"}), (std::vector<std::string>{"b", "a"}));
}

// An enumeration error gives an empty list, not an error, so callers cannot tell it from having no
// devices.
TEST(DeviceNames, NoDevicesGiveNoNamesAndNoDefault) {
    FakeAudioBackend backend;
    EXPECT_TRUE(output_device_names(backend).empty());
    EXPECT_EQ(default_output_device_name(backend), std::nullopt);
    backend.enumerate_error = "enumeration failed";
    EXPECT_TRUE(output_device_names(backend).empty());
}

// The default name is derived from the default device's description, so a failing description
// yields no default at all.
TEST(DeviceNames, DefaultNameIsNoneWhenItsDescriptionFails) {
    FakeAudioBackend backend;
    backend.devices.push_back(fake_device("Speakers", "Realtek"));
    backend.default_device = 0;
    EXPECT_EQ(default_output_device_name(backend), "Speakers (Realtek)");
    backend.devices[0].describe_fails = true;
    EXPECT_EQ(default_output_device_name(backend), std::nullopt);
}

// ---- Opening ------------------------------------------------------------------

FakeAudioBackend two_device_backend() {
    // Device 0, shown as "Speakers (Realtek)", is the default; device 1 is "Headphones".
    FakeAudioBackend backend;
    backend.devices.push_back(fake_device("Speakers", "Realtek"));
    backend.devices.push_back(fake_device("Headphones"));
    backend.default_device = 0;
    return backend;
}

// The name picks device 1, and the stream takes its channels, rate and format from that device's
// configuration.
TEST(OpenOutput, OpensTheNamedDeviceWithTheFixedBufferSize) {
    FakeAudioBackend backend = two_device_backend();
    backend.devices[1].config = {6, 44100, SampleFormat::I16};
    Result<AudioOutput> out = open_output_stream(backend, std::string("Headphones"), 256);
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->device_name, "Headphones");
    EXPECT_EQ(out->channels, 6u);
    EXPECT_EQ(out->sample_rate, 44100u);
    EXPECT_TRUE(out->fixed_buffer);
    // No section is queued at open, which shows as -1.
    EXPECT_EQ(out->status->queued_section.load(), -1);
    EXPECT_EQ(out->stream_errors->load(), 0u);
    EXPECT_TRUE(backend.last_stream->playing);
    // A single build means the fixed buffer size was accepted on the first attempt.
    ASSERT_EQ(backend.builds.size(), 1u);
    EXPECT_EQ(backend.builds[0].device, 1u);
    EXPECT_EQ(backend.builds[0].buffer_frames, 256u);
    EXPECT_EQ(backend.builds[0].format, SampleFormat::I16);
}

TEST(OpenOutput, WithoutANameOpensTheDefaultDevice) {
    FakeAudioBackend backend = two_device_backend();
    Result<AudioOutput> out = open_output_stream(backend, std::nullopt, 512);
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->device_name, "Speakers (Realtek)");
}

// Names match on the tidied display text, and the first device that matches wins.
TEST(OpenOutput, TwoDevicesWithOneNameOpenTheFirst) {
    FakeAudioBackend backend;
    backend.devices.push_back(fake_device("USB Audio"));
    backend.devices.push_back(fake_device("USB", "Audio"));  // "USB (Audio)": different
    backend.devices.push_back(fake_device("USB  Audio"));    // the same after tidying
    // Device 2 tidies to "USB Audio", the same as device 0, so the list shows it once.
    EXPECT_EQ(output_device_names(backend), (std::vector<std::string>{"USB Audio", "USB (Audio)"}));
    backend.devices[0].describe_fails = true;  // now the first match is device 2
    // With device 0's description failing, device 2 becomes the first device whose display name is
    // "USB Audio".
    ASSERT_TRUE(open_output_stream(backend, std::string("USB Audio"), 256));
    EXPECT_EQ(backend.builds.back().device, 2u);
}

// Each case pairs a label, the requested name and a change made to the two-device backend with the
// exact error text expected.
struct FailureCase {
    const char* what;
    std::optional<std::string> name;
    void (*setup)(FakeAudioBackend&);
    std::string error;
};

// Errors reported by the backend, from enumeration or configuration, are passed through unchanged.
// When both stream attempts fail, the second attempt's error is the one returned. A zero sample
// rate is rejected with the device's display name in the message.
TEST(OpenOutput, FailuresGiveTheirTexts) {
    const FailureCase cases[] = {
        {"missing name, no fallback to the default", std::string("Gone"), [](FakeAudioBackend&) {},
         "the device Gone is not there"},
        {"no default", std::nullopt, [](FakeAudioBackend& b) { b.default_device.reset(); },
         "no audio output device"},
        {"enumeration fails", std::string("Speakers (Realtek)"),
         [](FakeAudioBackend& b) { b.enumerate_error = "cannot list devices"; },
         "cannot list devices"},
        {"default is no output", std::nullopt,
         [](FakeAudioBackend& b) { b.devices[0].output = false; },
         "Device does not support output"},
        {"configuration fails", std::nullopt,
         [](FakeAudioBackend& b) { b.devices[0].config_error = "no configuration"; },
         "no configuration"},
        {"rate 0", std::nullopt, [](FakeAudioBackend& b) { b.devices[0].config.sample_rate = 0; },
         "the device Speakers (Realtek) reports a sample rate of 0 Hz"},
        {"both attempts fail", std::nullopt,
         [](FakeAudioBackend& b) { b.devices[0].refuses_fixed = b.devices[0].refuses_own = true; },
         "own size refused"},
        {"play fails twice", std::nullopt,
         [](FakeAudioBackend& b) { b.devices[0].play_fails = true; }, "the fake refuses to play"},
    };
    // Each case starts from a fresh two-device backend, and its setup runs before the open.
    for (const FailureCase& c : cases) {
        FakeAudioBackend backend = two_device_backend();
        c.setup(backend);
        Result<AudioOutput> out = open_output_stream(backend, c.name, 256);
        ASSERT_FALSE(out) << c.what;
        EXPECT_EQ(out.error(), c.error) << c.what;
    }
}

// Each listed format is rejected while the configuration is checked, before any stream is built.
TEST(OpenOutput, UnsupportedSampleFormatsFailAtOnceNamingTheFormat) {
    const std::pair<SampleFormat, const char*> cases[] = {
        {SampleFormat::F64, "f64"}, {SampleFormat::I24, "i24"}, {SampleFormat::U8, "u8"},
        {SampleFormat::I8, "i8"},   {SampleFormat::U32, "u32"}, {SampleFormat::I64, "i64"},
    };
    for (auto [format, name] : cases) {
        FakeAudioBackend backend = two_device_backend();
        backend.devices[0].config.format = format;
        Result<AudioOutput> out = open_output_stream(backend, std::nullopt, 256);
        ASSERT_FALSE(out);
        EXPECT_EQ(out.error(), std::string("the sample format ") + name + " is not supported");
        EXPECT_TRUE(backend.builds.empty());  // no second attempt, no first either
    }
}

// The first build asks for 99999 frames. Once the device refuses it, the second build passes no
// size, leaving the device to use its own. The output then reports a buffer that is not fixed.
TEST(OpenOutput, RefusedFixedSizeFallsBackToTheDevicesOwnSize) {
    FakeAudioBackend backend = two_device_backend();
    backend.devices[0].refuses_fixed = true;
    Result<AudioOutput> out = open_output_stream(backend, std::nullopt, 99999);
    ASSERT_TRUE(out) << out.error();
    EXPECT_FALSE(out->fixed_buffer);
    ASSERT_EQ(backend.builds.size(), 2u);
    EXPECT_EQ(backend.builds[0].buffer_frames, 99999u);
    EXPECT_EQ(backend.builds[1].buffer_frames, std::nullopt);
}

// Play fails after both builds. The first stream must be released before the second is built, and
// the flag shows a release took place.
TEST(OpenOutput, AFailedPlayReleasesItsStreamBeforeTheSecondAttempt) {
    FakeAudioBackend backend = two_device_backend();
    backend.devices[0].play_fails = true;
    ASSERT_FALSE(open_output_stream(backend, std::nullopt, 256));
    EXPECT_EQ(backend.builds.size(), 2u);
    EXPECT_TRUE(backend.released);
}

// Pushes an accented audition of a one-frame impulse of `value` and delivers one buffer.
template <class Sample>
std::vector<Sample> deliver_hit(SampleFormat format, float value, std::size_t channels) {
    // The device is set to the requested channel count and format at 48000 Hz.
    FakeAudioBackend backend = two_device_backend();
    backend.devices[0].config = {static_cast<std::uint16_t>(channels), 48000, format};
    Result<AudioOutput> out = open_output_stream(backend, std::nullopt, 256);
    EXPECT_TRUE(out);
    // Sound 0 is a single impulse sample of `value`, auditioned with an accent.
    BankBuilder b;
    b.sound(0, {b.add_impulse(value)});
    EXPECT_TRUE(out->commands.push_bank(b.build()));
    EXPECT_TRUE(out->commands.push(EngineCommand::audition(0, true, false)));
    // Four frames per delivery, so the hit lands in frame 0 and the rest is silence.
    std::vector<Sample> buffer(4 * channels);
    backend.last_stream->deliver(buffer.data(), buffer.size());
    // One delivery counts one callback and four frames and reports the single hit, which take_hits
    // consumes.
    EXPECT_EQ(out->status->callbacks.load(), 1u);
    EXPECT_EQ(out->status->frames.load(), 4u);
    EXPECT_EQ(out->status->take_hits(), 1u);
    return buffer;
}

// Each expectation follows from 0.5 scaled to the target format. For I32 it becomes 0.5 × 2^31 =
// 1073741824 on the single mono channel. For I16 it becomes 0.5 × 32768 = 16384 on the first two
// of three channels, with the third left silent. For U16, -0.5 becomes -16384 + 32768 = 16384, and
// silence is the midpoint 32768.
TEST(OpenOutput, TheDataCallbackWritesTheDevicesFormat) {
    EXPECT_EQ(deliver_hit<float>(SampleFormat::F32, 0.5f, 2),
              (std::vector<float>{0.5f, 0.5f, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(deliver_hit<std::int32_t>(SampleFormat::I32, 0.5f, 1),
              (std::vector<std::int32_t>{1073741824, 0, 0, 0}));
    EXPECT_EQ(deliver_hit<std::int16_t>(SampleFormat::I16, 0.5f, 3),
              (std::vector<std::int16_t>{16384, 16384, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(deliver_hit<std::uint16_t>(SampleFormat::U16, -0.5f, 2),
              (std::vector<std::uint16_t>{16384, 16384, 32768, 32768, 32768, 32768, 32768, 32768}));
}

// Each stream error adds one to the shared counter and prints its own line to standard error with
// a fixed prefix.
TEST(OpenOutput, StreamErrorsAreCountedAndPrinted) {
    FakeAudioBackend backend = two_device_backend();
    Result<AudioOutput> out = open_output_stream(backend, std::nullopt, 256);
    ASSERT_TRUE(out);
    testing::internal::CaptureStderr();
    backend.last_stream->fail("the device went away");
    backend.last_stream->fail("again");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "audio stream error: the device went away\naudio stream error: again\n");
    EXPECT_EQ(out->stream_errors->load(), 2u);
}

// Replacing or destroying an output releases its stream first. That frees the engine's references
// and whatever commands were still in the ring.
TEST(OpenOutput, ReleasingTheOutputStopsTheStreamAndFreesWhatTheEngineHeld) {
    FakeAudioBackend backend = two_device_backend();
    auto song = std::make_shared<const SongSnapshot>();
    auto bank = impulse_bank();
    {
        Result<AudioOutput> out = open_output_stream(backend, std::nullopt, 256);
        ASSERT_TRUE(out);
        ASSERT_TRUE(out->commands.push_song(song));
        std::vector<float> buffer(64);
        backend.last_stream->deliver(buffer.data(), buffer.size());
        ASSERT_TRUE(out->commands.push_bank(bank));  // still in the ring at release
        // Two references to the song remain: the test's own, and the engine's after the callback
        // consumed the song command.
        EXPECT_EQ(song.use_count(), 2);

        // Opening another output in its place stops the first stream before anything else.
        Result<AudioOutput> second = open_output_stream(backend, std::nullopt, 256);
        ASSERT_TRUE(second);
        // The flag is cleared so the next check detects only the release caused by the assignment.
        backend.released = false;
        out.value() = std::move(second.value());
        EXPECT_TRUE(backend.released);
        // After the assignment only the test holds the song and the bank. The first output's
        // engine and its unread ring entry are gone.
        EXPECT_EQ(song.use_count(), 1);
        EXPECT_EQ(bank.use_count(), 1);
        // Cleared again so the check after the scope sees the second stream released at
        // destruction.
        backend.released = false;
    }
    EXPECT_TRUE(backend.released);
}

// ---- Sample writers -------------------------------------------------------------

using WriterF32 = void (*)(Engine&, float*, std::size_t, std::size_t) noexcept;

// An engine that auditions one accented hit of `frames` (left, right) pairs at gain 1.
std::unique_ptr<EngineRig> rig_with_hit(const std::vector<float>& interleaved) {
    // Sound 0 is built from the interleaved stereo samples, and the audition is queued so the next
    // write plays it from frame 0.
    auto rig = std::make_unique<EngineRig>();
    BankBuilder b;
    b.sound(0, {b.add(interleaved)});
    rig->send_bank(b.build());
    rig->send(EngineCommand::audition(0, true, false));
    return rig;
}

// Renders `frames` frames of the hit through one writer call, with the device's channel count
// given explicitly.
template <class Sample, class Writer>
std::vector<Sample> write_hit(Writer writer, const std::vector<float>& interleaved,
                              std::size_t channels, std::size_t frames, Sample fill = Sample{}) {
    auto rig = rig_with_hit(interleaved);
    // The buffer is prefilled with `fill` so a test can tell which slots the writer actually
    // overwrote.
    std::vector<Sample> out(frames * channels, fill);
    writer(*rig->engine, out.data(), out.size(), channels);
    return out;
}

// ±1.0 reaches the extremes of each integer format. 1.0 × 2^31 overflows int32, so it saturates to
// 2147483647. For U16, silence sits at 32768, with -1 mapping to 0 and 1 mapping to 65535.
TEST(SampleWriters, FullScaleAndSilence) {
    const std::vector<float> hit = {1.0f, -1.0f, 0.0f, 0.0f};
    EXPECT_EQ(write_hit<float>(write_output_f32, hit, 2, 2),
              (std::vector<float>{1.0f, -1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(
        write_hit<std::int32_t>(write_output_i32, hit, 2, 2),
        (std::vector<std::int32_t>{2147483647, std::numeric_limits<std::int32_t>::min(), 0, 0}));
    EXPECT_EQ(write_hit<std::int16_t>(write_output_i16, hit, 2, 2),
              (std::vector<std::int16_t>{32767, -32768, 0, 0}));
    EXPECT_EQ(write_hit<std::uint16_t>(write_output_u16, hit, 2, 2),
              (std::vector<std::uint16_t>{65535, 0, 32768, 32768}));
}

// Each input scales to 0.5, -0.5, 1.75 and -1.75 units of 1/32768, and these truncate to 0, 0, 1
// and -1.
TEST(SampleWriters, SixteenBitsTruncateTowardZero) {
    const std::vector<float> hit = {0.5f / 32768, -0.5f / 32768, 1.75f / 32768, -1.75f / 32768};
    EXPECT_EQ(write_hit<std::int16_t>(write_output_i16, hit, 2, 2),
              (std::vector<std::int16_t>{0, 0, 1, -1}));
}

// Mono output is the mean of left and right. Frame 0 gives (0.5 + -0.5) / 2 = 0, and frame 1 gives
// (0.5 + 0.25) / 2 = 0.375. With six channels, the left and right land in the first two slots and
// the other four are set to silence, overwriting the prefilled 77.
TEST(SampleWriters, MonoTakesTheMeanAndExtraChannelsStaySilent) {
    const std::vector<float> hit = {0.5f, -0.5f, 0.5f, 0.25f};
    EXPECT_EQ(write_hit<float>(write_output_f32, hit, 1, 2), (std::vector<float>{0.0f, 0.375f}));
    EXPECT_EQ(write_hit<std::int16_t>(write_output_i16, hit, 6, 1, std::int16_t{77}),
              (std::vector<std::int16_t>{16384, -16384, 0, 0, 0, 0}));
    EXPECT_EQ(write_hit<std::uint16_t>(write_output_u16, hit, 6, 1, std::uint16_t{77}),
              (std::vector<std::uint16_t>{49152, 16384, 32768, 32768, 32768, 32768}));
    // A device that reports no channels is served as mono.
    auto rig = rig_with_hit(hit);
    std::vector<float> out(2, 9.0f);
    // A channel count of 0 is served like 1, giving the same means as above.
    write_output_f32(*rig->engine, out.data(), out.size(), 0);
    EXPECT_EQ(out, (std::vector<float>{0.0f, 0.375f}));
}

TEST(SampleWriters, PartialFrameAtTheEndIsLeftAsItWas) {
    auto rig = rig_with_hit({0.5f, 0.5f});
    // Eight slots at three channels hold two whole frames plus two spare samples.
    std::vector<std::int32_t> out(3 * 2 + 2, 77);
    write_output_i32(*rig->engine, out.data(), out.size(), 3);
    // Only the two whole frames are written and counted; the last two slots keep 77.
    EXPECT_EQ(out, (std::vector<std::int32_t>{1073741824, 1073741824, 0, 0, 0, 0, 77, 77}));
    EXPECT_EQ(rig->status->frames.load(), 2u);
}

// A 20000-frame buffer must match a reference render done in 8192-frame chunks (8192, 8192, then
// 3616), bit for bit, while counting as one callback. A third channel stays at zero.
TEST(SampleWriters, LongBuffersAreRenderedIn8192FrameChunks) {
    for (std::size_t channels : {std::size_t{2}, std::size_t{3}}) {
        auto make = [] {
            auto rig = std::make_unique<EngineRig>();
            rig->send_bank(impulse_bank());
            rig->send_song(one_section_song({{0, 0}, {1, 3}, {2, 9}}, 2, 200.0f, 60.0f));
            rig->send(EngineCommand::play(1, PlayMode::Section, 0));
            return rig;
        };
        auto reference = make();
        const auto expected = reference->render(20000, 8192);
        auto rig = make();
        // Prefilled with 9.0 so any slot the writer skips would fail the comparison.
        std::vector<float> out(20000 * channels, 9.0f);
        write_output_f32(*rig->engine, out.data(), out.size(), channels);
        EXPECT_EQ(rig->status->callbacks.load(), 1u);
        EXPECT_EQ(rig->status->frames.load(), 20000u);
        for (std::size_t f = 0; f < 20000; ++f) {
            ASSERT_EQ(out[f * channels], expected[2 * f]) << f;
            ASSERT_EQ(out[f * channels + 1], expected[2 * f + 1]) << f;
            if (channels == 3) {
                ASSERT_EQ(out[f * channels + 2], 0.0f) << f;
            }
        }
    }
}

// NaN becomes silence, which is 0 for signed formats and 0x8000 for U16. Values beyond ±1,
// including infinity, saturate.
TEST(SampleWriters, ConversionsSaturateAndSilenceNotANumber) {
    EXPECT_EQ(to_i32_sample(NAN), 0);
    EXPECT_EQ(to_i32_sample(2.0f), 2147483647);
    EXPECT_EQ(to_i32_sample(-2.0f), std::numeric_limits<std::int32_t>::min());
    // Values inside the range scale by 2^31 and truncate, matching a plain cast of the product.
    EXPECT_EQ(to_i32_sample(0.999999f), static_cast<std::int32_t>(0.999999f * 2147483648.0f));
    EXPECT_EQ(to_i16_sample(NAN), 0);
    EXPECT_EQ(to_i16_sample(1.5f), 32767);
    EXPECT_EQ(to_i16_sample(-1.5f), -32768);
    EXPECT_EQ(to_u16_sample(NAN), 0x8000);
    EXPECT_EQ(to_u16_sample(INFINITY), 65535);
}

}  // namespace
