// A scripted audio backend: devices with descriptions, configurations and refusals chosen by
// the test, and streams that the test drives by hand (no thread, no hardware).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_backend.h"

// One scripted device. Its position in FakeAudioBackend::devices is the index the backend hands
// out, and each flag or optional here decides the answer of one backend call for that device.
struct FakeDevice {
    std::string name;
    std::optional<std::string> extra;
    bool describe_fails = false;
    bool output = true;
    OutputConfig config{2, 48000, SampleFormat::F32};
    std::optional<std::string> config_error;
    bool refuses_fixed = false;  // building with a fixed buffer size fails
    bool refuses_own = false;    // building with the device's own size fails
    bool play_fails = false;
};

// Builds an output device with the stereo 48000 F32 configuration and no refusals. The extra text
// reaches describe() unchanged.
inline FakeDevice fake_device(std::string name, std::optional<std::string> extra = std::nullopt) {
    FakeDevice d;
    d.name = std::move(name);
    d.extra = std::move(extra);
    return d;
}

// Records one build_output_stream call. An empty buffer_frames means the device's own buffer size
// was asked for.
struct FakeBuild {
    std::size_t device;
    std::optional<std::uint32_t> buffer_frames;
    SampleFormat format;
};

class FakeStream final : public AudioStream {
  public:
    FakeStream(std::unique_ptr<OutputCallbacks> callbacks, bool play_fails, bool* released)
        : callbacks_(std::move(callbacks)), play_fails_(play_fails), released_(released) {}
    // The callbacks are destroyed before the flag is set, so once a test sees released true, the
    // callbacks are already gone.
    ~FakeStream() override {
        callbacks_.reset();
        if (released_) *released_ = true;
    }
    // A refused play leaves playing false and returns the error text.
    std::optional<std::string> play() override {
        if (play_fails_) return std::string("the fake refuses to play");
        playing = true;
        return std::nullopt;
    }
    // One data callback with a device buffer of `samples` samples.
    void deliver(void* buffer, std::size_t samples) { callbacks_->data(buffer, samples); }
    // Like deliver, this calls straight into the callbacks the stream owns, on the test's thread.
    void fail(std::string_view text) { callbacks_->error(text); }

    bool playing = false;

  private:
    std::unique_ptr<OutputCallbacks> callbacks_;
    bool play_fails_;
    bool* released_;
};

class FakeAudioBackend final : public AudioBackend {
  public:
    // A set enumerate_error fails the whole listing. Otherwise each device is listed with its
    // vector position as its index.
    Result<std::vector<BackendDevice>> output_devices() override {
        if (enumerate_error) return Result<std::vector<BackendDevice>>::failure(*enumerate_error);
        std::vector<BackendDevice> list;
        for (std::size_t i = 0; i < devices.size(); ++i) list.push_back({i, devices[i].name});
        return list;
    }
    // Empty when the test chose no default. Otherwise the chosen position and that device's name.
    std::optional<BackendDevice> default_output_device() override {
        if (!default_device) return std::nullopt;
        return BackendDevice{*default_device, devices[*default_device].name};
    }
    Result<DeviceDescription> describe(const BackendDevice& device) override {
        const FakeDevice& d = devices[device.index];
        if (d.describe_fails) return Result<DeviceDescription>::failure("no description");
        return DeviceDescription{d.name, d.extra};
    }
    bool is_output(const BackendDevice& device) override { return devices[device.index].output; }
    Result<OutputConfig> default_output_config(const BackendDevice& device) override {
        const FakeDevice& d = devices[device.index];
        if (d.config_error) return Result<OutputConfig>::failure(*d.config_error);
        return d.config;
    }
    Result<std::unique_ptr<AudioStream>> build_output_stream(
        const BackendDevice& device, const StreamConfig& config, SampleFormat format,
        std::unique_ptr<OutputCallbacks> callbacks) override {
        // The call is recorded before the refusal check, so refused attempts appear in builds too.
        builds.push_back({device.index, config.buffer_frames, format});
        const FakeDevice& d = devices[device.index];
        // The kind of size requested picks the flag. With buffer_frames 256 and refuses_fixed, the
        // build fails with "fixed size refused". With no buffer_frames, only refuses_own is
        // consulted.
        if (config.buffer_frames ? d.refuses_fixed : d.refuses_own) {
            return Result<std::unique_ptr<AudioStream>>::failure(
                config.buffer_frames ? "fixed size refused" : "own size refused");
        }
        // The stream gets the address of this backend's released member, so the backend must
        // outlive every stream it builds.
        auto stream = std::make_unique<FakeStream>(std::move(callbacks), d.play_fails, &released);
        last_stream = stream.get();
        // Cleared after each successful build, so released always tracks the newest stream.
        // last_stream does not own that stream.
        released = false;
        return std::unique_ptr<AudioStream>(std::move(stream));
    }

    std::vector<FakeDevice> devices;
    std::optional<std::size_t> default_device;
    std::optional<std::string> enumerate_error;
    std::vector<FakeBuild> builds;
    FakeStream* last_stream = nullptr;
    bool released = false;
};
