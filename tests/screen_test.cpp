/*
 * Tests the top bar at a 1366 by 680 window: its geometry, its tool labels and hints, and how it
 * behaves in headless frames run through AppHarness. In those frames pointer moves set the App's
 * hint and clicks run tool actions, except while a dialog is open. Two helpers read back the
 * vertices of the last drawn frame by colour and take their bounding box, which is how the name
 * box and its dirty dot are measured. The file ends with the harness's own start-up and key
 * routing, and with how a frame's events turn into text-field keys.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <vector>

#include "app/app.h"
#include "app/screen/top_bar.h"
#include "app/screen_frame.h"
#include "app_harness.h"
#include "ui/layout.h"
#include "ui/theme.h"

TEST(TopBar, GeometryAt1366x680) {
    const Layout layout = Layout::compute(1366.0f, 680.0f, 5);
    const TopBarGeometry g = top_bar_geometry(layout);
    EXPECT_EQ(g.title_top, 8.0f);
    EXPECT_EQ(g.title_bottom, 36.0f);
    // The left tools start 16 past this end and repeat every 68, a tool of 64 and a gap of 4: 450,
    // 518, 586, 654.
    EXPECT_EQ(layout.margin + layout.controls_width, 434.0f);  // the name box's right end
    const float lefts[] = {450, 518, 586, 654};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g.left_tools[i].min_x, lefts[i]) << i;
        EXPECT_EQ(g.left_tools[i].width(), 64.0f) << i;
    }
    // The right tools are laid out from the right margin at 1366 - 16 = 1350, three in steps of
    // 68, then a gap of 16 before Redo and 4 between Redo and Undo.
    EXPECT_EQ(g.right_tools[0].max_x, 1350.0f);                         // About
    EXPECT_EQ(g.right_tools[1].max_x, 1350.0f - 68.0f);                 // Help
    EXPECT_EQ(g.right_tools[2].max_x, 1350.0f - 136.0f);                // Settings
    EXPECT_EQ(g.right_tools[3].max_x, g.right_tools[2].min_x - 16.0f);  // Redo
    EXPECT_EQ(g.right_tools[4].max_x, g.right_tools[3].min_x - 4.0f);   // Undo
    EXPECT_EQ(g.brand, (Rect{16.0f, 0.0f, 120.0f, 43.0f}));
    // The song label starts 16 past the brand's right end at 120.
    EXPECT_EQ(g.song_label_x, 136.0f);
}

TEST(TopBar, ToolHintsNameTheirShortcuts) {
    EXPECT_EQ(LEFT_SONG_TOOLS[1].label, "Open\u2026");
    EXPECT_EQ(LEFT_SONG_TOOLS[3].hint, "Save the song with a new name. (Ctrl+Shift+S)");
    EXPECT_EQ(RIGHT_SONG_TOOLS[4].hint, "Undo the last change. (Ctrl+Z)");
    EXPECT_EQ(RIGHT_SONG_TOOLS[3].hint, "Do the change again. (Ctrl+Y)");
}

// ---- The top bar in a headless frame ---------------------------------------------------

namespace {
// The App through its creation path, drawn in a headless frame at 1366 x 680.
struct HeadlessScreen : ::testing::Test {
    // The members are set up in order, so the harness exists before app takes a reference to the
    // App it made.
    AppHarness h{HarnessOptions{.size = WindowSize{1366.0f, 680.0f}}};
    App& app = *h.app;

    void frame() { h.frame(); }
    void move_to(float x, float y) { h.move_to(Point{x, y}); }
    void click(float x, float y) { h.click(Point{x, y}); }
};
}  // namespace

TEST_F(HeadlessScreen, HoveringSetsHintsEvenOfADisabledTool) {
    // The point lies inside the first left tool (450..514), which is New.
    move_to(482.0f, 22.0f);  // New
    EXPECT_EQ(app.hint, "New song: an empty song with one section of each type. (Ctrl+N)");
    // Undo is disabled with no history, yet hovering over it still sets its hint.
    const Rect undo = top_bar_geometry(app.layout).right_tools[4];
    move_to(undo.centre().x, undo.centre().y);
    EXPECT_EQ(app.hint, "Undo the last change. (Ctrl+Z)");
    move_to(60.0f, 20.0f);
    EXPECT_EQ(app.hint, "Pulsewick: a step drum machine.");
    move_to(300.0f, 22.0f);
    EXPECT_EQ(app.hint,
              "The song: its sections, the tempo, the swing, and the sound, volume, mute and "
              "solo of each track.");
    // tools_x matches the first left tool's min_x.
    EXPECT_EQ(app.tools_x, 450.0f);
}

// The vertices of the last frame in this colour inside the rectangle.
std::vector<Point> drawn_vertices(const AppHarness& h, Colour colour, Rect area) {
    std::vector<Point> out;
    const ImDrawData* data = h.driver.draw_data();
    for (int l = 0; l < data->CmdListsCount; ++l)
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
            if (v.col == colour && area.contains(Point{v.pos.x, v.pos.y}))
                out.push_back({v.pos.x, v.pos.y});
    return out;
}

// With no points the result stays Rect::nothing().
Rect bounds(const std::vector<Point>& points) {
    Rect r = Rect::nothing();
    for (const Point& p : points) {
        r.min_x = std::min(r.min_x, p.x);
        r.min_y = std::min(r.min_y, p.y);
        r.max_x = std::max(r.max_x, p.x);
        r.max_y = std::max(r.max_y, p.y);
    }
    return r;
}

// The name box: its dark fill up to the end of the controls column, the name in its
// light text, and the amber dot at its right end only while the song has changes.
TEST_F(HeadlessScreen, TheNameBoxAndItsDirtyDot) {
    const Layout& l = app.layout;
    const TopBarGeometry g = top_bar_geometry(l);
    const float x1 = l.margin + l.controls_width;
    // The search row is 2 pixels taller and wider than the title box, so vertices right on the
    // box's edges still count.
    const Rect row{0.0f, g.title_top - 2.0f, x1 + 2.0f, g.title_bottom + 2.0f};
    frame();
    const Rect box = bounds(drawn_vertices(h, rgb(0x08080b), row));
    EXPECT_NEAR(box.max_x, x1, 1.0f);
    EXPECT_NEAR(box.min_y, g.title_top, 1.0f);
    EXPECT_NEAR(box.max_y, g.title_bottom, 1.0f);
    // Each visible glyph is one quad of 4 vertices; "Demo song" has 8 letters besides its space,
    // hence 32.
    EXPECT_EQ(drawn_vertices(h, rgb(0xe1ebf0), box).size(), 4u * 8u);  // "Demo song"
    const Rect dot_area{x1 - l.u(30), g.title_top, x1, g.title_bottom};
    // A song with no changes draws no amber in the last u(30) of the box.
    EXPECT_TRUE(drawn_vertices(h, AMBER, dot_area).empty());

    app.dirty = true;
    frame();
    const Rect dot = bounds(drawn_vertices(h, AMBER, dot_area));
    const float r = l.u(7) / 2.0f;
    // The dot's right edge sits u(8) inside the box's end, so its centre lies one radius further
    // left.
    EXPECT_NEAR(dot.centre().x, x1 - l.u(8) - r, 0.5f);
    EXPECT_NEAR(dot.centre().y, g.centre_y, 0.5f);
    // The opaque vertices lie half a pixel inside the edge; the fringe fades outside it.
    EXPECT_GE(dot.width(), 2.0f * r - 1.5f);
    // The bounds can never be wider than the diameter.
    EXPECT_LE(dot.width(), 2.0f * r);
}

TEST_F(HeadlessScreen, ClickingAToolRunsItsActionAndADisabledToolNothing) {
    const Rect undo = top_bar_geometry(app.layout).right_tools[4];
    // Undo with an empty history changes nothing, so the demo song keeps its name.
    click(undo.centre().x, undo.centre().y);
    EXPECT_EQ(app.song.name, "Demo song");
    click(482.0f, 22.0f);  // New
    EXPECT_EQ(app.song.name, "Untitled");
    EXPECT_EQ(app.status, "New song: one empty section of each type.");
}

TEST_F(HeadlessScreen, NothingReactsWhileADialogIsOpen) {
    // The dialog is pushed directly, without a frame, so the next move and click already see it.
    app.dialogs.push_back(Dialog::of(DialogKind::Help));
    move_to(482.0f, 22.0f);
    EXPECT_FALSE(app.hint.has_value());
    click(482.0f, 22.0f);
    EXPECT_EQ(app.song.name, "Demo song");
}

TEST_F(HeadlessScreen, TheSelectionIsPulledBackBeforeDrawing) {
    // 40 is past the demo song's 8 sections; the frame pulls it back to the last index, 7.
    app.selected = 40;
    frame();
    EXPECT_EQ(app.selected, 7u);
    EXPECT_EQ(app.layout.width, 1366.0f);
}

// ---- The harness itself ------------------------------------------------------------

TEST(AppHarness, AFirstStartOpensTheWelcomeDialogAndALaterOneDoesNot) {
    // first_start gives a Welcome dialog; the default options give none, and an output device
    // named Speakers.
    AppHarness first{HarnessOptions{.first_start = true}};
    ASSERT_EQ(first.app->dialogs.size(), 1u);
    EXPECT_EQ(first.app->dialogs[0].kind, DialogKind::Welcome);
    AppHarness later;
    EXPECT_TRUE(later.app->dialogs.empty());
    EXPECT_TRUE(later.app->output.has_value());
    EXPECT_EQ(later.app->output->device_name, "Speakers");
}

TEST(AppHarness, KeysReachTheShortcuts) {
    AppHarness h;
    h.frame();
    // Space toggles playing, so two presses return to stopped.
    h.key(Key::Space);
    EXPECT_TRUE(h.app->playing);
    h.key(Key::Space);
    EXPECT_FALSE(h.app->playing);
}

// The frame's keys as a text field reads them: typed text and the editing keys in their
// order; releases, other keys and Ctrl with Alt are not the field's.
TEST(FrameTextKeys, TheEditingKeysInTheirOrder) {
    FrameContext ctx;
    // command is set as well as alt and ctrl, so this mix is dropped for both key names.
    const Modifiers ctrl_alt{.alt = true, .ctrl = true, .command = true};
    // Of these 17 events 11 become text keys: the release, Ctrl+Alt+V, Ctrl+Alt+A, the plain A,
    // Escape and the wheel give nothing.
    ctx.input.events = {
        TextEvent{"ab"},
        key_event(Key::ArrowLeft, MODS_SHIFT),
        key_event(Key::ArrowRight, MODS_CTRL),
        key_event(Key::ArrowLeft, MODS_NONE, false),  // a release
        key_event(Key::C, MODS_CTRL),
        key_event(Key::X, MODS_CTRL),
        key_event(Key::V, MODS_CTRL_SHIFT),
        key_event(Key::V, ctrl_alt),
        key_event(Key::A, MODS_CTRL),
        key_event(Key::A, ctrl_alt),
        key_event(Key::A),  // typed as text, not a key of the field
        key_event(Key::Home),
        key_event(Key::End, MODS_SHIFT),
        key_event(Key::Backspace),
        key_event(Key::Delete),
        key_event(Key::Escape),
        WheelEvent{0.0f, 1.0f},
    };
    using K = TextKey::Kind;
    const std::vector<TextKey> want = {
        TextKey::of_typed("ab"),
        TextKey::of_edit(EditCommand::Left, true),
        TextKey::of_edit(EditCommand::WordRight, false),
        TextKey::of(K::Copy),
        TextKey::of(K::Cut),
        TextKey::of(K::Paste),
        TextKey::of_edit(EditCommand::SelectAll, false),
        TextKey::of_edit(EditCommand::Home, false),
        TextKey::of_edit(EditCommand::End, true),
        TextKey::of_edit(EditCommand::Backspace, false),
        TextKey::of_edit(EditCommand::Delete, false),
    };
    const std::vector<TextKey> got = text_keys_from_frame(ctx);
    // Each field is compared on its own, with the index added to the message, so a failure shows
    // which key and which field differ.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].kind) << i;
        EXPECT_EQ(got[i].typed, want[i].typed) << i;
        EXPECT_EQ(got[i].command, want[i].command) << i;
        EXPECT_EQ(got[i].extend, want[i].extend) << i;
    }
}
