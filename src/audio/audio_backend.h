// The thin interface between the program and an audio output library: device lists, device
// descriptions and configurations, and output streams with a data and an error callback.
// `sdl_audio` implements it over SDL2; the tests use a fake. No SDL types appear here.
//
// Threads: every member of `AudioBackend` and `AudioStream` runs on the user-interface
// thread; `OutputCallbacks::data` and `OutputCallbacks::error` run on the stream's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

enum class SampleFormat : std::uint8_t { I8, I16, I24, I32, I64, U8, U16, U32, U64, F32, F64 };
std::string_view sample_format_name(SampleFormat format);  // "i16", "f32", ...
std::size_t sample_format_bytes(SampleFormat format);

// A device as the backend knows it; the program only passes it back.
struct BackendDevice {
    std::size_t index = 0;
    std::string id;
};

struct DeviceDescription {
    std::string name;
    std::optional<std::string> extra;  // a second descriptive text, when the library has one
};

struct OutputConfig {
    std::uint16_t channels = 0;
    std::uint32_t sample_rate = 0;
    SampleFormat format = SampleFormat::F32;
};

// Buffer size of a stream: a fixed number of frames, or none for the device's own size.
struct StreamConfig {
    std::uint16_t channels = 0;
    std::uint32_t sample_rate = 0;
    std::optional<std::uint32_t> buffer_frames;
};

// Called by a running stream. Owned by the stream and released with it.
class OutputCallbacks {
  public:
    virtual ~OutputCallbacks() = default;
    // Fill `samples` interleaved samples of the stream's format at `buffer`.
    virtual void data(void* buffer, std::size_t samples) noexcept = 0;  // stream thread
    virtual void error(std::string_view text) noexcept = 0;             // stream thread
};

// A built output stream. Destroying it stops the stream, ends its thread and releases the
// callbacks with everything they own.
class AudioStream {
  public:
    virtual ~AudioStream() = default;
    virtual std::optional<std::string> play() = 0;  // an error text on failure
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual Result<std::vector<BackendDevice>> output_devices() = 0;
    virtual std::optional<BackendDevice> default_output_device() = 0;
    virtual Result<DeviceDescription> describe(const BackendDevice& device) = 0;
    virtual bool is_output(const BackendDevice& device) = 0;
    virtual Result<OutputConfig> default_output_config(const BackendDevice& device) = 0;
    // A buffer size the backend cannot take fails here, before it reaches the device.
    virtual Result<std::unique_ptr<AudioStream>> build_output_stream(
        const BackendDevice& device, const StreamConfig& config, SampleFormat format,
        std::unique_ptr<OutputCallbacks> callbacks) = 0;
};
