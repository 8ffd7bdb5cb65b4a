// The transport band, drawn between the top bar and the section band.
#include "app/screen/transport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "app/app.h"
#include "app/screen_frame.h"
#include "base/text_fill.h"
#include "ui/layout.h"
#include "ui/text.h"
#include "ui/text_field.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace {
// Letter spacing passed to layout_text_runs for every group label, so all labels of the band share
// one look.
constexpr float GROUP_LABEL_SPACING = 0.08f;
// Worked example: for an inner width of 100 px, the red part begins 88 px right of the inner left
// edge.
constexpr float METER_RED_FROM = 0.88f;  // of the inner width

// Lays the label out on one line with no width limit (INFINITY). x is its left edge, and the block
// is moved up by half its height so that its middle sits on centre_y.
void group_label(App& app, const Painter& painter, std::string_view text, float x, float centre_y) {
    const TextRun run[] = {{text, FontStyle::Bold, TEXT_DIM}};
    const TextBlock block = layout_text_runs(*app.fonts, run, app.layout.t(10), INFINITY,
                                             std::nullopt, GROUP_LABEL_SPACING);
    paint_text_block(painter, block, Point{x, centre_y - block.height / 2.0f});
}

// A value box beside a slider: "{}%" of the value.
void value_box(App& app, const Painter& painter, Rect box, unsigned value) {
    const Layout& layout = app.layout;
    fill_rect(painter, box, layout.u(4), FIELD_FILL);
    stroke_rect(painter, box, layout.u(4), 1.0f, OUTLINE);
    // The value is printed as a whole percent, centred in the box.
    const Point c = box.centre();
    paint_text(painter, c.x, c.y, ALIGN_CENTRE, fill_text("{}%", value), FontStyle::MonoBold,
               layout.t(12), FIELD_TEXT);
}

}  // namespace

// ---- Geometry ------------------------------------------------------------------------------

TransportGeometry transport_geometry(const Layout& layout) {
    // Places the controls left to right from the left margin, then places the master group and the
    // meter right to left from the right margin. Keys inside a group sit u(4) apart, and groups
    // are u(20) apart. Every key shares the same top and bottom.
    const auto u = [&](float k) { return layout.u(k); };
    TransportGeometry g;
    const float top = layout.top_bar_height;
    g.label_y = top + u(8) + layout.t(10) / 2.0f;
    // The key row starts below the label line: u(8) of top padding, u(12) for the label, then a
    // u(4) gap.
    g.key_top = top + u(8) + u(12) + u(4);
    g.key_bottom = g.key_top + u(32);
    g.key_centre_y = (g.key_top + g.key_bottom) / 2.0f;
    const auto key = [&](float x, float w) { return Rect{x, g.key_top, x + w, g.key_bottom}; };

    g.play = key(layout.margin, u(104));
    // The play-mode group starts after the play key and the u(20) group gap.
    const float m = layout.margin + u(104) + u(20);
    g.mode_section = key(m, u(100));
    g.mode_song = key(m + u(100) + u(4), u(100));
    // Each of the two mode keys is counted with its trailing u(4) gap; the last gap is taken back
    // and the group gap added. With u(k)=k and m=0: 0 + 2*104 + 20 - 4 = 224, which is 100+4+100
    // of keys and 20 of gap.
    const float c = m + 2.0f * (u(100) + u(4)) + u(20) - u(4);
    for (std::size_t i = 0; i < g.count.size(); ++i)
        g.count[i] = key(c + static_cast<float>(i) * (u(52) + u(4)), u(52));
    // The same rule for the three count-in keys: 3*(52+4) + 20 - 4 past c.
    const float t0 = c + 3.0f * (u(52) + u(4)) + u(20) - u(4);
    g.tempo_down = key(t0, u(28));
    const float f0 = t0 + u(28) + u(4);
    g.tempo_field = key(f0, u(52));
    // The BPM label gets a u(26)-wide slot between the field and the up key.
    g.bpm_x = f0 + u(52) + u(4);
    g.tempo_up = key(g.bpm_x + u(26) + u(4), u(28));
    g.tap = key(g.tempo_up.max_x + u(4), u(48));

    // The slider (u(22) tall) and the value box (u(24) tall) are centred on the key row and
    // rounded to whole pixels, so their edges stay crisp.
    const float slider_top = std::round(g.key_centre_y - u(22) / 2.0f);
    const float box_top = std::round(g.key_centre_y - u(24) / 2.0f);
    const float s0 = g.tap.max_x + u(20);
    g.swing = {s0, slider_top, s0 + u(110), slider_top + u(22)};
    g.swing_box = {g.swing.max_x + u(4), box_top, g.swing.max_x + u(4) + u(46), box_top + u(24)};

    // The right-hand group is built leftwards from the right margin: meter u(72), two u(4) gaps,
    // master box u(46), u(4), master slider u(120).
    const float xr = layout.width - layout.margin;
    const float meter_x = xr - u(72);
    const float master_box_x = meter_x - 2.0f * u(4) - u(46);
    const float master_x = master_box_x - u(4) - u(120);
    g.master = {master_x, slider_top, master_x + u(120), slider_top + u(22)};
    g.master_box = {master_box_x, box_top, master_box_x + u(46), box_top + u(24)};
    g.meter = {meter_x, g.key_top, xr, g.key_bottom};
    const float h = u(6);
    // Two bars of height h with a u(3) gap, centred as a pair on the key row. With u(k)=k and
    // centre 40: y0 = round(40 - 7.5) = 33, so the bars cover 33..39 and 42..48.
    const float y0 = std::round(g.key_centre_y - (u(3) + 2.0f * h) / 2.0f);
    g.meter_bars[0] = {meter_x, y0, xr, y0 + h};
    g.meter_bars[1] = {meter_x, y0 + u(3) + h, xr, y0 + u(3) + 2.0f * h};
    return g;
}

