// The record of one drawing frame that the main screen's areas and the dialogs share, and
// the widgets' view of the frame's input.
// Threads: user-interface thread only, inside the frame update.
#pragma once

#include "ui/text.h"
#include "ui/ui_input.h"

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
