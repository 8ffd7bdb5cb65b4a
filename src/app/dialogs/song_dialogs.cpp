// The song dialogs: the song list, the name check and filter, and the four bodies.
#include "app/dialogs/song_dialogs.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "base/text_fill.h"
#include "base/utf8.h"
#include "platform/platform.h"
#include "ui/layout.h"

// ---- Rows ---------------------------------------------------------------------------------

std::string song_length_text(const Song& song) {
    std::uint64_t bars = 0;
    for (const Section& s : song.sections) bars += s.bars;
    const double tempo = std::max<double>(song.tempo, 1.0);
    const auto seconds =
        static_cast<std::uint64_t>(std::llround(static_cast<double>(bars) * 240.0 / tempo));
    const std::uint64_t rest = seconds % 60;
    return fill_text("{}:{}{}", seconds / 60, rest < 10 ? "0" : "", rest);
}

namespace {
ListCell name_cell(const LibraryEntry& e) {
    return ListCell{e.song.name, false, false};
}
ListCell changed_cell(const LibraryEntry& e) {
    return ListCell{e.label, true, !e.path.has_value()};
}
}  // namespace

std::vector<ListRow> song_list_rows(const std::vector<LibraryEntry>& entries) {
    std::vector<ListRow> rows;
    rows.reserve(entries.size());
    for (const LibraryEntry& e : entries) {
        rows.push_back(ListRow{name_cell(e),
                               ListCell{fill_text("{}", e.song.sections.size()), true, false},
                               ListCell{fill_text("{} BPM", e.song.tempo), true, false},
                               ListCell{song_length_text(e.song), true, false}, changed_cell(e)});
    }
    return rows;
}

std::vector<ListRow> saved_song_rows(const std::vector<LibraryEntry>& entries) {
    std::vector<ListRow> rows;
    rows.reserve(entries.size());
    for (const LibraryEntry& e : entries) rows.push_back(ListRow{name_cell(e), changed_cell(e)});
    return rows;
}

// ---- Geometry -----------------------------------------------------------------------------

namespace {
constexpr float ROW_HEIGHT = 30.0f;
constexpr float HEADER_HEIGHT = 24.0f;
constexpr float COLUMN_GAP = 10.0f;
constexpr float WINDOW_MARGIN = 8.0f;  // a dialog's top stays this far below the window's
}  // namespace

float song_list_height(float scale, std::size_t shown_rows) {
    return static_cast<float>(shown_rows) * design_length(ROW_HEIGHT, scale) +
           design_length(HEADER_HEIGHT, scale) + 2.0f;
}

std::size_t song_list_shown_rows(std::size_t row_count, std::size_t max_rows) {
    return std::max(std::min(row_count, max_rows), SONG_LIST_MIN_ROWS);
}

std::size_t song_list_max_rows(float scale, float window_height, float other_height) {
    const float room = window_height - 2.0f * design_length(WINDOW_MARGIN, scale) - other_height -
                       song_list_height(scale, 0);
    if (!(room > 0.0f)) return SONG_LIST_MIN_ROWS;
    const auto rows = static_cast<std::size_t>(std::floor(room / design_length(ROW_HEIGHT, scale)));
    return std::max(rows, SONG_LIST_MIN_ROWS);
}

std::uint64_t clamp_list_scroll(std::uint64_t scroll, std::size_t row_count,
                                std::size_t shown_rows) {
    const std::uint64_t last = row_count > shown_rows ? row_count - shown_rows : 0;
    return std::min(scroll, last);
}

std::uint64_t scroll_to_show(std::uint64_t scroll, std::uint64_t row, std::size_t row_count,
                             std::size_t shown_rows) {
    if (row < scroll) scroll = row;
    if (shown_rows > 0 && row >= scroll + shown_rows) scroll = row + 1 - shown_rows;
    return clamp_list_scroll(scroll, row_count, shown_rows);
}

std::uint64_t scroll_by(std::uint64_t scroll, std::int64_t steps, std::size_t row_count,
                        std::size_t shown_rows) {
    std::uint64_t s = scroll;
    if (steps < 0) {
        const auto up = static_cast<std::uint64_t>(-(steps + 1)) + 1;
        s = up > s ? 0 : s - up;
    } else {
        s += static_cast<std::uint64_t>(steps);
    }
    return clamp_list_scroll(s, row_count, shown_rows);
}

