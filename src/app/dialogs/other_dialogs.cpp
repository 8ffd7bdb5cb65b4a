/*
 * Builds the bodies of the Welcome, Rename, Help, No audio output, Step pictures and message
 * dialogs, each laid into a DialogColumn top to bottom. The hand-laid parts always advance c.y by
 * the height they take but paint only while c.paint is set, so the same call can measure a dialog
 * or draw it. The rename path runs from rename_body's text field, through section_name_from_field,
 * to apply_rename, which changes the song and records an undo step only when the name really
 * changes.
 */
#include "app/dialogs/other_dialogs.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/dialogs/dialog_window.h"
#include "app/dialogs/text_field.h"
#include "base/text_fill.h"
#include "base/utf8.h"

// Mouse rows for the left column of Help; the count must match the extern declaration.
const std::array<KeyRow, 9> HELP_MOUSE = {{
    {"Click a step", "Add a hit, or remove it"},
    {"Drag over steps", "Add or remove many hits"},
    {"Right-click a step", "Accent: a louder hit"},
    {"Shift + click a step", "Accent, with no right button"},
    {"Click a track name", "Hear the sound"},
    {"Click a section", "Show and edit its steps"},
    {"Double-click a section", "Rename the section"},
    {"Double-click a slider", "Set the usual value"},
    {"Mouse wheel", "Change a slider or the tempo"},
}};

// Key rows for the right column of Help.
const std::array<KeyRow, 13> HELP_KEYS = {{
    {"Space", "Play, stop"},
    {"Tab", "Loop section, or play song"},
    {"Left, Right", "Select the section before, after"},
    {"Ctrl + Left, Right", "Move the section earlier, later"},
    {"Home", "Select the first section"},
    {"Up, Down", "Tempo +1, -1 (Shift: 10)"},
    {"T", "Tap tempo"},
    {"Ctrl + D", "Duplicate the section"},
    {"F2", "Rename the section"},
    {"Ctrl + N, O, S", "New song, open song, save song"},
    {"Ctrl + Shift + S", "Save song as"},
    {"Ctrl + Z, Ctrl + Y", "Undo, do again"},
    {"F1", "This help"},
}};

namespace {

// The four numbered points of the Welcome dialog.
void welcome_points(DialogColumn& c) {
    // Points 1 to 3; point 4 is built from runs so that "Space" can be bold.
    static const std::string_view TEXTS[] = {
        "Each row is one drum. Each row has 16 steps: one bar.",
        "Click a step to add a hit. Click it again to remove the hit. Right-click for an accent.",
        "A song is a row of sections: intro, verse, chorus, bridge and outro. Each section has its "
        "own steps.",
    };
    c.begin_item();
    const float size = c.t(13);
    // The text starts after a 24-unit column for the 20-unit badge plus an 8-unit gap, and wraps
    // in the rest of the width.
    const float text_x = c.x + c.u(24) + c.u(8);
    const float wrap = c.width - c.u(24) - c.u(8);
    for (int n = 1; n <= 4; ++n) {
        std::vector<TextRun> runs;
        if (n < 4) {
            runs.push_back({TEXTS[n - 1], FontStyle::Regular, TEXT_BODY});
        } else {
            runs = {{"Press ", FontStyle::Regular, TEXT_BODY},
                    {"Space", FontStyle::Bold, TEXT_BRIGHT},
                    {" to play and to stop.", FontStyle::Regular, TEXT_BODY}};
        }
        const TextBlock block =
            layout_text_runs(*c.painter.fonts, runs, size, wrap, paragraph_line_height(size), 0.0f);
        if (c.paint) {
            const Rect badge{c.x, c.y, c.x + c.u(20), c.y + c.u(20)};
            fill_rect(c.painter, badge, c.u(3), AMBER);
            const Point centre = badge.centre();
            paint_text(c.painter, centre.x, centre.y, ALIGN_CENTRE, std::to_string(n),
                       FontStyle::MonoBold, c.t(12), TEXT_ON_AMBER);
            // Shifted down one unit to line up with the badge.
            paint_text_block(c.painter, block, Point{text_x, c.y + c.u(1)});
        }
        // Each point takes the taller of its text and its badge, with an 8-unit gap between points
        // but none after the last.
        c.y += std::max(block.height, c.u(20));
        if (n < 4) c.y += c.u(8);
    }
}

// The legend: no hit, hit and accent of the snare, each with its word.
void welcome_legend(DialogColumn& c) {
    c.begin_item();
    const float band = c.u(36);
    if (c.paint) {
        const StepPalettes& p = step_palettes();
        const std::pair<StepValue, std::string_view> items[] = {
            {StepValue::NoHit, "no hit"}, {StepValue::Hit, "hit"}, {StepValue::Accent, "accent"}};
        float x = c.x;
        for (const auto& [value, label] : items) {
            const Rect box{x, c.y, x + c.u(40), c.y + band};
            // Track 1, with no playhead, in a 40-unit box with a picture size of u(30).
            draw_step_picture(c.painter, c.scale, box, c.u(30), 1, value, false, p.empty,
                              p.empty_playhead, p.hit);
            const Rect text =
                paint_text(c.painter, box.max_x + c.u(8), box.centre().y, ALIGN_LEFT_CENTRE, label,
                           FontStyle::Regular, c.t(12), TEXT_SOFT);
            // The next picture starts 14 units after the right edge of this label's painted text.
            x = text.max_x + c.u(14);
        }
    }
    // The band height is added whether or not anything was painted.
    c.y += band;
}

}  // namespace

