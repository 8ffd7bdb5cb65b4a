// The audio output: device names for the user, choosing and opening an output device, the
// stream whose data callback runs the `Engine`, and the four sample writers that turn the
// engine's stereo floats into the device's channel count and sample format.
//
// Threads: device lists and `open_output_stream` run on the user-interface thread; the
// writers and the stream callbacks run on the output stream's thread (`// audio thread`).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_backend.h"
#include "audio/engine.h"

// The open output kept by the user interface. Destroying it (or assigning another one)
// stops the stream first, so the engine and the rings never outlive a running callback.
struct AudioOutput {
    std::unique_ptr<AudioStream> stream;
    std::string device_name;
    CommandProducer commands;  // user-interface thread only
    RetiredConsumer retired;   // drained every frame by the user-interface thread
    std::shared_ptr<EngineStatus> status;
    std::shared_ptr<std::atomic<std::uint32_t>> stream_errors;
    std::uint64_t channels = 0;
    std::uint32_t sample_rate = 0;
    bool fixed_buffer = false;  // false: the device refused the settings' size and uses its own

    AudioOutput() = default;
    AudioOutput(AudioOutput&&) noexcept = default;
    AudioOutput& operator=(AudioOutput&& other) noexcept;
    ~AudioOutput();
};

// ---- Device names ----------------------------------------------------------

// The device's name, with the library's second text in parentheses when that adds
// something, white space runs turned into single blanks and no blank before ")".
std::string device_display_name(AudioBackend& backend, const BackendDevice& device);
// The display name of the next output device from devices[next], skipping devices that are
// not outputs; advances `next` past it.
std::optional<std::string> next_output_device_name(AudioBackend& backend,
                                                   std::span<const BackendDevice> devices,
                                                   std::size_t& next);
// Empty names and names seen before are removed; the order stays.
std::vector<std::string> dedupe_device_names(std::vector<std::string> names);
std::vector<std::string> output_device_names(AudioBackend& backend);
std::optional<std::string> default_output_device_name(AudioBackend& backend);

// Opens the named device (none: the default one) with a fixed buffer of `buffer_frames`,
// else with the device's own buffer size. The stream is already playing on success.
Result<AudioOutput> open_output_stream(AudioBackend& backend,
                                       const std::optional<std::string>& device_name,
                                       std::uint32_t buffer_frames);

// The same three on the system's audio library (SDL2).
std::vector<std::string> output_device_names();
std::optional<std::string> default_output_device_name();
Result<AudioOutput> open_output_stream(const std::optional<std::string>& device_name,
                                       std::uint32_t buffer_frames);

// Counts a stream error and prints "audio stream error: {}" on standard error.
void error_callback(std::atomic<std::uint32_t>& stream_errors,
                    std::string_view text) noexcept;  // stream thread

// ---- Sample writers --------------------------------------------------------

// Each renders the engine into `samples` interleaved samples of `channels` channels, 8192
// frames at a time through `Engine::scratch`. Channels past the second get silence; a
// trailing partial frame is left as it was.
void write_output_f32(Engine& engine, float* out, std::size_t samples,
                      std::size_t channels) noexcept;  // audio thread
void write_output_i32(Engine& engine, std::int32_t* out, std::size_t samples,
                      std::size_t channels) noexcept;  // audio thread
void write_output_i16(Engine& engine, std::int16_t* out, std::size_t samples,
                      std::size_t channels) noexcept;  // audio thread
void write_output_u16(Engine& engine, std::uint16_t* out, std::size_t samples,
                      std::size_t channels) noexcept;  // audio thread

// One engine sample (nominally in [-1, 1]) in each integer format; NaN gives silence.
std::int32_t to_i32_sample(float x) noexcept;   // audio thread
std::int16_t to_i16_sample(float x) noexcept;   // audio thread
std::uint16_t to_u16_sample(float x) noexcept;  // audio thread
