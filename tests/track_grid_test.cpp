/*
 * Tests the track grid screen at two levels. Pure functions give the look of a cell, header box or
 * label, the geometry of cells and controls from a Layout, and the conversion of slider values and
 * presses into volumes and step values; these are checked against tables of expected colours and
 * coordinates. The GridScreen fixture runs whole App frames through AppHarness, with the test
 * holding the engine's end of the command ring. Each press or click queues input events for a
 * frame, and drain pops every command the app sent, so a test can check both the song and what
 * reached the engine. Undo depth, the dirty flag and the hint are read from App after the frames.
 */
#include "app/screen/track_grid.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <limits>

#include "app/app.h"
#include "app_harness.h"
#include "ui/icon_sheet.h"
#include "ui/layout.h"
#include "ui/theme.h"
#include "window/frame_driver.h"

// ---- Cell looks ------------------------------------------------------------------------

TEST(CellStyle, EveryCaseOfTheTable) {
    struct Case {
        StepValue v;
        bool playhead, silent, beat, hovered;
        std::uint32_t fill, stroke;
        bool highlight;
        IconShade shade;
        bool ring;
        std::uint32_t ring_colour = 0;
        float ring_width = 0.0f;
        float glow = 0.0f;
    };
    using enum StepValue;
    // g is the glow the caller passes in. An accent ring glows 1.6 g, a hit ring g, and a silent
    // track's ring not at all. A silent hit under the playhead takes the playhead's fill and
    // stroke but keeps the silent ring.
    const float g = 3.0f;
    const Case cases[] = {
        // Empty: beat start, hovered, playhead; silence changes nothing.
        {NoHit, false, false, true, false, 0x252529, 0x0c0c0e, true, IconShade::Dim40, false},
        {NoHit, false, true, false, false, 0x1b1b1e, 0x0c0c0e, true, IconShade::Dim40, false},
        {NoHit, false, false, false, true, 0x1b1b1e, 0x6a6b75, true, IconShade::Dim40, false},
        {NoHit, true, false, true, true, 0x3a3b42, 0xb9bac4, false, IconShade::Dim68, false},
        {NoHit, true, true, false, false, 0x3a3b42, 0xb9bac4, false, IconShade::Dim68, false},
        // Sounding hits and accents, with and without the playhead; hover changes nothing.
        {Hit, false, false, true, true, 0x2b2516, 0x6b4d16, false, IconShade::Normal, true,
         0xe9a93b, 1.9f, g},
        {Accent, false, false, false, false, 0x3d3117, 0xe9a93b, false, IconShade::Normal, true,
         0xffd98f, 3.0f, 1.6f * g},
        {Hit, true, false, false, false, 0x5a4a25, 0xffe2a6, false, IconShade::Normal, true,
         0xffffff, 2.4f, g},
        {Accent, true, false, true, false, 0x5a4a25, 0xffe2a6, false, IconShade::Normal, true,
         0xffffff, 2.4f, g},
        // Silent tracks.
        {Hit, false, true, false, true, 0x232226, 0x34322e, false, IconShade::Dim68, true, 0x7d7058,
         1.9f, 0.0f},
        {Accent, false, true, true, false, 0x232226, 0x34322e, false, IconShade::Dim68, true,
         0x7d7058, 1.9f, 0.0f},
        {Hit, true, true, false, false, 0x3a3b42, 0xb9bac4, false, IconShade::Dim68, true, 0x7d7058,
         1.9f, 0.0f},
    };
    // Each row also shows that an empty cell has the highlight only away from the playhead, and
    // that hover changes only an empty cell's stroke.
    for (const Case& c : cases) {
        const CellStyle s = cell_style(c.v, c.playhead, c.silent, c.beat, c.hovered, g);
        SCOPED_TRACE(testing::Message()
                     << int(c.v) << c.playhead << c.silent << c.beat << c.hovered);
        EXPECT_EQ(hex_rgb(s.fill), c.fill);
        EXPECT_EQ(hex_rgb(s.stroke), c.stroke);
        EXPECT_EQ(s.highlight, c.highlight);
        EXPECT_EQ(s.shade, c.shade);
        EXPECT_EQ(s.ring.on, c.ring);
        if (c.ring) {
            EXPECT_EQ(hex_rgb(s.ring.colour), c.ring_colour);
            EXPECT_FLOAT_EQ(s.ring.width, c.ring_width);
            EXPECT_FLOAT_EQ(s.ring.glow, c.glow);
        }
        // Only an accent has a corner mark, and it is dimmed on a silent track.
        EXPECT_EQ(s.corner_mark.has_value(), c.v == Accent);
        if (c.v == Accent) {
            EXPECT_EQ(hex_rgb(*s.corner_mark), c.silent ? 0x7d7058u : 0xf4bd5au);
        }
    }
}

// ---- Geometry ----------------------------------------------------------------------------