void welcome_body(DialogColumn& c) {
    column_product_word(c);
    const std::string intro = fill_text("A step drum machine with the drums of the {}.", KIT_NAME);
    const TextRun runs[] = {{intro, FontStyle::Regular, TEXT_BODY}};
    column_text(c, runs, 13.0f);
    welcome_points(c);
    welcome_legend(c);
}

void rename_body(App& app, DialogColumn& c, Dialog& dialog) {
    const Rect field = column_label_row(c, "Name");
    // The field edits dialog.text in place, limited to SECTION_NAME_LIMIT.
    text_input(app, c, field, "rename", dialog.text, SECTION_NAME_LIMIT, dialog.focus);
    column_paragraph(
        c,
        fill_text("10 letters at most. With no name, the section has the name of its type: {}.",
                  dialog.default_label),
        false);
}

std::string section_name_from_field(std::string_view field, std::string_view type_label) {
    const std::string_view trimmed = trim_white_space(field);
    std::size_t end = 0, count = 0;
    // Counts code points, not bytes; next_code_point moves end past one, so multi-byte letters are
    // never split.
    while (end < trimmed.size() && count < SECTION_NAME_LIMIT) {
        next_code_point(trimmed, end);
        ++count;
    }
    std::string name(trimmed.substr(0, end));
    // Compared after trimming and cutting: a field of "Chorus" for a Chorus section gives an empty
    // name.
    if (name == type_label) name.clear();
    return name;
}

void apply_rename(App& app, std::uint64_t section, std::string_view field) {
    // Clamped like the section menu, so an index past the end renames the last section.
    const std::size_t i = std::min<std::uint64_t>(section, app.song.sections.size() - 1);
    const std::string name = section_name_from_field(field, section_type_label(app.song, i));
    // An unchanged name records no undo step.
    if (app.song.sections[i].name == name) return;
    app.record_edit();
    app.song.sections[i].name = name;
}

void help_body(DialogColumn& c) {
    c.begin_item();
    // Two equal columns with a 28-unit gutter; a width of 600 at scale 1 gives floor(572 / 2) =
    // 286 each.
    const float cw = std::floor((c.width - c.u(28)) / 2);
    const float top = c.y;
    // Each column is a copy of c with its own width, x and y, so both start from the same top.
    DialogColumn left = c;
    left.width = cw;
    left.first = true;
    column_heading(left, "MOUSE");
    column_key_table(left, HELP_MOUSE, true, c.u(150));
    column_heading(left, "SONG");
    left.begin_item();
    const float size = c.t(12);
    const TextRun song_runs[] = {
        {"A ", FontStyle::Regular, TEXT_SOFT},
        {"song", FontStyle::Bold, TEXT_BRIGHT},
        {" keeps its sections with their steps, the tempo and the swing. It also keeps the sound, "
         "the volume, mute and solo of each track.",
         FontStyle::Regular, TEXT_SOFT}};
    const TextBlock song =
        layout_text_runs(*c.painter.fonts, song_runs, size, cw, paragraph_line_height(size), 0.0f);
    if (c.paint) paint_text_block(c.painter, song, Point{left.x, left.y});
    // Rounded so the left column's end lands on a whole pixel.
    left.y += std::round(song.height);

    DialogColumn right = c;
    right.x = c.x + cw + c.u(28);
    right.width = cw;
    right.y = top;
    right.first = true;
    column_heading(right, "KEYS");
    column_key_table(right, HELP_KEYS, true, c.u(150));
    // The dialog goes on below the taller of the two columns.
    c.y = std::max(left.y, right.y);
}

