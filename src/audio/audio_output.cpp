// Output devices, the output stream and the sample writers.
//
// Threads: device lists and `open_output_stream` run on the user-interface thread; the
// data callbacks and the writers (`// audio thread`) and `error_callback` run on the output
// stream's thread.
#include "audio/audio_output.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "audio/sdl_audio.h"
#include "base/utf8.h"

// ---- Sample formats --------------------------------------------------------

std::string_view sample_format_name(SampleFormat format) {
    // Gives the short lower-case name used in error texts, such as the unsupported-format failure
    // in open_output_stream.
    switch (format) {
        case SampleFormat::I8:
            return "i8";
        case SampleFormat::I16:
            return "i16";
        case SampleFormat::I24:
            return "i24";
        case SampleFormat::I32:
            return "i32";
        case SampleFormat::I64:
            return "i64";
        case SampleFormat::U8:
            return "u8";
        case SampleFormat::U16:
            return "u16";
        case SampleFormat::U32:
            return "u32";
        case SampleFormat::U64:
            return "u64";
        case SampleFormat::F32:
            return "f32";
        case SampleFormat::F64:
            return "f64";
    }
    // Reached only for a value outside the enumerators, since each enumerator returns above.
    return "unknown";
}

std::size_t sample_format_bytes(SampleFormat format) {
    // Bytes of one sample; I24 counts as three packed bytes, not a four-byte container.
    switch (format) {
        case SampleFormat::I8:
        case SampleFormat::U8:
            return 1;
        case SampleFormat::I16:
        case SampleFormat::U16:
            return 2;
        case SampleFormat::I24:
            return 3;
        case SampleFormat::I32:
        case SampleFormat::U32:
        case SampleFormat::F32:
            return 4;
        case SampleFormat::I64:
        case SampleFormat::U64:
        case SampleFormat::F64:
            return 8;
    }
    // Fallback for a value outside the enumerators.
    return 1;
}

// ---- AudioOutput -----------------------------------------------------------

AudioOutput& AudioOutput::operator=(AudioOutput&& other) noexcept {
    // Self-assignment is skipped, since resetting the stream first would otherwise stop the very
    // stream being kept.
    if (this != &other) {
        stream.reset();  // the old stream stops before its rings and status go
        stream = std::move(other.stream);
        device_name = std::move(other.device_name);
        commands = std::move(other.commands);
        retired = std::move(other.retired);
        status = std::move(other.status);
        stream_errors = std::move(other.stream_errors);
        channels = other.channels;
        sample_rate = other.sample_rate;
        fixed_buffer = other.fixed_buffer;
    }
    return *this;
}

AudioOutput::~AudioOutput() {
    // stream is the first member, so the implicit order would destroy it last, after the rings and
    // status; resetting it here stops the callback before any of those go.
    stream.reset();
}

// ---- Device names ----------------------------------------------------------

namespace {

// Runs of white space become one blank; white space at both ends goes.
std::string collapse_white_space(std::string_view s) {
    // Leading white space sets no gap because out is still empty, and trailing white space leaves
    // a gap that is never written: "  A \t B  " gives "A B".
    std::string out;
    bool gap = false;
    for (std::size_t i = 0; i < s.size();) {
        // at marks the code point's first byte; next_code_point advances i past it, so
        // s.substr(at, i - at) is its exact bytes, appended unchanged.
        const std::size_t at = i;
        // A malformed sequence decodes to U+FFFD, which is not white space: it is kept.
        if (is_white_space(next_code_point(s, i))) {
            gap = !out.empty();
            continue;
        }
        if (gap) out += ' ';
        gap = false;
        out.append(s.substr(at, i - at));
    }
    return out;
}

// Copies each piece before a match of from, then to, and resumes after the match; the tail after
// the last match is appended at the end.
std::string replace_all(std::string s, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t at; (at = s.find(from, start)) != std::string::npos;
         start = at + from.size()) {
        out.append(s, start, at - start);
        out += to;
    }
    out.append(s, start, std::string::npos);
    return out;
}

}  // namespace

