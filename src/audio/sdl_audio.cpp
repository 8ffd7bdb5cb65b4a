// The audio backend over SDL2.
//
// Threads: the backend and stream members run on the user-interface thread. SDL calls
// `SdlStream::on_audio` on its audio thread (the data callback) and `SdlStream::on_event`
// on whichever thread posts the device-removed event (the error callback).
#include "audio/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "audio/realtime_thread.h"

namespace {

// The device that SDL opens when it is given no name (its default device).
constexpr std::size_t SDL_DEFAULT_DEVICE = std::numeric_limits<std::size_t>::max();
constexpr std::uint32_t SDL_MAX_BUFFER_FRAMES = 65535;  // SDL_AudioSpec.samples is 16 bits

// Drivers that feed no device: they run as fast as the callback renders or sleep between
// buffers, so their threads gain nothing from real-time scheduling (a thread that never
// blocks would hold a processor).
bool feeds_a_device(const char* driver) {
    return driver && std::string_view(driver) != "disk" && std::string_view(driver) != "dummy";
}

// Keeps SDL's audio subsystem started; SDL counts the starts.
class AudioSubsystem {
  public:
    AudioSubsystem() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            started_ = true;
            // SDL then asks rtkit (a desktop's real-time broker) for a real-time audio
            // thread, where its default is a raised nice level. The variable
            // SDL_THREAD_FORCE_REALTIME_TIME_CRITICAL still overrides it.
            if (feeds_a_device(SDL_GetCurrentAudioDriver())) {
                SDL_SetHint(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1");
            }
        } else {
            error_ = SDL_GetError();
        }
    }
    ~AudioSubsystem() {
        if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    AudioSubsystem(const AudioSubsystem&) = delete;
    AudioSubsystem& operator=(const AudioSubsystem&) = delete;
    bool started() const { return started_; }
    const std::string& error() const { return error_; }

  private:
    bool started_ = false;
    std::string error_;
};

std::optional<SampleFormat> from_sdl_format(SDL_AudioFormat format) {
    const int bits = SDL_AUDIO_BITSIZE(format);
    if (SDL_AUDIO_ISFLOAT(format)) {
        if (bits == 32) return SampleFormat::F32;
        if (bits == 64) return SampleFormat::F64;
        return std::nullopt;
    }
    const bool is_signed = SDL_AUDIO_ISSIGNED(format);
    switch (bits) {
        case 8:
            return is_signed ? SampleFormat::I8 : SampleFormat::U8;
        case 16:
            return is_signed ? SampleFormat::I16 : SampleFormat::U16;
        case 32:
            return is_signed ? SampleFormat::I32 : SampleFormat::U32;
        default:
            return std::nullopt;
    }
}

// Native byte order: SDL converts when the device wants the other one.
std::optional<SDL_AudioFormat> to_sdl_format(SampleFormat format) {
    switch (format) {
        case SampleFormat::I16:
            return AUDIO_S16SYS;
        case SampleFormat::U16:
            return AUDIO_U16SYS;
        case SampleFormat::I32:
            return AUDIO_S32SYS;
        case SampleFormat::F32:
            return AUDIO_F32SYS;
        default:
            return std::nullopt;
    }
}

const char* open_name(const BackendDevice& device) {
    return device.index == SDL_DEFAULT_DEVICE ? nullptr : device.id.c_str();
}

// SDL's PulseAudio driver asks the server for a total latency of one callback buffer (10.9 ms
// for 480 frames at 44100 Hz), which leaves the server a few milliseconds of sound in hand:
// a callback that runs a little late on a busy desktop is heard as a gap of silence. libpulse
// takes a stream's target latency from PULSE_LATENCY_MSEC when that is set, so while a stream
// opens on that driver it is set to PULSE_BUFFERS callback buffers. The callbacks keep the
// chosen size (the engine still takes commands every buffer), the server holds enough sound
// to ride out a late callback, and a key still sounds within about five buffers (under 50 ms
// at 480 frames). A latency the user set in the environment is left alone. Only the
// user-interface thread changes the variable, around the one call that reads it.
constexpr std::uint64_t PULSE_BUFFERS = 4;

class PulseLatency {
  public:
    explicit PulseLatency(const SDL_AudioSpec& want) {
#ifndef _WIN32
        const char* driver = SDL_GetCurrentAudioDriver();
        if (!driver || std::string_view(driver) != "pulseaudio" || want.samples == 0 ||
            want.freq <= 0 || std::getenv(NAME)) {
            return;
        }
        const std::uint64_t rate = static_cast<std::uint64_t>(want.freq);
        const std::uint64_t ms = (PULSE_BUFFERS * want.samples * 1000 + rate - 1) / rate;
        set_ = setenv(NAME, std::to_string(ms).c_str(), 1) == 0;
#endif
    }
    ~PulseLatency() {
#ifndef _WIN32
        if (set_) unsetenv(NAME);
#endif
    }
    PulseLatency(const PulseLatency&) = delete;
    PulseLatency& operator=(const PulseLatency&) = delete;

