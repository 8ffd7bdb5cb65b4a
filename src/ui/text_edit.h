// One line of text being edited: the cursor and the selection, typing with a character
// limit, and the editing commands of a text field. Pure: the text field feeds it the
// frame's keys and typed text and paints what it says.
// Threads: user-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Positions are byte offsets on character boundaries of the UTF-8 text.
struct TextEditState {
    std::uint64_t focused = 0;  // the widget id of the field that has the keyboard; 0: none
    std::size_t cursor = 0;
    std::size_t anchor = 0;  // the other end of the selection; == cursor: nothing selected
    bool dragging = false;   // the primary button went down in the field and is held
    float scroll = 0.0f;     // how far the text is moved left to keep the cursor in view

    bool has_selection() const { return cursor != anchor; }
    std::size_t selection_start() const { return cursor < anchor ? cursor : anchor; }
    std::size_t selection_end() const { return cursor < anchor ? anchor : cursor; }
};

enum class EditCommand : std::uint8_t {
    Left,
    Right,
    WordLeft,
    WordRight,
    Home,
    End,
    Backspace,
    Delete,
    SelectAll,
};

// Number of characters (Unicode scalar values) of UTF-8 text.
std::size_t character_count(std::string_view text);

// Moves the cursor and the anchor onto character boundaries inside the text.
void clamp_edit_state(std::string_view text, TextEditState& state);
// Selects the whole text, the cursor at its end.
void select_all(std::string_view text, TextEditState& state);
// Runs one command; `extend` (Shift) moves the cursor but keeps the anchor. Returns
// false for a command that changed nothing.
bool run_edit_command(std::string& text, TextEditState& state, EditCommand command, bool extend);
// Replaces the selection with the typed text (control characters dropped) as far as the
// limit of characters allows: characters beyond it are not inserted.
void type_text(std::string& text, TextEditState& state, std::string_view typed, std::size_t limit);
// Removes the selection; returns the removed text.
std::string cut_selection(std::string& text, TextEditState& state);
