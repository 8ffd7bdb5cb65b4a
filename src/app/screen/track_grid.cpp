// The track grid: column titles or count-in beats over the steps, then per track the name,
// sound, mute, solo and volume controls and the sixteen step cells of the selected
// section. Step presses and paint strokes edit the song at once; the other controls queue
// actions.
#include "app/screen/track_grid.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/screen_frame.h"
#include "base/text_fill.h"
#include "ui/layout.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace {

constexpr float HEADING_SPACING = 0.08f;
constexpr Colour CELL_EMPTY_BEAT = rgb(0x252529);
constexpr Colour CELL_EMPTY = rgb(0x1b1b1e);
constexpr Colour CELL_HOVER_STROKE = rgb(0x6a6b75);
constexpr Colour CELL_PLAYHEAD_FILL = rgb(0x3a3b42);
constexpr Colour CELL_PLAYHEAD_STROKE = rgb(0xb9bac4);
constexpr Colour SILENT_MARK = rgb(0x7d7058);
constexpr Colour LABEL_GREY = rgb(0xa7aab3);
constexpr Colour SINGLE_SOUND_FILL = rgb(0x1f1f23);
constexpr Colour FLASH_FILL = rgb(0x3a3120);
constexpr Colour VOLUME_SILENT = rgb(0x77736a);
// The slider value a double click on a volume slider sets. draw_volume passes it through
// volume_from_slider like a dragged value, and its hover hint calls this 80%.
constexpr float DEFAULT_VOLUME_VALUE = 0.8f;

// Row t's bottom edge: the last row ends the grid.
float rows_bottom(const Layout& l) {
    // The top of the last row plus one row height gives the bottom edge of the whole grid.
    // count_in_outline uses it to stretch the count-in outline down over every row.
    return l.row_top(TRACK_COUNT - 1) + l.row_height;
}

}  // namespace

// ---- Step cells ----------------------------------------------------------------------

CellStyle cell_style(StepValue value, bool playhead, bool silent, bool beat_start, bool hovered,
                     float glow_unit) {
    // Empty cells return early, and only they get the top highlight line. For a hit or an accent
    // the checks go silent, then playhead, then accent. So an accent under the playhead on a
    // sounding track takes the playhead's fill and ring, and keeps only its corner mark.
    CellStyle s;
    // An empty cell ignores `silent`. Off the playhead, only the beat start picks its fill, and
    // only hovering changes its stroke.
    if (value == StepValue::NoHit) {
        if (playhead) {
            s.fill = CELL_PLAYHEAD_FILL;
            s.stroke = CELL_PLAYHEAD_STROKE;
            s.shade = IconShade::Dim68;
        } else {
            s.fill = beat_start ? CELL_EMPTY_BEAT : CELL_EMPTY;
            s.stroke = hovered ? CELL_HOVER_STROKE : OUTLINE;
            s.highlight = true;
            s.shade = IconShade::Dim40;
        }
        return s;
    }
    const bool accent = value == StepValue::Accent;
    // The corner mark is set before the look is chosen, so every accent has one: muted in colour
    // on a silent track, bright otherwise. This holds under the playhead too.
    if (accent) s.corner_mark = silent ? SILENT_MARK : AMBER_LIGHT;
    if (silent) {
        s.fill = playhead ? CELL_PLAYHEAD_FILL : rgb(0x232226);
        s.stroke = playhead ? CELL_PLAYHEAD_STROKE : rgb(0x34322e);
        s.shade = IconShade::Dim68;
        // A silent track's ring has zero glow, so glow_unit has no effect on it. Playhead and
        // plain hits glow by one glow_unit, accents by 1.6 of it.
        s.ring = IconRing{true, SILENT_MARK, 1.9f, 0.0f};
    } else if (playhead) {
        s.fill = rgb(0x5a4a25);
        s.stroke = rgb(0xffe2a6);
        s.ring = IconRing{true, rgb(0xffffff), 2.4f, glow_unit};
    } else if (accent) {
        s.fill = rgb(0x3d3117);
        s.stroke = AMBER;
        s.ring = IconRing{true, rgb(0xffd98f), 3.0f, 1.6f * glow_unit};
    } else {
        s.fill = rgb(0x2b2516);
        s.stroke = rgb(0x6b4d16);
        s.ring = IconRing{true, AMBER, 1.9f, glow_unit};
    }
    return s;
}

