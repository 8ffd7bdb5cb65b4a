// The one-line text field of the dialogs (the song name of Save song as, the section name
// of Rename section): typing with a character limit, selection by keys and pointer, the
// clipboard, and its own cursor (a 2-pixel amber bar) and selection, painted with the
// program's text functions. The editing rules are ui/text_edit.h.
// Threads: user-interface thread only, inside a frame.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/geometry.h"
#include "ui/ui_input.h"

struct App;
struct DialogColumn;

inline constexpr float TEXT_CURSOR_WIDTH = 2.0f;

// The widget id of the field with this id text.
WidgetId text_input_id(std::string_view id_text);

// Draws and edits `text` in place inside `rect`. In the measuring pass it does nothing
// (the caller reserved its row). When the column is interactive the field takes the
// keyboard on a press inside it or when `focus_request` is set (then its whole text is
// selected and the flag cleared), and while it has the keyboard it reads the frame's
// typed text and editing keys. Otherwise the text is only painted.
void text_input(App& app, DialogColumn& column, Rect rect, std::string_view id_text,
                std::string& text, std::size_t limit, bool& focus_request);
