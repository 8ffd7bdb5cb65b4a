/*
 * Tests for turning WAV bytes into stereo float frames, building a sample bank at a device rate,
 * resampling, and the one-message channel that carries a load result off the loading thread. Small
 * writers assemble RIFF files byte by byte, low byte first, so each case controls the header, the
 * chunk sizes and the pad bytes that decode_wav and read_wav_sample must handle. TestKit puts
 * hand-built files under the kit's real sample names and feeds them to load_kit.
 * reference_resample sums each tap in doubles and gives the expected output for resample_stereo
 * and Resampler. The loader tests run run_kit_loader or send_kit_result on a thread and poll the
 * receiver without blocking.
 */
#include "audio/kitdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <new>
#include <numbers>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "audio/resample.h"
#include "base/oneshot.h"

namespace {

// ---- Hand-built WAV files ----------------------------------------------------

using Bytes = std::vector<std::uint8_t>;

// Only the low 16 bits are kept, least significant byte first; the casts drop the rest, so 0x1234
// is written as 0x34 then 0x12.
void put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Writes the low three bytes of the two's-complement value, low byte first, so the sign survives
// in the 24-bit field: -1 becomes FF FF FF and -8388608 becomes 00 00 80.
void put24(Bytes& b, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int shift = 0; shift < 24; shift += 8) b.push_back(static_cast<std::uint8_t>(u >> shift));
}
// A 32-bit value as two 16-bit halves, low half first, which gives the same little-endian order as
// four single bytes.
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// The characters are appended with no length check; RIFF ids are four bytes, so callers pass
// four-character strings such as "fmt " with its trailing space.
void put_id(Bytes& b, std::string_view id) {
    b.insert(b.end(), id.begin(), id.end());
}

// One chunk as riff lays it out. size lets a case state a length that differs from the body, to
// probe the chunk walk. pad set to false leaves an odd body without its pad byte, so the file ends
// early or the next id starts one byte sooner.
struct Chunk {
    std::string id;
    Bytes body;
    std::optional<std::uint32_t> size = std::nullopt;  // the stated size, when it lies
    bool pad = true;  // add the pad byte after a body of odd length
};

// Writes "RIFF", a size placeholder and "WAVE", then each chunk as id, stated size, body and pad
// byte. The RIFF size is patched in at the end, so riff({}) is 12 bytes with a stated size of 4.
Bytes riff(const std::vector<Chunk>& chunks) {
    Bytes b;
    put_id(b, "RIFF");
    put32(b, 0);
    put_id(b, "WAVE");
    for (const Chunk& c : chunks) {
        put_id(b, c.id);
        put32(b, c.size.value_or(static_cast<std::uint32_t>(c.body.size())));
        b.insert(b.end(), c.body.begin(), c.body.end());
        // RIFF chunks begin on even offsets, so an odd body is followed by one zero byte that the
        // stated size does not count.
        if (c.pad && c.body.size() % 2 == 1) b.push_back(0);
    }
    // The four bytes of "RIFF" and the four of the size field itself are not counted.
    std::uint32_t riff_size = static_cast<std::uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<std::uint8_t>(riff_size >> (8 * i));
    return b;
}

// The 16-byte body of a plain fmt chunk. The byte rate and block align are derived from the other
// fields: stereo 24-bit at 48000 Hz gives 288000 and 6, while 20-bit stereo gives a block align of
// 5 through integer division.
Bytes fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    Bytes b;
    put16(b, tag);
    put16(b, channels);
    put32(b, rate);
    put32(b, rate * channels * bits / 8);
    put16(b, channels * bits / 8);
    put16(b, bits);
    return b;
}

// A fmt body with tag 0xFFFE, followed by a 22-byte extension: the extension size, the valid bits,
// a channel mask of 3, the sub-format tag and a fixed 14-byte tail, for a 40-byte body in all. The
// error cases show the decoder reporting the sub-format in place of 0xFFFE.
Bytes fmt_extensible(std::uint16_t sub_format, std::uint16_t channels, std::uint32_t rate,
                     std::uint16_t bits) {
    Bytes b = fmt(0xFFFE, channels, rate, bits);
    put16(b, 22);    // extension size
    put16(b, bits);  // valid bits
    put32(b, 3);     // channel mask
    put16(b, sub_format);
    for (std::uint8_t v :
         {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}) {
        b.push_back(v);
    }
    return b;
}

// Each value is cut to 16 bits, so a negative value lands in two's complement: -1 becomes FF FF
// and -32768 becomes 00 80.
Bytes pcm16_data(const std::vector<std::int32_t>& values) {
    Bytes b;
    for (std::int32_t v : values) put16(b, static_cast<std::uint16_t>(v));
    return b;
}
Bytes pcm24_data(const std::vector<std::int32_t>& values) {
    Bytes b;
    for (std::int32_t v : values) put24(b, v);
    return b;
}
// A full 32-bit two's-complement value; INT32_MIN becomes 00 00 00 80.
Bytes pcm32_data(const std::vector<std::int32_t>& values) {
    Bytes b;
    for (std::int32_t v : values) put32(b, static_cast<std::uint32_t>(v));
    return b;
}
// std::bit_cast writes the float's exact bit pattern, so NaN and the infinities reach the file
// unchanged.
Bytes float_data(const std::vector<float>& values) {
    Bytes b;
    for (float v : values) put32(b, std::bit_cast<std::uint32_t>(v));
    return b;
}

// A file in the form of the built-in kit: JUNK of 28 bytes, fmt of 16, 24-bit stereo data.
Bytes kit_wav(const std::vector<std::int32_t>& interleaved, std::uint32_t rate = 48000) {
    // The 28-byte JUNK body is even, so no pad byte follows it. The decoder has to skip a chunk
    // before it finds the format, and each frame of the data takes 6 bytes.
    return riff(
        {{"JUNK", Bytes(28, 0)}, {"fmt ", fmt(1, 2, rate, 24)}, {"data", pcm24_data(interleaved)}});
}

// Stereo 24-bit frames: a loud first frame, then a quiet decay (no trim, 72-frame fade).
std::vector<std::int32_t> short_hit(std::size_t frames, std::int32_t level = 4000000) {
    // Frame i holds level/(i+1) on the left and -level/(i+2) on the right. Frame 0 is the peak, so
    // the onset is frame 0 and nothing is trimmed. With the default level, frame 0 is (4000000,
    // -2000000) and frame 1 is (2000000, -1333333), the integer division truncating toward zero.
    std::vector<std::int32_t> v(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        v[2 * i] = level / static_cast<std::int32_t>(i + 1);
        v[2 * i + 1] = -level / static_cast<std::int32_t>(i + 2);
    }
    return v;
}

