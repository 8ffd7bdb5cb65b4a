// The audio backend over SDL2's audio subsystem.
//
// SDL2 gives a device name but no second description; it has no stream error callback, so a
// device that goes away (its removal event) is reported through the error callback; the
// dummy and disk drivers report 0 for rate, channels and format, so the backend opens the
// device once and takes what SDL obtains; default-device queries exist only on some
// drivers, elsewhere the first listed output device serves as the default.
//
// Threads: every function here runs on the user-interface thread; SDL runs the data
// callback on its audio thread and the removal report on the thread that noticed it.
#pragma once

#include <memory>

#include "audio/audio_backend.h"

// A backend that holds SDL's audio subsystem open for its lifetime (each stream holds it
// too). SDL reads SDL_AUDIODRIVER when the subsystem first starts.
std::unique_ptr<AudioBackend> make_sdl_audio_backend();

// The program's backend, made at first use and kept until exit.
AudioBackend& system_audio_backend();