TEST(GridGeometry, CellsAt1366x768) {
    // With these arguments cells are 51 wide and 45 tall, which the sums below use.
    const Layout l = Layout::compute(1366.0f, 768.0f, 8);
    // Steps start after the controls column; beats are 12 apart, steps 4.
    EXPECT_EQ(l.step_rect(0, 0), (Rect{450.0f, 222.0f, 501.0f, 267.0f}));
    // Four cells of 51 and three gaps of 4, then the 12 between beats: 450 + 204 + 12 + 12 = 678.
    EXPECT_EQ(l.step_rect(0, 4).min_x, 450.0f + 4 * 51 + 3 * 4 + 12);
    // Rows 0 to 2 and the gaps after them, two of 4 and one of 10, put row 3 at 222 + 135 + 8 + 10
    // = 375.
    EXPECT_EQ(l.step_rect(3, 0).min_y, 222.0f + 3 * 45 + 2 * 4 + 10);
    // The last cell of the last row ends at 1350.
    EXPECT_EQ(l.step_rect(9, 15).max_x, 1350.0f);
}

TEST(GridGeometry, HitTestingFindsTheCellEdgesIncludedAndNothingBetween) {
    for (const auto& [w, h] :
         {std::pair{1366.0f, 768.0f}, std::pair{1024.0f, 640.0f}, std::pair{2560.0f, 1440.0f}}) {
        const Layout l = Layout::compute(w, h, 8);
        for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
            for (std::size_t k = 0; k < STEP_COUNT; ++k) {
                const Rect r = l.step_rect(t, k);
                const GridCell want{t, k};
                EXPECT_EQ(grid_cell_at(l, r.centre()), want);
                // Both corners of a cell count as inside it; one pixel past its right or bottom
                // edge falls in a gap and finds no cell.
                EXPECT_EQ(grid_cell_at(l, {r.min_x, r.min_y}), want);
                EXPECT_EQ(grid_cell_at(l, {r.max_x, r.max_y}), want);
                EXPECT_EQ(grid_cell_at(l, {r.max_x + 1.0f, r.centre().y}), std::nullopt);
                EXPECT_EQ(grid_cell_at(l, {r.centre().x, r.max_y + 1.0f}), std::nullopt);
            }
        }
        // The control column left of the steps and the header above the rows hold no cell.
        EXPECT_EQ(grid_cell_at(l, {l.margin, l.rows_top + 1.0f}), std::nullopt);  // a control
        EXPECT_EQ(grid_cell_at(l, {500.0f, l.header_top + 2.0f}), std::nullopt);  // header
    }
}

TEST(GridGeometry, NoCellInALayoutWithoutRoom) {
    // In a 1x1 window cells get no positive width, and then no point finds a cell.
    const Layout l = Layout::compute(1.0f, 1.0f, 1);
    EXPECT_LE(l.cell_width, 0.0f);
    for (float x = -50.0f; x < 50.0f; x += 0.5f)
        EXPECT_EQ(grid_cell_at(l, {x, l.rows_top + 2.0f}), std::nullopt);
}

TEST(GridGeometry, HeaderBeatBoxesAndTheCountInOutline) {
    const Layout l = Layout::compute(1366.0f, 768.0f, 8);
    // header_beat_rect(l, 1) covers steps 4..7 of beat 1, within the header band from 202 to 218.
    EXPECT_EQ(header_beat_rect(l, 1),
              (Rect{l.step_left(4), 202.0f, l.step_left(7) + 51.0f, 218.0f}));
    // count_in_outline(l, 2) surrounds beat 2, steps 8..11, with 4 pixels to spare, from the
    // header down past row 9.
    const Rect outline = count_in_outline(l, 2);
    EXPECT_EQ(outline.min_x, l.step_left(8) - 4.0f);
    EXPECT_EQ(outline.max_x, l.step_left(11) + 51.0f + 4.0f);
    EXPECT_EQ(outline.min_y, 202.0f - 4.0f);
    EXPECT_EQ(outline.max_y, l.row_top(9) + l.row_height + 4.0f);
    // Ten rows of 45, six gaps of 4 and three of 10 below the first row's top at 222, plus the
    // 4-pixel margin.
    EXPECT_EQ(outline.max_y, 222.0f + 450.0f + 24.0f + 30.0f + 4.0f);
}

TEST(GridGeometry, ControlsAccentMarkAndChevron) {
    // A shorter window, with 5 as the third argument.
    const Layout l = Layout::compute(1366.0f, 680.0f, 5);
    const Rect band = volume_band(l, 0);
    const Rect vol = Layout::track_control_rect(l, 0, 4);
    // The volume band is 22 tall, centred on the control at index 4 and rounded to a whole pixel.
    EXPECT_EQ(band.height(), 22.0f);
    EXPECT_EQ(band.min_y, std::round((vol.min_y + vol.max_y) / 2.0f - 11.0f));
    EXPECT_EQ(band.max_x, 434.0f);
    const Rect cell = l.step_rect(0, 0);
    // The accent mark keeps 1 pixel inside the cell's top-right corner: its first point lies 12
    // back from the corner, its second 2 back (radius round(1.5)), and its fourth 12 down.
    const auto mark = accent_mark(l.scale, cell);
    EXPECT_EQ(mark[0], (Point{cell.max_x - 1.0f - 12.0f, cell.min_y + 1.0f}));
    EXPECT_EQ(mark[1], (Point{cell.max_x - 1.0f - 2.0f, cell.min_y + 1.0f}));  // r = round(1.5)
    EXPECT_EQ(mark[3], (Point{cell.max_x - 1.0f, cell.min_y + 13.0f}));
    const Rect sound = Layout::track_control_rect(l, 0, 1);
    // The chevron sits inside the sound control's right edge, with its first point 15 and its
    // second 12 to the left.
    const auto chevron = sound_chevron(l, sound);
    EXPECT_EQ(chevron[1].x, sound.max_x - 12.0f);
    EXPECT_EQ(chevron[0].x, sound.max_x - 15.0f);
}