// Scales by 1/8388608, so -8388608 maps to exactly -1. Expected frames are built with this same
// float expression because they are compared with exact equality.
float pcm24_value(std::int32_t v) {
    return static_cast<float>(v) * (1.0f / 8388608.0f);
}

// A failed decode records a test failure and returns an empty DecodedWav rather than aborting, so
// the test keeps running and its later checks fail on the empty frames.
DecodedWav decoded(const Bytes& file) {
    auto result = decode_wav(file);
    if (!result.ok()) {
        ADD_FAILURE() << "decode failed: " << result.error();
        return {};
    }
    return std::move(result.value());
}

// A file that decodes when it should not yields "(decoded)", which shows up as a readable mismatch
// against the expected message.
std::string decode_error(const Bytes& file) {
    auto result = decode_wav(file);
    return result.ok() ? "(decoded)" : result.error();
}

// ---- A kit of hand-built samples under the real names -------------------------

std::vector<std::string> kit_names() {
    // Gathers the sample names used by any sound on any track. The set drops names shared between
    // sounds and sorts the rest by byte value, so position i here is index i in the table and in
    // the bank.
    std::set<std::string> names;
    for (const KitTrack& track : KIT_TRACKS) {
        for (const SoundChoice& sound : track.sounds) {
            for (std::string_view name : sound.samples) names.emplace(name);
        }
    }
    return {names.begin(), names.end()};  // byte order, as the table is sorted
}

// A kit table that pairs the real names, in sorted order, with the files make(i) returns. Every
// file is built before any table entry is made.
struct TestKit {
    std::vector<std::string> names;
    std::vector<Bytes> files;
    std::vector<KitSample> table;

    explicit TestKit(const std::function<Bytes(std::size_t)>& make, std::size_t count = 45)
        : names(kit_names()) {
        // Keeps the first count names in sorted order. With 44, only the last name, "tom med 2",
        // is dropped.
        names.resize(count);
        for (std::size_t i = 0; i < names.size(); ++i) files.push_back(make(i));
        for (std::size_t i = 0; i < names.size(); ++i) table.push_back({names[i], files[i]});
    }
    // Gives names.size() when the name is absent, because std::find then returns the end iterator.
    std::size_t index_of(std::string_view name) const {
        return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) -
                                        names.begin());
    }
};

// Each sample is 100 + i frames long, so a sample placed in the wrong slot of the bank shows up as
// a wrong size.
Bytes small_sample(std::size_t i) {
    return kit_wav(short_hit(100 + i));
}

// As with decoded, a failed load records a test failure and gives an empty bank, and the size
// checks that follow then fail.
SampleBank loaded(std::span<const KitSample> table, std::uint32_t rate, KitProgress& progress) {
    KitLoadResult result = load_kit(rate, progress, table);
    if (!result.ok()) {
        ADD_FAILURE() << "load failed: " << result.error();
        return {};
    }
    return std::move(result.value());
}

// ---- The resampler written out tap by tap, as the reference --------------------

std::vector<float> reference_resample(const std::vector<float>& in, double rate_in,
                                      double rate_out) {
    // For output frame j the source position is t = j / ratio. Every input frame within half_width
    // of t adds sinc((k - t) * cutoff), shaped by a window and scaled by cutoff. Below ratio 1 the
    // cutoff drops to the output's band, and half_width = 16 / cutoff spans 16 sinc zero crossings
    // on each side. For 48000 to 44100, ratio is 0.91875, cutoff 0.8911875 and half_width about
    // 17.95 input frames.
    const double pi = std::numbers::pi;
    const double ratio = rate_out / rate_in;
    const double cutoff = std::min(ratio, 1.0) * 0.97;
    const double half_width = 16.0 / cutoff;
    const auto n = static_cast<std::int64_t>(in.size() / 2);
    // std::round rounds halves away from zero, so 3 frames at a ratio of 1.5 give 5 output frames.
    const auto out_frames = static_cast<std::int64_t>(std::round(static_cast<double>(n) * ratio));
    std::vector<float> out;
    for (std::int64_t j = 0; j < out_frames; ++j) {
        double t = static_cast<double>(j) / ratio;
        // The tap range is clamped to frames 0 through n - 1, so near either end the sum has fewer
        // taps, with no padding or mirroring. For a 5-frame input, every output uses a filter cut
        // on both sides.
        std::int64_t lo =
            std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil(t - half_width)), 0);
        std::int64_t hi =
            std::min<std::int64_t>(static_cast<std::int64_t>(std::floor(t + half_width)), n - 1);
        double left = 0.0;
        double right = 0.0;
        for (std::int64_t k = lo; k <= hi; ++k) {
            double x = (static_cast<double>(k) - t) * cutoff;
            // At x = 0 the formula would divide 0 by 0, so the sinc's limit of 1 is used there.
            double sinc = std::abs(x) < 1e-9 ? 1.0 : std::sin(pi * x) / (pi * x);
            // At |x| = 16 the window equals 0.42 - 0.5 + 0.08 = 0, so the outermost taps add
            // nothing and the cut-off edge causes no step.
            double w =
                (0.42 + 0.5 * std::cos(pi * x / 16.0) + 0.08 * std::cos(2.0 * pi * x / 16.0)) *
                sinc * cutoff;
            left += w * in[2 * k];
            right += w * in[2 * k + 1];
        }
        // The sums stay in double and are rounded to float once per channel, so a difference from
        // the code under test reflects that code's own arithmetic.
        out.push_back(static_cast<float>(left));
        out.push_back(static_cast<float>(right));
    }
    return out;
}

// Deterministic test signal: a chirp on the left, noise on the right, both within [-1, 1].
std::vector<float> test_signal(std::size_t frames) {
    // The left channel is sin(0.0001 t²), whose frequency rises with t. The right channel comes
    // from a fixed seed, so every run builds the same samples. seed >> 8 is a 24-bit value, and
    // dividing by 8388608 and subtracting 1 puts it in [-1, 1).
    std::vector<float> v(2 * frames);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i);
        v[2 * i] = static_cast<float>(0.8 * std::sin(0.0001 * t * t));
        seed = seed * 1664525u + 1013904223u;
        v[2 * i + 1] = static_cast<float>(static_cast<double>(seed >> 8) / 8388608.0 - 1.0);
    }
    return v;
}

}  // namespace