// The icon is drawn on a 16-unit grid inside a square of side u(14). The icon, a u(6) gap and the
// text are centred together on the key, and the left edge is rounded to a whole pixel. With
// u(14)=14, b = 0.875, and the stop square spans 3.5b..12.5b, a side of 9b.
PlayKeyContent play_key_content(const Layout& layout, Rect key, float centre_y, float text_width) {
    const float side = layout.u(14);
    const float b = side / 16.0f;
    const float gx = std::round(key.centre().x - (side + layout.u(6) + text_width) / 2.0f);
    const float iy = std::round(centre_y - side / 2.0f);
    PlayKeyContent c;
    // Clockwise on the screen: the left edge top, the tip, the left edge bottom.
    c.triangle = {Point{gx + 4 * b, iy + 2.5f * b}, Point{gx + 13.5f * b, iy + 8 * b},
                  Point{gx + 4 * b, iy + 13.5f * b}};
    c.square = {gx + 3.5f * b, iy + 3.5f * b, gx + 12.5f * b, iy + 12.5f * b};
    c.square_radius = std::round(b);
    c.text_x = gx + side + layout.u(6);
    return c;
}

// ---- Tempo field typing ----------------------------------------------------------------------

std::string tempo_digits(std::string_view typed) {
    // Non-digits are dropped, and digits past TEMPO_FIELD_CHARS are ignored. For example, "1a2b34"
    // gives "123".
    std::string digits;
    for (char ch : typed) {
        if (ch >= '0' && ch <= '9' && digits.size() < TEMPO_FIELD_CHARS) digits.push_back(ch);
    }
    return digits;
}

WidgetId tempo_field_id() {
    return text_input_id("tempo");
}

// Escape is tested first, so Escape and Enter in the same frame cancel. A lost focus commits only
// outside picture mode; in picture mode the field stays open.
TempoFieldStep tempo_field_step(bool escape, bool enter, bool lost_focus, bool picture_mode) {
    if (escape) return TempoFieldStep::Cancel;
    if (enter || (lost_focus && !picture_mode)) return TempoFieldStep::Commit;
    return TempoFieldStep::Continue;
}

// Non-digit characters are skipped, not rejected. An empty or all-non-digit text gives no tempo,
// so nothing is committed.
std::optional<std::uint16_t> committed_tempo(std::string_view digits) {
    bool any = false;
    std::uint32_t n = 0;
    for (char ch : digits) {
        if (ch < '0' || ch > '9') continue;
        any = true;
        // The running value is capped at 100000 at every digit, so a long text cannot overflow.
        // For example, "12345678" reaches 12345, then stays at 100000 for each later digit, and is
        // then clamped to MAX_TEMPO.
        n = std::min<std::uint32_t>(n * 10 + static_cast<std::uint32_t>(ch - '0'), 100000);
    }
    if (!any) return std::nullopt;
    // The cast to 16 bits happens only after the clamp, so the value always fits.
    return static_cast<std::uint16_t>(std::clamp<std::uint32_t>(n, MIN_TEMPO, MAX_TEMPO));
}

