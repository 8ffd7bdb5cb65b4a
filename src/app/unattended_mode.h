// The hook through which an unattended mode (picture mode, the self-test) drives the App.
// The App owns the modes and calls them at fixed points of each frame; the program makes
// them (main.cpp) and hands them to App::create, so the App does not depend on them.
// Threads: user-interface thread only.
#pragma once

#include <memory>
#include <vector>

#include "window/input.h"

struct App;
struct FrameContext;

struct UnattendedMode {
    virtual ~UnattendedMode() = default;
    // Before each frame, with the frame's raw input.
    virtual void raw_input(std::vector<InputEvent>& events) = 0;
    // Once per frame, at the end of App::update after its close handling. The mode may use
    // the whole App: it is out of its App field during the call and is put back after it.
    virtual void on_frame(App& app, FrameContext& ctx) = 0;
};

// The modes the command line asks for (at most one of them is made).
struct UnattendedModes {
    std::unique_ptr<UnattendedMode> shots;     // picture mode ("--shots")
    std::unique_ptr<UnattendedMode> selftest;  // the self-test ("--selftest")
};