// ---- Header labels -------------------------------------------------------------------------

TEST(GridHeader, StepLabels) {
    // Step 6 with the flag set is filled and has dark text. Without the flag, step 4 gets MonoBold
    // and bright text and step 5 plain Mono and dim text, neither of them filled.
    EXPECT_EQ(hex_rgb(*step_label_look(6, true).fill), 0xe9a93bu);
    EXPECT_EQ(step_label_look(6, true).style, FontStyle::MonoBold);
    EXPECT_EQ(hex_rgb(step_label_look(6, true).text), 0x17181bu);
    EXPECT_FALSE(step_label_look(4, false).fill);
    EXPECT_EQ(step_label_look(4, false).style, FontStyle::MonoBold);
    EXPECT_EQ(hex_rgb(step_label_look(4, false).text), 0xe7e8ecu);
    EXPECT_EQ(step_label_look(5, false).style, FontStyle::Mono);
    EXPECT_EQ(hex_rgb(step_label_look(5, false).text), 0x767882u);
}

TEST(GridHeader, CountInBoxes) {
    // Clicks 0..3 of a bar: box b is passed, current or to come.
    struct Case {
        std::size_t box;
        std::uint64_t done;
        std::uint32_t fill;
    };
    const Case cases[] = {{0, 0, 0xf4bd5a}, {0, 2, 0x4a3a18}, {1, 2, 0x4a3a18}, {2, 2, 0xe9a93b},
                          {3, 2, 0x1b1b1e}, {1, 0, 0x1b1b1e}, {3, 7, 0xe9a93b}, {0, 4, 0xf4bd5a}};
    // The box is compared with done within a bar of four: done 7 makes box 3 current, and done 4
    // repeats done 0, where box 0 takes a fill of its own.
    for (const Case& c : cases)
        EXPECT_EQ(hex_rgb(count_in_box_look(c.box, c.done).fill), c.fill) << c.box << " " << c.done;
    // The box for the first click gets a white stroke, and a box still to come keeps dim text.
    EXPECT_EQ(hex_rgb(count_in_box_look(0, 0).stroke), 0xffffffu);
    EXPECT_EQ(hex_rgb(count_in_box_look(3, 1).text), 0x767882u);
}

TEST(GridHeader, CountInLabelsAndHint) {
    // With four clicks the label is just the first beat. With eight it also names the bar,
    // switching at click 4 and staying on bar 2 past the end.
    EXPECT_EQ(count_in_first_label(2, 4), "1");
    EXPECT_EQ(count_in_first_label(0, 8), "1  \u00b7  bar 1 of 2");
    EXPECT_EQ(count_in_first_label(3, 8), "1  \u00b7  bar 1 of 2");
    EXPECT_EQ(count_in_first_label(4, 8), "1  \u00b7  bar 2 of 2");
    EXPECT_EQ(count_in_first_label(7, 8), "1  \u00b7  bar 2 of 2");
    EXPECT_EQ(count_in_first_label(12, 8), "1  \u00b7  bar 2 of 2");  // past the end
    // The hint counts total - done beats, so 4 - 2 = 2. It uses the singular for 1 and stops at 0
    // when done passes total.
    EXPECT_EQ(count_in_hint(2, 4), "Count-in: 2 beats to the first step.");
    EXPECT_EQ(count_in_hint(3, 4), "Count-in: 1 beat to the first step.");
    EXPECT_EQ(count_in_hint(7, 8), "Count-in: 1 beat to the first step.");
    EXPECT_EQ(count_in_hint(9, 8), "Count-in: 0 beats to the first step.");  // no underflow
}

TEST(GridControls, VolumeFromSliderClampsFirst) {
    // volume_from_slider maps 0..1 to 0..100 after clamping and rounds halves away from zero; only
    // NaN gives no volume.
    EXPECT_EQ(volume_from_slider(0.8f), 80);
    EXPECT_EQ(volume_from_slider(0.625f), 63);  // halves away from zero
    EXPECT_EQ(volume_from_slider(-3.0f), 0);
    EXPECT_EQ(volume_from_slider(7.0f), 100);
    EXPECT_EQ(volume_from_slider(INFINITY), 100);
    EXPECT_EQ(volume_from_slider(-INFINITY), 0);
    EXPECT_EQ(volume_from_slider(NAN), std::nullopt);
}

TEST(StepEdits, PressedValue) {
    using enum StepValue;
    // Without the accent flag, a press switches between empty and a hit and clears an accent. With
    // the flag, empty and a hit become an accent and an accent goes back to a hit.
    EXPECT_EQ(pressed_value(NoHit, false), Hit);
    EXPECT_EQ(pressed_value(Hit, false), NoHit);
    EXPECT_EQ(pressed_value(Accent, false), NoHit);
    EXPECT_EQ(pressed_value(NoHit, true), Accent);
    EXPECT_EQ(pressed_value(Hit, true), Accent);
    EXPECT_EQ(pressed_value(Accent, true), Hit);
}

// ---- The grid in headless frames, with the test in the engine's place --------------------