// ---- read_wav_sample ---------------------------------------------------------

TEST(ReadWavSample, ConvertsEachFormat) {
    struct Case {
        std::uint16_t tag;
        std::uint16_t bits;
        Bytes bytes;
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Integer formats scale by 2^-(bits-1): the most negative code reads as exactly -1 and the
    // largest positive falls just short of 1, so 1 << 30 in 32 bits reads as 0.5. Float data
    // passes through unchanged, magnitudes above 1 included.
    const Case cases[] = {
        {1, 16, pcm16_data({-32768}), -1.0f},
        {1, 16, pcm16_data({32767}), 32767.0f / 32768.0f},
        {1, 16, pcm16_data({-1}), -1.0f / 32768.0f},
        {1, 24, pcm24_data({-8388608}), -1.0f},
        {1, 24, pcm24_data({8388607}), 8388607.0f * (1.0f / 8388608.0f)},
        {1, 24, pcm24_data({-1}), -1.0f / 8388608.0f},
        {1, 32, pcm32_data({std::numeric_limits<std::int32_t>::min()}), -1.0f},
        {1, 32, pcm32_data({1 << 30}), 0.5f},
        {3, 32, float_data({0.25f}), 0.25f},
        {3, 32, float_data({-3.5f}), -3.5f},
        // Data that would poison the mix reads as silence.
        {3, 32, float_data({nan}), 0.0f},
        {3, 32, float_data({inf}), 0.0f},
        {3, 32, float_data({-inf}), 0.0f},
        // Past the end of the bytes.
        {1, 24, Bytes{1, 2}, 0.0f},
        {3, 32, Bytes{1, 2, 3}, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_wav_sample(c.tag, c.bits, c.bytes, 0), c.expected)
            << "tag " << c.tag << " bits " << c.bits;
    }
    // The offset counts bytes. At 2 it reads the second sample, 16384/32768 = 0.5. At 3 only one
    // byte remains, short of a full sample, so the result is 0.
    Bytes two = pcm16_data({0, 16384});
    EXPECT_EQ(read_wav_sample(1, 16, two, 2), 0.5f);
    EXPECT_EQ(read_wav_sample(1, 16, two, 3), 0.0f);
    EXPECT_EQ(read_wav_sample(1, 16, two, 100), 0.0f);
}

// ---- Header, chunk walk and format errors -----------------------------------

TEST(DecodeWav, ReportsEachBrokenFile) {
    const Bytes fmt16 = fmt(1, 2, 48000, 16);
    const Bytes data = pcm16_data({1000, -1000});
    const Bytes extensible = fmt_extensible(1, 2, 48000, 16);
    Bytes riff_only = riff({});
    Bytes riff_x = riff({{"fmt ", fmt16}, {"data", data}});
    // Byte 3 is the last letter of "RIFF", so the id no longer matches.
    riff_x[3] = 'X';
    Bytes wave_x = riff({{"fmt ", fmt16}, {"data", data}});
    // "WAVE" occupies bytes 8 to 11, so this spoils its last letter.
    wave_x[11] = 'X';
    // 19 bytes hold the 12-byte header and only 7 of the first chunk's 8 header bytes. No chunk is
    // seen at all, so the error is the missing audio rather than the missing format.
    Bytes nineteen = riff({{"fmt ", fmt16}});
    nineteen.resize(19);
    // Removing the last four bytes of the fmt body leaves its stated 16 bytes running past the end
    // of the file.
    Bytes fmt_cut = riff({{"fmt ", fmt16}});
    fmt_cut.resize(fmt_cut.size() - 4);
    // The fmt body begins at byte 32 and should run 40 bytes to byte 72. Cutting 20 bytes leaves
    // 20 of them, enough for a plain fmt, yet the chunk still counts as missing because its stated
    // size passes the end.
    Bytes fmt26_cut = riff({{"JUNK", Bytes(4, 0)}, {"fmt ", fmt_extensible(1, 2, 48000, 16)}});
    fmt26_cut.resize(fmt26_cut.size() - 20);

    struct Case {
        const char* what;
        Bytes file;
        std::string message;
    };
    const std::string not_wav = "not a WAV file";
    const std::string no_audio = "the WAV file has no audio data";
    const std::string no_format = "the WAV file has no format";
    const Case cases[] = {
        {"empty", {}, not_wav},
        {"eleven bytes", Bytes(riff_only.begin(), riff_only.begin() + 11), not_wav},
        {"no RIFF", riff_x, not_wav},
        {"no WAVE", wave_x, not_wav},
        {"header only", riff_only, no_audio},
        {"nineteen bytes", nineteen, no_audio},
        {"no data chunk", riff({{"fmt ", fmt16}, {"LIST", Bytes(6, 0)}}), no_audio},
        {"data before fmt", riff({{"data", data}, {"fmt ", fmt16}}), no_format},
        {"fmt too short",
         riff({{"fmt ", Bytes(fmt16.begin(), fmt16.begin() + 14)}, {"data", data}}), no_format},
        {"fmt cut by the end", fmt_cut, no_format},
        {"long fmt cut by the end", fmt26_cut, no_format},
        {"8-bit PCM", riff({{"fmt ", fmt(1, 2, 48000, 8)}, {"data", Bytes(4, 128)}}),
         "WAV format 1 with 8 bits is not supported"},
        {"20-bit PCM", riff({{"fmt ", fmt(1, 2, 48000, 20)}, {"data", data}}),
         "WAV format 1 with 20 bits is not supported"},
        {"64-bit float", riff({{"fmt ", fmt(3, 2, 48000, 64)}, {"data", data}}),
         "WAV format 3 with 64 bits is not supported"},
        {"16-bit float", riff({{"fmt ", fmt(3, 2, 48000, 16)}, {"data", data}}),
         "WAV format 3 with 16 bits is not supported"},
        {"ADPCM", riff({{"fmt ", fmt(2, 2, 48000, 16)}, {"data", data}}),
         "WAV format 2 with 16 bits is not supported"},
        {"no channels", riff({{"fmt ", fmt(1, 0, 48000, 16)}, {"data", data}}),
         "WAV format 1 with 16 bits is not supported"},
        {"no bits", riff({{"fmt ", fmt(1, 2, 48000, 0)}, {"data", data}}),
         "WAV format 1 with 0 bits is not supported"},
        // Too short to name a sub-format: the extensible tag itself stays.
        {"short extensible fmt",
         riff({{"fmt ", Bytes(extensible.begin(), extensible.begin() + 24)}, {"data", data}}),
         "WAV format 65534 with 16 bits is not supported"},
        {"extensible 8-bit", riff({{"fmt ", fmt_extensible(1, 2, 48000, 8)}, {"data", data}}),
         "WAV format 1 with 8 bits is not supported"},
        {"rate 0", riff({{"fmt ", fmt(1, 2, 0, 16)}, {"data", data}}),
         "the WAV file has a sample rate of 0"},
    };
    // The order of the messages shows the order of the checks. "data before fmt" reports a missing
    // format because the data chunk comes first. "short extensible fmt" stops at 24 bytes, just
    // before the sub-format, so the reported tag stays 65534. Zero channels is reported like an
    // unsupported bit depth.
    for (const Case& c : cases) EXPECT_EQ(decode_error(c.file), c.message) << c.what;
}

// Sizes near 2^32 and pads past the end must neither read outside the file nor loop.
TEST(DecodeWav, ChunkWalkStaysInsideTheFile) {
    const Bytes fmt16 = fmt(1, 2, 48000, 16);
    const Bytes data = pcm16_data({1000, -1000, 2000, -2000});
    struct Case {
        const char* what;
        Bytes file;
    };
    // In "wrapping to itself", the JUNK body starts at byte 20, and 20 + 0xFFFFFFF8 leaves 12
    // modulo 2^32, the offset of the JUNK header again. In "wrapping to the start", 44 +
    // 0xFFFFFFDC leaves 8, back inside the file header. In both files data follows but must not be
    // reached, so the outcome is the missing-audio error.
    const Case cases[] = {
        {"size 2^32 - 1",
         riff({{"fmt ", fmt16}, {"JUNK", Bytes(4, 0), 0xFFFFFFFFu}, {"data", data}})},
        // With 32-bit arithmetic the next chunk would wrap back onto this one.
        {"size wrapping to itself",
         riff({{"JUNK", Bytes(4, 0), 0xFFFFFFF8u}, {"fmt ", fmt16}, {"data", data}})},
        {"size wrapping to the start",
         riff({{"fmt ", fmt16}, {"JUNK", Bytes(4, 0), 0xFFFFFFDCu}, {"data", data}})},
        {"odd chunk at the end",
         riff({{"fmt ", fmt16}, {"JUNK", Bytes(3, 0), std::nullopt, false}})},
        {"odd chunk one byte short", riff({{"fmt ", fmt16}, {"JUNK", Bytes(2, 0), 3u, false}})},
        {"chunk header cut",
         [&] {
             // Removes the 8 data bytes and 3 of the data chunk's 8 header bytes, leaving a header
             // that is cut short.
             Bytes b = riff({{"fmt ", fmt16}, {"data", data}});
             b.resize(b.size() - data.size() - 3);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode_error(c.file), "the WAV file has no audio data") << c.what;
    }

    // A data chunk that claims more than the file holds ends with the file; a trailing partial
    // frame is ignored.
    Bytes long_data = riff({{"fmt ", fmt(1, 2, 600, 16)}, {"data", data, 0xFFFFFFFFu}});
    long_data.push_back(0x12);
    DecodedWav wav = decoded(long_data);
    EXPECT_EQ(wav.frames, (std::vector<float>{1000 / 32768.0f, -1000 / 32768.0f, 2000 / 32768.0f,
                                              -2000 / 32768.0f}));

    // A data chunk at the very end holds no frames: an empty sample, not an error.
    DecodedWav empty = decoded(riff({{"fmt ", fmt16}, {"data", {}}}));
    EXPECT_TRUE(empty.frames.empty());
    EXPECT_EQ(empty.sample_rate, 48000u);
}

// ---- Decoding ---------------------------------------------------------------

// At 600 Hz the lead-in is 0.9 frames, truncated to 0: no fade, and a loud first frame
// means no trim, so the values come through as read.
TEST(DecodeWav, ReadsChannelsAndFormats) {
    const std::vector<std::int32_t> mono = {1000, -2000, 3000};
    // Mono is copied to both channels, so 3 values give 3 stereo frames.
    DecodedWav m = decoded(riff({{"fmt ", fmt(1, 1, 600, 16)}, {"data", pcm16_data(mono)}}));
    EXPECT_EQ(m.frames, (std::vector<float>{1000 / 32768.0f, 1000 / 32768.0f, -2000 / 32768.0f,
                                            -2000 / 32768.0f, 3000 / 32768.0f, 3000 / 32768.0f}));

    const std::vector<std::int32_t> quad = {100000,  -200000, 300000,  400000,
                                            -500000, 600000,  -700000, 800000};
    // Only the first two of the four channels are kept: frame 0 gives 100000 and -200000, frame 1
    // gives -500000 and 600000.
    DecodedWav q = decoded(riff({{"fmt ", fmt(1, 4, 600, 24)}, {"data", pcm24_data(quad)}}));
    EXPECT_EQ(q.frames, (std::vector<float>{pcm24_value(100000), pcm24_value(-200000),
                                            pcm24_value(-500000), pcm24_value(600000)}));

    const std::vector<std::int32_t> stereo = {1 << 30, -(1 << 29), 1 << 28, 0};
    // Sub-format 1 in an extensible header decodes as 32-bit PCM, so 1<<30, -(1<<29) and 1<<28
    // become 0.5, -0.25 and 0.125.
    DecodedWav ext =
        decoded(riff({{"fmt ", fmt_extensible(1, 2, 600, 32)}, {"data", pcm32_data(stereo)}}));
    EXPECT_EQ(ext.frames, (std::vector<float>{0.5f, -0.25f, 0.125f, 0.0f}));
    EXPECT_EQ(ext.sample_rate, 600u);

    // Sub-format 3 decodes as float, and -1.5 is kept as it is, not clipped.
    DecodedWav fl = decoded(riff({{"fmt ", fmt_extensible(3, 2, 600, 32)},
                                  {"data", float_data({0.75f, -1.5f, 0.5f, 0.25f})}}));
    EXPECT_EQ(fl.frames, (std::vector<float>{0.75f, -1.5f, 0.5f, 0.25f}));

    // Other chunks are skipped, odd ones with their pad byte; a later fmt replaces an earlier.
    DecodedWav later = decoded(riff({{"fmt ", fmt(1, 1, 48000, 16)},
                                     {"LIST", Bytes(5, 7)},
                                     {"fmt ", fmt(1, 2, 600, 16)},
                                     {"data", pcm16_data({4000, 8000})}}));
    EXPECT_EQ(later.sample_rate, 600u);
    EXPECT_EQ(later.frames, (std::vector<float>{4000 / 32768.0f, 8000 / 32768.0f}));
}

TEST(DecodeWav, FloatDataWithoutNumbersReadsAsSilence) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each NaN or infinity becomes 0 on its own, and the finite values beside it are kept
    // unchanged.
    DecodedWav wav = decoded(riff(
        {{"fmt ", fmt(3, 2, 600, 32)}, {"data", float_data({0.5f, nan, inf, -0.25f, -inf, nan})}}));
    EXPECT_EQ(wav.frames, (std::vector<float>{0.5f, 0.0f, 0.0f, -0.25f, 0.0f, 0.0f}));
}

TEST(DecodeWav, CutsLeadingSilenceAndFadesIn) {
    // Quiet noise (below 2 % of the peak) up to frame 1000, then a loud part.
    std::vector<std::int32_t> v(2 * 2000);
    // The loud part peaks at 4194304, which is 0.5, so the threshold is 0.01, about 83886 in
    // 24-bit. The quiet values never go above 7. The onset is frame 1000, and 72 frames before it,
    // from frame 928 on, are kept.
    for (std::size_t i = 0; i < 2000; ++i) {
        bool loud = i >= 1000;
        v[2 * i] = loud ? 4194304 : static_cast<std::int32_t>(i % 7) + 1;
        v[2 * i + 1] = loud ? -4194304 / 2 : -static_cast<std::int32_t>(i % 5) - 1;
    }
    DecodedWav wav = decoded(kit_wav(v));
    ASSERT_EQ(wav.frames.size(), 2u * (2000 - 928));
    // The gain rises as i/72 from 0 at the first kept frame, reaching 1 at frame 72 of the output,
    // which is frame 1000 of the input.
    for (std::size_t i = 0; i < 72; ++i) {
        const float gain = static_cast<float>(i) / 72.0f;
        EXPECT_EQ(wav.frames[2 * i], pcm24_value(v[2 * (928 + i)]) * gain) << i;
        EXPECT_EQ(wav.frames[2 * i + 1], pcm24_value(v[2 * (928 + i) + 1]) * gain) << i;
    }
    EXPECT_EQ(wav.frames[0], 0.0f);
    EXPECT_EQ(wav.frames[2 * 72], 0.5f);  // frame 1000, untouched by the fade
    EXPECT_EQ(wav.frames[2 * 72 + 1], -0.25f);
}

TEST(DecodeWav, OnsetIsTheFirstFrameAboveTwoPercentOfThePeak) {
    // Float data at 48000 Hz; the peak is 1, so the threshold is 0.02f.
    auto onset_file = [](float level_at_100) {
        // The peak is the -1 at frame 200, and the level at frame 100 on the right channel is
        // tested against 2 % of it, so both channels count toward the onset.
        std::vector<float> v(2 * 300, 0.0f);
        v[2 * 100 + 1] = level_at_100;
        v[2 * 200] = -1.0f;
        return riff({{"fmt ", fmt(3, 2, 48000, 32)}, {"data", float_data(v)}});
    };
    // Exactly 2 % is not louder: the onset is frame 200 and frames from 128 on are kept.
    EXPECT_EQ(decoded(onset_file(0.02f)).frames.size(), 2u * (300 - 128));
    // A level just above 0.02 moves the onset to frame 100, so frames from 28 on are kept: 272
    // frames.
    EXPECT_EQ(decoded(onset_file(std::nextafter(0.02f, 1.0f))).frames.size(), 2u * (300 - 28));
    // An onset within the first 72 frames cuts nothing.
    std::vector<float> early(2 * 100, 0.0f);
    // An onset at frame 50 would start the kept part at frame -22, which is clamped to 0, so all
    // 100 frames stay.
    early[2 * 50] = 0.5f;
    EXPECT_EQ(
        decoded(riff({{"fmt ", fmt(3, 2, 48000, 32)}, {"data", float_data(early)}})).frames.size(),
        200u);
}

TEST(DecodeWav, SilentAndShortSamples) {
    // All zeros: nothing is cut.
    DecodedWav silent = decoded(kit_wav(std::vector<std::int32_t>(2 * 500, 0)));
    // A silent file has no frame above 2 % of a zero peak, so nothing is trimmed, and fading zeros
    // leaves zeros.
    EXPECT_EQ(silent.frames, std::vector<float>(2 * 500, 0.0f));

    // Shorter than the 72-frame lead-in: the fade spans the whole sample.
    std::vector<std::int32_t> v(2 * 10, 4194304);
    // Frame 0 is already loud, so nothing is trimmed. The fade uses i/10 across all 10 frames, so
    // frame 0 is silent and frame 9 reaches 0.45.
    DecodedWav short_one = decoded(kit_wav(v));
    ASSERT_EQ(short_one.frames.size(), 20u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(short_one.frames[2 * i], 0.5f * (static_cast<float>(i) / 10.0f)) << i;
    }
}

// ---- find_sample and load_kit --------------------------------------------------

TEST(FindSample, FindsByExactName) {
    // The files stay empty; only the names are searched here.
    TestKit kit([](std::size_t) { return Bytes{}; });
    // The match is exact and byte by byte. The index is the position in the sorted table, and
    // "kick hi", a prefix of "kick hi 1", is not found.
    EXPECT_EQ(find_sample("crash ride", kit.table).value(), 0u);
    EXPECT_EQ(find_sample("kick hi 1", kit.table).value(), 19u);
    EXPECT_EQ(find_sample("tom med 2", kit.table).value(), 44u);
    EXPECT_EQ(find_sample("Crash ride", kit.table).error(), "the kit has no file Crash ride");
    EXPECT_EQ(find_sample("kick hi", kit.table).error(), "the kit has no file kick hi");
}

TEST(LoadKit, BuildsTheBankAtTheDeviceRate) {
    TestKit kit(small_sample);
    KitProgress progress{0};
    // The device rate equals the files' rate, so no resampling happens. progress counts finished
    // samples and reaches 45.
    SampleBank bank = loaded(kit.table, 48000, progress);
    EXPECT_EQ(progress.load(), 45u);
    EXPECT_EQ(bank.sample_rate, 48000u);
    ASSERT_EQ(bank.samples.size(), 45u);
    // At the kit's own rate a sample is only decoded, trimmed and faded.
    for (std::size_t i = 0; i < 45; ++i) {
        EXPECT_EQ(bank.samples[i], decoded(kit.files[i]).frames) << kit.names[i];
    }

    // For every sound on every track, the bank holds the indices of its samples in the order
    // KIT_TRACKS names them. The fixed lists below follow from the sorted names, and the index 37
    // appears in two sounds of track 2.
    ASSERT_EQ(bank.tracks.size(), TRACK_COUNT);
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        ASSERT_EQ(bank.tracks[t].size(), KIT_TRACKS[t].sounds.size()) << t;
        for (std::size_t s = 0; s < bank.tracks[t].size(); ++s) {
            const auto& names = KIT_TRACKS[t].sounds[s].samples;
            ASSERT_EQ(bank.tracks[t][s].size(), names.size());
            for (std::size_t k = 0; k < names.size(); ++k) {
                EXPECT_EQ(kit.names[bank.tracks[t][s][k]], names[k]);
            }
        }
    }
    EXPECT_EQ(bank.tracks[2][0], (std::vector<std::size_t>{35, 36, 37, 38}));
    EXPECT_EQ(bank.tracks[2][3], (std::vector<std::size_t>{37}));
    EXPECT_EQ(bank.tracks[0][1], (std::vector<std::size_t>{19, 20}));
    EXPECT_EQ(bank.tracks[7][0], (std::vector<std::size_t>{0}));
}

