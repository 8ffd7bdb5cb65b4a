// The dialogs' text field (ui/text_field.h) on a dialog column: the song name of Save song
// as and the section name of Rename section, with the field's box and the App's memory of
// the field that has the keyboard.
// Threads: user-interface thread only, inside a frame.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/geometry.h"

struct App;
struct DialogColumn;

// Draws and edits `text` in place inside `rect`. In the measuring pass it does nothing
// (the caller reserved its row). When the column is interactive the field takes the
// keyboard on a press inside it or when `focus_request` is set (then its whole text is
// selected and the flag cleared), and while it has the keyboard it reads the frame's
// typed text and editing keys. Otherwise the text is only painted.
void text_input(App& app, DialogColumn& column, Rect rect, std::string_view id_text,
                std::string& text, std::size_t limit, bool& focus_request);
