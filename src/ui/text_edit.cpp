/*
 * Edits one line of UTF-8 text held in a std::string, with the cursor and the anchor as byte
 * offsets. cut_selection, run_edit_command and type_text first clamp the state onto character
 * boundaries, so a stale state is never used as it stands. Commands move the cursor by character,
 * by blank-separated word or to either end. Deleting and typing both go through cut_selection, so
 * a selection is removed before anything is inserted. type_text counts characters, not bytes,
 * against the limit.
 */
#include "ui/text_edit.h"

#include <algorithm>

#include "base/utf8.h"

namespace {

// A UTF-8 continuation byte has the bit pattern 10xxxxxx; every other byte starts a character.
bool is_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Steps back one byte, then over continuation bytes to the lead byte of the character before pos;
// at 0 it stays at 0.
std::size_t previous_boundary(std::string_view text, std::size_t pos) {
    if (pos == 0) return 0;
    --pos;
    while (pos > 0 && is_continuation(text[pos])) --pos;
    return pos;
}

// At or past the end it returns the text's size, so Right or Delete there changes nothing.
std::size_t next_boundary(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return text.size();
    ++pos;
    while (pos < text.size() && is_continuation(text[pos])) ++pos;
    return pos;
}

bool is_word_char(std::string_view text, std::size_t pos) {
    // Decodes from a copy, so pos itself is left unchanged.
    std::size_t p = pos;
    return !is_white_space(next_code_point(text, p));
}

// Words are runs of characters that are not white space.
std::size_t word_left(std::string_view text, std::size_t pos) {
    // First skips the blanks left of pos, then the word before them, ending on that word's first
    // character: in "ab  cd", from 4 the blanks take it to 2 and the word takes it to 0; from 6 it
    // goes to 4.
    while (pos > 0 && !is_word_char(text, previous_boundary(text, pos)))
        pos = previous_boundary(text, pos);
    while (pos > 0 && is_word_char(text, previous_boundary(text, pos)))
        pos = previous_boundary(text, pos);
    return pos;
}

// Skips the rest of the current word, then the blanks after it, ending at the start of the next
// word: in "ab  cd", from 0 it goes to 2 and then to 4.
std::size_t word_right(std::string_view text, std::size_t pos) {
    while (pos < text.size() && is_word_char(text, pos)) pos = next_boundary(text, pos);
    while (pos < text.size() && !is_word_char(text, pos)) pos = next_boundary(text, pos);
    return pos;
}

// C0 controls (newline and tab among them), DEL and the C1 range.
bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

}  // namespace

std::size_t character_count(std::string_view text) {
    std::size_t n = 0;
    // Counts lead bytes, one per character of valid UTF-8.
    for (char c : text) n += !is_continuation(c);
    return n;
}

void clamp_edit_state(std::string_view text, TextEditState& state) {
    const auto fix = [&](std::size_t& p) {
        // p == text.size() is a valid boundary, so only positions inside the text are moved back
        // to their character's lead byte.
        p = std::min(p, text.size());
        while (p > 0 && p < text.size() && is_continuation(text[p])) --p;
    };
    fix(state.cursor);
    fix(state.anchor);
}

void select_all(std::string_view text, TextEditState& state) {
    state.anchor = 0;
    state.cursor = text.size();
}

std::string cut_selection(std::string& text, TextEditState& state) {
    clamp_edit_state(text, state);
    const std::size_t a = state.selection_start();
    const std::size_t b = state.selection_end();
    // The clamp above keeps a and b inside the text, so substr and erase cannot throw; an empty
    // selection removes and returns nothing.
    std::string removed = text.substr(a, b - a);
    text.erase(a, b - a);
    state.cursor = state.anchor = a;
    return removed;
}

bool run_edit_command(std::string& text, TextEditState& state, EditCommand command, bool extend) {
    clamp_edit_state(text, state);
    const TextEditState before = state;
    const std::string_view view = text;
    std::size_t target = state.cursor;
    switch (command) {
        case EditCommand::SelectAll:
            select_all(text, state);
            return state.cursor != before.cursor || state.anchor != before.anchor;
        case EditCommand::Backspace:
        case EditCommand::Delete: {
            // Without a selection, the character before the cursor (Backspace) or after it
            // (Delete) becomes a one-character selection. At the start or end the anchor stays on
            // the cursor, and the next check returns false.
            if (!state.has_selection()) {
                state.anchor = command == EditCommand::Backspace
                                   ? previous_boundary(view, state.cursor)
                                   : next_boundary(view, state.cursor);
            }
            if (!state.has_selection()) return false;
            cut_selection(text, state);
            return true;
        }
        case EditCommand::Left:
            // Without Shift, a selection collapses to its start.
            target = (state.has_selection() && !extend) ? state.selection_start()
                                                        : previous_boundary(view, state.cursor);
            break;
        case EditCommand::Right:
            target = (state.has_selection() && !extend) ? state.selection_end()
                                                        : next_boundary(view, state.cursor);
            break;
        // WordLeft, WordRight, Home and End move from the cursor whatever is selected.
        case EditCommand::WordLeft:
            target = word_left(view, state.cursor);
            break;
        case EditCommand::WordRight:
            target = word_right(view, state.cursor);
            break;
        case EditCommand::Home:
            target = 0;
            break;
        case EditCommand::End:
            target = text.size();
            break;
    }
    state.cursor = target;
    if (!extend) state.anchor = target;
    return state.cursor != before.cursor || state.anchor != before.anchor;
}

void type_text(std::string& text, TextEditState& state, std::string_view typed, std::size_t limit) {
    clamp_edit_state(text, state);
    // The selected characters will be replaced, so they don't count against the limit.
    const std::size_t selected = character_count(std::string_view(text).substr(
        state.selection_start(), state.selection_end() - state.selection_start()));
    const std::size_t kept = character_count(text) - selected;
    // Room is the limit minus the characters outside the selection: with limit 5 and "ll" of
    // "hello" selected, 3 are kept, so typing "xyz" inserts "xy". A text already at or past its
    // limit gets no room.
    std::size_t room = limit > kept ? limit - kept : 0;
    std::string insert;
    std::size_t pos = 0;
    while (pos < typed.size() && room > 0) {
        const char32_t c = next_code_point(typed, pos);
        // A dropped control character takes no room.
        if (is_control(c)) continue;
        append_utf8(insert, c);
        --room;
    }
    // Nothing that fits: the text and the selection stay as they are.
    if (insert.empty()) return;
    // After the cut the cursor sits at the selection's start, which is where the insertion goes.
    cut_selection(text, state);
    text.insert(state.cursor, insert);
    state.cursor += insert.size();
    state.anchor = state.cursor;
}