std::vector<ListColumnPlace> list_column_places(const std::vector<ListColumn>& columns, float x,
                                                float width, float scale) {
    const float gap = design_length(COLUMN_GAP, scale);
    const float inner_left = x + 1.0f;
    const float inner_right = x + width - 1.0f;
    const float first = inner_left + design_length(3, scale) + gap;
    float fixed = 0.0f;
    float flexible = 0.0f;
    for (const ListColumn& c : columns) {
        if (c.fixed) {
            fixed += design_length(c.value, scale);
        } else {
            flexible += c.value;
        }
    }
    const float gaps = columns.empty() ? 0.0f : static_cast<float>(columns.size() - 1) * gap;
    const float space = (inner_right - gap) - first - gaps - fixed;
    std::vector<ListColumnPlace> places;
    float left = first;
    for (const ListColumn& c : columns) {
        const float w = c.fixed ? design_length(c.value, scale)
                                : std::max(std::floor(c.value * space / flexible), 0.0f);
        places.push_back(ListColumnPlace{left, w});
        left += w + gap;
    }
    return places;
}

Rect song_list_row_rect(float x, float y, float width, float scale, std::size_t place) {
    const float rh = design_length(ROW_HEIGHT, scale);
    const float top =
        y + 1.0f + design_length(HEADER_HEIGHT, scale) + static_cast<float>(place) * rh;
    return Rect{x + 1.0f, top, x + width - 1.0f, top + rh};
}

Rect song_list_thumb_rect(float x, float y, float width, float scale, std::size_t row_count,
                          std::size_t shown_rows, std::uint64_t scroll) {
    const float top = y + 1.0f + design_length(HEADER_HEIGHT, scale);
    const float track = static_cast<float>(shown_rows) * design_length(ROW_HEIGHT, scale);
    const float n = static_cast<float>(std::max<std::size_t>(row_count, 1));
    const float h =
        std::max(std::round(track * static_cast<float>(shown_rows) / n), design_length(16, scale));
    const float last = static_cast<float>(row_count > shown_rows ? row_count - shown_rows : 1);
    const float t = std::min(static_cast<float>(scroll) / last, 1.0f);
    const float thumb_top = std::round(top + (track - h) * t);
    const float right = x + width - 1.0f - design_length(2, scale);
    return Rect{right - design_length(4, scale), thumb_top, right, thumb_top + h};
}

// ---- Names --------------------------------------------------------------------------------

void filter_song_name(std::string& name) {
    std::string out;
    out.reserve(name.size());
    std::size_t pos = 0;
    while (pos < name.size()) {
        const std::size_t start = pos;
        const char32_t c = next_code_point(name, pos);
        if (c <= 0x1f || (c >= 0x7f && c <= 0x9f)) continue;
        if (c < 0x80 &&
            std::string_view("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string_view::npos) {
            continue;
        }
        out.append(name, start, pos - start);
    }
    name = std::move(out);
}

SaveNameCheck check_save_name(const std::vector<LibraryEntry>& library, std::string_view name) {
    const std::string_view t = trim_white_space(name);
    if (t.empty()) return {"Type a name.", false, false};
    for (const LibraryEntry& e : library) {
        if (!names_equal_ignore_ascii_case(e.song.name, t)) continue;
        if (!e.path) {
            return {
                fill_text("\"{}\" is built in and stays as it is. Use another name.", e.song.name),
                true, false};
        }
        return {"A song with this name is in the folder. Save replaces it.", true, true};
    }
    return {"The song keeps its sections, the tempo, the swing and the settings of each track.",
            false, true};
}

std::string proposed_song_name(const Song& song, bool builtin, bool unnamed) {
    if (builtin) return "My " + unicode_lower(song.name);
    if (unnamed) return "My song";
    return song.name;
}

// ---- Texts --------------------------------------------------------------------------------

std::string songs_folder_text(const DataFolder& data) {
    return songs_folder_label(data);
}

DeleteQuestion delete_question(std::string_view name, bool to_trash) {
    if (to_trash) {
        return {"The song ", std::string(name),
                fill_text(" goes to the {}.", platform::platform_text("Windows Recycle Bin"))};
    }
    return {"The song ", std::string(name), " is deleted for good. This cannot be undone."};
}
