// The record of one drawing frame that the main screen's areas and the dialogs share, and
// the widgets' view of the frame's input.
// Threads: user-interface thread only, inside the frame update.
#pragma once

#include <vector>

#include "ui/text.h"
#include "ui/text_field.h"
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

// The frame's typed text and editing keys, in their order, as a text field reads them:
// Ctrl+C, X and V are the clipboard, the arrows (Ctrl: by word), Home, End, Backspace,
// Delete and Ctrl+A edit, Shift extends the selection; other keys are not the field's.
std::vector<TextKey> text_keys_from_frame(const FrameContext& ctx);