std::string device_display_name(AudioBackend& backend, const BackendDevice& device) {
    const Result<DeviceDescription> description = backend.describe(device);
    // A failed describe gives an empty name, which dedupe_device_names drops and
    // default_output_device_name turns into no device.
    if (!description) return {};
    const std::string& name = description.value().name;
    std::string text = name;
    if (const auto& extra = description.value().extra) {
        const std::string_view t = trim_white_space(*extra);
        // The second text is added only if it is non-empty after trimming and not already inside
        // the name: "Speakers" with extra " USB Audio " gives "Speakers (USB Audio)", while extra
        // "Speakers" leaves "Speakers".
        if (!t.empty() && name.find(t) == std::string::npos) {
            text = name + " (" + std::string(t) + ")";
        }
    }
    // Collapsing runs first leaves at most one blank before any ")", which the replacement then
    // removes.
    return replace_all(collapse_white_space(text), " )", ")");
}

std::optional<std::string> next_output_device_name(AudioBackend& backend,
                                                   std::span<const BackendDevice> devices,
                                                   std::size_t& next) {
    // Devices that are not outputs are skipped; next ends just past the returned device, so the
    // caller's loop resumes there. The returned name may be empty when describe fails.
    while (next < devices.size()) {
        const BackendDevice& device = devices[next++];
        if (backend.is_output(device)) return device_display_name(backend, device);
    }
    return std::nullopt;
}

std::vector<std::string> dedupe_device_names(std::vector<std::string> names) {
    std::vector<std::string> kept;
    for (std::string& name : names) {
        // A linear search keeps the first occurrence of each name and the original order.
        if (!name.empty() && std::find(kept.begin(), kept.end(), name) == kept.end()) {
            kept.push_back(std::move(name));
        }
    }
    return kept;
}

std::vector<std::string> output_device_names(AudioBackend& backend) {
    const Result<std::vector<BackendDevice>> devices = backend.output_devices();
    // A failed enumeration gives an empty list rather than an error.
    if (!devices) return {};
    std::vector<std::string> names;
    std::size_t next = 0;
    while (auto name = next_output_device_name(backend, devices.value(), next)) {
        names.push_back(std::move(*name));
    }
    return dedupe_device_names(std::move(names));
}

std::optional<std::string> default_output_device_name(AudioBackend& backend) {
    const std::optional<BackendDevice> device = backend.default_output_device();
    // No default device and a device with an empty display name both give no name.
    if (!device) return std::nullopt;
    std::string name = device_display_name(backend, *device);
    if (name.empty()) return std::nullopt;
    return name;
}

std::vector<std::string> output_device_names() {
    return output_device_names(system_audio_backend());
}

std::optional<std::string> default_output_device_name() {
    return default_output_device_name(system_audio_backend());
}

Result<AudioOutput> open_output_stream(const std::optional<std::string>& device_name,
                                       std::uint32_t buffer_frames) {
    return open_output_stream(system_audio_backend(), device_name, buffer_frames);
}

// ---- Stream ----------------------------------------------------------------

void error_callback(std::atomic<std::uint32_t>& stream_errors,
                    std::string_view text) noexcept {  // stream thread
    // The counter is the one shared through EngineCallbacks with AudioOutput::stream_errors, where
    // the user-interface thread can read it.
    stream_errors.fetch_add(1);
    std::fprintf(stderr, "audio stream error: %.*s\n", static_cast<int>(text.size()), text.data());
}

namespace {

using Writer = void (*)(Engine&, void*, std::size_t, std::size_t) noexcept;

// Adapter to the common Writer signature: the backend's untyped buffer is cast to the sample type
// the writer was chosen for, so one function pointer type serves every format.
template <class Sample, void (*Write)(Engine&, Sample*, std::size_t, std::size_t) noexcept>
void write_as(Engine& engine, void* buffer, std::size_t samples,
              std::size_t channels) noexcept {  // audio thread
    Write(engine, static_cast<Sample*>(buffer), samples, channels);
}

// The data callback owns the engine and the channel count; the error callback a reference
// to the stream-error counter. Both go with the stream.
class EngineCallbacks final : public OutputCallbacks {
  public:
    // Takes ownership of the engine; the error counter is shared with the AudioOutput that
    // open_output_stream builds.
    EngineCallbacks(Writer writer, std::unique_ptr<Engine> engine, std::size_t channels,
                    std::shared_ptr<std::atomic<std::uint32_t>> errors)
        : writer_(writer),
          engine_(std::move(engine)),
          channels_(channels),
          errors_(std::move(errors)) {}

    void data(void* buffer, std::size_t samples) noexcept override {  // audio thread
        // channels_ lets the writer spread the engine's stereo output onto the device's channel
        // count.
        writer_(*engine_, buffer, samples, channels_);
    }
    void error(std::string_view text) noexcept override { error_callback(*errors_, text); }