namespace {

struct GridScreen : ::testing::Test {
    AppHarness h;  // the demo song with its second section selected
    App& app = *h.app;
    FrameDriver& driver = h.driver;
    WindowSize& size = h.size;
    // The consumer end of the engine command ring, read by the test as the engine would read it.
    CommandConsumer engine_side;

    GridScreen() {
        // The app gets an output on fresh rings, and the first frame's commands are drained so
        // that every test starts with an empty queue.
        EngineRings rings = make_engine_rings();
        engine_side = std::move(rings.engine_commands);
        app.output = test_audio_output(rings);
        frame();
        drain();
    }

    // Each call runs one whole app frame with the given events.
    void frame(std::vector<InputEvent> events = {}) { h.frame(std::move(events)); }

    std::vector<EngineCommand> drain() {
        std::vector<EngineCommand> out;
        EngineCommand c;
        while (engine_side.pop(c)) {
            delete c.box;  // the engine would hand it back to be released
            // Nulled so that the copy pushed into out holds no pointer to the freed box.
            c.box = nullptr;
            out.push_back(c);
        }
        return out;
    }

    // Keeps the commands of one kind in the order they were sent.
    static std::vector<EngineCommand> of_kind(const std::vector<EngineCommand>& cs,
                                              EngineCommandKind kind) {
        std::vector<EngineCommand> out;
        for (const EngineCommand& c : cs)
            if (c.kind == kind) out.push_back(c);
        return out;
    }

    // Tests point at cell and control centres, so hit testing never lands on an edge.
    Point cell(std::size_t t, std::size_t k) const { return app.layout.step_rect(t, k).centre(); }
    Point control(std::size_t t, std::size_t c) const {
        return Layout::track_control_rect(app.layout, t, c).centre();
    }
    // Returns a reference, so tests can both set and read steps; section 1 is the selected one
    // here.
    StepValue& step(std::size_t section, std::size_t t, std::size_t k) {
        return app.song.sections[section].steps[t][k];
    }

    static InputEvent move_to(Point p) { return AppHarness::moved(p); }
    static InputEvent button(Point p, bool pressed, PointerButton b = PointerButton::Primary,
                             Modifiers mods = {}) {
        return AppHarness::button(p, pressed, b, mods);
    }
    // Modifiers, if any, go ahead of the move and the button so that the press sees them; all of
    // them arrive in one frame.
    void press(Point p, PointerButton b = PointerButton::Primary, Modifiers mods = {}) {
        std::vector<InputEvent> events;
        if (mods.any()) events.emplace_back(ModifiersEvent{mods});
        events.push_back(move_to(p));
        events.push_back(button(p, true, b, mods));
        frame(std::move(events));
    }
    // The release comes alone in the next frame, at the same place.
    void release(Point p, PointerButton b = PointerButton::Primary) {
        frame({button(p, false, b)});
    }
    // A press frame and a release frame; if modifiers were held, a third frame clears them so that
    // later clicks are plain.
    void click(Point p, PointerButton b = PointerButton::Primary, Modifiers mods = {}) {
        press(p, b, mods);
        release(p, b);
        if (mods.any()) frame({ModifiersEvent{Modifiers{}}});
    }

    // The first empty step of track t in the selected section.
    std::size_t empty_step(std::size_t t) {
        for (std::size_t k = 0; k < STEP_COUNT; ++k)
            if (step(app.selected, t, k) == StepValue::NoHit) return k;
        // If the track has no empty step, the test is marked failed and goes on with step 0.
        ADD_FAILURE() << "no empty step";
        return 0;
    }
};

}  // namespace

TEST_F(GridScreen, ClickOnAnEmptyCellWritesAHitAndAuditionsIt) {
    const std::size_t k = empty_step(8);
    // One click writes one hit, marks the song dirty and adds one undo step.
    click(cell(8, k));
    EXPECT_EQ(step(1, 8, k), StepValue::Hit);
    EXPECT_TRUE(app.dirty);
    EXPECT_EQ(app.undo.size(), 1u);
    const auto sent = drain();
    const auto auditions = of_kind(sent, EngineCommandKind::Audition);
    ASSERT_EQ(auditions.size(), 1u);
    EXPECT_EQ(auditions[0].track, 8u);
    // A plain click auditions with no accent and no force.
    EXPECT_EQ(auditions[0].accent, 0);
    EXPECT_EQ(auditions[0].force, 0);
    // The song reached the engine before the audition.
    ASSERT_FALSE(of_kind(sent, EngineCommandKind::SetSong).empty());
    // The first command in the queue must be SetSong.
    EXPECT_EQ(sent.front().kind, EngineCommandKind::SetSong);
}

TEST_F(GridScreen, ClickOnAHitClearsItWithoutSound) {
    // An accent is set first, so clearing it tests the case with the most sound; clearing sends no
    // audition.
    step(1, 0, 0) = StepValue::Accent;
    click(cell(0, 0));
    EXPECT_EQ(step(1, 0, 0), StepValue::NoHit);
    EXPECT_TRUE(of_kind(drain(), EngineCommandKind::Audition).empty());
}