// An empty text or the tempo already in the song returns before record_edit, so neither case calls
// it. Otherwise record_edit runs before the new tempo is written.
void commit_tempo_text(App& app, std::string_view text) {
    const std::optional<std::uint16_t> tempo = committed_tempo(text);
    if (!tempo || *tempo == app.song.tempo) return;
    app.record_edit();
    app.song.tempo = *tempo;
}

// ---- Sliders and meter --------------------------------------------------------------------

MeterFill meter_fill(Rect bar, float level) {
    // The square root spreads low levels over more of the bar. For example, a level of 0.25 fills
    // half of it.
    float l = std::sqrt(level);
    // The square root of a negative level is NaN, and every comparison with NaN is false, so this
    // single test catches both cases.
    if (!(l >= 0.0f)) l = 0.0f;  // a negative level or not a number
    l = std::min(l, 1.0f);
    // The fill stays 1 px inside the bar's outline on every side.
    const float a = bar.min_x + 1.0f;
    const float e = bar.max_x - 1.0f;
    const float iw = e - a;
    const float fl = iw * l;
    MeterFill fill;
    // A fill narrower than one pixel draws nothing; both parts stay empty.
    if (!(fl >= 1.0f)) return fill;
    // Worked example: a bar from x=0 to x=102 gives a=1 and iw=100. A level of 0.81 gives l=0.9
    // and fl=90, so r=89, amber covers 1..89 and red covers 89..91. A level of 0.25 gives amber
    // 1..51 and no red.
    const float r = a + METER_RED_FROM * iw;
    fill.amber = Rect{a, bar.min_y + 1.0f, std::min(r, a + fl), bar.max_y - 1.0f};
    if (r < a + fl) fill.red = Rect{r, bar.min_y + 1.0f, a + fl, bar.max_y - 1.0f};
    return fill;
}

// ---- Drawing ---------------------------------------------------------------------------------