std::optional<GridCell> grid_cell_at(const Layout& layout, Point p) {
    // Negated comparisons also reject NaN sizes. Without this guard, a zero-height row would still
    // match points lying exactly on its top edge.
    if (!(layout.cell_width > 0.0f) || !(layout.row_height > 0.0f)) return std::nullopt;
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        const float top = layout.row_top(t);
        // Rows are tried from the top and edges count as inside. A point on an edge shared by two
        // rows therefore goes to the upper row.
        if (p.y < top || p.y > top + layout.row_height) continue;
        for (std::size_t k = 0; k < STEP_COUNT; ++k) {
            const float left = layout.step_left(k);
            if (p.x >= left && p.x <= left + layout.cell_width) return GridCell{t, k};
        }
        // Once a row holds the point, missing every cell means the point is in a gap between
        // cells. The result is none, without trying any other row.
        return std::nullopt;
    }
    return std::nullopt;
}

std::array<Point, 4> accent_mark(const Layout& layout, Rect cell) {
    // The corner cut r is 0.3 of u(5), rounded. If u(5) is 5, r is round(1.5) = 2. The four points
    // run from u(12) left of the corner along the top edge, across the cut, and down u(12) along
    // the right edge, all inset 1 pixel.
    const float r = std::round(0.3f * layout.u(5));
    const float right = cell.max_x - 1.0f;
    const float top = cell.min_y + 1.0f;
    return {Point{right - layout.u(12), top}, Point{right - r, top}, Point{right, top + r},
            Point{right, top + layout.u(12)}};
}

// ---- Header row ----------------------------------------------------------------------

Rect header_step_rect(const Layout& layout, std::size_t step) {
    // Header boxes are one cell wide and u(16) tall, starting at the header top.
    const float left = layout.step_left(step);
    return Rect{left, layout.header_top, left + layout.cell_width,
                layout.header_top + layout.u(16)};
}

Rect header_beat_rect(const Layout& layout, std::size_t beat) {
    // A beat past 3 is clamped to 3. Beat b covers steps 4b to 4b+3, so beat 2 spans from the left
    // of step 8 to the right of step 11.
    const std::size_t first = 4 * std::min<std::size_t>(beat, 3);
    return Rect{layout.step_left(first), layout.header_top,
                layout.step_left(first + 3) + layout.cell_width, layout.header_top + layout.u(16)};
}

Rect count_in_outline(const Layout& layout, std::size_t beat) {
    const Rect box = header_beat_rect(layout, beat);
    // The outline spans from the header top to the bottom of the last row, then grows by u(4) on
    // every side.
    return Rect{box.min_x, layout.header_top, box.max_x, rows_bottom(layout)}.grown(layout.u(4));
}

HeaderLabelLook step_label_look(std::size_t step, bool playhead) {
    // The playhead wins over the beat emphasis. Otherwise steps 0, 4, 8 and 12 (labels 1, 5, 9,
    // 13) are bold and bright.
    if (playhead) return {AMBER, FontStyle::MonoBold, TEXT_ON_AMBER};
    if (step % 4 == 0) return {std::nullopt, FontStyle::MonoBold, TEXT_BRIGHT};
    return {std::nullopt, FontStyle::Mono, TEXT_DIM};
}

CountInBoxLook count_in_box_look(std::size_t box, std::uint64_t done) {
    // `done` is taken modulo 4 as the beat within the bar. Example: done = 6 gives beat 2. Boxes 0
    // and 1 get the passed look, box 2 the current look and box 3 the waiting look. Box 0 on a
    // downbeat gets its own brighter look.
    const std::uint64_t beat = done % 4;
    if (box == 0 && beat == 0) return {AMBER_LIGHT, rgb(0xffffff), TEXT_ON_AMBER};
    if (box < beat) return {rgb(0x4a3a18), rgb(0x6b4d16), AMBER_LIGHT};
    if (box == beat) return {AMBER, AMBER, TEXT_ON_AMBER};
    return {rgb(0x1b1b1e), rgb(0x3d3f46), TEXT_DIM};
}

std::string count_in_first_label(std::uint64_t done, std::uint64_t total) {
    // Below eight clicks, the count-in is shorter than two bars and needs no bar counter.
    if (total < 8) return "1";
    // A position past the end (never sent by the engine) shows the last bar.
    const std::uint64_t bars = total / 4;
    // Integer division counts whole bars only. With total = 10, bars is 2. With done = 5, bar is
    // 5/4+1 = 2, giving "bar 2 of 2".
    const std::uint64_t bar = std::min<std::uint64_t>(done / 4 + 1, bars);
    return fill_text("1  \u00b7  bar {} of {}", bar, bars);
}

