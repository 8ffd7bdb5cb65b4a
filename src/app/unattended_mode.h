// The hook through which an unattended mode (picture mode, the self-test) drives the App.
// The App owns the modes and calls them at fixed points of each frame; the program makes
// them (main.cpp) and hands them to App::create in its AppServices, so the App does not
// depend on them.
// Threads: user-interface thread only.
#pragma once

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