namespace {

void draw_play_key(App& app, ScreenFrame& f, const TransportGeometry& g) {
    const Layout& layout = app.layout;
    // The key shows Stop while the display is not live, as well as while playing.
    const bool showing_stop = !app.display.is_live() || app.playing;
    const Response r = widget_response(f.ui, text_id("play"), g.play, f.input_allowed);
    const Colour text_colour =
        paint_key_cell(f.painter, g.play, layout.scale, r, showing_stop, true);
    const std::string_view label = showing_stop ? "Stop" : "Play";
    const float size = layout.t(13);
    const float w = text_width(*app.fonts, label, FontStyle::Bold, size);
    const PlayKeyContent c = play_key_content(layout, g.play, g.key_centre_y, w);
    if (showing_stop) {
        fill_rect(f.painter, c.square, c.square_radius, TEXT_ON_AMBER);
    } else {
        fill_convex(f.painter, c.triangle, AMBER);
    }
    paint_text(f.painter, c.text_x, g.key_centre_y, ALIGN_LEFT_CENTRE, label, FontStyle::Bold, size,
               text_colour);
    if (r.hovered) app.hint = "Play or stop. (Space)";
    // A click only queues the PlayStop action; the transport state changes where the actions are
    // handled.
    if (r.clicked) app.actions.push_back(Action::of(ActionKind::PlayStop));
}

// One row of a key table: its widget id name, caption, font, text size and hover hint for
// key_button.
struct KeySpec {
    const char* id;
    const char* label;
    FontStyle style;
    float size;
    const char* hint;
};

void draw_keys(App& app, ScreenFrame& f, const TransportGeometry& g) {
    const Layout& layout = app.layout;
    // Each key draws itself and reports only whether it was clicked this frame; its hover hint
    // goes into app.hint.
    const auto key = [&](const KeySpec& k, Rect rect, bool selected) {
        return key_button(f.ui, f.painter, app.hint, k.id, rect, k.label, k.style, k.size, selected,
                          true, f.input_allowed, k.hint, layout.scale)
            .clicked;
    };

    static constexpr KeySpec MODES[] = {
        {"mode-section", "Loop section", FontStyle::Regular, 12,
         "Loop section: the selected section plays again and again. (Tab)"},
        {"mode-song", "Play song", FontStyle::Regular, 12,
         "Play song: the sections play in their order, then the song stops. (Tab)"},
    };
    // MODES, modes and mode_rects are parallel arrays: entry i of each describes the same key.
    const PlayMode modes[] = {PlayMode::Section, PlayMode::Song};
    const Rect mode_rects[] = {g.mode_section, g.mode_song};
    for (std::size_t i = 0; i < 2; ++i) {
        if (key(MODES[i], mode_rects[i], app.play_mode == modes[i])) {
            Action a = Action::of(ActionKind::SetPlayMode);
            a.value = static_cast<std::uint8_t>(modes[i]);
            app.actions.push_back(a);
        }
    }

    static constexpr KeySpec COUNTS[] = {
        {"count-0", "Off", FontStyle::Regular, 12, "Count-in off: Play starts at once."},
        {"count-1", "1 bar", FontStyle::Regular, 12,
         "Count-in: 4 clicks before the first step, when Play starts."},
        {"count-2", "2 bars", FontStyle::Regular, 12,
         "Count-in: 8 clicks before the first step, when Play starts."},
    };
    // The key index is the count-in value itself (0 off, 1 or 2 bars), so it is both compared with
    // and sent as a.value.
    for (std::uint8_t i = 0; i < 3; ++i) {
        if (key(COUNTS[i], g.count[i], app.settings.count_in == i)) {
            Action a = Action::of(ActionKind::SetCountIn);
            a.value = i;
            app.actions.push_back(a);
        }
    }

    // Shift is read once, so it scales both tempo keys the same way within the frame.
    const bool shift = f.ui.input.shift;
    static constexpr KeySpec DOWN{"tempo-dn", "\u2212", FontStyle::MonoBold, 15,
                                  "Tempo down by 1 BPM. Shift: by 10. (Down arrow)"};
    static constexpr KeySpec UP{"tempo-up", "+", FontStyle::MonoBold, 15,
                                "Tempo up by 1 BPM. Shift: by 10. (Up arrow)"};
    static constexpr KeySpec TAP{"tap", "Tap", FontStyle::Regular, 12,
                                 "Tap tempo: click 4 times in the beat. (T)"};
    if (key(DOWN, g.tempo_down, false))
        app.actions.push_back(Action::nudge_tempo(shift ? -10 : -1));
    // The BPM label is drawn in its slot between the down and up keys.
    group_label(app, f.painter, "BPM", g.bpm_x, g.key_centre_y);
    if (key(UP, g.tempo_up, false)) app.actions.push_back(Action::nudge_tempo(shift ? 10 : 1));
    if (key(TAP, g.tap, false)) app.actions.push_back(Action::of(ActionKind::TapTempo));
}

void draw_tempo_display(App& app, ScreenFrame& f, const TransportGeometry& g) {
    const Layout& layout = app.layout;
    const Rect field = g.tempo_field;
    fill_rect(f.painter, field, layout.u(4), FIELD_FILL);
    stroke_rect(f.painter, field, layout.u(4), 1.0f, OUTLINE);
    const Point c = field.centre();
    paint_text(f.painter, c.x, c.y, ALIGN_CENTRE, std::to_string(app.song.tempo),
               FontStyle::MonoBold, layout.t(17), FIELD_TEXT);
    // The display field is one widget: its hover sets the hint and reads the wheel, and its click
    // queues EditTempo.
    const Response r = widget_response(f.ui, text_id("tempo"), field, f.input_allowed);
    if (r.hovered) {
        app.hint =
            "Tempo in beats per minute, 40 to 240. Click to type a value. The mouse wheel "
            "changes it.";
        // One step per frame, whatever the amount.
        const float wheel = f.ui.input.wheel;
        if (wheel != 0.0f) app.actions.push_back(Action::nudge_tempo(wheel > 0.0f ? 1 : -1));
    }
    if (r.clicked) app.actions.push_back(Action::of(ActionKind::EditTempo));
}

// The open tempo field: the program's own text field, so that it has the keyboard from
// its first frame and no digit typed right after the click is lost. While a dialog or a
// popup menu is open the keys are theirs: the field reads none and, when it had the
// keyboard, ends as for any loss of it.
void draw_tempo_editor(App& app, ScreenFrame& f, const TransportGeometry& g) {
    const Layout& layout = app.layout;
    // The text carried over from the last frame is filtered again, then tempo_text is cleared.
    // Only the Continue branch below stores it back, so Cancel and Commit leave tempo_text empty,
    // and draw_transport shows the plain display from the next frame.
    std::string text = tempo_digits(*app.tempo_text);
    app.tempo_text.reset();
    const Rect field = g.tempo_field;
    fill_rect(f.painter, field, layout.u(4), FIELD_FILL);
    // The amber outline marks the field as open for typing.
    stroke_rect(f.painter, field, layout.u(4), 1.0f, AMBER);

    const TextLineLook look{FontStyle::MonoBold, layout.t(17), FIELD_TEXT, true};
    const Rect inner{field.min_x + 2.0f, field.min_y + 1.0f, field.max_x - 2.0f,
                     field.max_y - 1.0f};
    // The field's id is registered every frame it is open.
    app.text_input_ids.push_back(static_cast<std::uint32_t>(tempo_field_id()));
    TextLineInput input;
    bool enter = false;
    bool escape = false;
    if (f.input_allowed) {
        input = edit_text_line(app.text_edit, f.ui, text_keys_from_frame(f.ctx), f.painter,
                               tempo_field_id(), field, inner, text, TEMPO_FIELD_CHARS,
                               app.tempo_focus, look, TypedFilter::Digits);
        const std::pair<bool, bool> keys = ctx_enter_escape(f.ctx);
        enter = keys.first;
        escape = keys.second;
    } else {
        input.lost_focus = app.text_edit.focused == tempo_field_id();
    }
    // Painting is skipped when the field is too small to leave a positive inner area.
    if (inner.width() > 0.0f && inner.height() > 0.0f)
        paint_text_line(app.text_edit, f.painter, inner, text, look, input.focused);

    app.hint = "Type a tempo from 40 to 240, then press Enter.";
    const TempoFieldStep step =
        tempo_field_step(escape, enter, input.lost_focus, app.shots != nullptr);
    // The shared edit state is reset only while this field still owns it, so ending this field
    // never clears another field's focus.
    if ((step != TempoFieldStep::Continue || input.lost_focus) &&
        app.text_edit.focused == tempo_field_id())
        app.text_edit = TextEditState{};
    switch (step) {
        case TempoFieldStep::Cancel:
            break;
        case TempoFieldStep::Commit:
            commit_tempo_text(app, text);
            break;
        case TempoFieldStep::Continue:
            app.tempo_text = text;
            break;
    }
}

void draw_swing(App& app, ScreenFrame& f, const TransportGeometry& g) {
    const Layout& layout = app.layout;
    // The slider position is the swing above MIN_SWING over SWING_UNITS. For example, MIN_SWING +
    // 5 gives 5/25 = 0.2.
    const float v = static_cast<float>(app.song.swing - MIN_SWING) / SWING_UNITS;
    // One wheel notch is one percent of swing.
    const SliderResult r = h_slider(f.ui, f.painter, text_id("swing"), g.swing, layout.scale, v,
                                    f.input_allowed, AMBER, 1.0f / SWING_UNITS);
    // One undo step per gesture, at its press or wheel step; the double click that ends a
    // gesture takes none of its own.
    if (r.pressed) app.push_undo();
    std::optional<float> value;
    // A double click puts the slider at its left end, which is MIN_SWING.
    if (r.double_clicked) {
        value = 0.0f;
    } else if (r.changed) {
        value = r.value;
    }
    if (value) {
        const auto swing = static_cast<std::uint8_t>(
            MIN_SWING + slider_units(*value, SWING_UNITS, MAX_SWING - MIN_SWING));
        if (swing != app.song.swing) {
            app.song.swing = swing;
            // Only an actual change marks the song changed; dragging over the same unit does
            // nothing.
            app.dirty = true;
        }
    }
    if (r.hovered) {
        app.hint = r.changed ? fill_text("Swing: {}%", app.song.swing)
                             : std::string(
                                   "Swing: 50% is straight. Higher values play each second "
                                   "16th note later.");
    }
    value_box(app, f.painter, g.swing_box, app.song.swing);
}

void draw_master(App& app, ScreenFrame& f, const TransportGeometry& g) {
    const Layout& layout = app.layout;
    // The master setting maps onto the slider as a fraction of 100. For example, 80 sits at 0.8.
    const float v = static_cast<float>(app.settings.master) / MASTER_UNITS;
    const SliderResult r = h_slider(f.ui, f.painter, text_id("master"), g.master, layout.scale, v,
                                    f.input_allowed, AMBER);
    std::optional<float> value;
    if (r.double_clicked) {
        // A double click resets to MASTER_DEFAULT, 80 / 100 = 0.8 of the slider.
        value = static_cast<float>(MASTER_DEFAULT) / MASTER_UNITS;
    } else if (r.changed) {
        value = r.value;
    }
    if (value) {
        const std::uint8_t master = slider_units(*value, MASTER_UNITS, 255);
        if (master != app.settings.master) {
            app.settings.master = master;
            // Master volume is an app setting, not part of the song: a change is persisted at once
            // and takes no undo step.
            app.persist_settings();
        }
    }
    if (r.hovered) {
        app.hint = r.changed ? fill_text("Master volume: {}%", app.settings.master)
                             : std::string("Master volume of the app. Double-click: 80%.");
    }
    value_box(app, f.painter, g.master_box, app.settings.master);
}

void draw_meter(App& app, ScreenFrame& f, const TransportGeometry& g) {
    const Layout& layout = app.layout;
    // Each channel's bar is drawn first: background and outline, then its amber and red parts from
    // meter_fill over them.
    for (std::size_t ch = 0; ch < 2; ++ch) {
        const Rect bar = g.meter_bars[ch];
        fill_rect(f.painter, bar, layout.u(2), GAUGE_FILL);
        stroke_rect(f.painter, bar, layout.u(2), 1.0f, OUTLINE);
        const MeterFill fill = meter_fill(bar, app.meter[ch]);
        if (fill.amber) fill_rect(f.painter, *fill.amber, 0.0f, AMBER);
        if (fill.red) fill_rect(f.painter, *fill.red, 0.0f, ALERT_RED);
    }
    // The whole meter area, gaps included, senses the hover for one shared hint.
    if (widget_response(f.ui, text_id("meter"), g.meter, f.input_allowed).hovered) {
        app.hint = "Output level, left and right. The red end shows a level that is too high.";
    }
}

}  // namespace

