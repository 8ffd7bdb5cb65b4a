// The song dialogs: Open song, Save song as, Delete this song? and Save your changes?:
// their bodies, the check of a typed song name, and what their buttons do.
// Threads: user-interface thread only.
#pragma once

#include <cstdint>

#include "app/dialogs/dialogs.h"

struct App;
struct DialogColumn;

// The body of a song dialog; true asks to press its main action (a double click on a row).
bool song_dialog_body(App& app, DialogColumn& column, Dialog& dialog);
// Whether Save song as's "Save" may be pressed for the name typed so far.
bool save_as_can_save(App& app, const Dialog& dialog);
// What a pressed button (ESCAPE_BUTTON for Escape, NO_BUTTON for a body's activation) of a
// song dialog does; the dialog has already been taken off the stack.
void apply_song_dialog_result(App& app, Dialog dialog, std::uint8_t button);
