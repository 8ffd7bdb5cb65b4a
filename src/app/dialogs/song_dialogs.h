// The song dialogs: "Open song", "Save song as", "Delete this song?" and "Save your
// changes?", with the pieces they are made of: the song list (rows, columns, scrolling),
// the check of a typed song name and the name filter. The pure parts (rows, texts,
// geometry) are tested without a window; the bodies only paint what they compute.
// Threads: user-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialogs/dialogs.h"
#include "base/geometry.h"
#include "model/library.h"

struct App;
struct DialogColumn;

// ---- Song list: rows ------------------------------------------------------------------

// A fixed column is u(value) wide; a flexible one takes its share of what is left.
struct ListColumn {
    bool fixed = false;
    float value = 1.0f;
};

struct ListCell {
    std::string text;
    bool mono = false;  // monospace, size t(11.5)
    bool dim = false;   // the dim colour, over mono
};
using ListRow = std::vector<ListCell>;

// The row clicked in this frame.
struct ListClick {
    std::uint64_t row = 0;
    bool double_click = false;
};

// "m:ss" of the song's length: all its bars at its tempo, four beats a bar.
std::string song_length_text(const Song& song);

// NAME, SECTIONS, TEMPO, LENGTH, CHANGED of each entry (the Open song list). The lists
// build the rows they show only, so a long library costs nothing per frame.
std::vector<ListRow> song_list_rows(std::span<const LibraryEntry> entries);
// NAME and CHANGED of each entry (the Save song as list).
std::vector<ListRow> saved_song_rows(std::span<const LibraryEntry> entries);

// ---- Song list: geometry (pure) --------------------------------------------------------

inline constexpr std::size_t SONG_LIST_MIN_ROWS = 6;

// The height of a list showing `shown_rows` rows: the rows, the header band and the frame.
float song_list_height(float scale, std::size_t shown_rows);

// How many rows the list shows: at least six places; all rows while they fit in
// `max_rows`, else `max_rows` of them and the list scrolls.
std::size_t song_list_shown_rows(std::size_t row_count, std::size_t max_rows);

// The most rows a list may show so that its dialog stays inside the window:
// `other_height` is the height of the dialog without the list (window frame, title,
// button row and the body's other items).
std::size_t song_list_max_rows(float scale, float window_height, float other_height);

// The first row shown, kept so that the shown rows stay within the list.
std::uint64_t clamp_list_scroll(std::uint64_t scroll, std::size_t row_count,
                                std::size_t shown_rows);
// The first row shown after scrolling just enough for `row` to be shown.
std::uint64_t scroll_to_show(std::uint64_t scroll, std::uint64_t row, std::size_t row_count,
                             std::size_t shown_rows);
// The first row shown after `steps` rows of scrolling (positive: down the list).
std::uint64_t scroll_by(std::uint64_t scroll, std::int64_t steps, std::size_t row_count,
                        std::size_t shown_rows);

// The left edge and width of each column of a list at x with this width.
struct ListColumnPlace {
    float left = 0.0f;
    float width = 0.0f;
};
std::vector<ListColumnPlace> list_column_places(const std::vector<ListColumn>& columns, float x,
                                                float width, float scale);

// Place `place` (0 = the first row shown) of a list whose frame starts at (x, y).
Rect song_list_row_rect(float x, float y, float width, float scale, std::size_t place);

// The scroll bar's thumb of a list that scrolls, inside its rows' area at the right.
Rect song_list_thumb_rect(float x, float y, float width, float scale, std::size_t row_count,
                          std::size_t shown_rows, std::uint64_t scroll);

// ---- Names ------------------------------------------------------------------------------

// Removes what no file name may hold: control characters (U+0000 to U+001F and U+007F to
// U+009F) and < > : " / \ | ? *. Everything else keeps its order.
void filter_song_name(std::string& name);

// What the Save song as dialog says about a typed name, and whether "Save" may be pressed.
struct SaveNameCheck {
    std::string message;
    bool warning = false;
    bool enabled = false;
    bool operator==(const SaveNameCheck&) const = default;
};
// Checks the name against the library as listed (built-in songs first).
SaveNameCheck check_save_name(const std::vector<LibraryEntry>& library, std::string_view name);

// The name the Save song as dialog proposes: "My " and the lower-case name for a built-in
// song, "My song" for a song never named, else the song's own name.
std::string proposed_song_name(const Song& song, bool builtin, bool unnamed);

// ---- Texts ------------------------------------------------------------------------------

// The three runs of the delete question: what really happens to the file, the Trash
// when the data folder deletes to it, else removed for good.
struct DeleteQuestion {
    std::string before;
    std::string name;
    std::string after;
};
DeleteQuestion delete_question(std::string_view name, bool to_trash);

// ---- The dialogs ---------------------------------------------------------------------------

// The body of a song dialog; true asks to press its main action (a double click on a row
// of Open song).
bool song_dialog_body(App& app, DialogColumn& column, Dialog& dialog);
// Whether Save song as's "Save" may be pressed for the name typed so far. Checks against
// the library listed when the dialog opened: nothing is read from the disk per frame.
bool save_as_can_save(App& app, const Dialog& dialog);
// What a pressed button (ESCAPE_BUTTON for Escape) of a song dialog does; the dialog has already
// been taken off the stack.
void apply_song_dialog_result(App& app, Dialog dialog, std::uint8_t button);