void draw_transport(App& app, ScreenFrame& f) {
    // The geometry is computed again from the layout every frame, so a resize takes effect at
    // once.
    const TransportGeometry g = transport_geometry(app.layout);
    const Painter& painter = f.painter;
    // Each label starts at the left edge of the first control of its group.
    group_label(app, painter, "TRANSPORT", g.play.min_x, g.label_y);
    group_label(app, painter, "PLAY MODE", g.mode_section.min_x, g.label_y);
    group_label(app, painter, "COUNT-IN", g.count[0].min_x, g.label_y);
    group_label(app, painter, "TEMPO", g.tempo_down.min_x, g.label_y);
    group_label(app, painter, "SWING", g.swing.min_x, g.label_y);
    group_label(app, painter, "MASTER VOLUME", g.master.min_x, g.label_y);

    draw_play_key(app, f, g);
    draw_keys(app, f, g);
    // Whether tempo text is held decides between the open editor and the plain display for this
    // frame.
    if (app.tempo_text) {
        draw_tempo_editor(app, f, g);
    } else {
        draw_tempo_display(app, f, g);
    }
    draw_swing(app, f, g);
    draw_master(app, f, g);
    draw_meter(app, f, g);

    // The compile-time check ties the array's size to the enum, so adding a TestRect key without
    // growing test_rects fails to build.
    static_assert(std::tuple_size_v<decltype(app.test_rects)> == TEST_RECT_COUNT);
    app.test_rects[TEST_RECT_PLAY] = g.play;
    app.test_rects[TEST_RECT_LOOP_SECTION] = g.mode_section;
    app.test_rects[TEST_RECT_COUNT_OFF] = g.count[0];
    app.test_rects[TEST_RECT_TEMPO] = g.tempo_field;
    app.test_rects[TEST_RECT_TEMPO_UP] = g.tempo_up;
}
