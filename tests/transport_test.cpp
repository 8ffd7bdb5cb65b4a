#include "app/screen/transport.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <limits>

#include "app_harness.h"
#include "ui/layout.h"
#include "ui/widgets.h"

namespace {

// ---- Geometry -------------------------------------------------------------------------------

TEST(TransportGeometry, At1366x680) {
    const Layout layout = Layout::compute(1366.0f, 680.0f, 5);
    const TransportGeometry g = transport_geometry(layout);
    EXPECT_EQ(g.label_y, 57.0f);
    EXPECT_EQ(g.key_top, 68.0f);
    EXPECT_EQ(g.key_bottom, 100.0f);
    const auto span = [](Rect r) { return std::pair{r.min_x, r.max_x}; };
    using P = std::pair<float, float>;
    EXPECT_EQ(span(g.play), P(16, 120));
    EXPECT_EQ(span(g.mode_section), P(140, 240));
    EXPECT_EQ(span(g.mode_song), P(244, 344));
    EXPECT_EQ(span(g.count[0]), P(364, 416));
    EXPECT_EQ(span(g.count[1]), P(420, 472));
    EXPECT_EQ(span(g.count[2]), P(476, 528));
    EXPECT_EQ(span(g.tempo_down), P(548, 576));
    EXPECT_EQ(span(g.tempo_field), P(580, 632));
    EXPECT_EQ(g.bpm_x, 636.0f);
    EXPECT_EQ(span(g.tempo_up), P(666, 694));
    EXPECT_EQ(span(g.tap), P(698, 746));
    // The swing group follows the tap key after the same u(20) gap as every group before.
    EXPECT_EQ(g.swing, (Rect{766, 73, 876, 95}));
    EXPECT_EQ(g.swing_box, (Rect{880, 72, 926, 96}));
    EXPECT_EQ(span(g.master), P(1100, 1220));
    EXPECT_EQ(g.master_box, (Rect{1224, 72, 1270, 96}));
    EXPECT_EQ(g.meter, (Rect{1278, 68, 1350, 100}));
    EXPECT_EQ(g.meter_bars[0], (Rect{1278, 77, 1350, 83}));
    EXPECT_EQ(g.meter_bars[1], (Rect{1278, 86, 1350, 92}));
}

// The groups stand u(20) apart at every scale and the keys of a group u(4); nothing
// overlaps at the smallest size that keeps the band's design (956 wide, scale 0.7).
TEST(TransportGeometry, GroupsKeepTheirGapsAndDoNotOverlap) {
    for (const auto& [w, h] : {std::pair{1366.0f, 680.0f},
                               {1024.0f, 640.0f},
                               {1366.0f, 768.0f},
                               {2732.0f, 1360.0f},
                               {956.0f, 600.0f}}) {
        const Layout l = Layout::compute(w, h, 8);
        const TransportGeometry g = transport_geometry(l);
        SCOPED_TRACE(w);
        EXPECT_EQ(g.mode_section.min_x - g.play.max_x, l.u(20));
        EXPECT_EQ(g.count[0].min_x - g.mode_song.max_x, l.u(20));
        EXPECT_EQ(g.tempo_down.min_x - g.count[2].max_x, l.u(20));
        EXPECT_EQ(g.swing.min_x - g.tap.max_x, l.u(20));
        EXPECT_EQ(g.tap.min_x - g.tempo_up.max_x, l.u(4));
        EXPECT_LT(g.swing_box.max_x, g.master.min_x);
        EXPECT_EQ(g.meter.max_x, w - l.margin);
    }
}

TEST(TransportGeometry, TinyWindowsGiveFiniteRects) {
    for (float w : {1.0f, 2.0f, 37.0f, 400.0f}) {
        const Layout l = Layout::compute(w, w * 0.5f, 24);
        const TransportGeometry g = transport_geometry(l);
        for (const Rect& r : {g.play, g.tempo_field, g.swing, g.master, g.meter, g.meter_bars[1]}) {
            EXPECT_TRUE(std::isfinite(r.min_x) && std::isfinite(r.max_y));
            EXPECT_GE(r.width(), 1.0f);
            EXPECT_GE(r.height(), 1.0f);
        }
    }
}

TEST(PlayKey, IconAndLabelAreCentredTogether) {
    const Layout layout = Layout::compute(1366.0f, 680.0f, 5);
    const TransportGeometry g = transport_geometry(layout);
    const PlayKeyContent c = play_key_content(layout, g.play, g.key_centre_y, 30.0f);
    // gx = round(68 - (14 + 6 + 30) / 2) = 43; the icon box is 14 high from round(84 - 7).
    EXPECT_EQ(c.text_x, 43.0f + 20.0f);
    EXPECT_EQ(c.square, (Rect{46.0625f, 80.0625f, 53.9375f, 87.9375f}));
    EXPECT_EQ(c.triangle[1], (Point{43.0f + 13.5f * 14.0f / 16.0f, 84.0f}));
}

// ---- Tempo field typing ---------------------------------------------------------------------

TEST(TempoField, DigitsOnlyAndAtMostThree) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},     {"12a", "12"},        {"1234", "123"}, {"a1b2c3d4", "123"},
        {"-5", "5"},  {"\xef\xbc\x91", ""},  // a full-width digit is no ASCII digit
        {" 7 ", "7"},
    };
    for (const auto& [typed, kept] : cases) EXPECT_EQ(tempo_digits(typed), kept) << typed;
}