TEST_F(GridScreen, RightClickAndShiftClickSetAccents) {
    const std::size_t k = empty_step(8);
    // A secondary click on an empty cell writes an accent and auditions it with accent set.
    click(cell(8, k), PointerButton::Secondary);
    EXPECT_EQ(step(1, 8, k), StepValue::Accent);
    auto auditions = of_kind(drain(), EngineCommandKind::Audition);
    ASSERT_EQ(auditions.size(), 1u);
    EXPECT_NE(auditions[0].accent, 0);

    // A shift-click turns that accent back into a hit, heard without accent.
    click(cell(8, k), PointerButton::Primary, Modifiers{.shift = true});
    EXPECT_EQ(step(1, 8, k), StepValue::Hit);  // an accent goes back to a hit
    auditions = of_kind(drain(), EngineCommandKind::Audition);
    ASSERT_EQ(auditions.size(), 1u);
    EXPECT_EQ(auditions[0].accent, 0);
}

TEST_F(GridScreen, NoAuditionWhilePlayingOrInAFixedDisplay) {
    // With a fixed playing display the cell is still written, but nothing is auditioned.
    app.display = DisplayState::fixed_playing(1, 0, 3, {});
    const std::size_t k = empty_step(8);
    click(cell(8, k));
    EXPECT_EQ(step(1, 8, k), StepValue::Hit);
    EXPECT_TRUE(of_kind(drain(), EngineCommandKind::Audition).empty());
}

TEST_F(GridScreen, AStrokeIsOneUndoStepAndMarksEveryWriteDirty) {
    const Song before = app.song;
    // Track 8 is emptied first so that every painted cell becomes a hit.
    for (std::size_t k = 0; k < STEP_COUNT; ++k) step(1, 8, k) = StepValue::NoHit;
    const Song cleared = app.song;
    press(cell(8, 0));
    // The press starts a stroke.
    EXPECT_TRUE(app.drag_paint.painting);
    // Saved in the middle of the stroke: the later cells must mark the song again.
    app.dirty = false;
    for (std::size_t k = 1; k < 6; ++k) frame({move_to(cell(8, k))});
    // Each later cell written marks the song dirty again.
    EXPECT_TRUE(app.dirty);
    // Into another row: nothing is painted there.
    const StepValue other = step(1, 9, 5);
    frame({move_to(cell(9, 5))});
    EXPECT_EQ(step(1, 9, 5), other);
    // Releasing ends the stroke: cells 0..5 were painted and cell 6 was not.
    release(cell(9, 5));
    EXPECT_FALSE(app.drag_paint.painting);
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(step(1, 8, k), StepValue::Hit) << k;
    EXPECT_EQ(step(1, 8, 6), StepValue::NoHit);
    // The whole stroke is one undo step.
    ASSERT_EQ(app.undo.size(), 1u);

    // Undo returns to the cleared state from before the stroke.
    app.dispatch(Action::of(ActionKind::Undo));
    EXPECT_TRUE(sections_equal(app.song.sections, cleared.sections));
    EXPECT_TRUE(app.dirty);  // undo leaves the song changed
    (void)before;
}

TEST_F(GridScreen, PaintingStopsWithTheButton) {
    for (std::size_t k = 0; k < STEP_COUNT; ++k) step(1, 8, k) = StepValue::NoHit;
    // After a click, moving into the next cell without the button only hovers it. The cell stays
    // empty and the hint names step 2, the 1-based number for k = 1.
    click(cell(8, 0));
    frame({move_to(cell(8, 1))});  // no button held: hover only
    EXPECT_EQ(step(1, 8, 1), StepValue::NoHit);
    EXPECT_EQ(app.hint,
              "Tom, step 2: click for a hit, right-click for an accent, drag to set "
              "many steps.");
}

TEST_F(GridScreen, AStrokeStaysInTheSectionWhereItStarted) {
    // Song play moves the selection with the playhead while the button is held.
    app.play_mode = PlayMode::Song;
    app.playing = true;
    // The status reports section 1 playing, which the next frame makes the selection.
    app.output->status->set_play_position(PlayPosition::at_step(1, 0, 0));
    frame();
    for (std::size_t s : {1u, 2u})
        for (std::size_t k = 0; k < STEP_COUNT; ++k) step(s, 8, k) = StepValue::NoHit;
    const Section next_before = app.song.sections[2];
    press(cell(8, 0));
    frame({move_to(cell(8, 1))});
    // The play position moves to section 2 in the middle of the stroke, and the next frame moves
    // the selection there.
    app.output->status->set_play_position(PlayPosition::at_step(2, 0, 0));
    frame({move_to(cell(8, 2))});
    EXPECT_EQ(app.selected, 2u);
    frame({move_to(cell(8, 3))});
    release(cell(8, 3));
    // Section 2 was not painted, and the cells crossed after the selection changed were not
    // painted in section 1 either; only the first two cells took hits.
    EXPECT_EQ(app.song.sections[2].steps, next_before.steps);
    EXPECT_EQ(step(1, 8, 0), StepValue::Hit);
    EXPECT_EQ(step(1, 8, 1), StepValue::Hit);
    EXPECT_EQ(step(1, 8, 2), StepValue::NoHit);
    EXPECT_EQ(step(1, 8, 3), StepValue::NoHit);
}