void no_audio_body(DialogColumn& c, const Dialog& dialog) {
    const TextRun first[] = {
        {"Pulsewick cannot open the audio device ", FontStyle::Regular, TEXT_BODY},
        {dialog.device, FontStyle::Bold, TEXT_BRIGHT},
        {".", FontStyle::Regular, TEXT_BODY}};
    column_text(c, first, 13.0f);
    const TextRun second[] = {
        {"Connect the device and try again, or select another device in "
         "the settings. You can edit the song with no sound.",
         FontStyle::Regular, TEXT_BODY}};
    column_text(c, second, 13.0f);
}

void step_pictures_body(DialogColumn& c) {
    c.begin_item();
    // Name column 96 units, four 84-unit cells with 10-unit gaps, each cell 45 units high.
    const float nc = c.u(96), cwid = c.u(84), g = c.u(10), ch = c.u(45);
    const float header_top = c.y;
    // Headers take a 10-unit band, then 5 units before the first row; each row steps 50 units.
    const float rows_top = header_top + c.u(10) + c.u(5);
    const float row_step = ch + c.u(5);
    if (c.paint) {
        static const std::string_view HEADERS[] = {"NO HIT", "HIT", "ACCENT", "PLAYS NOW"};
        for (std::size_t col = 0; col < 4; ++col) {
            // Column k starts 96 + 10 + k * 94 units from the left.
            const float left = c.x + nc + g + static_cast<float>(col) * (cwid + g);
            const TextRun run[] = {{HEADERS[col], FontStyle::Bold, TEXT_DIM}};
            const TextBlock block = layout_text_runs(*c.painter.fonts, run, c.t(10), INFINITY,
                                                     std::nullopt, HEADING_SPACING);
            // Each header is centred on its cell and on the middle of the header band.
            paint_text_block(c.painter, block,
                             Point{left + (cwid - block.width) / 2.0f,
                                   header_top + c.u(5) - block.height / 2.0f});
        }
        const StepPalettes& p = step_palettes();
        for (std::size_t k = 0; k < TRACK_COUNT; ++k) {
            const float top = rows_top + static_cast<float>(k) * row_step;
            paint_text(c.painter, c.x, top + ch / 2.0f, ALIGN_LEFT_CENTRE, KIT_TRACKS[k].name,
                       FontStyle::Regular, c.t(12), TEXT_BRIGHT);
            const std::pair<StepValue, bool> cells[] = {{StepValue::NoHit, false},
                                                        {StepValue::Hit, false},
                                                        {StepValue::Accent, false},
                                                        {StepValue::Hit, true}};
            for (std::size_t col = 0; col < 4; ++col) {
                const float left = c.x + nc + g + static_cast<float>(col) * (cwid + g);
                draw_step_picture(c.painter, c.scale, Rect{left, top, left + cwid, top + ch},
                                  c.u(39), k, cells[col].first, cells[col].second, p.empty,
                                  p.empty_playhead, p.hit);
            }
        }
    }
    // Ends at the bottom of the last track row, with no gap below, whether painted or only
    // measured.
    c.y = rows_top + static_cast<float>(TRACK_COUNT - 1) * row_step + ch;
}

void message_body(DialogColumn& c, const Dialog& dialog) {
    const TextRun run[] = {{dialog.details, FontStyle::Regular, TEXT_BODY}};
    column_text(c, run, 13.0f);
}