TEST(LoadKit, ResampledLengthsFollowTheDeviceRate) {
    const std::size_t long_one = 7;
    // Sample 7 is one second long at 48000 Hz and must come out exactly one second long at each
    // rate. The others have 300 frames, giving round(275.625) = 276 at 44100 and 600 at 96000.
    TestKit kit([&](std::size_t i) { return kit_wav(short_hit(i == long_one ? 48000 : 300)); });
    struct Case {
        std::uint32_t rate;
        std::size_t frames;
    };
    for (Case c : {Case{44100, 44100}, Case{96000, 96000}, Case{48000, 48000}}) {
        KitProgress progress{0};
        SampleBank bank = loaded(kit.table, c.rate, progress);
        ASSERT_EQ(bank.samples.size(), 45u);
        EXPECT_EQ(bank.sample_rate, c.rate);
        EXPECT_EQ(bank.samples[long_one].size(), 2 * c.frames) << c.rate;
        EXPECT_EQ(bank.samples[0].size(),
                  2 * static_cast<std::size_t>(std::round(300.0 * c.rate / 48000.0)));
    }
}

TEST(LoadKit, WrapsDecodingErrorsWithTheSampleName) {
    struct Case {
        Bytes broken;
        std::string message;
    };
    // Index 31 in sorted order is "snare low 1". The decoder's message follows its name and ": ".
    const Case cases[] = {
        {Bytes(8, 0), "snare low 1: not a WAV file"},
        {riff({{"fmt ", fmt(1, 2, 48000, 16)}}), "snare low 1: the WAV file has no audio data"},
        {riff({{"data", Bytes(4, 0)}}), "snare low 1: the WAV file has no format"},
        {riff({{"fmt ", fmt(1, 2, 48000, 8)}, {"data", Bytes(4, 0)}}),
         "snare low 1: WAV format 1 with 8 bits is not supported"},
    };
    for (const Case& c : cases) {
        // c is captured by reference, so each pass of the loop puts its own broken file at index
        // 31.
        TestKit kit([&](std::size_t i) { return i == 31 ? c.broken : small_sample(i); });
        KitProgress progress{0};
        KitLoadResult result = load_kit(44100, progress, kit.table);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.message);
        EXPECT_EQ(progress.load(), 31u);  // the samples before it were finished
    }
}

