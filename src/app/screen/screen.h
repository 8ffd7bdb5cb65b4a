// The main screen: the frame's start (layout, selection, hint, input allowed) and its areas
// in drawing order. Each area draws from the App and queues Actions in it; its geometry is
// pure and tested without a window.
// Threads: user-interface thread only, inside the frame update.
#pragma once

#include "base/geometry.h"
#include "ui/text.h"
#include "ui/ui_input.h"

struct App;
struct FrameContext;

// What every drawing function of one main-screen frame shares: the window context, the
// widgets' view of the input, the painter, and whether the screen takes input at all
// (not while a dialog or a popup menu is open).
struct ScreenFrame {
    FrameContext& ctx;
    Ui& ui;
    Painter painter;
    bool input_allowed = false;
};

// The widgets' view of the frame's pointer input.
UiInput ui_input_from_frame(const FrameContext& ctx);