// A slow frame can bring several presses and releases at once: each still lands where and
// when it happened (what one frame cannot take waits for the next).
TEST_F(GridScreen, ClicksAndAStrokeWithinOneSlowFrameLoseNothing) {
    for (std::size_t k = 0; k < STEP_COUNT; ++k) step(1, 8, k) = StepValue::NoHit;
    // One frame brings two full clicks, and the frame after it takes whatever the first could not.
    frame({move_to(cell(8, 2)), button(cell(8, 2), true), button(cell(8, 2), false),
           move_to(cell(8, 6)), button(cell(8, 6), true), button(cell(8, 6), false)});
    frame();
    EXPECT_EQ(step(1, 8, 2), StepValue::Hit);
    EXPECT_EQ(step(1, 8, 6), StepValue::Hit);
    // Each click is its own undo step.
    EXPECT_EQ(app.undo.size(), 2u);

    // A fast stroke: the press and the move to the next cell in one frame. The stroke
    // starts on the pressed cell.
    frame({move_to(cell(8, 9)), button(cell(8, 9), true), move_to(cell(8, 10))});
    // This frame gets the rest of the fast stroke's events, so cell 10 is painted within the
    // stroke.
    frame();
    frame({move_to(cell(8, 11))});
    release(cell(8, 11));
    for (std::size_t k : {9u, 10u, 11u}) EXPECT_EQ(step(1, 8, k), StepValue::Hit) << k;
    EXPECT_EQ(step(1, 8, 12), StepValue::NoHit);
    EXPECT_FALSE(app.drag_paint.painting);
    // No event is left waiting in the driver.
    EXPECT_EQ(driver.waiting_events(), 0u);
}

TEST_F(GridScreen, AVolumeDragIsOneUndoStep) {
    const Rect band = volume_band(app.layout, 1);
    // The press starts just inside the left end of track 1's volume band and drags 40 pixels right
    // over four frames.
    const Point start{band.min_x + 2.0f, band.centre().y};
    press(start);
    for (int i = 1; i <= 4; ++i) frame({move_to({start.x + 10.0f * i, start.y})});
    release({start.x + 40.0f, start.y});
    // A drag over several frames is still one undo step.
    EXPECT_EQ(app.undo.size(), 1u);
    EXPECT_TRUE(app.dirty);
    const std::uint8_t dragged = app.song.tracks[1].volume;
    EXPECT_NE(dragged, 80);
    app.dispatch(Action::of(ActionKind::Undo));
    // Undo brings back 80, track 1's volume before the drag.
    EXPECT_EQ(app.song.tracks[1].volume, 80);
}

TEST_F(GridScreen, ADoubleClickOnAVolumeSetsEightyInOneUndoStep) {
    app.song.tracks[3].volume = 30;
    const Rect band = volume_band(app.layout, 3);
    // Near the band's right end, the first click moves the volume and the second, a double click,
    // sets 80. Together they are one undo step, and undo restores 30.
    const Point at{band.min_x + band.width() * 0.9f, band.centre().y};
    click(at);
    click(at);  // the second click within the double-click time
    EXPECT_EQ(app.song.tracks[3].volume, 80);
    EXPECT_EQ(app.undo.size(), 1u);
    app.dispatch(Action::of(ActionKind::Undo));
    EXPECT_EQ(app.song.tracks[3].volume, 30);
}

TEST_F(GridScreen, EachWheelStepOverAVolumeIsOneUndoStepOfTwo) {
    const Point over = volume_band(app.layout, 2).centre();
    frame({move_to(over)});
    // One wheel notch up over the band adds 2, taking 80 to 82.
    frame({WheelEvent{0.0f, 1.0f}});
    EXPECT_EQ(app.song.tracks[2].volume, 82);
    frame({WheelEvent{0.0f, -3.0f}});  // one step per frame, whatever the movement
    EXPECT_EQ(app.song.tracks[2].volume, 80);
    // Each wheel frame is its own undo step.
    EXPECT_EQ(app.undo.size(), 2u);
    EXPECT_TRUE(app.dirty);
    EXPECT_EQ(app.hint, "Snare Roll volume: 80%");
}

TEST_F(GridScreen, MuteAndSoloMasksReachTheEngine) {
    // Control column 2 toggles mute; muting tracks 4 and 7 sends a mask with those two bits set.
    click(control(4, 2));
    click(control(7, 2));
    auto sent = drain();
    auto mutes = of_kind(sent, EngineCommandKind::SetMute);
    ASSERT_FALSE(mutes.empty());
    EXPECT_EQ(mutes.back().mask, (1u << 4) | (1u << 7));
    EXPECT_TRUE(app.track_silent(4));
    EXPECT_TRUE(app.undo.empty());  // mute and solo are outside the history
    EXPECT_TRUE(app.dirty);

    // Column 3 toggles solo. Soloing tracks 0 and 1 gives mask 3 and silences the tracks outside
    // it, such as track 2.
    click(control(0, 3));
    click(control(1, 3));
    sent = drain();
    const auto solos = of_kind(sent, EngineCommandKind::SetSolo);
    ASSERT_FALSE(solos.empty());
    EXPECT_EQ(solos.back().mask, 3u);
    EXPECT_TRUE(app.track_silent(2));
    EXPECT_FALSE(app.track_silent(1));

    click(control(4, 2));  // unmute
    mutes = of_kind(drain(), EngineCommandKind::SetMute);
    ASSERT_EQ(mutes.size(), 1u);
    // Unmuting track 4 sends exactly one SetMute, with only track 7's bit left.
    EXPECT_EQ(mutes[0].mask, 1u << 7);
}