TEST(TempoField, WhatEachFrameDoes) {
    struct Case {
        bool escape, enter, lost_focus, pictures;
        TempoFieldStep step;
    };
    const Case cases[] = {
        {false, false, false, false, TempoFieldStep::Continue},
        {true, false, false, false, TempoFieldStep::Cancel},
        {true, true, true, false, TempoFieldStep::Cancel},  // Escape wins
        {false, true, false, false, TempoFieldStep::Commit},
        {false, true, false, true, TempoFieldStep::Commit},  // Enter commits in pictures too
        {false, false, true, false, TempoFieldStep::Commit},
        {false, false, true, true, TempoFieldStep::Continue},  // no focus loss in pictures
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tempo_field_step(c.escape, c.enter, c.lost_focus, c.pictures), c.step)
            << c.escape << c.enter << c.lost_focus << c.pictures;
    }
}

TEST(TempoField, CommittedTempoIsClamped) {
    const std::pair<const char*, std::optional<std::uint16_t>> cases[] = {
        {"", std::nullopt}, {"3", 40},    {"39", 40},   {"40", 40},  {"120", 120},
        {"240", 240},       {"241", 240}, {"999", 240}, {"000", 40}, {"99999999999999999999", 240},
    };
    for (const auto& [digits, tempo] : cases) EXPECT_EQ(committed_tempo(digits), tempo) << digits;
}

// ---- Slider values and the meter --------------------------------------------------------------

TEST(Meter, AmberToEightyEightPercentThenRed) {
    const Rect bar{1278, 77, 1350, 83};    // inner span 1279..1349, 70 wide
    MeterFill f = meter_fill(bar, 0.81f);  // sqrt 0.9: 63 pixels
    ASSERT_TRUE(f.amber && f.red);
    EXPECT_EQ(*f.amber, (Rect{1279, 78, 1279 + 0.88f * 70, 82}));
    EXPECT_FLOAT_EQ(f.red->min_x, 1279 + 0.88f * 70);
    EXPECT_FLOAT_EQ(f.red->max_x, 1279 + 63.0f);
    f = meter_fill(bar, 0.25f);
    ASSERT_TRUE(f.amber);
    EXPECT_FALSE(f.red);
    EXPECT_FLOAT_EQ(f.amber->max_x, 1279 + 35.0f);
    f = meter_fill(bar, 4.0f);  // past full: the whole inner width
    EXPECT_FLOAT_EQ(f.red->max_x, 1349.0f);
    for (float nothing : {0.0f, 0.0002f, -1.0f, std::nanf("")}) {
        f = meter_fill(bar, nothing);  // a filled length below one pixel draws no fill
        EXPECT_FALSE(f.amber || f.red) << nothing;
    }
    EXPECT_FALSE(meter_fill(Rect{10, 0, 10.5f, 6}, 1.0f).amber);  // a bar narrower than its frame
}

// ---- The band in headless frames --------------------------------------------------------------

// The App without an audio output (no dialog left open), in a 1366 x 680 window.
struct Transport : ::testing::Test {
    AppHarness h{HarnessOptions{.audio = false, .size = {1366.0f, 680.0f}}};
    App& app = *h.app;

    Transport() { app.dialogs.clear(); }

    void frame(std::vector<InputEvent> events = {}, double seconds = 1.0 / 60.0) {
        h.frame(std::move(events), seconds);
    }
    static InputEvent move_to(float x, float y) { return AppHarness::moved(Point{x, y}); }
    static InputEvent button(float x, float y, bool pressed,
                             PointerButton b = PointerButton::Primary) {
        return AppHarness::button(Point{x, y}, pressed, b);
    }
    static InputEvent key(Key k, bool pressed = true) {
        return AppHarness::key_event(k, {}, pressed);
    }
    static InputEvent text(std::string s) { return TextEvent{std::move(s)}; }
    static InputEvent wheel(float dy) { return WheelEvent{0.0f, dy}; }
    void click(Point p, PointerButton b = PointerButton::Primary) { h.click(p, b); }
    void double_click(Point p) {
        click(p);
        click(p);
    }