// The samples are converted on several threads; the bank, the error and the progress are
// those of converting them one after the other.
TEST(LoadKit, SeveralThreadsGiveTheOneByOneResult) {
    // Lengths of 100 + 37i give each sample a different resampled length. Every result must equal
    // the free resample_stereo exactly, so splitting the work across threads may not change a
    // single bit.
    TestKit kit([](std::size_t i) { return kit_wav(short_hit(100 + 37 * i)); });
    KitProgress progress{0};
    const SampleBank bank = loaded(kit.table, 44100, progress);
    ASSERT_EQ(bank.samples.size(), 45u);
    EXPECT_EQ(progress.load(), 45u);
    for (std::size_t i = 0; i < 45; ++i) {
        const auto wav = decode_wav(kit.files[i]).value();
        EXPECT_EQ(bank.samples[i], resample_stereo(wav.frames, wav.sample_rate, 44100)) << i;
    }

    // Two broken samples: the first in table order is reported, every sample before it is
    // counted, whichever thread meets which first.
    TestKit broken([](std::size_t i) { return i == 7 || i == 40 ? Bytes(8, 0) : small_sample(i); });
    // The load runs 20 times so that different thread timings are tried. Each time, the error
    // names sample 7, not 40, and progress stops at the 7 samples before it.
    for (int run = 0; run < 20; ++run) {
        KitProgress counted{0};
        KitLoadResult result = load_kit(44100, counted, broken.table);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), broken.names[7] + ": not a WAV file");
        EXPECT_EQ(counted.load(), 7u);
    }
}