  private:
    Writer writer_;
    std::unique_ptr<Engine> engine_;
    std::size_t channels_;
    std::shared_ptr<std::atomic<std::uint32_t>> errors_;
};

// Only these four formats have writers; any other format makes open_output_stream fail before a
// stream is built.
std::optional<Writer> writer_for(SampleFormat format) {
    switch (format) {
        case SampleFormat::I16:
            return &write_as<std::int16_t, write_output_i16>;
        case SampleFormat::I32:
            return &write_as<std::int32_t, write_output_i32>;
        case SampleFormat::U16:
            return &write_as<std::uint16_t, write_output_u16>;
        case SampleFormat::F32:
            return &write_as<float, write_output_f32>;
        default:
            return std::nullopt;
    }
}

}  // namespace

Result<AudioOutput> open_output_stream(AudioBackend& backend,
                                       const std::optional<std::string>& device_name,
                                       std::uint32_t buffer_frames) {
    using Outcome = Result<AudioOutput>;
    std::optional<BackendDevice> device;
    std::string display_name;
    // A named device is found by comparing display names as output_device_names produces them; the
    // first match wins, so of two devices with the same display name only the first can be opened.
    if (device_name) {
        Result<std::vector<BackendDevice>> devices = backend.output_devices();
        if (!devices) return Outcome::failure(devices.error());
        for (const BackendDevice& candidate : devices.value()) {
            std::string name = device_display_name(backend, candidate);
            if (name == *device_name) {
                device = candidate;
                display_name = std::move(name);
                break;
            }
        }
        if (!device) return Outcome::failure("the device " + *device_name + " is not there");
    } else {
        device = backend.default_output_device();
        if (!device) return Outcome::failure("no audio output device");
        display_name = device_display_name(backend, *device);
    }
    // Checked on both paths, because the named lookup compares the names of all devices, outputs
    // or not.
    if (!backend.is_output(*device)) return Outcome::failure("Device does not support output");

    const Result<OutputConfig> config = backend.default_output_config(*device);
    if (!config) return Outcome::failure(config.error());
    const OutputConfig& cfg = config.value();
    // A rate of 0 would stall the step clock and divide by zero in the kit's resampler.
    if (cfg.sample_rate == 0) {
        return Outcome::failure("the device " + display_name + " reports a sample rate of 0 Hz");
    }
    const std::optional<Writer> writer = writer_for(cfg.format);
    if (!writer) {
        return Outcome::failure("the sample format " + std::string(sample_format_name(cfg.format)) +
                                " is not supported");
    }

    std::string last_error;
    // Two attempts: first with a fixed buffer of buffer_frames, then with the device's own size;
    // fixed_buffer records which one opened.
    for (const bool fixed : {true, false}) {
        // Each attempt builds its own rings, status, engine and error counter, because the
        // callbacks that own the engine are moved into build_output_stream and go with a failed
        // stream.
        EngineRings rings = make_engine_rings();
        auto status = std::make_shared<EngineStatus>();
        auto engine = std::make_unique<Engine>(cfg.sample_rate, std::move(rings.engine_commands),
                                               std::move(rings.engine_retired), status);
        auto errors = std::make_shared<std::atomic<std::uint32_t>>(0);
        auto callbacks =
            std::make_unique<EngineCallbacks>(*writer, std::move(engine), cfg.channels, errors);
        StreamConfig stream_config{cfg.channels, cfg.sample_rate, std::nullopt};
        if (fixed) stream_config.buffer_frames = buffer_frames;
        Result<std::unique_ptr<AudioStream>> stream =
            backend.build_output_stream(*device, stream_config, cfg.format, std::move(callbacks));
        if (!stream) {
            last_error = stream.error();
            continue;
        }
        // A stream that built but would not play is destroyed here, which releases its callbacks
        // and engine before the next attempt.
        if (std::optional<std::string> error = stream.value()->play()) {
            stream.value().reset();
            last_error = std::move(*error);
            continue;
        }
        // The user-interface ends of the rings, the shared status and the counter go with the
        // stream into the result.
        AudioOutput output;
        output.stream = std::move(stream.value());
        output.device_name = std::move(display_name);
        output.commands = std::move(rings.commands);
        output.retired = std::move(rings.retired);
        output.status = std::move(status);
        output.stream_errors = std::move(errors);
        output.channels = cfg.channels;
        output.sample_rate = cfg.sample_rate;
        output.fixed_buffer = fixed;
        return output;
    }
    // Both attempts failed; the error of the second one is returned.
    return Outcome::failure(last_error);
}