std::string count_in_hint(std::uint64_t done, std::uint64_t total) {
    // The subtraction is guarded because the values are unsigned: done past total would otherwise
    // wrap to a huge count instead of showing 0.
    const std::uint64_t left = total > done ? total - done : 0;
    return fill_text("Count-in: {} {} to the first step.", left, left == 1 ? "beat" : "beats");
}

// ---- Track controls ------------------------------------------------------------------

Rect volume_band(const Layout& layout, std::size_t track) {
    const Rect c = Layout::track_control_rect(layout, track, 4);
    // Column 4 is the volume column. The band is centred vertically in that control and its top is
    // rounded to a whole pixel before the u(22) height is added.
    const float top = std::round((c.min_y + c.max_y) / 2.0f - layout.u(22) / 2.0f);
    return Rect{c.min_x, top, c.max_x, top + layout.u(22)};
}

std::array<Point, 3> sound_chevron(const Layout& layout, Rect control) {
    // The chevron's centre sits u(7)+u(5) left of the control's right edge. d is a tenth of u(10).
    // The middle point lies 1.5d below the centre and the ends 1.5d above, so the chevron points
    // down in screen coordinates, where y grows downwards.
    const float cx = control.max_x - layout.u(7) - layout.u(5);
    const float cy = (control.min_y + control.max_y) / 2.0f;
    const float d = layout.u(10) / 10.0f;
    return {Point{cx - 3.0f * d, cy - 1.5f * d}, Point{cx, cy + 1.5f * d},
            Point{cx + 3.0f * d, cy - 1.5f * d}};
}

std::optional<std::uint8_t> volume_from_slider(float value) {
    if (std::isnan(value)) return std::nullopt;  // keep the volume rather than silence it
    // The slider's 0..1 value is mapped onto 100 units and capped at MAX_VOLUME.
    return slider_units(value, 100.0f, MAX_VOLUME);
}

// ---- Step edits ----------------------------------------------------------------------

StepValue pressed_value(StepValue current, bool accent_press) {
    // An accent press turns Accent into Hit, and NoHit or Hit into Accent. A plain press turns
    // NoHit into Hit, and Hit or Accent into NoHit.
    if (accent_press) return current == StepValue::Accent ? StepValue::Hit : StepValue::Accent;
    return current == StepValue::NoHit ? StepValue::Hit : StepValue::NoHit;
}

void press_step(App& app, std::size_t track, std::size_t step, bool accent_press) {
    if (track >= TRACK_COUNT || step >= STEP_COUNT) return;
    const std::size_t section = app.selected_index();
    const StepValue old = app.song.sections[section].steps[track][step];
    const StepValue value = pressed_value(old, accent_press);
    // A plain press on a filled cell clears it. Only presses that leave a sound behind are
    // auditioned.
    const bool cleared = !accent_press && old != StepValue::NoHit;
    // record_edit runs before the cell is written, making this press the single undo step for the
    // whole drag.
    app.record_edit();
    app.song.sections[section].steps[track][step] = value;
    // The stroke remembers the track, the value just written and the section. paint_step copies
    // that same value into every cell the held button crosses on this row.
    app.drag_paint = DragPaint{true, track, value, section};
    // The step is only heard while stopped and while the display is live. The engine is synced
    // first, and the sound is sent only when an output exists.
    if (!cleared && !app.playing && app.display.is_live()) {
        app.sync_engine();  // the engine must hold the edited song before it hears the step
        if (app.output) app.send_audition(track, value == StepValue::Accent, false);
    }
}

bool paint_step(App& app, std::size_t track, std::size_t step) {
    const DragPaint& stroke = app.drag_paint;
    // Painting writes nothing when no stroke is active, on another track than the stroke's, or
    // past the last step.
    if (!stroke.painting || stroke.track != track || step >= STEP_COUNT) return false;
    // This rejects a stroke whose section no longer exists or is no longer selected, so a drag
    // never writes into a section that is not on screen.
    if (stroke.section >= app.song.sections.size() || app.selected_index() != stroke.section)
        return false;
    StepValue& cell = app.song.sections[stroke.section].steps[track][step];
    if (cell == stroke.value) return false;
    cell = stroke.value;
    // No undo step is recorded here, because press_step already recorded one when the stroke
    // began. Only the changed flag is set.
    app.dirty = true;
    return true;
}