  private:
    static constexpr const char* NAME = "PULSE_LATENCY_MSEC";
    bool set_ = false;
};

class SdlStream final : public AudioStream {
  public:
    SdlStream(std::unique_ptr<OutputCallbacks> callbacks, std::size_t sample_bytes)
        : callbacks_(std::move(callbacks)),
          sample_bytes_(sample_bytes),
          realtime_(audio_.started() && feeds_a_device(SDL_GetCurrentAudioDriver())) {}

    ~SdlStream() override {
        if (watching_) SDL_DelEventWatch(&SdlStream::on_event, this);
        if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for the audio thread to end
        callbacks_.reset();
    }

    Result<bool> open(const BackendDevice& device, SDL_AudioSpec want, int allowed_changes) {
        if (!audio_.started()) return Result<bool>::failure(audio_.error());
        want.callback = &SdlStream::on_audio;
        want.userdata = this;
        SDL_AudioSpec obtained{};
        {
            const PulseLatency latency(want);  // read by libpulse while the stream connects
            device_ = SDL_OpenAudioDevice(open_name(device), 0, &want, &obtained, allowed_changes);
        }
        if (device_ == 0) return Result<bool>::failure(SDL_GetError());
        SDL_AddEventWatch(&SdlStream::on_event, this);
        watching_ = true;
        return true;
    }

    std::optional<std::string> play() override {
        SDL_PauseAudioDevice(device_, 0);
        if (SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_PLAYING) {
            return std::string("the audio device does not play");
        }
        return std::nullopt;
    }

  private:
    static void SDLCALL on_audio(void* userdata, Uint8* buffer, int bytes) {  // audio thread
        auto* self = static_cast<SdlStream*>(userdata);
        // Where rtkit did not make the thread real-time, the process may still do it itself
        // (CAP_SYS_NICE, a real-time priority limit). Once, before the first buffer.
        if (self->realtime_) {
            self->realtime_ = false;
            make_this_thread_realtime();
        }
        self->callbacks_->data(buffer, static_cast<std::size_t>(bytes) / self->sample_bytes_);
    }

    // SDL has no stream error callback: a removed device is this stream's error.
    static int SDLCALL on_event(void* userdata, SDL_Event* event) {
        auto* self = static_cast<SdlStream*>(userdata);
        if (event->type == SDL_AUDIODEVICEREMOVED && event->adevice.iscapture == 0 &&
            event->adevice.which == self->device_ && !self->removed_.exchange(true)) {
            self->callbacks_->error("the audio device was removed");
        }
        return 0;
    }

    AudioSubsystem audio_;
    std::unique_ptr<OutputCallbacks> callbacks_;
    std::size_t sample_bytes_;
    bool realtime_;  // the audio thread is still to be made real-time; audio thread after open
    SDL_AudioDeviceID device_ = 0;
    bool watching_ = false;
    std::atomic<bool> removed_{false};
};

class SdlAudioBackend final : public AudioBackend {
  public:
    Result<std::vector<BackendDevice>> output_devices() override {
        using Outcome = Result<std::vector<BackendDevice>>;
        if (!audio_.started()) return Outcome::failure(audio_.error());
        const int count = SDL_GetNumAudioDevices(0);
        if (count < 0) return Outcome::failure(SDL_GetError());
        std::vector<BackendDevice> devices;
        for (int i = 0; i < count; ++i) {
            const char* name = SDL_GetAudioDeviceName(i, 0);
            devices.push_back(BackendDevice{static_cast<std::size_t>(i), name ? name : ""});
        }
        return devices;
    }

    std::optional<BackendDevice> default_output_device() override {
        if (!audio_.started()) return std::nullopt;
        char* name = nullptr;
        SDL_AudioSpec spec{};
        if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0) {
            BackendDevice device{SDL_DEFAULT_DEVICE, name ? name : ""};
            SDL_free(name);
            default_spec_ = spec;
            return device;
        }
        // The driver cannot name its default: the first listed output device stands in.
        Result<std::vector<BackendDevice>> devices = output_devices();
        if (!devices || devices.value().empty()) return std::nullopt;
        return devices.value().front();
    }