TEST(LoadKit, MissingSampleIsReportedUnwrapped) {
    // The lookup error comes without a sample-name prefix, and the 44 samples the table does hold
    // are still counted.
    TestKit kit(small_sample, 44);  // without "tom med 2"
    KitProgress progress{0};
    KitLoadResult result = load_kit(48000, progress, kit.table);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "the kit has no file tom med 2");
    EXPECT_EQ(progress.load(), 44u);
}

TEST(LoadKit, RefusesADeviceRateOfZero) {
    TestKit kit(small_sample);
    KitProgress progress{0};
    // A rate of 0 is refused before any sample is counted.
    KitLoadResult result = load_kit(0, progress, kit.table);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "the output device reports a sample rate of 0");
    EXPECT_EQ(progress.load(), 0u);
}

TEST(LoadKit, ExtremeFloatDataStaysFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> v(2 * 400);
    for (std::size_t i = 0; i < 400; ++i) {
        // Frame 0 holds a NaN and -FLT_MAX; the others mix FLT_MAX with -FLT_MAX or infinity.
        // Non-numbers read as silence, but FLT_MAX stays, so every bank sample has to stay finite
        // at each rate, 48000 included, where nothing is resampled.
        v[2 * i] = i % 3 == 0 ? nan : FLT_MAX;
        v[2 * i + 1] = i % 2 == 0 ? -FLT_MAX : std::numeric_limits<float>::infinity();
    }
    const Bytes extreme = riff({{"fmt ", fmt(3, 2, 48000, 32)}, {"data", float_data(v)}});
    TestKit kit([&](std::size_t i) { return i == 3 ? extreme : small_sample(i); });
    for (std::uint32_t rate : {48000u, 44100u, 96000u}) {
        KitProgress progress{0};
        SampleBank bank = loaded(kit.table, rate, progress);
        ASSERT_EQ(bank.samples.size(), 45u);
        EXPECT_FALSE(bank.samples[3].empty());
        for (float x : bank.samples[3]) ASSERT_TRUE(std::isfinite(x)) << rate;
    }
}

