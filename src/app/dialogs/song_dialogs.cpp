// The song dialogs: the song list, the name check and filter, and the four bodies.
#include "app/dialogs/song_dialogs.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/dialogs/dialog_column.h"
#include "app/dialogs/dialog_window.h"
#include "app/dialogs/text_field.h"
#include "base/text_case.h"
#include "base/text_fill.h"
#include "base/utf8.h"
#include "platform/platform.h"
#include "ui/layout.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/ui_input.h"
#include "window/window_context.h"

// ---- Rows ---------------------------------------------------------------------------------

std::string song_length_text(const Song& song) {
    // The song's length counts every section's bars.
    std::uint64_t bars = 0;
    for (const Section& s : song.sections) bars += s.bars;
    // A tempo below 1 is treated as 1, so a zero tempo never divides by zero.
    const double tempo = std::max<double>(song.tempo, 1.0);
    // Four beats a bar at `tempo` beats a minute gives bars × 4 × 60 / tempo seconds, rounded to
    // the nearest second: 32 bars at 120 BPM is 64 seconds.
    const auto seconds =
        static_cast<std::uint64_t>(std::llround(static_cast<double>(bars) * 240.0 / tempo));
    const std::uint64_t rest = seconds % 60;
    // Seconds under ten get a leading zero, so 64 seconds reads "1:04" and 600 seconds "10:00";
    // minutes are not padded or capped.
    return fill_text("{}:{}{}", seconds / 60, rest < 10 ? "0" : "", rest);
}

namespace {
// The name is plain body text, neither mono nor dim.
ListCell name_cell(const LibraryEntry& e) {
    return ListCell{e.song.name, false, false};
}
// The CHANGED cell is mono, and dim for an entry without a path, which check_save_name treats as
// built in.
ListCell changed_cell(const LibraryEntry& e) {
    return ListCell{e.label, true, !e.path.has_value()};
}
}  // namespace