TEST_F(GridScreen, NameButtonAuditionsAndFlashes) {
    app.song.tracks[3].mute = true;
    // Column 0 is the name button. It auditions its track even while the track is muted, and it
    // sets a flash time later than now.
    click(control(3, 0));
    const auto auditions = of_kind(drain(), EngineCommandKind::Audition);
    ASSERT_EQ(auditions.size(), 1u);
    EXPECT_EQ(auditions[0].track, 3u);
    EXPECT_NE(auditions[0].force, 0);  // heard although muted
    EXPECT_GT(app.flash_until[3], app.now);
}

// The playhead's column shows only while the playing section is the one on the grid.
TEST_F(GridScreen, ThePlayheadShowsOnlyOnTheSelectedSection) {
    const std::size_t k = 2;
    ASSERT_EQ(step(1, 9, k), StepValue::NoHit);  // the floor tom's cell: an empty one
    // Vertices of the empty playhead cell's fill in the column of step k.
    const auto playhead_vertices = [&] {
        // The column spans step k from row 0 through row 9, and the vertices inside it with the
        // empty playhead fill 0x3a3b42 are counted.
        const Rect column{app.layout.step_rect(0, k).min_x, app.layout.step_rect(0, k).min_y,
                          app.layout.step_rect(9, k).max_x, app.layout.step_rect(9, k).max_y};
        int n = 0;
        const ImDrawData* data = driver.draw_data();
        for (int l = 0; l < data->CmdListsCount; ++l)
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
                n += v.col == rgb(0x3a3b42) && column.contains(Point{v.pos.x, v.pos.y});
        return n;
    };
    // With section 1, the selected one, playing at step k the playhead shows; with section 3
    // playing it does not.
    app.display = DisplayState::fixed_playing(1, 0, k, {});
    frame();
    EXPECT_GT(playhead_vertices(), 0);
    app.display = DisplayState::fixed_playing(3, 0, k, {});
    frame();
    EXPECT_EQ(playhead_vertices(), 0);
}

TEST_F(GridScreen, EngineHitBitsLightTheNameButtons) {
    // Bits 0 and 6 of the status hit mask flash those tracks' name buttons; track 1, whose bit is
    // clear, is left unflashed.
    app.output->status->hits.store((1u << 0) | (1u << 6));
    frame();
    EXPECT_GT(app.flash_until[0], app.now);
    EXPECT_GT(app.flash_until[6], app.now);
    EXPECT_LE(app.flash_until[1], app.now);
}

TEST_F(GridScreen, HintsOfTheControls) {
    // Hovering each control column of a track, and then its volume band, sets the matching hint.
    frame({move_to(control(1, 0))});
    EXPECT_EQ(app.hint, "Snare: click to hear the sound.");
    frame({move_to(control(6, 1))});
    EXPECT_EQ(app.hint, "Ride has one sound.");
    frame({move_to(control(0, 2))});
    EXPECT_EQ(app.hint, "Mute: make the track Kick silent. The song keeps it.");
    frame({move_to(control(0, 3))});
    EXPECT_EQ(app.hint, "Solo: play only the tracks with S on. The song keeps it.");
    frame({move_to(volume_band(app.layout, 0).centre())});
    EXPECT_EQ(app.hint, "Volume of the track Kick. The song keeps it. Double-click: 80%.");
}

TEST_F(GridScreen, CountInHintInTheHeader) {
    // A fixed count-in display with 2 of 4 clicks done; the hint appears with the pointer at (5,
    // 5).
    app.display = DisplayState::fixed_count_in(2, 4, {});
    frame({move_to({5.0f, 5.0f})});
    EXPECT_EQ(app.hint, "Count-in: 2 beats to the first step.");
}

TEST_F(GridScreen, NothingReactsWhileADialogIsOpen) {
    // With a help dialog open, neither a cell click nor the mute control changes the song.
    app.dialogs.push_back(Dialog::of(DialogKind::Help));
    const std::size_t k = empty_step(8);
    click(cell(8, k));
    EXPECT_EQ(step(1, 8, k), StepValue::NoHit);
    click(control(4, 2));
    EXPECT_FALSE(app.song.tracks[4].mute);
}

TEST_F(GridScreen, AnyWindowSizeDrawsFiniteShapes) {
    for (const auto& s :
         {WindowSize{1.0f, 1.0f}, WindowSize{40.0f, 30.0f}, WindowSize{399.0f, 300.0f},
          WindowSize{300.0f, 2000.0f}, WindowSize{5000.0f, 90.0f}}) {
        // Each size gets three frames of hover, press and release at the window's centre. Every
        // vertex must be finite and no clip rectangle inverted.
        size = s;
        frame({move_to({s.width / 2.0f, s.height / 2.0f})});
        frame({button({s.width / 2.0f, s.height / 2.0f}, true)});
        frame({button({s.width / 2.0f, s.height / 2.0f}, false)});
        const ImDrawData* data = driver.draw_data();
        ASSERT_NE(data, nullptr);
        for (int l = 0; l < data->CmdListsCount; ++l) {
            const ImDrawList* list = data->CmdLists[l];
            for (const ImDrawVert& v : list->VtxBuffer)
                ASSERT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y))
                    << s.width << "x" << s.height;
            for (const ImDrawCmd& c : list->CmdBuffer) {
                EXPECT_LE(c.ClipRect.x, c.ClipRect.z);
                EXPECT_LE(c.ClipRect.y, c.ClipRect.w);
            }
        }
    }
}