// ---- Resampler ----------------------------------------------------------------

TEST(Resample, MatchesTheTapByTapSum) {
    const std::vector<float> signal = test_signal(3000);
    const std::vector<float> tiny = test_signal(5);  // shorter than the filter on both sides
    struct Case {
        std::uint32_t rate_in;
        std::uint32_t rate_out;
    };
    const Case cases[] = {{48000, 44100}, {48000, 96000}, {48000, 22050},
                          {48000, 32000}, {48000, 44101}, {48000, 8000},
                          {44100, 48000}, {22050, 48000}, {48000, 48001}};
    for (Case c : cases) {
        for (const std::vector<float>* input : {&signal, &tiny}) {
            const std::vector<float> expected = reference_resample(*input, c.rate_in, c.rate_out);
            // The cached weights, and the tap-by-tap fallback.
            for (std::size_t cache : {RESAMPLE_CACHE_LIMIT, std::size_t{0}}) {
                // The worst absolute difference over all values must stay within 1e-6 of the
                // double-precision reference, for both the long and the 5-frame input and with
                // either cache size.
                const std::vector<float> got =
                    resample_stereo(*input, c.rate_in, c.rate_out, cache);
                ASSERT_EQ(got.size(), expected.size()) << c.rate_in << " -> " << c.rate_out;
                double worst = 0.0;
                for (std::size_t i = 0; i < got.size(); ++i) {
                    worst = std::max(worst, std::abs(static_cast<double>(got[i]) - expected[i]));
                }
                EXPECT_LE(worst, 1e-6) << c.rate_in << " -> " << c.rate_out << " frames "
                                       << input->size() / 2 << " cache " << cache;
            }
        }
    }
}

// One Resampler serves every sample of the kit: weights built for a long sample also serve
// shorter ones, whose filter is cut by both ends.
TEST(Resample, OneResamplerForManySamples) {
    const std::vector<float> inputs[] = {
        test_signal(1000), test_signal(5), test_signal(40), test_signal(2500), {}};
    for (std::uint32_t rate : {44100u, 96000u, 22050u}) {
        Resampler resampler(48000, rate);
        EXPECT_EQ(resampler.rate_in(), 48000u);
        EXPECT_EQ(resampler.rate_out(), rate);
        // The inputs come in the order 1000, 5, 40, 2500 frames, then empty, so the same Resampler
        // meets both shorter and longer inputs than before. The empty input must give an empty
        // result, as the reference does.
        for (const std::vector<float>& input : inputs) {
            const std::vector<float> expected = reference_resample(input, 48000, rate);
            const std::vector<float> got = resampler.convert(input);
            ASSERT_EQ(got.size(), expected.size()) << rate;
            for (std::size_t i = 0; i < got.size(); ++i) {
                ASSERT_NEAR(got[i], expected[i], 1e-6) << rate << " frame " << i / 2;
            }
        }
    }
}

TEST(Resample, LengthsAndDegenerateInput) {
    const std::vector<float> signal = test_signal(48000);
    // One second in gives one second out: 48000 frames become exactly rate frames.
    EXPECT_EQ(resample_stereo(signal, 48000, 44100).size(), 2u * 44100);
    EXPECT_EQ(resample_stereo(signal, 48000, 96000).size(), 2u * 96000);
    // 3 frames x 1.5 = 4.5 rounds away from zero.
    EXPECT_EQ(resample_stereo(test_signal(3), 2, 3).size(), 2u * 5);
    // Empty input, or a rate of zero on either side, gives an empty result.
    EXPECT_TRUE(resample_stereo({}, 48000, 44100).empty());
    EXPECT_TRUE(resample_stereo(signal, 0, 44100).empty());
    EXPECT_TRUE(resample_stereo(signal, 48000, 0).empty());
}

// ---- The one-message channel and the loading thread ------------------------------

TEST(OneShot, DeliversOnceAndNeverBlocks) {
    auto [sender, receiver] = make_one_shot_channel<int>();
    // try_receive returns nothing before a send, and disconnected stays false while the sender
    // exists. Only the first send succeeds; 8 is refused and 7 is kept, and a second receive finds
    // nothing.
    EXPECT_FALSE(receiver.try_receive());
    EXPECT_FALSE(receiver.disconnected());
    EXPECT_TRUE(sender.send(7));
    EXPECT_FALSE(sender.send(8));  // one message only
    EXPECT_FALSE(receiver.disconnected());
    EXPECT_EQ(receiver.try_receive(), 7);
    EXPECT_FALSE(receiver.try_receive());
}

TEST(OneShot, SenderDropsTheMessageWhenTheReceiverIsGone) {
    auto [sender, receiver] = make_one_shot_channel<std::shared_ptr<int>>();
    auto message = std::make_shared<int>(1);
    std::weak_ptr<int> watch = message;
    { auto gone = std::move(receiver); }
    // send reports false, and the shared_ptr is released inside the call: once it returns, the
    // moved-from local holds nothing and the watch has expired.
    EXPECT_FALSE(sender.send(std::move(message)));
    EXPECT_TRUE(watch.expired());  // released by send, on the sending thread
}

TEST(OneShot, ReceiverSeesASenderThatEndedWithoutAMessage) {
    auto [sender, receiver] = make_one_shot_channel<int>();
    // The sender is moved into the thread's lambda and destroyed when the thread ends, without
    // sending. join makes that happen before disconnected is checked.
    std::thread([s = std::move(sender)]() mutable { (void)s; }).join();
    EXPECT_TRUE(receiver.disconnected());
    EXPECT_FALSE(receiver.try_receive());
}

