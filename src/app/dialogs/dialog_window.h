// The common dialog window: the kind's title, width and button row, the two-pass body
// (measured, then drawn), the buttons and the keys (Enter presses the main button, Escape
// closes). Shared by every dialog family.
// Threads: user-interface thread only, inside a frame.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/dialogs/dialog_column.h"
#include "app/dialogs/dialogs.h"
#include "base/geometry.h"
#include "ui/layout.h"
#include "window/input.h"

struct App;
struct ScreenFrame;

// The outcome's button when the dialog was closed with Escape, and when nothing happened
// (apart from every kind's button ids, dialogs.h).
inline constexpr std::uint8_t ESCAPE_BUTTON = 255;
inline constexpr std::uint8_t NO_BUTTON = 254;

struct DialogButton {
    std::string label;
    std::uint8_t id = 0;  // reported when it is pressed
    bool main = false;    // Enter presses it; drawn in the accent colour
    bool enabled = true;
};

// One frame's result of a dialog window: `button` is the pressed button's id, ESCAPE_BUTTON
// for Escape, and NO_BUTTON (with `pressed` false) when nothing was pressed. A body's
// request to activate presses the main button, as Enter does.
struct DialogOutcome {
    bool pressed = false;
    std::uint8_t button = NO_BUTTON;
};

// What a kind's window shows around its body.
struct DialogLook {
    std::string title;
    float design_width = 520.0f;
    std::vector<DialogButton> buttons;  // in row order
    std::size_t left_count = 0;         // how many of them stand at the left
    float button_width = 116.0f;        // design width of one button
};

// The kind's title, width and buttons, every button enabled except where the dialog's
// own fields say otherwise (Open song's "Delete" for a built-in song). Save song as's
// "Save" is enabled here; the window asks the song dialogs.
DialogLook dialog_look(const Dialog& dialog);

// Where a dialog window and its parts lie in a window of the layout's size.
struct DialogGeometry {
    Rect window;
    float padding = 0.0f;      // p = u(20) on the left and right of the body and buttons
    float title_size = 0.0f;   // ts = t(16)
    float title_block = 0.0f;  // K: from the window's top to the body's top
    float title_centre_y = 0.0f;
    float body_x = 0.0f;
    float body_top = 0.0f;
    float body_width = 0.0f;
    std::vector<Rect> buttons;  // in row order
};
DialogGeometry dialog_geometry(const Layout& layout, const DialogLook& look, float body_height);

struct DialogKeys {
    bool enter = false;
    bool escape = false;
};
// Enter and Escape of the frame's events that answer a dialog whose gate this is: a first
// press arms its key and counts; an automatic repeat counts only while its key is armed; a
// release disarms it. `top` false: the dialog is not answering (presses do not arm it).
DialogKeys dialog_keys(std::span<const InputEvent> events, DialogKeyGate& gate, bool top);

// The colours of a dialog button: its fill and its label.
struct DialogButtonLook {
    Colour fill;
    Colour label;
};
DialogButtonLook dialog_button_look(bool main, bool enabled, const Response& flags);

// The body of a dialog of any kind; true asks to press its main action. Runs twice per
// frame (measuring and drawing pass) and does the same in both but for painting and input.
bool dialog_body(App& app, DialogColumn& column, Dialog& dialog);

// Draws one dialog window and, when `is_top`, senses its buttons and keys.
DialogOutcome dialog_window(App& app, ScreenFrame& f, Dialog& dialog, bool is_top);