// ---- The count-in header, beat by beat ------------------------------------------------------

TEST(CountInHeader, OneBarCountsDownAndColoursThePassedCurrentAndComingBeats) {
    const char* hints[] = {
        "Count-in: 4 beats to the first step.", "Count-in: 3 beats to the first step.",
        "Count-in: 2 beats to the first step.", "Count-in: 1 beat to the first step."};
    // With one bar of four the hint counts down 4, 3, 2, 1, and the label stays "1".
    for (std::uint64_t done = 0; done < 4; ++done) {
        EXPECT_EQ(count_in_hint(done, 4), hints[done]);
        EXPECT_EQ(count_in_first_label(done, 4), "1");
    }
    EXPECT_EQ(hex_rgb(count_in_box_look(0, 0).fill), 0xf4bd5au);  // the first beat sounds
    EXPECT_EQ(hex_rgb(count_in_box_look(1, 0).fill), 0x1b1b1eu);  // a beat to come
    EXPECT_EQ(hex_rgb(count_in_box_look(0, 2).fill), 0x4a3a18u);  // a passed beat
    EXPECT_EQ(hex_rgb(count_in_box_look(0, 2).text), 0xf4bd5au);
    EXPECT_EQ(hex_rgb(count_in_box_look(2, 2).fill), 0xe9a93bu);  // the current beat
    EXPECT_EQ(hex_rgb(count_in_box_look(2, 2).text), 0x17181bu);
}

TEST(CountInHeader, TwoBarsNameTheBarAndCountAllEightBeats) {
    // With two bars the hint counts all eight beats, and the bar named in the label changes at
    // click 4.
    EXPECT_EQ(count_in_hint(0, 8), "Count-in: 8 beats to the first step.");
    EXPECT_EQ(count_in_hint(4, 8), "Count-in: 4 beats to the first step.");
    EXPECT_EQ(count_in_first_label(3, 8), "1  \u00b7  bar 1 of 2");
    EXPECT_EQ(count_in_first_label(4, 8), "1  \u00b7  bar 2 of 2");
}

// A click index far past the total (a fixed picture state may hold anything) never wraps.
TEST(CountInHeader, HugeClickCountsDoNotWrap) {
    // Done at the largest std::uint64_t gives 0 beats, as a total of 0 does below.
    EXPECT_EQ(count_in_hint(std::numeric_limits<std::uint64_t>::max(), 4),
              "Count-in: 0 beats to the first step.");
    EXPECT_EQ(count_in_first_label(std::numeric_limits<std::uint64_t>::max(), 4), "1");
    EXPECT_EQ(count_in_hint(5, 0), "Count-in: 0 beats to the first step.");
}

TEST(CountInHeader, BoxesSpanTheBeatsOfSteps) {
    const Layout l = Layout::compute(1366.0f, 680.0f, 5);
    // Beat 0 spans steps 0..3: 450 + 4 x 51 + 3 x 4 = 666.
    EXPECT_EQ(header_beat_rect(l, 0), (Rect{450, 202, 450 + 4 * 51 + 3 * 4, 218}));
    EXPECT_EQ(header_beat_rect(l, 3).max_x, 1350.0f);
    const Rect o = count_in_outline(l, 1);
    EXPECT_EQ(o.min_x, header_beat_rect(l, 1).min_x - 4);
    // 198 is the header top, 202, less the 4-pixel margin.
    EXPECT_EQ(o.min_y, 198.0f);
    EXPECT_EQ(o.max_y, l.row_top(9) + l.row_height + 4);
}

// The cells' pictures are stamped from the atlas: every look a cell can take is baked
// while the screen is still, so that a playhead, a mute or an accent showing for the first
// time needs no rebuild (which would stall a playing frame) and is drawn as one quad.
TEST_F(GridScreen, EveryLookOfTheCellsIsBakedBeforeItFirstShows) {
    // Two still frames bake every look and leave no atlas rebuild pending.
    frame();
    frame();
    EXPECT_FALSE(app.fonts->rebuild_pending());
    // Six looks a cell, two a name button, for each track.
    EXPECT_GE(app.fonts->icons().placed_count(), TRACK_COUNT * 8);
    // The count after baking, compared again once new looks have shown.
    const std::size_t placed = app.fonts->icons().placed_count();

    // Play, a mute and an accent each show looks for the first time, and none of them may add to
    // the atlas or ask for a rebuild.
    app.playing = true;
    app.output->status->set_play_position(PlayPosition::at_step(1, 0, 5));
    frame();
    EXPECT_FALSE(app.fonts->rebuild_pending());
    click(control(4, 2));                                     // mute
    click(cell(9, empty_step(9)), PointerButton::Secondary);  // an accent
    EXPECT_FALSE(app.fonts->rebuild_pending());
    EXPECT_EQ(app.fonts->icons().placed_count(), placed);

    // The grid then costs a few vertices a cell, not hundreds.
    const ImDrawData* data = driver.draw_data();
    ASSERT_NE(data, nullptr);
    // The limit of 40000 applies to the whole frame's vertices, not to the grid alone.
    EXPECT_LT(data->TotalVtxCount, 40000);
}