TEST(KitLoader, SendsExactlyOneBank) {
    TestKit kit(small_sample);
    auto [sender, receiver] = make_one_shot_channel<KitLoadResult>();
    auto progress = std::make_shared<KitProgress>(0);
    // The loader gets the sender, a progress counter shared with this thread, the device rate and
    // a view of the test table.
    std::thread loader(run_kit_loader, std::move(sender), progress, 44100u,
                       std::span<const KitSample>(kit.table));
    // Poll as the user interface does while the thread works; reading the counter is safe.
    std::uint64_t seen = 0;
    bool received = false;
    // The loop ends either when the message arrives, through break, or when the sender is gone, so
    // a loader that ends without sending cannot leave it spinning.
    while (!receiver.disconnected()) {
        seen = std::max(seen, progress->load());
        if (auto message = receiver.try_receive()) {
            received = true;
            ASSERT_TRUE(message->ok());
            EXPECT_EQ(message->value().sample_rate, 44100u);
            EXPECT_EQ(message->value().samples.size(), 45u);
            break;
        }
        std::this_thread::yield();
    }
    // After join, the loader has finished, so progress is final at 45 and no second message can
    // still be on its way.
    loader.join();
    EXPECT_TRUE(received);
    EXPECT_FALSE(receiver.try_receive());
    EXPECT_EQ(progress->load(), 45u);
    // seen is the largest value read while polling; it must never exceed the sample count.
    EXPECT_LE(seen, 45u);
}

TEST(KitLoader, SendsTheErrorText) {
    // Sample 0, "crash ride", is empty, so the decoder's error arrives with that name as its
    // prefix.
    TestKit kit([](std::size_t i) { return i == 0 ? Bytes{} : small_sample(i); });
    auto [sender, receiver] = make_one_shot_channel<KitLoadResult>();
    std::thread(run_kit_loader, std::move(sender), std::make_shared<KitProgress>(0), 48000u,
                std::span<const KitSample>(kit.table))
        .join();
    // The thread was joined first, so the message is already there and try_receive does not have
    // to wait.
    auto message = receiver.try_receive();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->error(), "crash ride: not a WAV file");
}

TEST(KitLoader, DropsTheResultWhenNobodyListens) {
    TestKit kit(small_sample);
    auto [sender, receiver] = make_one_shot_channel<KitLoadResult>();
    { auto gone = std::move(receiver); }
    auto progress = std::make_shared<KitProgress>(0);
    std::thread(run_kit_loader, std::move(sender), progress, 48000u,
                std::span<const KitSample>(kit.table))
        .join();
    EXPECT_EQ(progress->load(), 45u);  // the work ran; its result went nowhere
}

// However the loading fails, the receiver gets one error, never silence.
TEST(KitLoader, AFailingLoadStillSendsAnError) {
    struct Case {
        std::function<KitLoadResult()> load;
        std::string message;
    };
    // send_kit_result calls load and turns whatever it throws into an error text: std::bad_alloc
    // gives "out of memory", a std::runtime_error's what() follows the fixed prefix, and a thrown
    // int gives the prefix alone.
    const Case cases[] = {
        {[]() -> KitLoadResult { throw std::bad_alloc(); }, "out of memory"},
        {[]() -> KitLoadResult { throw std::runtime_error("disk on fire"); },
         "the kit could not be loaded: disk on fire"},
        {[]() -> KitLoadResult { throw 42; }, "the kit could not be loaded"},
    };
    for (const Case& c : cases) {
        auto [sender, receiver] = make_one_shot_channel<KitLoadResult>();
        std::promise<void> go;
        // The promise holds the thread back until the first try_receive has shown that nothing has
        // arrived and that the call returns at once.
        std::thread loader([&c, ready = go.get_future(), s = std::move(sender)]() mutable {
            ready.wait();
            send_kit_result(s, c.load);
        });
        EXPECT_FALSE(receiver.try_receive());  // nothing yet, and no waiting
        go.set_value();
        loader.join();
        auto message = receiver.try_receive();
        ASSERT_TRUE(message) << c.message;
        ASSERT_FALSE(message->ok());
        EXPECT_EQ(message->error(), c.message);
        EXPECT_FALSE(receiver.try_receive());
    }
}

// ---- The built-in kit -----------------------------------------------------------

TEST(BuiltInKit, LoadsOnTheLoadingThreadAtAnyRate) {
    KitProgress progress{0};
    // The built-in table at the kit's own rate, loaded on this thread.
    SampleBank native = loaded(KIT_SAMPLES, 48000, progress);
    EXPECT_EQ(progress.load(), KIT_SAMPLE_COUNT);
    ASSERT_EQ(native.samples.size(), KIT_SAMPLE_COUNT);
    for (std::size_t i = 0; i < KIT_SAMPLE_COUNT; ++i) {
        const std::vector<float>& s = native.samples[i];
        ASSERT_GE(s.size(), 2u * 72) << KIT_SAMPLES[i].name;
        // Every built-in sample has at least 72 frames and starts at exactly zero on both
        // channels, because the fade's first gain is 0.
        EXPECT_EQ(s[0], 0.0f) << KIT_SAMPLES[i].name;  // faded in from silence
        EXPECT_EQ(s[1], 0.0f) << KIT_SAMPLES[i].name;
    }

    // The real call: the default table, on its own thread, through the channel.
    auto [sender, receiver] = make_one_shot_channel<KitLoadResult>();
    auto counter = std::make_shared<KitProgress>(0);
    // KIT_SAMPLES is passed directly as the table, at 44100 Hz, so every built-in file is
    // resampled.
    std::thread(run_kit_loader, std::move(sender), counter, 44100u, KIT_SAMPLES).join();
    auto message = receiver.try_receive();
    ASSERT_TRUE(message);
    ASSERT_TRUE(message->ok()) << message->error();
    const SampleBank& bank = message->value();
    EXPECT_EQ(counter->load(), KIT_SAMPLE_COUNT);
    EXPECT_EQ(bank.sample_rate, 44100u);
    // Which samples each sound plays does not depend on the device rate.
    EXPECT_EQ(bank.tracks, native.tracks);
    ASSERT_EQ(bank.samples.size(), KIT_SAMPLE_COUNT);
    for (std::size_t i = 0; i < KIT_SAMPLE_COUNT; ++i) {
        const double frames = static_cast<double>(native.samples[i].size() / 2);
        // The length at 44100 is round(frames × 44100 / 48000) of the trimmed length at 48000, so
        // trimming and fading happen before resampling, at the file's own rate.
        EXPECT_EQ(bank.samples[i].size() / 2,
                  static_cast<std::size_t>(std::round(frames * 44100.0 / 48000.0)))
            << KIT_SAMPLES[i].name;
        for (float x : bank.samples[i]) ASSERT_TRUE(std::isfinite(x)) << KIT_SAMPLES[i].name;
    }
}