// ---- Sample writers --------------------------------------------------------

std::int32_t to_i32_sample(float x) noexcept {  // audio thread
    // v != v holds only for NaN. Any float above 2147483520 is already 2^31 or more, which does
    // not fit an int32, so it clamps to the maximum; -1.0 maps exactly to the minimum.
    const float v = x * 2147483648.0f;
    if (v != v) return 0;
    if (v > 2147483520.0f) return 2147483647;
    if (v < -2147483648.0f) return -2147483647 - 1;
    return static_cast<std::int32_t>(v);
}

std::int16_t to_i16_sample(float x) noexcept {  // audio thread
    // +1.0 scales to 32768 and is clamped to 32767; -1.0 gives -32768 exactly; the cast truncates
    // toward zero.
    float v = x * 32768.0f;
    if (v != v) return 0;
    v = v < -32768.0f ? -32768.0f : v;
    v = v > 32767.0f ? 32767.0f : v;
    return static_cast<std::int16_t>(v);
}

std::uint16_t to_u16_sample(float x) noexcept {  // audio thread
    // Flipping the top bit offsets the signed value by 32768: -32768 becomes 0, 0 becomes 0x8000
    // and 32767 becomes 0xFFFF, so silence is 0x8000, the value write_output_u16 uses for extra
    // channels.
    return static_cast<std::uint16_t>(static_cast<std::uint16_t>(to_i16_sample(x)) ^ 0x8000u);
}

namespace {

template <class Sample, class Convert>
void write_output(Engine& engine, Sample* out, std::size_t samples, std::size_t channels,
                  Sample silent, Convert convert) noexcept {  // audio thread
    // Counts writer calls in the shared status for the user interface.
    engine.status->callbacks.fetch_add(1);
    // A channel count of 0 is handled as mono, so the division below never divides by zero.
    const std::size_t c = std::max<std::size_t>(channels, 1);
    const std::size_t chunk = c * MAX_RENDER_FRAMES;
    float* scratch = engine.scratch.data();
    for (std::size_t start = 0; start < samples; start += chunk) {
        // Whole frames only: with 6 channels and 100 samples, 16 frames fill 96 samples and the
        // last 4 stay as they were. Each pass renders at most MAX_RENDER_FRAMES stereo frames into
        // scratch.
        const std::size_t frames = std::min(chunk, samples - start) / c;
        engine.render(scratch, 2 * frames);
        Sample* dst = out + start;
        if (c == 1) {
            for (std::size_t f = 0; f < frames; ++f) {
                // Mono takes the average of left and right.
                dst[f] = convert((scratch[2 * f] + scratch[2 * f + 1]) * 0.5f);
            }
        } else if (c == 2) {  // the usual case, one flat loop the compiler vectorizes
            for (std::size_t i = 0; i < 2 * frames; ++i) dst[i] = convert(scratch[i]);
        } else {
            // More than two channels: left and right go to the first two, the others get the
            // format's silent value.
            for (std::size_t f = 0; f < frames; ++f) {
                Sample* frame = dst + f * c;
                frame[0] = convert(scratch[2 * f]);
                frame[1] = convert(scratch[2 * f + 1]);
                for (std::size_t k = 2; k < c; ++k) frame[k] = silent;
            }
        }
    }
}

}  // namespace

void write_output_f32(Engine& engine, float* out, std::size_t samples,
                      std::size_t channels) noexcept {  // audio thread
    // Floats pass through unchanged; the engine's master stage has already clamped them to [-1,
    // 1].
    write_output(engine, out, samples, channels, 0.0f, [](float x) { return x; });
}

void write_output_i32(Engine& engine, std::int32_t* out, std::size_t samples,
                      std::size_t channels) noexcept {  // audio thread
    write_output(engine, out, samples, channels, std::int32_t{0}, to_i32_sample);
}

void write_output_i16(Engine& engine, std::int16_t* out, std::size_t samples,
                      std::size_t channels) noexcept {  // audio thread
    write_output(engine, out, samples, channels, std::int16_t{0}, to_i16_sample);
}

void write_output_u16(Engine& engine, std::uint16_t* out, std::size_t samples,
                      std::size_t channels) noexcept {  // audio thread
    // Unsigned silence is the midpoint 0x8000, not 0.
    write_output(engine, out, samples, channels, std::uint16_t{0x8000}, to_u16_sample);
}