    TransportGeometry g() const { return transport_geometry(app.layout); }
    // A point on the slider's knob for a value 0..1.
    static Point knob(Rect slider, float value) {
        return {slider.min_x + 5.0f + (slider.width() - 10.0f) * value, slider.centre().y};
    }
    void open_tempo_field() {
        frame();
        click(g().tempo_field.centre());
        frame();  // the field asks for the focus
        frame();  // and has it
    }
};

TEST_F(Transport, TapTempoByTheKey) {
    frame();
    const std::uint16_t before = app.song.tempo;
    frame({key(Key::T)}, 0.4);
    EXPECT_EQ(app.song.tempo, before);  // the first tap only starts a measurement
    frame({key(Key::T, false)}, 0.0);
    frame({key(Key::T)}, 0.4);
    frame({key(Key::T, false)}, 0.0);
    frame({key(Key::T)}, 0.4);
    EXPECT_EQ(app.song.tempo, 150);  // two intervals of 0.4 s
    EXPECT_EQ(app.undo.size(), 1u);
    EXPECT_TRUE(app.dirty);
}

TEST_F(Transport, TapTempoByTheButton) {
    frame();
    const Point tap = g().tap.centre();
    frame({move_to(tap.x, tap.y)});
    EXPECT_EQ(app.hint, "Tap tempo: click 4 times in the beat. (T)");
    for (int i = 0; i < 4; ++i) {
        frame({button(tap.x, tap.y, true)}, 0.5 - 1.0 / 60.0);
        frame({button(tap.x, tap.y, false)}, 1.0 / 60.0);  // the click: one tap
    }
    EXPECT_EQ(app.song.tempo, 120);
    EXPECT_EQ(app.tap_times.size(), 4u);
}

TEST_F(Transport, KeysQueueTheirActions) {
    frame();
    click(g().mode_song.centre());
    EXPECT_EQ(app.play_mode, PlayMode::Song);
    click(g().count[2].centre());
    EXPECT_EQ(app.settings.count_in, 2);
    app.song.tempo = 235;
    const Point up = g().tempo_up.centre();
    frame({ModifiersEvent{MODS_SHIFT}, move_to(up.x, up.y), button(up.x, up.y, true)});
    frame({button(up.x, up.y, false)});
    EXPECT_EQ(app.song.tempo, 240);  // +10, clamped
    frame({ModifiersEvent{MODS_NONE}});
    click(g().tempo_down.centre());
    EXPECT_EQ(app.song.tempo, 239);
    // The tempo display: one step per frame under the wheel, whatever the amount.
    const Point field = g().tempo_field.centre();
    frame({move_to(field.x, field.y), wheel(-3.0f)});
    EXPECT_EQ(app.song.tempo, 238);
    EXPECT_EQ(app.test_rects[TEST_RECT_TEMPO], g().tempo_field);
    EXPECT_EQ(app.test_rects[TEST_RECT_TEMPO_UP], g().tempo_up);
}

TEST_F(Transport, PlayWithoutOutputAsksForOne) {
    frame();
    const Point play = g().play.centre();
    frame({move_to(play.x, play.y)});
    EXPECT_EQ(app.hint, "Play or stop. (Space)");
    click(play);
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(app.dialogs.back().kind, DialogKind::NoAudio);
}

TEST_F(Transport, NothingReactsWhileADialogIsOpen) {
    app.dialogs.push_back(Dialog::of(DialogKind::Help));
    frame();
    const std::uint8_t swing = app.song.swing;
    for (const Rect& r : {g().play, g().tap, g().swing, g().meter, g().tempo_field}) {
        frame({move_to(r.centre().x, r.centre().y), wheel(1.0f)});
        EXPECT_FALSE(app.hint.has_value());
        click(r.centre());
    }
    EXPECT_EQ(app.song.swing, swing);
    EXPECT_FALSE(app.tempo_text.has_value());
    EXPECT_TRUE(app.undo.empty());
}