// Each row holds five cells in the order of OPEN_COLUMNS and OPEN_HEADERS; the callers pass only
// the entries being shown.
std::vector<ListRow> song_list_rows(std::span<const LibraryEntry> entries) {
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

// Two cells per row, matching SAVE_COLUMNS and SAVE_HEADERS.
std::vector<ListRow> saved_song_rows(std::span<const LibraryEntry> entries) {
    std::vector<ListRow> rows;
    rows.reserve(entries.size());
    for (const LibraryEntry& e : entries) rows.push_back(ListRow{name_cell(e), changed_cell(e)});
    return rows;
}

// ---- Geometry -----------------------------------------------------------------------------

namespace {
// Design lengths, turned into pixels by design_length with the column's scale.
constexpr float ROW_HEIGHT = 30.0f;
constexpr float HEADER_HEIGHT = 24.0f;
constexpr float COLUMN_GAP = 10.0f;
constexpr float WINDOW_MARGIN = 8.0f;  // a dialog's top stays this far below the window's
}  // namespace

// Rows, header band, and one pixel of frame above and below: with a scaled row of 30 and header of
// 24, six rows give 6 × 30 + 24 + 2 = 206.
float song_list_height(float scale, std::size_t shown_rows) {
    return static_cast<float>(shown_rows) * design_length(ROW_HEIGHT, scale) +
           design_length(HEADER_HEIGHT, scale) + 2.0f;
}

// The row count is capped by max_rows, then raised to SONG_LIST_MIN_ROWS: 3 rows with room for 20
// show six places, 50 rows with room for 20 show 20, and a max_rows under six is overridden.
std::size_t song_list_shown_rows(std::size_t row_count, std::size_t max_rows) {
    return std::max(std::min(row_count, max_rows), SONG_LIST_MIN_ROWS);
}

// The room is the window height less a margin above and below, the dialog without the list, and an
// empty list's header and frame.
std::size_t song_list_max_rows(float scale, float window_height, float other_height) {
    const float room = window_height - 2.0f * design_length(WINDOW_MARGIN, scale) - other_height -
                       song_list_height(scale, 0);
    // Written as !(room > 0) so that a NaN room also falls back to the minimum.
    if (!(room > 0.0f)) return SONG_LIST_MIN_ROWS;
    // Only whole rows count: a room of 200 with rows of 30 gives 6.
    const auto rows = static_cast<std::size_t>(std::floor(room / design_length(ROW_HEIGHT, scale)));
    return std::max(rows, SONG_LIST_MIN_ROWS);
}

// The last valid first row leaves the shown places full: 10 rows with 6 shown allow 0 to 4; when
// every row fits, only 0.
std::uint64_t clamp_list_scroll(std::uint64_t scroll, std::size_t row_count,
                                std::size_t shown_rows) {
    const std::uint64_t last = row_count > shown_rows ? row_count - shown_rows : 0;
    return std::min(scroll, last);
}

std::uint64_t scroll_to_show(std::uint64_t scroll, std::uint64_t row, std::size_t row_count,
                             std::size_t shown_rows) {
    // A row above the shown ones becomes the first row shown.
    if (row < scroll) scroll = row;
    // A row below becomes the last one shown: from scroll 0 with 6 shown, row 8 moves the scroll
    // to 3, showing rows 3 to 8. The shown_rows check keeps the formula away from zero places.
    if (shown_rows > 0 && row >= scroll + shown_rows) scroll = row + 1 - shown_rows;
    return clamp_list_scroll(scroll, row_count, shown_rows);
}

std::uint64_t scroll_by(std::uint64_t scroll, std::int64_t steps, std::size_t row_count,
                        std::size_t shown_rows) {
    // Works in unsigned rows and saturates at the top instead of wrapping.
    std::uint64_t s = scroll;
    if (steps < 0) {
        // The magnitude is computed as -(steps + 1) + 1 so that the most negative int64 does not
        // overflow when negated.
        const auto up = static_cast<std::uint64_t>(-(steps + 1)) + 1;
        // Scrolling up past the first row stops at 0: scroll 2 with steps -3 gives 0.
        s = up > s ? 0 : s - up;
    } else {
        // Downward steps may overshoot; the clamp below pulls them back to the last valid first
        // row.
        s += static_cast<std::uint64_t>(steps);
    }
    return clamp_list_scroll(s, row_count, shown_rows);
}

std::vector<ListColumnPlace> list_column_places(const std::vector<ListColumn>& columns, float x,
                                                float width, float scale) {
    // Columns sit inside the one-pixel frame; the first starts three design units plus a gap in
    // from the inner left edge.
    const float gap = design_length(COLUMN_GAP, scale);
    const float inner_left = x + 1.0f;
    const float inner_right = x + width - 1.0f;
    const float first = inner_left + design_length(3, scale) + gap;
    // Fixed columns take their scaled widths first; flexible ones share what remains by the ratio
    // of their values.
    float fixed = 0.0f;
    float flexible = 0.0f;
    for (const ListColumn& c : columns) {
        if (c.fixed) {
            fixed += design_length(c.value, scale);
        } else {
            flexible += c.value;
        }
    }
    // One gap between each pair of columns, plus the gap kept before the right edge in `space`.
    const float gaps = columns.empty() ? 0.0f : static_cast<float>(columns.size() - 1) * gap;
    // `space` is what the flexible columns share; it may be negative in a narrow list.
    const float space = (inner_right - gap) - first - gaps - fixed;
    std::vector<ListColumnPlace> places;
    float left = first;
    for (const ListColumn& c : columns) {
        // A flexible width is floored and never negative. `flexible` is only divided by when a
        // flexible column exists, so it is never zero here.
        const float w = c.fixed ? design_length(c.value, scale)
                                : std::max(std::floor(c.value * space / flexible), 0.0f);
        places.push_back(ListColumnPlace{left, w});
        // Columns are laid left to right, each a gap after the previous one; nothing keeps the
        // last column inside the frame if the fixed widths are too wide.
        left += w + gap;
    }
    return places;
}

Rect song_list_row_rect(float x, float y, float width, float scale, std::size_t place) {
    const float rh = design_length(ROW_HEIGHT, scale);
    // Places count from the first shown row, below the frame's top pixel and the header band, one
    // row height each.
    const float top =
        y + 1.0f + design_length(HEADER_HEIGHT, scale) + static_cast<float>(place) * rh;
    // The row spans the frame's inner width, one pixel in from each side.
    return Rect{x + 1.0f, top, x + width - 1.0f, top + rh};
}

Rect song_list_thumb_rect(float x, float y, float width, float scale, std::size_t row_count,
                          std::size_t shown_rows, std::uint64_t scroll) {
    // The thumb's track is the rows' area, from the header's bottom down through the shown places.
    const float top = y + 1.0f + design_length(HEADER_HEIGHT, scale);
    const float track = static_cast<float>(shown_rows) * design_length(ROW_HEIGHT, scale);
    // A row count of 0 is treated as 1 so the height never divides by zero.
    const float n = static_cast<float>(std::max<std::size_t>(row_count, 1));
    // The thumb's height is the track's share shown / row_count, at least 16 design units.
    const float h =
        std::max(std::round(track * static_cast<float>(shown_rows) / n), design_length(16, scale));
    // `last` is the greatest first row; 1 when nothing scrolls, so the position below never
    // divides by zero.
    const float last = static_cast<float>(row_count > shown_rows ? row_count - shown_rows : 1);
    // Position along the track from 0 to 1: 20 rows with 5 shown and a track of 150 give a thumb
    // of round(37.5) = 38; at scroll 15 it reaches the track's bottom.
    const float t = std::min(static_cast<float>(scroll) / last, 1.0f);
    const float thumb_top = std::round(top + (track - h) * t);
    // A thumb 4 design units wide, 2 in from the frame's inner right edge.
    const float right = x + width - 1.0f - design_length(2, scale);
    return Rect{right - design_length(4, scale), thumb_top, right, thumb_top + h};
}

// ---- Names --------------------------------------------------------------------------------

void filter_song_name(std::string& name) {
    // Builds the filtered name in a new string and swaps it in at the end.
    std::string out;
    out.reserve(name.size());
    std::size_t pos = 0;
    while (pos < name.size()) {
        const std::size_t start = pos;
        // next_code_point advances `pos` past one code point; `start` keeps where it began.
        const char32_t c = next_code_point(name, pos);
        // C0 controls and DEL through C1 controls are dropped.
        if (c <= 0x1f || (c >= 0x7f && c <= 0x9f)) continue;
        // Only ASCII code points are looked up in the reserved set, so a multibyte code point
        // never matches one of its bytes.
        if (c < 0x80 &&
            std::string_view("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string_view::npos) {
            continue;
        }
        // Kept code points are copied as their original bytes from start to pos.
        out.append(name, start, pos - start);
    }
    name = std::move(out);
}

SaveNameCheck check_save_name(const std::vector<LibraryEntry>& library, std::string_view name) {
    // White space around the name is ignored for the check and for the match.
    const std::string_view t = trim_white_space(name);
    // An empty or all-space name is not a warning, but Save stays disabled.
    if (t.empty()) return {"Type a name.", false, false};
    // The first entry whose name matches without regard to ASCII case decides; the rest are not
    // looked at.
    for (const LibraryEntry& e : library) {
        if (!names_equal_ignore_ascii_case(e.song.name, t)) continue;
        // An entry without a path cannot be overwritten: a warning, with Save disabled. The
        // message quotes the library's spelling of the name.
        if (!e.path) {
            return {
                fill_text("\"{}\" is built in and stays as it is. Use another name.", e.song.name),
                true, false};
        }
        // A song with a file is a warning, but Save stays enabled and replaces it.
        return {"A song with this name is in the folder. Save replaces it.", true, true};
    }
    // A new name is enabled and carries no warning.
    return {"The song keeps its sections, the tempo, the swing and the settings of each track.",
            false, true};
}

std::string proposed_song_name(const Song& song, bool builtin, bool unnamed) {
    // A built-in song wins over an unnamed one.
    if (builtin) return "My " + unicode_lower(song.name);
    if (unnamed) return "My song";
    return song.name;
}

// ---- Texts --------------------------------------------------------------------------------

DeleteQuestion delete_question(std::string_view name, bool to_trash) {
    // The trash's name comes from platform_text, so the sentence names the platform's bin.
    if (to_trash) {
        return {"The song ", std::string(name),
                fill_text(" goes to the {}.", platform::platform_text("Windows Recycle Bin"))};
    }
    return {"The song ", std::string(name), " is deleted for good. This cannot be undone."};
}

// ---- The song list ------------------------------------------------------------------------

namespace {

// A wheel value of 1 scrolls three rows.
constexpr float WHEEL_ROWS = 3.0f;  // rows scrolled by one step of the wheel

// The name column alone is flexible and takes the width left by the fixed ones; column, header and
// cell indices line up with song_list_rows.
const std::vector<ListColumn> OPEN_COLUMNS = {
    {false, 1.0f}, {true, 76.0f}, {true, 76.0f}, {true, 76.0f}, {true, 120.0f}};
constexpr std::string_view OPEN_HEADERS[] = {"NAME", "SECTIONS", "TEMPO", "LENGTH", "CHANGED"};
// The Save list pairs a flexible name with a fixed CHANGED column, as saved_song_rows builds it.
const std::vector<ListColumn> SAVE_COLUMNS = {{false, 1.0f}, {true, 120.0f}};
constexpr std::string_view SAVE_HEADERS[] = {"NAME", "CHANGED"};

// What one list shows this frame: which rows, from where, and which is highlighted.
struct ListView {
    // Part of each row's widget id, with the row's index, so the two lists' rows have distinct
    // ids.
    std::string_view id;
    // Held by reference; the column tables above outlive every view.
    const std::vector<ListColumn>& columns;
    std::span<const std::string_view> headers;
    std::size_t row_count = 0;
    // The places shown, which may exceed the rows left.
    std::size_t shown = SONG_LIST_MIN_ROWS;
    std::uint64_t scroll = 0;
    // Whether the selected row is painted as selected; the Save list never highlights.
    bool highlight = false;
    // An index into the whole list, not into the shown rows.
    std::uint64_t selected = 0;
};

// The list's interaction of this frame besides clicks.
struct ListInput {
    // The clicked row's index counts from the list's top, not from the shown rows.
    std::optional<ListClick> click;
    // Already scaled by WHEEL_ROWS and rounded.
    std::int64_t wheel_rows = 0;  // positive: down the list
};

// Draws the list with the rows it shows (`rows` holds them, from `view.scroll` on).
ListInput song_list(App& app, DialogColumn& c, const ListView& view,
                    const std::vector<ListRow>& rows) {
    c.begin_item();
    const float h = song_list_height(c.scale, view.shown);
    ListInput result;
    // The measuring pass only advances the column by the list's height, so both passes lay out the
    // items below alike.
    if (!c.paint) {
        c.y += h;
        return result;
    }
    const Painter& painter = c.painter;
    const float x = c.x;
    const float y = c.y;
    const Rect frame{x, y, x + c.width, y + h};
    fill_rect(painter, frame, c.u(4), LIST_FILL);
    stroke_rect(painter, frame, c.u(4), 1.0f, OUTLINE);
    // The header band's bottom; header labels are centred vertically between it and the frame's
    // top pixel.
    const float header_bottom = y + 1.0f + c.u(24);
    fill_rect(painter, Rect{x + 1.0f, y + 1.0f, x + c.width - 1.0f, header_bottom}, c.u(3),
              LIST_HEADER_FILL, CORNERS_TOP);

    const std::vector<ListColumnPlace> places =
        list_column_places(view.columns, x, c.width, c.scale);
    const float header_size = c.t(10);
    // Labels are drawn only for columns that have both a place and a header.
    for (std::size_t k = 0; k < places.size() && k < view.headers.size(); ++k) {
        const TextRun run[] = {{view.headers[k], FontStyle::Bold, TEXT_DIM}};
        const TextBlock block =
            layout_text_runs(*painter.fonts, run, header_size, INFINITY, std::nullopt, 0.08f);
        paint_text_block(
            painter, block,
            Point{places[k].left, (y + 1.0f + header_bottom) / 2.0f - block.height / 2.0f});
    }

    // app.song_list_rects is rebuilt in interactive passes only, holding the shown rows'
    // rectangles in place order.
    if (c.interactive) app.song_list_rects.clear();
    // The loop stops at the rows given or at the places shown, whichever comes first, so a short
    // last page leaves empty places.
    for (std::size_t p = 0; p < rows.size() && p < view.shown; ++p) {
        // The row's absolute index, used for its id, the selection and the click.
        const std::uint64_t i = view.scroll + p;
        const Rect r = song_list_row_rect(x, y, c.width, c.scale, p);
        if (c.interactive) app.song_list_rects.push_back(r);
        // The id follows the absolute row, so hover and click state move with the content when it
        // scrolls.
        const Response sensed = widget_response(*c.ui, list_id(view.id, i), r, c.interactive);
        Colour text = TEXT_BODY;
        // A selected row takes a fill, an amber stripe along its left edge and white text; hover
        // shows only on other rows.
        if (view.highlight && i == view.selected) {
            fill_rect(painter, r, 0.0f, LIST_ROW_SELECTED_FILL);
            fill_rect(painter, Rect{r.min_x, r.min_y, r.min_x + c.u(3), r.max_y}, 0.0f, AMBER);
            text = WHITE;
        } else if (sensed.hovered) {
            fill_rect(painter, r, 0.0f, LIST_ROW_HOVERED_FILL);
        }
        const float mid = (r.min_y + r.max_y) / 2.0f;
        for (std::size_t k = 0; k < places.size() && k < rows[p].size(); ++k) {
            const ListCell& cell = rows[p][k];
            // Dim wins over mono; a mono cell otherwise takes the soft colour; plain cells follow
            // the row's colour.
            const Colour colour = cell.dim ? TEXT_DIM : cell.mono ? TEXT_SOFT : text;
            // The prefix search of the fitted text keeps a name of any length cheap.
            paint_fitted_text(painter, places[k].left, mid, ALIGN_LEFT_CENTRE, cell.text,
                              cell.mono ? FontStyle::Mono : FontStyle::Regular,
                              cell.mono ? c.t(11.5f) : c.t(12), places[k].width, 1.0f, colour);
        }
        // A double click is reported instead of a click; if several rows report in one frame, the
        // last one in the loop wins.
        if (sensed.double_clicked) {
            result.click = ListClick{i, true};
        } else if (sensed.clicked) {
            result.click = ListClick{i, false};
        }
    }
    // The thumb is drawn only when rows exceed the places shown.
    if (view.row_count > view.shown) {
        fill_rect(
            painter,
            song_list_thumb_rect(x, y, c.width, c.scale, view.row_count, view.shown, view.scroll),
            c.u(2), LIST_THUMB);
    }
    // The wheel counts only in an interactive pass with the pointer inside the list's frame.
    if (c.interactive && c.ui->input.wheel != 0.0f && c.ui->input.pointer &&
        frame.contains(*c.ui->input.pointer)) {
        const float wheel = c.ui->input.wheel;
        // A positive wheel value moves up the list, hence the negation: a wheel of -1 gives 3 rows
        // down.
        auto steps = static_cast<std::int64_t>(std::lround(-wheel * WHEEL_ROWS));
        // A small movement that rounds to zero still moves one row: a wheel of 0.1 gives one row
        // up.
        if (steps == 0) steps = wheel > 0.0f ? -1 : 1;
        result.wheel_rows = steps;
    }
    c.y += h;
    return result;
}

// The height of a paragraph on this column, measured without painting.
float paragraph_height(const DialogColumn& c, std::string_view text) {
    // A copy of the column that neither paints nor reacts, starting at y 0, so the y it ends at is
    // the paragraph's height.
    DialogColumn probe = c;
    probe.paint = false;
    probe.interactive = false;
    probe.first = true;
    probe.y = 0.0f;
    column_paragraph(probe, text, false);
    return probe.y;
}

// The dialog's height without its list: the window around the body and the body's other
// items, with the gaps between them.
float dialog_height_without_body(const App& app, const Dialog& dialog) {
    // With a body height of 0 the dialog's geometry gives the window without any body; the callers
    // add the body's other items to it.
    return dialog_geometry(app.layout, dialog_look(dialog), 0.0f).window.height();
}

std::string open_folder_paragraph(const App& app) {
    return fill_text(
        "Folder: {}. A song keeps its sections, the tempo, the swing and the settings of each "
        "track.",
        songs_folder_label(app.data_folder));
}

// The list's rows shown and first row, updated by the wheel and (Open song) the arrow keys.
struct ListPlace {
    std::size_t shown = SONG_LIST_MIN_ROWS;
    std::uint64_t scroll = 0;
};
// On a dialog's first frame list_scroll is empty: the scroll is set so `reveal` is shown from the
// top (row 15 of 40 with 10 shown gives 6), or 0.
ListPlace place_list(Dialog& dialog, std::size_t row_count, std::size_t max_rows,
                     std::optional<std::uint64_t> reveal) {
    ListPlace place;
    place.shown = song_list_shown_rows(row_count, max_rows);
    if (!dialog.list_scroll)
        dialog.list_scroll = reveal ? scroll_to_show(0, *reveal, row_count, place.shown) : 0;
    // Clamped every frame, since the shown places change with the window's height.
    dialog.list_scroll = clamp_list_scroll(*dialog.list_scroll, row_count, place.shown);
    place.scroll = *dialog.list_scroll;
    return place;
}

template <typename Build>
std::vector<ListRow> shown_rows(const std::vector<LibraryEntry>& entries, const ListPlace& place,
                                Build build) {
    // A scroll past the end gives an empty span rather than an out-of-range one.
    const std::size_t from = std::min<std::size_t>(place.scroll, entries.size());
    // At most the shown places, and never past the last entry.
    const std::size_t n = std::min(place.shown, entries.size() - from);
    // Only the visible entries are built into rows.
    return build(std::span<const LibraryEntry>(entries).subspan(from, n));
}

bool open_song_body(App& app, DialogColumn& c, Dialog& dialog) {
    const std::size_t count = dialog.entries.size();
    const std::string folder = open_folder_paragraph(app);
    // The list's room excludes the body's gap and the folder paragraph below it; changing the
    // body's items means changing this sum.
    const float other =
        dialog_height_without_body(app, dialog) + c.u(10) + paragraph_height(c, folder);
    const std::size_t max_rows = song_list_max_rows(c.scale, app.layout.height, other);
    // On opening, the list scrolls to show the selected row.
    ListPlace place = place_list(dialog, count, max_rows, dialog.selected);

    // Up and Down move the highlight and keep it in view (drawing pass only: the keys are
    // taken out of the frame).
    if (c.interactive && c.paint && c.ctx != nullptr && count > 0) {
        std::int64_t move = 0;
        if (ctx_consume_key(*c.ctx, Modifiers{}, Key::ArrowUp)) --move;
        if (ctx_consume_key(*c.ctx, Modifiers{}, Key::ArrowDown)) ++move;
        if (move != 0) {
            // The selection is clamped to the last row first in case it is out of range; Up at the
            // first row and Down at the last stay put.
            const std::uint64_t last = count - 1;
            std::uint64_t s = std::min<std::uint64_t>(dialog.selected, last);
            if (move < 0) s = s == 0 ? 0 : s - 1;
            if (move > 0) s = std::min<std::uint64_t>(s + 1, last);
            dialog.selected = s;
            // The scroll follows the highlight and is used in this same frame's drawing.
            dialog.list_scroll = scroll_to_show(place.scroll, s, count, place.shown);
            place.scroll = *dialog.list_scroll;
        }
    }

    const ListView view{"open",      OPEN_COLUMNS, OPEN_HEADERS, count,
                        place.shown, place.scroll, true,         dialog.selected};
    // Rows are built only in the painting pass; the measuring pass of song_list never reads them.
    const ListInput input = song_list(
        app, c, view,
        c.paint ? shown_rows(dialog.entries, place, [](auto e) { return song_list_rows(e); })
                : std::vector<ListRow>{});
    // The wheel's scroll takes effect next frame, when place_list clamps it again.
    if (input.wheel_rows != 0) {
        dialog.list_scroll = scroll_by(place.scroll, input.wheel_rows, count, place.shown);
    }
    bool activate = false;
    // A click selects its row; a double click also asks for the main action, which
    // apply_song_dialog_result takes as Open.
    if (input.click) {
        dialog.selected = input.click->row;
        activate = input.click->double_click;
    }
    // Painted below the list, as counted in `other` above.
    column_paragraph(c, folder, false);
    return activate;
}

void save_song_as_body(App& app, DialogColumn& c, Dialog& dialog) {
    const Rect field = column_label_row(c, "Name of the song");
    // Input is limited to 40 characters; select_all is passed as the field's focus request.
    text_input(app, c, field, "save-name", dialog.name, 40, dialog.select_all);
    // Filtered every frame after editing, so typed or pasted forbidden characters never stay in
    // the name.
    filter_song_name(dialog.name);
    // The check and Save's enabling both use the filtered name.
    const SaveNameCheck check = check_save_name(dialog.entries, dialog.name);
    column_paragraph(c, check.message, check.warning);
    column_heading(c, "SAVED SONGS");

    const std::size_t count = dialog.entries.size();
    const std::string folder = fill_text("Folder: {}", songs_folder_label(app.data_folder));
    // The list's room: what the window leaves after the items above and below it.
    const float other = dialog_height_without_body(app, dialog) + c.u(32) + c.u(10) +
                        paragraph_height(c, check.message) + c.u(10) + c.u(10) + c.u(10) + c.u(10) +
                        paragraph_height(c, folder);
    const std::size_t max_rows = song_list_max_rows(c.scale, app.layout.height, other);
    // No row is revealed: the Save list starts at its top.
    const ListPlace place = place_list(dialog, count, max_rows, std::nullopt);

    // No row is highlighted, so the selected value is not used.
    const ListView view{"save",      SAVE_COLUMNS, SAVE_HEADERS, count,
                        place.shown, place.scroll, false,        0};
    const ListInput input = song_list(
        app, c, view,
        c.paint ? shown_rows(dialog.entries, place, [](auto e) { return saved_song_rows(e); })
                : std::vector<ListRow>{});
    if (input.wheel_rows != 0) {
        dialog.list_scroll = scroll_by(place.scroll, input.wheel_rows, count, place.shown);
    }
    // A click is checked against the entry count before indexing.
    if (input.click && input.click->row < count) {
        // Whole: the limit only stops typing; the filter applies from the next frame.
        dialog.name = dialog.entries[input.click->row].song.name;
        // Asks the field for focus again, as text_input takes this flag.
        dialog.select_all = true;
    }
    column_paragraph(c, folder, false);
}

}  // namespace

// ---- Bodies and results ----------------------------------------------------------------------

bool song_dialog_body(App& app, DialogColumn& c, Dialog& dialog) {
    // Only Open song can return true; the other kinds only paint text.
    switch (dialog.kind) {
        case DialogKind::OpenSong:
            return open_song_body(app, c, dialog);
        case DialogKind::SaveSongAs:
            save_song_as_body(app, c, dialog);
            return false;
        case DialogKind::DeleteSong: {
            // The data folder's recycle flag decides whether the question speaks of the trash or
            // of deleting for good.
            const DeleteQuestion q = delete_question(dialog.name, app.data_folder.recycle);
            const TextRun runs[] = {{q.before, FontStyle::Regular, TEXT_BODY},
                                    {q.name, FontStyle::Bold, TEXT_BRIGHT},
                                    {q.after, FontStyle::Regular, TEXT_BODY}};
            column_text(c, runs, 13.0f);
            return false;
        }
        case DialogKind::UnsavedChanges: {
            const TextRun runs[] = {
                {"The song ", FontStyle::Regular, TEXT_BODY},
                {app.song.name, FontStyle::Bold, TEXT_BRIGHT},
                {" has changes that are not saved.", FontStyle::Regular, TEXT_BODY}};
            column_text(c, runs, 13.0f);
            return false;
        }
        // Any other kind has no body here.
        default:
            return false;
    }
}

bool save_as_can_save(App& app, const Dialog& dialog) {
    (void)app;
    // Save's state is recomputed each frame from the entries listed when the dialog opened.
    return check_save_name(dialog.entries, dialog.name).enabled;
}

namespace {

// Replaces the lowest Open song dialog by a freshly listed one in its place; the dialogs
// above it (a Message about a failed delete) stay above.
void rebuild_open_dialog(App& app) {
    // The lowest Open song dialog is the first one found from the stack's bottom.
    const auto it = std::find_if(app.dialogs.begin(), app.dialogs.end(),
                                 [](const Dialog& d) { return d.kind == DialogKind::OpenSong; });
    if (it == app.dialogs.end()) return;
    // The dialogs above it are moved aside, everything from it up is erased, and they are pushed
    // back after show_open_dialog, so they keep their order above whatever it adds.
    std::vector<Dialog> above(std::make_move_iterator(it + 1),
                              std::make_move_iterator(app.dialogs.end()));
    app.dialogs.erase(it, app.dialogs.end());
    app.show_open_dialog();
    for (Dialog& d : above) app.dialogs.push_back(std::move(d));
}

void delete_song(App& app, const Dialog& dialog) {
    // A failed delete opens a Message with the error, and success only sets the status text.
    if (auto error = delete_song_file(app.data_folder, dialog.path)) {
        Dialog m = Dialog::of(DialogKind::Message);
        m.title = "The song is not deleted";
        m.details = std::move(*error);
        app.dialogs.push_back(std::move(m));
    } else {
        app.set_status(fill_text("Deleted the song \"{}\".", dialog.name));
    }
    // The Open song dialog is rebuilt in either case; a Message pushed just before ends up above
    // it again.
    rebuild_open_dialog(app);
}

}  // namespace

void apply_song_dialog_result(App& app, Dialog dialog, std::uint8_t button) {
    switch (dialog.kind) {
        case DialogKind::OpenSong:
            // Delete keeps Open song open by pushing it back and puts the question above it, but
            // only for a valid selection.
            if (button == OPEN_SONG_DELETE) {
                std::optional<std::pair<std::string, std::filesystem::path>> request;
                if (dialog.selected < dialog.entries.size()) {
                    request = delete_request_from_entry(dialog.entries[dialog.selected]);
                }
                app.dialogs.push_back(std::move(dialog));
                if (request) {
                    Dialog d = Dialog::of(DialogKind::DeleteSong);
                    d.name = std::move(request->first);
                    d.path = std::move(request->second);
                    app.dialogs.push_back(std::move(d));
                }
            } else if (button == OPEN_SONG_SHOW_FOLDER) {
                // A nonzero return from folder_opener is an error code, reported in the status
                // line.
                if (const int error = app.folder_opener(songs_folder(app.data_folder))) {
                    app.set_status(
                        fill_text(platform::platform_text("Windows Explorer did not start: {}"),
                                  platform::os_error_text(error)));
                } else {
                    app.set_status(fill_text(platform::platform_text("Windows Explorer shows {}."),
                                             songs_folder_label(app.data_folder)));
                }
                // Open song stays open after showing the folder.
                app.dialogs.push_back(std::move(dialog));
            } else if (button == OPEN_SONG_OPEN && dialog.selected < dialog.entries.size()) {
                // "Open", also a double click on a row (the body's activation).
                LibraryEntry& entry = dialog.entries[dialog.selected];
                // The song is moved out of the entry, and the second argument is true for an entry
                // without a path; Open song is not pushed back, so it closes.
                app.load_song(std::move(entry.song), !entry.path.has_value());
            }
            break;
        case DialogKind::SaveSongAs:
            // The name is saved trimmed; the follow-up command runs only if write_song reports
            // success.
            if (button == SAVE_AS_SAVE &&
                app.write_song(std::string(trim_white_space(dialog.name)))) {
                app.follow_up(dialog.follow_up);
            }
            break;
        case DialogKind::DeleteSong:
            // Every other button, Escape included, just leaves the dialogs closed.
            if (button == DELETE_SONG_DELETE) delete_song(app, dialog);
            break;
        case DialogKind::UnsavedChanges:
            if (button == UNSAVED_DONT_SAVE) {
                // The changes are dropped by what follows: a new or opened song replaces
                // them, a confirmed close ends the run. Until then (the Open song list can
                // still be cancelled) the song keeps its changes and the next command asks
                // again.
                app.follow_up(dialog.follow_up);
            } else if (button == UNSAVED_SAVE) {
                // The follow-up is handed to save.
                app.save(dialog.follow_up);
            }
            break;
        default:
            break;
    }
}
