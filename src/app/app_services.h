// What the program lends the App when it builds it (App::create): the audio library, the
// file manager, the kit-loading thread and the unattended modes. Tests put their own.
// Threads: user-interface thread only.
#pragma once

#include <filesystem>
#include <memory>

#include "app/unattended_mode.h"
#include "audio/kit_thread.h"
#include "model/library.h"

struct AudioBackend;

// Opens a folder in the file manager: 0, or the system's error code when the file manager
// could not be started.
using FolderOpener = int (*)(const std::filesystem::path&);

// Each service becomes the App field of the same name.
struct AppServices {
    AudioBackend* audio_backend = nullptr;  // none: the system's audio library
    FolderOpener folder_opener = open_folder;
    KitThreadStarter kit_thread_starter = start_kit_thread;
    std::unique_ptr<UnattendedMode> shots;     // picture mode ("--shots")
    std::unique_ptr<UnattendedMode> selftest;  // the self-test ("--selftest")
};