TEST_F(Transport, TypingATempo) {
    struct Case {
        const char* typed;
        Key end;
        std::uint16_t tempo;
    };
    const Case cases[] = {
        {"3", Key::Enter, 40},    {"999", Key::Enter, 240},
        {"12a", Key::Enter, 40},  {"1234", Key::Enter, 123},  // the fourth character is refused
        {"77", Key::Escape, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        app.song.tempo = 120;
        app.undo.clear();
        open_tempo_field();
        ASSERT_EQ(app.tempo_text, "120");
        ASSERT_EQ(app.text_input_ids.size(), 1u);
        frame({text(c.typed)});
        frame({key(c.end)});
        frame({key(c.end, false)});
        EXPECT_EQ(app.song.tempo, c.tempo);
        EXPECT_FALSE(app.tempo_text.has_value());  // the field closed
        EXPECT_EQ(app.undo.size(), c.tempo == 120 ? 0u : 1u);
    }
}

TEST_F(Transport, TheOpenFieldKeepsShortcutsAwayAndCommitsOnFocusLoss) {
    open_tempo_field();
    EXPECT_EQ(app.hint, "Type a tempo from 40 to 240, then press Enter.");
    frame({text("9")});
    frame({key(Key::T)});  // a letter goes to the field (and is dropped), not to tap tempo
    frame({key(Key::T, false)});
    EXPECT_TRUE(app.tap_times.empty());
    EXPECT_EQ(app.tempo_text, "9");
    click(Point{700.0f, 400.0f});  // elsewhere
    EXPECT_FALSE(app.tempo_text.has_value());
    EXPECT_EQ(app.song.tempo, 40);
}

// A dialog that opens over the open field (here the close question, which has no text
// field of its own) takes the keyboard: the field commits what was typed as soon as the
// dialog shows, and the Enter that follows answers the dialog alone.
TEST_F(Transport, ADialogOnTopTakesTheKeysFromTheOpenField) {
    app.dirty = true;
    open_tempo_field();
    frame({text("90")});
    ASSERT_EQ(app.tempo_text, "90");
    h.close_request();
    ASSERT_EQ(app.dialogs.size(), 1u);
    ASSERT_EQ(app.dialogs.back().kind, DialogKind::UnsavedChanges);

    frame();  // the dialog shows: the field has lost the keyboard
    EXPECT_FALSE(app.tempo_text.has_value());
    EXPECT_EQ(app.song.tempo, 90);
    EXPECT_NE(app.text_edit.focused, static_cast<std::uint32_t>(tempo_field_id()));
    EXPECT_EQ(app.undo.size(), 1u);

    frame({text("5")});  // typed into nothing: no field is open
    frame({key(Key::Enter)});
    frame({key(Key::Enter, false)});
    EXPECT_EQ(app.song.tempo, 90);
    EXPECT_EQ(app.undo.size(), 1u);
    ASSERT_FALSE(app.dialogs.empty());  // "Save" of the question asks for the song's name
    EXPECT_EQ(app.dialogs.back().kind, DialogKind::SaveSongAs);
}

// Nothing typed right after the click that opens the field is lost: the field opens in
// the frame asked for at once after the click, with the keyboard, and digits typed in
// the very frame after the click (or with the click's release) go into it.
TEST_F(Transport, DigitsTypedRightAfterTheClickAreKept) {
    frame();
    const Point field = g().tempo_field.centre();
    for (bool with_release : {false, true}) {
        SCOPED_TRACE(with_release);
        app.song.tempo = 120;
        frame({move_to(field.x, field.y), button(field.x, field.y, true)});
        if (with_release) {
            frame({button(field.x, field.y, false), text("150")});
        } else {
            frame({button(field.x, field.y, false)});
            EXPECT_EQ(h.last.repaint_after, 0.0);  // the field opens at once
            frame({text("150")});
        }
        frame();
        frame({key(Key::Enter)});
        frame({key(Key::Enter, false)});
        EXPECT_EQ(app.song.tempo, 150);
        EXPECT_FALSE(app.tempo_text.has_value());
    }
}

TEST_F(Transport, CommittingTheSameTempoTakesNoUndoStep) {
    open_tempo_field();
    frame({key(Key::Enter)});
    EXPECT_EQ(app.song.tempo, demo_song().tempo);
    EXPECT_TRUE(app.undo.empty());
    EXPECT_FALSE(app.dirty);
}

// One wheel notch moves the swing by one percent either way, each with one undo step, and
// a notch at either end does nothing and records nothing.
TEST_F(Transport, SwingWheelMovesOnePercentPerNotch) {
    frame();
    const Point p = g().swing.centre();
    for (int s = MIN_SWING; s <= MAX_SWING; ++s) {
        for (float dir : {1.0f, -1.0f}) {
            app.song.swing = static_cast<std::uint8_t>(s);
            app.undo.clear();
            frame({move_to(p.x, p.y), wheel(dir)});
            const int want = std::clamp(s + static_cast<int>(dir), int{MIN_SWING}, int{MAX_SWING});
            EXPECT_EQ(app.song.swing, want) << s << " " << dir;
            EXPECT_EQ(app.undo.size(), want == s ? 0u : 1u) << s << " " << dir;
        }
    }
    EXPECT_EQ(app.hint, "Swing: 74%");  // the last notch: down from 75
}

TEST_F(Transport, SwingDoubleClickIsOneUndoStep) {
    frame();
    for (float where : {0.4f, 0.9f}) {  // on the knob, and on the track far from it
        app.song.swing = 60;
        app.undo.clear();
        double_click(Point{g().swing.min_x + 5.0f + 100.0f * where, g().swing.centre().y});
        EXPECT_EQ(app.song.swing, 50);
        ASSERT_EQ(app.undo.size(), 1u) << where;
        EXPECT_EQ(app.undo.back().song.swing, 60);
        frame();
        frame({}, 0.5);  // past the double-click time
    }
}

// A quick second click far from the first on the same slider is a new press, not half of
// a double click: it moves the knob at once.
TEST_F(Transport, AQuickSecondClickElsewhereOnASliderMovesIt) {
    frame();
    app.song.swing = 50;
    const Rect s = g().swing;
    click(knob(s, 0.2f));
    EXPECT_EQ(app.song.swing, 55);
    click(knob(s, 1.0f));  // 2/60 s later, 80 points to the right
    EXPECT_EQ(app.song.swing, 75);
    EXPECT_EQ(app.undo.size(), 2u);
}

TEST_F(Transport, SwingDragIsOneUndoStepAndOnlyThePrimaryButtonDrags) {
    frame();
    app.song.swing = 50;
    const Rect s = g().swing;
    const float y = s.centre().y;
    frame({move_to(s.min_x + 5, y), button(s.min_x + 5, y, true)});
    for (float x : {s.min_x + 30, s.min_x + 60, s.max_x + 40}) frame({move_to(x, y)});
    frame({button(s.max_x + 40, y, false)});
    EXPECT_EQ(app.song.swing, 75);
    EXPECT_EQ(app.undo.size(), 1u);

    for (PointerButton b : {PointerButton::Secondary, PointerButton::Middle}) {
        frame({move_to(s.min_x + 50, y), button(s.min_x + 50, y, true, b)});
        frame({move_to(s.min_x, y)});
        frame({button(s.min_x, y, false, b)});
    }
    EXPECT_EQ(app.song.swing, 75);
    EXPECT_EQ(app.undo.size(), 1u);
}

// Taken on its knob a slider keeps its value; a double click there writes the settings
// file once, with the default master volume, and takes no undo step.
TEST_F(Transport, MasterDoubleClickWritesTheSettingsOnce) {
    std::filesystem::remove(app.settings_path);
    app.settings.master = 50;
    frame();
    const Point k = knob(g().master, 0.5f);
    click(Point{k.x + 3.0f, k.y});  // off the knob's centre, still on the knob
    EXPECT_EQ(app.settings.master, 50);
    EXPECT_FALSE(std::filesystem::exists(app.settings_path));
    click(Point{k.x + 3.0f, k.y});
    EXPECT_EQ(app.settings.master, 80);
    EXPECT_TRUE(std::filesystem::exists(app.settings_path));
    EXPECT_TRUE(app.undo.empty());
    EXPECT_FALSE(app.dirty);
    EXPECT_EQ(load_settings(app.settings_path).master, 80);
}

TEST_F(Transport, MeterHint) {
    frame();
    const Point m = g().meter.centre();
    frame({move_to(m.x, m.y)});
    EXPECT_EQ(app.hint,
              "Output level, left and right. The red end shows a level that is too high.");
}

TEST_F(Transport, AnyWindowSizeDownToOnePixel) {
    for (WindowSize s : {WindowSize{1, 1}, WindowSize{2, 3}, WindowSize{40, 20},
                         WindowSize{300, 200}, WindowSize{5000, 90}}) {
        h.size = s;
        app.tempo_text = "12";
        app.tempo_focus = true;
        app.meter = {1.0f, std::nanf("")};
        for (float x : {0.0f, 0.5f, s.width - 1}) {
            frame({move_to(x, 0.5f), wheel(1.0f)});
            click(Point{x, s.height * 0.5f});
        }
        // The toolkit keeps its panel at least 32 pixels wide and high.
        EXPECT_EQ(app.layout.width, std::max(std::round(s.width), 32.0f));
        EXPECT_FALSE(app.tempo_text.has_value() && app.tempo_text->size() > 3);
    }
}

}  // namespace