// ---- Drawing ---------------------------------------------------------------------------

namespace {

// A small-capital column title of the header row, with its left edge at x, or centred in
// [x, x + centre_width] when centre_width is given.
void column_title(const Painter& painter, Fonts& fonts, const Layout& l, std::string_view text,
                  float x, std::optional<float> centre_width) {
    const float size = l.t(10);
    const TextRun run[] = {{text, FontStyle::Bold, TEXT_DIM}};
    const TextBlock block =
        layout_text_runs(fonts, run, size, INFINITY, std::nullopt, HEADING_SPACING);
    // y is the centre of a line ending u(16) below the header top, raised by half the text size
    // plus one pixel. The block's top is then placed half its height above y.
    const float y = l.header_top + l.u(16) - size / 2.0f - 1.0f;
    float left = x;
    // The centred title is shifted by half the free width left after taking one heading spacing
    // off the measured width.
    if (centre_width) left = x + (*centre_width - (block.width - HEADING_SPACING * size)) / 2.0f;
    paint_text_block(painter, block, Point{left, y - block.height / 2.0f});
}

void draw_header(App& app, ScreenFrame& f, std::optional<std::size_t> playhead_step,
                 std::optional<std::pair<std::uint64_t, std::uint64_t>> count_in) {
    const Layout& l = app.layout;
    const Painter& p = f.painter;
    Fonts& fonts = *app.fonts;
    // The indices 0..4 are the same control columns that track_control_rect uses for each row's
    // controls.
    column_title(p, fonts, l, "TRACK", l.control_left(0), std::nullopt);
    column_title(p, fonts, l, "SOUND", l.control_left(1), std::nullopt);
    // The one-letter M and S titles are centred over a u(28) width rather than set at the left
    // edge.
    column_title(p, fonts, l, "M", l.control_left(2), l.u(28));
    column_title(p, fonts, l, "S", l.control_left(3), l.u(28));
    column_title(p, fonts, l, "VOLUME", l.control_left(4), std::nullopt);

    const float radius = l.u(3);
    const float size = l.t(11);
    // During a count-in, the four beat boxes and the count-in hint replace the sixteen step
    // numbers for the whole frame.
    if (count_in) {
        const auto [done, total] = *count_in;
        for (std::size_t b = 0; b < 4; ++b) {
            const Rect box = header_beat_rect(l, b);
            const CountInBoxLook look = count_in_box_look(b, done);
            fill_rect(p, box, radius, look.fill);
            stroke_rect(p, box, radius, 1.0f, look.stroke);
            const std::string label =
                b == 0 ? count_in_first_label(done, total) : std::to_string(b + 1);
            const Point c = box.centre();
            paint_text(p, c.x, c.y, ALIGN_CENTRE, label, FontStyle::MonoBold, size, look.text);
        }
        app.hint = count_in_hint(done, total);
        return;
    }
    for (std::size_t k = 0; k < STEP_COUNT; ++k) {
        const Rect r = header_step_rect(l, k);
        const HeaderLabelLook look = step_label_look(k, playhead_step == k);
        if (look.fill) fill_rect(p, r, radius, *look.fill);
        const Point c = r.centre();
        paint_text(p, c.x, c.y, ALIGN_CENTRE, std::to_string(k + 1), look.style, size, look.text);
    }
}

// The name button: the drum picture and the track's name; a click plays the sound.
void draw_name_button(App& app, ScreenFrame& f, DrumIconStamps& stamps, std::size_t t, bool silent,
                      const Palette& normal, const Palette& dim68) {
    const Layout& l = app.layout;
    const Painter& p = f.painter;
    const Rect r = Layout::track_control_rect(l, t, 0);
    const Response resp = widget_response(f.ui, indexed_id("tname", t), r, f.input_allowed);
    // While the track's flash time is still ahead of now, the flash look replaces the usual key
    // look.
    if (app.flash_until[t] > app.now) {
        paint_rounded_cell(p, r, l.scale, FLASH_FILL, AMBER_DEEP, 0.05f);
    } else {
        paint_key_cell(p, r, l.scale, resp, false, true);
    }
    const float cy = (r.min_y + r.max_y) / 2.0f;
    // The look the button takes when the track falls silent or sounds again, baked ahead.
    want_drum_icon(p, l.u(24), t, silent ? normal : dim68, IconRing{});
    stamps.draw(p, r.min_x + l.u(6) + l.u(24) / 2.0f, cy, l.u(24), t, silent ? dim68 : normal,
                IconRing{});
    const std::string_view name = KIT_TRACKS[t].name;
    paint_text(p, r.min_x + l.u(6) + l.u(24) + l.u(7), cy, ALIGN_LEFT_CENTRE, name,
               FontStyle::Semibold, l.t(13), silent ? TEXT_DIM : TEXT_BRIGHT);
    if (resp.hovered) app.hint = fill_text("{}: click to hear the sound.", name);
    // A click queues an audition action instead of playing the sound during drawing.
    if (resp.clicked) app.actions.push_back(Action::with_index(ActionKind::AuditionTrack, t));
}

void draw_sound_control(App& app, ScreenFrame& f, std::size_t t, bool silent) {
    const Layout& l = app.layout;
    const Painter& p = f.painter;
    const Rect r = Layout::track_control_rect(l, t, 1);
    const KitTrack& kit = KIT_TRACKS[t];
    const Response resp = widget_response(f.ui, indexed_id("tsound", t), r, f.input_allowed);
    std::string_view label;
    if (!kit.sounds.empty()) {
        // The stored sound index is clamped to the kit's last sound. With three sounds and a
        // stored 7, the control shows sound 2.
        const std::size_t choice =
            std::min<std::size_t>(app.song.tracks[t].sound, kit.sounds.size() - 1);
        label = kit.sounds[choice].label;
    }
    const float cy = (r.min_y + r.max_y) / 2.0f;
    // With one sound or none, the control is a flat box with no chevron and queues nothing. The
    // label stays empty when the kit has no sounds.
    if (kit.sounds.size() <= 1) {
        fill_rect(p, r, l.u(5), SINGLE_SOUND_FILL);
        paint_text(p, r.min_x + l.u(7), cy, ALIGN_LEFT_CENTRE, label, FontStyle::Regular, l.t(12),
                   silent ? TEXT_DIM : LABEL_GREY);
        if (resp.hovered) app.hint = fill_text("{} has one sound.", kit.name);
        return;
    }
    paint_key_cell(p, r, l.scale, resp, false, true);
    const Colour text = silent ? TEXT_DIM : TEXT_BRIGHT;
    paint_text(p, r.min_x + l.u(7), cy, ALIGN_LEFT_CENTRE, label, FontStyle::Regular, l.t(12),
               text);
    const std::array<Point, 3> chevron = sound_chevron(l, r);
    stroke_path(p, chevron, false, 1.6f * l.u(10) / 10.0f, text);
    if (resp.hovered)
        app.hint = fill_text("The sound of the track {}. The song keeps it.", kit.name);
    if (resp.clicked) {
        Action a = Action::with_index(ActionKind::SoundMenu, t);
        // The action carries the control's rectangle as its anchor.
        a.anchor = r;
        app.actions.push_back(a);
    }
}

void draw_mute_solo(App& app, ScreenFrame& f, std::size_t t) {
    const Layout& l = app.layout;
    const Painter& p = f.painter;
    // One entry per toggle: control column, letter, current state, the three colours used when on,
    // and the action a click queues.
    struct Button {
        std::size_t control;
        std::string_view label;
        bool on;
        Colour fill, stroke, text;
        ActionKind action;
    };
    const Track& track = app.song.tracks[t];
    const Button buttons[] = {
        {2, "M", track.mute, rgb(0xe0595d), rgb(0x6e2225), rgb(0x1a0b0c), ActionKind::ToggleMute},
        {3, "S", track.solo, rgb(0x50d2e6), rgb(0x1d5a64), rgb(0x06181b), ActionKind::ToggleSolo},
    };
    for (const Button& b : buttons) {
        const Rect r = Layout::track_control_rect(l, t, b.control);
        const Response resp =
            widget_response(f.ui, indexed_id("ms", t, b.control), r, f.input_allowed);
        Colour text = LABEL_GREY;
        if (b.on) {
            // An active toggle uses its own fill and stroke with a highlight alpha of 77 out of
            // 255, and switches to its dark text.
            paint_rounded_cell(p, r, l.scale, b.fill, b.stroke, 77.0f / 255.0f);
            text = b.text;
        } else {
            const KeyCellLook look = key_cell_look(resp, false, true);
            paint_rounded_cell(p, r, l.scale, look.fill, look.stroke,
                               look.highlight_alpha / 255.0f);
        }
        const Point c = r.centre();
        paint_text(p, c.x, c.y, ALIGN_CENTRE, b.label, FontStyle::Bold, l.t(12), text);
        if (resp.hovered) {
            app.hint =
                b.control == 2
                    ? fill_text("Mute: make the track {} silent. The song keeps it.",
                                KIT_TRACKS[t].name)
                    : std::string("Solo: play only the tracks with S on. The song keeps it.");
        }
        // Mute and solo are toggled through queued actions, not written into the song here.
        if (resp.clicked) app.actions.push_back(Action::with_index(b.action, t));
    }
}

void draw_volume(App& app, ScreenFrame& f, std::size_t t, bool silent) {
    const Layout& l = app.layout;
    const Rect band = volume_band(l, t);
    // A window too narrow for the knob leaves no room for a slider.
    if (!(band.width() > l.u(10))) return;
    // The track is changed in place, unlike mute and solo, which go through queued actions.
    Track& track = app.song.tracks[t];
    const SliderResult s = h_slider(f.ui, f.painter, indexed_id("tvol", t), band, l.scale,
                                    static_cast<float>(track.volume) / 100.0f, f.input_allowed,
                                    silent ? VOLUME_SILENT : AMBER);
    // One gesture, one undo step, recorded when it starts: a press (the double click is
    // the gesture of its first press) or a wheel step that moves the value.
    if (s.pressed) app.push_undo();
    std::optional<float> value;
    // A double click takes priority over a value change in the same frame and sets the default
    // volume.
    if (s.double_clicked) {
        value = DEFAULT_VOLUME_VALUE;
    } else if (s.changed) {
        value = s.value;
    }
    if (value) {
        // The volume is written and the song marked changed only when the new percent differs. A
        // press that leaves the value alone still gets the undo step from push_undo.
        if (const auto v = volume_from_slider(*value); v && *v != track.volume) {
            track.volume = *v;
            app.dirty = true;
        }
    }
    if (s.hovered) {
        const std::string_view name = KIT_TRACKS[t].name;
        // While the value moves, the hint shows the percent just stored. Otherwise it explains the
        // control.
        app.hint = s.changed ? fill_text("{} volume: {}%", name, track.volume)
                             : fill_text(
                                   "Volume of the track {}. The song keeps it. "
                                   "Double-click: 80%.",
                                   name);
    }
}

// The sixteen cells of one row: the pointer first (press, paint, hint), then the cell.
void draw_cells(App& app, ScreenFrame& f, DrumIconStamps& stamps, std::size_t t, bool silent,
                std::optional<std::size_t> playhead_step,
                const std::array<const Palette*, 3>& palettes) {
    const Layout& l = app.layout;
    const Painter& p = f.painter;
    const UiInput& in = f.ui.input;
    // Cells with no area would also give a degenerate clip rectangle, so the whole row is skipped.
    if (!(l.cell_width > 0.0f) || !(l.row_height > 0.0f)) return;
    const float glow_unit = l.u(3);
    const float radius = l.u(5);
    // Every look a cell of the row can take, so that the icon sheet holds them before a
    // hit, the playhead or a mute first shows one.
    for (const StepValue v : {StepValue::NoHit, StepValue::Hit, StepValue::Accent}) {
        for (const bool playhead : {false, true}) {
            for (const bool muted : {false, true}) {
                // The loops request 3 values × 2 playhead states × 2 silent states, which is 12
                // looks per row. Only shade and ring feed the request, so beat start and hover are
                // left false.
                const CellStyle look = cell_style(v, playhead, muted, false, false, glow_unit);
                want_drum_icon(p, l.cell_icon, t, *palettes[static_cast<std::size_t>(look.shade)],
                               look.ring);
            }
        }
    }
    for (std::size_t k = 0; k < STEP_COUNT; ++k) {
        const Rect cell = l.step_rect(t, k);
        bool hovered = false;
        // Input counts only while allowed and with the pointer inside the cell. A secondary press,
        // or a primary press with Shift, is an accent press. A held button without a new press
        // paints.
        if (f.input_allowed && in.pointer && cell.contains(*in.pointer)) {
            const bool primary = in.pressed[PRIMARY_BUTTON];
            const bool secondary = in.pressed[SECONDARY_BUTTON];
            if (primary || secondary) {
                press_step(app, t, k, secondary || in.shift);
            } else if (in.any_down()) {
                paint_step(app, t, k);
            }
            app.hint = fill_text(
                "{}, step {}: click for a hit, right-click for an accent, drag to set many "
                "steps.",
                KIT_TRACKS[t].name, k + 1);
            hovered = true;
        }
        // The value is read after any press or paint above, so the cell shows its new state in the
        // same frame.
        const StepValue v = app.selected_section().steps[t][k];
        const CellStyle style =
            cell_style(v, playhead_step == k, silent, k % 4 == 0, hovered, glow_unit);
        fill_rect(p, cell, radius, style.fill);
        stroke_rect(p, cell, radius, 1.0f, style.stroke);
        if (style.highlight) {
            // The highlight line runs 1.5 pixels below the top edge, inset by the corner radius at
            // both ends.
            line(p, {cell.min_x + radius, cell.min_y + 1.5f},
                 {cell.max_x - radius, cell.min_y + 1.5f}, 1.0f, white_alpha(10));
        }
        if (style.corner_mark) {
            const std::array<Point, 4> mark = accent_mark(l, cell);
            fill_convex(p, mark, *style.corner_mark);
        }
        // Only a ring's glow reaches past the picture's box, which fits the cell.
        const Rect clip = cell.shrunk(1.0f);
        // Clipping is used only for a ringed picture, and only when the cell shrunk by one pixel
        // still has area.
        const bool clipped = style.ring.on && clip.width() > 0.0f && clip.height() > 0.0f;
        // The clip rectangle is pushed only when the painter has a draw list, and the matching pop
        // below checks the same condition.
        if (clipped && p.list)
            p.list->PushClipRect({clip.min_x, clip.min_y}, {clip.max_x, clip.max_y}, true);
        const Point c = cell.centre();
        stamps.draw(p, c.x, c.y, l.cell_icon, t, *palettes[static_cast<std::size_t>(style.shade)],
                    style.ring);
        if (clipped && p.list) p.list->PopClipRect();
    }
}

}  // namespace

