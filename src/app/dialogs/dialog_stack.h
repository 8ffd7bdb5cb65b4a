// The dialog stack: every open dialog over a dim overlay, the top one taking the input,
// and what each kind's buttons do.
// Threads: user-interface thread only.
#pragma once

#include <cstdint>

#include "app/dialogs/dialogs.h"
#include "base/colour.h"

struct App;
struct ScreenFrame;

// Draws the stack bottom first; a press on the top dialog takes it off the stack and
// applies its result. Dialogs pushed while the stack is drawn (a body reopening the audio
// output) go on top, and a press in that frame is dropped.
void draw_dialog_stack(App& app, ScreenFrame& f);

// What the pressed button (ESCAPE_BUTTON for Escape) of a dialog does; the dialog has
// already been taken off the stack.
void apply_dialog_result(App& app, Dialog dialog, std::uint8_t button);