    Result<DeviceDescription> describe(const BackendDevice& device) override {
        if (device.index == SDL_DEFAULT_DEVICE) return DeviceDescription{device.id, std::nullopt};
        const char* name = device.index <= INT_MAX
                               ? SDL_GetAudioDeviceName(static_cast<int>(device.index), 0)
                               : nullptr;
        if (!name) return Result<DeviceDescription>::failure(SDL_GetError());
        return DeviceDescription{name, std::nullopt};
    }

    bool is_output(const BackendDevice&) override { return true; }  // listed as outputs only

    Result<OutputConfig> default_output_config(const BackendDevice& device) override {
        using Outcome = Result<OutputConfig>;
        if (!audio_.started()) return Outcome::failure(audio_.error());
        SDL_AudioSpec spec{};
        if (device.index == SDL_DEFAULT_DEVICE) {
            spec = default_spec_;
        } else if (device.index > INT_MAX ||
                   SDL_GetAudioDeviceSpec(static_cast<int>(device.index), 0, &spec) != 0) {
            return Outcome::failure(SDL_GetError());
        }
        if (spec.freq <= 0 || spec.channels == 0 || spec.format == 0) {
            // The driver does not know (dummy, disk): open the device once, take what SDL gets.
            SDL_AudioSpec want{};
            want.freq = spec.freq > 0 ? spec.freq : 48000;
            want.format = spec.format != 0 ? spec.format : AUDIO_F32SYS;
            want.channels = spec.channels != 0 ? spec.channels : 2;
            want.samples = 64;  // SDL waits two buffers when it closes a device
            SDL_AudioSpec obtained{};
            const SDL_AudioDeviceID probe = SDL_OpenAudioDevice(
                open_name(device), 0, &want, &obtained, SDL_AUDIO_ALLOW_ANY_CHANGE);
            if (probe == 0) return Outcome::failure(SDL_GetError());
            SDL_CloseAudioDevice(probe);
            spec = obtained;
        }
        const std::optional<SampleFormat> format = from_sdl_format(spec.format);
        if (!format) {
            return Outcome::failure("the device's sample format " + std::to_string(spec.format) +
                                    " is not known");
        }
        return OutputConfig{spec.channels, static_cast<std::uint32_t>(std::max(spec.freq, 0)),
                            *format};
    }

    Result<std::unique_ptr<AudioStream>> build_output_stream(
        const BackendDevice& device, const StreamConfig& config, SampleFormat format,
        std::unique_ptr<OutputCallbacks> callbacks) override {
        using Outcome = Result<std::unique_ptr<AudioStream>>;
        if (config.buffer_frames &&
            (*config.buffer_frames == 0 || *config.buffer_frames > SDL_MAX_BUFFER_FRAMES)) {
            return Outcome::failure("a buffer of " + std::to_string(*config.buffer_frames) +
                                    " frames is not supported");
        }
        const std::optional<SDL_AudioFormat> sdl_format = to_sdl_format(format);
        if (!sdl_format) {
            return Outcome::failure("the sample format " + std::string(sample_format_name(format)) +
                                    " is not supported");
        }
        if (config.channels == 0 || config.channels > 255) {
            return Outcome::failure(std::to_string(config.channels) +
                                    " channels are not supported");
        }
        if (config.sample_rate == 0 || config.sample_rate > INT_MAX) {
            return Outcome::failure("a sample rate of " + std::to_string(config.sample_rate) +
                                    " Hz is not supported");
        }
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(config.sample_rate);
        want.format = *sdl_format;
        want.channels = static_cast<Uint8>(config.channels);
        // 0 lets SDL choose the device's own size; a fixed size is delivered exactly.
        want.samples = static_cast<Uint16>(config.buffer_frames.value_or(0));
        const int allowed = config.buffer_frames ? 0 : SDL_AUDIO_ALLOW_SAMPLES_CHANGE;
        auto stream =
            std::make_unique<SdlStream>(std::move(callbacks), sample_format_bytes(format));
        Result<bool> opened = stream->open(device, want, allowed);
        if (!opened) return Outcome::failure(opened.error());
        return std::unique_ptr<AudioStream>(std::move(stream));
    }

  private:
    AudioSubsystem audio_;
    SDL_AudioSpec default_spec_{};
};

}  // namespace

std::unique_ptr<AudioBackend> make_sdl_audio_backend() {
    return std::make_unique<SdlAudioBackend>();
}

AudioBackend& system_audio_backend() {
    static SdlAudioBackend backend;
    return backend;
}