void draw_track_grid(App& app, ScreenFrame& f) {
    const Layout& l = app.layout;
    const std::size_t section = app.selected_index();
    // When no button is held, any paint stroke ends. This happens before the rows are drawn, so a
    // release stops painting in the same frame.
    if (!f.ui.input.any_down()) app.drag_paint = DragPaint{};

    std::optional<std::size_t> playhead_step;
    // Elements 0 and 2 of the playhead display are compared as section and step. The playhead
    // column is shown only when it is in the selected section and its step is below STEP_COUNT.
    if (const auto ph = app.playhead_display(); ph && (*ph)[0] == section && (*ph)[2] < STEP_COUNT)
        playhead_step = static_cast<std::size_t>((*ph)[2]);
    const auto count_in = app.count_in_display();

    Palette dim68, dim40;
    dim_palette(dim68, ICON_PALETTE, 0.68f);
    dim_palette(dim40, ICON_PALETTE, 0.4f);
    // The order must match IconShade (Normal, Dim68, Dim40), because cells index this array by the
    // shade's numeric value.
    const std::array<const Palette*, 3> palettes = {&ICON_PALETTE, &dim68, &dim40};

    draw_header(app, f, playhead_step, count_in);
    // One set of stamps serves every row's name button and cells in this frame.
    DrumIconStamps stamps;
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        const bool silent = app.track_silent(t);
        draw_name_button(app, f, stamps, t, silent, ICON_PALETTE, dim68);
        draw_sound_control(app, f, t, silent);
        draw_mute_solo(app, f, t);
        draw_volume(app, f, t, silent);
        draw_cells(app, f, stamps, t, silent, playhead_step, palettes);
    }
    if (count_in) {
        // The outline follows the beat within the bar, done modulo 4. It is stroked after all rows
        // so it lies on top of the cells, and is brighter on the first beat.
        const std::size_t beat = static_cast<std::size_t>(count_in->first % 4);
        const Rect outline = count_in_outline(l, beat);
        stroke_rect(f.painter, outline, l.u(7), l.u(2), beat == 0 ? AMBER_LIGHT : AMBER);
    }
}
