/*
 * Checks the theme's colour helpers, how widgets sense the pointer, widget identifiers, slider
 * maths and a few drawn widgets, with every input built by hand. The Pointer helper turns presses
 * and releases into successive UiInput frames and remembers which buttons are held. Its sense
 * method runs WidgetMemory::begin_frame before widget_response, and every frame here keeps that
 * order, because the memory from earlier frames decides holds, clicks and double clicks. Pure
 * functions such as slider_input and slider_shapes are tested against a fixed 110-pixel slider.
 * The WidgetFrame fixture gives each widget test a fresh headless ImGui context and one
 * full-window draw list.
 */
#include "ui/theme.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <limits>
#include <set>
#include <tuple>

#include "ui/fonts.h"
#include "ui/ui_input.h"
#include "ui/widgets.h"

namespace {

// ---- Colours -------------------------------------------------------------------------------

TEST(Colours, PackedAsTheRendererTakesThem) {
    // rgb takes a 0xRRGGBB number and packs it with full alpha in the toolkit's IM_COL32 channel
    // order, so the renderer gets each channel in the byte it expects.
    EXPECT_EQ(rgb(0xe9a93b), IM_COL32(0xe9, 0xa9, 0x3b, 0xff));
    EXPECT_EQ(white_alpha(13), IM_COL32(255, 255, 255, 13));
    // hex_rgb and alpha split a packed colour back apart; the round trip through rgba keeps both
    // the 24-bit colour and the alpha of 40.
    EXPECT_EQ(hex_rgb(rgba(0x7a5413, 40)), 0x7a5413u);
    EXPECT_EQ(alpha(rgba(0x7a5413, 40)), 40);
}

// The expected outputs are fixed results. The cases show that a factor of 1 still changes a
// colour, that black stays black, and that a factor above 1 brightens pure red without driving the
// other channels to 0xff.
TEST(Colours, DimPalette) {
    struct Case {
        std::uint32_t in;
        float factor;
        std::uint32_t out;
    };
    const Case cases[] = {
        {0x2a63d6, 1.0f, 0x45619b}, {0x2a63d6, 0.4f, 0x1b273e}, {0x2a63d6, 0.68f, 0x2f4269},
        {0xffffff, 0.4f, 0x666666}, {0x000000, 1.0f, 0x000000}, {0xff0000, 3.0f, 0xff5151},
    };
    for (const Case& c : cases) {
        const Colour d = dim_colour(rgb(c.in), c.factor);
        EXPECT_EQ(hex_rgb(d), c.out) << std::hex << c.in << " x " << c.factor;
        // Every dimmed colour comes out opaque, whatever its factor.
        EXPECT_EQ(alpha(d), 255);
    }
    // A factor that is not a number gives black rather than an undefined conversion.
    EXPECT_EQ(hex_rgb(dim_colour(rgb(0x2a63d6), std::numeric_limits<float>::quiet_NaN())), 0u);
    // The inputs have alpha 10 to show that dim_palette does not carry alpha through: each entry
    // equals what dim_colour gives for 0x2a63d6 at 0.4.
    Palette in{}, out{};
    for (std::size_t i = 0; i < PALETTE_SIZE; ++i) in[i] = rgba(0x2a63d6, 10);
    dim_palette(out, in, 0.4f);
    for (Colour c : out) EXPECT_EQ(c, rgb(0x1b273e));  // opaque whatever the input's alpha
}

// highlight_alpha scales an opacity from 0..1 to a byte and clamps it. 0.35 x 255 = 89.25 gives
// 89, and exact multiples of 1/255 come back unchanged. Negative values and NaN give 0, and
// anything above 1, infinity included, gives 255.
TEST(Colours, HighlightAlpha) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<float, int> cases[] = {
        {0.0f, 0},
        {1.0f, 255},
        {0.35f, 89},
        {89.0f / 255.0f, 89},
        {13.0f / 255.0f, 13},
        {-0.5f, 0},
        {7.0f, 255},
        {nan, 0},
        {std::numeric_limits<float>::infinity(), 255},
    };
    for (auto [opacity, want] : cases) EXPECT_EQ(highlight_alpha(opacity), want) << opacity;
}

// Each row fixes the look of a key cell for one mix of pointer state, selection and enabled flag.
// A selected cell looks the same whether held or disabled. The last row shows that a disabled cell
// gets its own fill and the dim text even while hovered.
TEST(Colours, KeyCellStates) {
    struct Case {
        Response flags;
        bool selected, enabled;
        std::uint32_t fill, stroke;
        std::uint8_t highlight;
        std::uint32_t text;
    };
    // plain is a default Response with no flag set; the other two are built in aggregate order and
    // stand for hover alone and a press held over the cell.
    const Response plain{}, hovered{false, true, false, false}, held{false, true, true, false};
    const Case cases[] = {
        {held, true, true, 0xe9a93b, 0x7a5413, 89, 0x17181b},
        {plain, true, false, 0xe9a93b, 0x7a5413, 89, 0x17181b},  // selection wins
        {held, false, true, 0x2e2e33, 0x0c0c0e, 13, 0xe7e8ec},
        {hovered, false, true, 0x27272b, 0x0c0c0e, 13, 0xe7e8ec},
        {plain, false, true, 0x1d1d20, 0x0c0c0e, 13, 0xe7e8ec},
        {hovered, false, false, 0x202023, 0x0c0c0e, 13, 0x5d5f68},
    };
    for (const Case& c : cases) {
        const KeyCellLook look = key_cell_look(c.flags, c.selected, c.enabled);
        EXPECT_EQ(hex_rgb(look.fill), c.fill);
        EXPECT_EQ(hex_rgb(look.stroke), c.stroke);
        EXPECT_EQ(look.highlight_alpha, c.highlight);
        EXPECT_EQ(hex_rgb(look.text), c.text);
    }
    // key_label_style turns Regular into Bold only when selected; a style that is already MonoBold
    // stays as it is.
    EXPECT_EQ(key_label_style(FontStyle::Regular, true), FontStyle::Bold);
    EXPECT_EQ(key_label_style(FontStyle::Regular, false), FontStyle::Regular);
    EXPECT_EQ(key_label_style(FontStyle::MonoBold, true), FontStyle::MonoBold);
}

// With the first flag off, a held tool button gets the same fill as a held enabled key cell
// (0x2e2e33). With it on, the held, hovered and idle fills step down from 0x5f5f68 to 0x38383e.
TEST(Colours, ToolButtonFills) {
    const Response held{false, true, true, false}, hovered{false, true, false, false};
    EXPECT_EQ(hex_rgb(tool_button_fill(false, held)), 0x2e2e33u);
    EXPECT_EQ(hex_rgb(tool_button_fill(true, held)), 0x5f5f68u);
    EXPECT_EQ(hex_rgb(tool_button_fill(true, hovered)), 0x4e4e56u);
    EXPECT_EQ(hex_rgb(tool_button_fill(true, {})), 0x38383eu);
}

// ---- Sensing ---------------------------------------------------------------------------------

// Frames of pointer input for one widget, with the memory carried between them.
class Pointer {
  public:
    // frame copies the held buttons into down, so every later frame keeps reporting a button held
    // until a release clears it.
    UiInput frame(Point at) {
        UiInput in;
        in.pointer = at;
        in.down = held_;
        return in;
    }
    // The button is marked held before frame is built, so the press frame already shows it as down
    // as well as pressed.
    UiInput press(Point at, std::size_t button = PRIMARY_BUTTON) {
        held_[button] = true;
        UiInput in = frame(at);
        in.pressed[button] = true;
        return in;
    }
    // Every release is reported as a click for its button, even away from the widget. Whether it
    // counts as the widget's click is left to widget_response, as ReleaseOutsideIsNoClick shows.
    UiInput release(Point at, bool double_click = false, std::size_t button = PRIMARY_BUTTON) {
        held_[button] = false;
        UiInput in = frame(at);
        in.released[button] = true;
        in.clicked[button] = true;
        in.double_clicked[button] = double_click;
        return in;
    }
    // Runs one frame for one widget. begin_frame must see the input before widget_response, since
    // the memory is what links a press in one frame to a release in a later one.
    Response sense(const UiInput& in, WidgetId id, Rect r, bool enabled = true) {
        memory.begin_frame(in);
        Ui ui{in, memory};
        return widget_response(ui, id, r, enabled);
    }
    // Public so that tests can call begin_frame themselves when several widgets share a frame.
    WidgetMemory memory;

  private:
    // One flag per pointer button, indexed by PRIMARY_BUTTON, SECONDARY_BUTTON and the other
    // button constants.
    std::array<bool, POINTER_BUTTONS> held_{};
};

// Rect is min x, min y, max x, max y; INSIDE lies within BOX and OUTSIDE lies beyond both maxima.
const Rect BOX{10, 10, 50, 30};
const Point INSIDE{20, 20};
const Point OUTSIDE{100, 100};

TEST(WidgetResponse, HoverPressHoldAndClick) {
    Pointer p;
    const WidgetId id = text_id("box");
    // A first frame with no button down only hovers.
    Response r = p.sense(p.frame(INSIDE), id, BOX);
    EXPECT_TRUE(r.hovered);
    EXPECT_FALSE(r.held || r.clicked);
    r = p.sense(p.press(INSIDE), id, BOX);
    EXPECT_TRUE(r.held);
    EXPECT_FALSE(r.clicked);
    // (50, 30) is the rect's max corner, so hit testing counts the edges as inside.
    r = p.sense(p.frame({50, 30}), id, BOX);  // the edges are inside
    EXPECT_TRUE(r.held && r.hovered);
    // Releasing over the widget that took the press completes the click, and held ends in the same
    // frame.
    r = p.sense(p.release(INSIDE), id, BOX);
    EXPECT_TRUE(r.clicked);
    EXPECT_FALSE(r.held || r.double_clicked);
    // Only clicked and hovered are set, and they fill the two low bytes of the packed form.
    EXPECT_EQ(r.packed(), 0x00000101u);
    // clicked lasts for one frame only.
    r = p.sense(p.frame(INSIDE), id, BOX);
    EXPECT_FALSE(r.clicked);
}

// A press keeps its widget held while the pointer leaves it, but a release away from the widget
// gives no click.
TEST(WidgetResponse, ReleaseOutsideIsNoClick) {
    Pointer p;
    const WidgetId id = text_id("box");
    p.sense(p.press(INSIDE), id, BOX);
    Response r = p.sense(p.frame(OUTSIDE), id, BOX);
    EXPECT_TRUE(r.held);  // still down on it
    EXPECT_FALSE(r.hovered);
    r = p.sense(p.release(OUTSIDE), id, BOX);
    EXPECT_FALSE(r.clicked);
}

// A widget is held only by a press that starts on it. Passing over it with the button down, or
// releasing over it, does nothing.
TEST(WidgetResponse, PressElsewhereThenDragOverIsNoClick) {
    Pointer p;
    const WidgetId id = text_id("box");
    p.sense(p.press(OUTSIDE), id, BOX);
    Response r = p.sense(p.frame(INSIDE), id, BOX);
    EXPECT_FALSE(r.held);
    r = p.sense(p.release(INSIDE), id, BOX);
    EXPECT_FALSE(r.clicked);
}

// Both widgets are sensed in the press frame, so a claims the press while the pointer is not over
// b.
TEST(WidgetResponse, AHeldWidgetKeepsOthersFromHover) {
    Pointer p;
    const WidgetId a = text_id("a"), b = text_id("b");
    const Rect other{60, 10, 90, 30};
    UiInput in = p.press(INSIDE);
    // begin_frame is called by hand so that two widgets share one frame.
    p.memory.begin_frame(in);
    Ui ui{in, p.memory};
    widget_response(ui, a, BOX, true);
    widget_response(ui, b, other, true);
    in = p.frame({70, 20});
    // The second frame reuses ui after in has been reassigned, and begin_frame starts that frame
    // from the new input.
    p.memory.begin_frame(in);
    // The pointer is now over b, yet b is not hovered because a still holds the press.
    EXPECT_FALSE(widget_response(ui, b, other, true).hovered);
    EXPECT_TRUE(widget_response(ui, a, BOX, true).held);
}

// A disabled widget returns every flag clear and does not take the press, so an enabled widget in
// the same place gets it.
TEST(WidgetResponse, DisabledReportsNothingAndBlocksNothing) {
    Pointer p;
    const WidgetId off = text_id("off"), on = text_id("on");
    UiInput in = p.press(INSIDE);
    p.memory.begin_frame(in);
    Ui ui{in, p.memory};
    // The disabled widget is sensed first, so any claim it made would keep the press from the
    // enabled one.
    EXPECT_EQ(widget_response(ui, off, BOX, false).packed(), 0u);
    EXPECT_TRUE(widget_response(ui, on, BOX, true).held);  // the press went to the enabled one
    in = p.release(INSIDE);
    p.memory.begin_frame(in);
    EXPECT_EQ(widget_response(ui, off, BOX, false).packed(), 0u);
    EXPECT_TRUE(widget_response(ui, on, BOX, true).clicked);
}

// The whole click arrives in one frame: pressed, released, clicked and double_clicked are all set,
// and the button is no longer down.
TEST(WidgetResponse, DoubleClickAndQuickClickInOneFrame) {
    Pointer p;
    const WidgetId id = text_id("box");
    UiInput in = p.press(INSIDE);
    in.released[PRIMARY_BUTTON] = in.clicked[PRIMARY_BUTTON] = true;
    in.double_clicked[PRIMARY_BUTTON] = true;
    in.down[PRIMARY_BUTTON] = false;
    const Response r = p.sense(in, id, BOX);  // press and release within the frame
    EXPECT_TRUE(r.clicked && r.double_clicked);
    // held is reported for the press frame even though the button is already up.
    EXPECT_TRUE(r.held);  // for the frame of its press, so that a quick click moves a slider
    // With all four flags set, every byte of the packed form is 1, and unpack must give back the
    // same Response.
    EXPECT_EQ(r.packed(), 0x01010101u);
    EXPECT_EQ(Response::unpack(r.packed()).packed(), r.packed());
}

// A secondary press holds the widget, but its release is no click; clicked is reported only for
// the primary button.
TEST(WidgetResponse, SecondaryClickIsNotAClick) {
    Pointer p;
    const WidgetId id = text_id("box");
    EXPECT_TRUE(p.sense(p.press(INSIDE, SECONDARY_BUTTON), id, BOX).held);
    const Response r = p.sense(p.release(INSIDE, false, SECONDARY_BUTTON), id, BOX);
    EXPECT_FALSE(r.clicked);
}

// Ids from the different makers must stay apart. key_id("key", "play") and key_id("keyp", "lay")
// join to the same text, and tool_id with 450 and 451 differs by one, yet all 16 ids must differ.
TEST(WidgetIds, SourcesDoNotCollide) {
    const std::set<WidgetId> ids = {
        text_id("tname"),
        indexed_id("tname", 0),
        indexed_id("tname", 1),
        indexed_id("tsound", 1),
        indexed_id("ms", 1, 2),
        indexed_id("ms", 1, 3),
        key_id("key", "play"),
        key_id("key-hint", "play"),
        key_id("keyp", "lay"),
        tool_id("tool", "New", 450),
        tool_id("tool", "New", 451),
        tool_id("tool-hint", "New", 450),
        list_id("songs", 3),
        footer_id(400, 1),
        footer_id(400, 0),
        text_id(""),
    };
    // A std::set drops duplicates, so a size of 16 means all 16 ids differ.
    EXPECT_EQ(ids.size(), 16u);
    // Zero is never given as an id, not even for the empty text.
    EXPECT_EQ(ids.count(0), 0u);
    // The same inputs always give the same id.
    EXPECT_EQ(indexed_id("tvol", 4), indexed_id("tvol", 4));
}

// whole_number truncates toward zero, turns NaN into 0 and clamps values out of range to the
// limits of std::int64_t.
TEST(WidgetIds, WholeNumbers) {
    EXPECT_EQ(whole_number(450.7f), 450);
    EXPECT_EQ(whole_number(-3.9f), -3);
    EXPECT_EQ(whole_number(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(whole_number(1e30f), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(whole_number(-std::numeric_limits<float>::infinity()),
              std::numeric_limits<std::int64_t>::min());
}

// ---- Slider maths ---------------------------------------------------------------------------

const Rect SLIDER{100, 73, 210, 95};  // 110 wide: knob 10, travel 100

// SLIDER runs from 100 to 210, with a knob 10 wide and a travel of 100, so a value v puts the
// knob's centre at 105 + 100 v. The pointer at 155 gives (155 - 105) / 100 = 0.5.
TEST(Slider, DragSetsTheValueAndClampsAtTheEnds) {
    UiInput in;
    const Response held{false, true, true, false};
    in.pointer = Point{155, 80};
    in.pressed[PRIMARY_BUTTON] = true;
    SliderResult r = slider_input(held, in, SLIDER, 1.0f, 0.2f);
    // pressed marks the frame in which the drag began; changed comes with every new value.
    EXPECT_TRUE(r.changed && r.pressed);
    EXPECT_FLOAT_EQ(r.value, 0.5f);
    in.pressed[PRIMARY_BUTTON] = false;
    // x 20 lies left of the track and clamps to 0; x 900 below clamps to 1.
    in.pointer = Point{20, 80};
    r = slider_input(held, in, SLIDER, 1.0f, 0.5f);
    EXPECT_FALSE(r.pressed);  // only the frame of the press
    EXPECT_EQ(r.value, 0.0f);
    in.pointer = Point{900, 80};
    EXPECT_EQ(slider_input(held, in, SLIDER, 1.0f, 0.5f).value, 1.0f);
    // With no pointer position, a held slider reports no change.
    in.pointer.reset();  // no position known: no value
    EXPECT_FALSE(slider_input(held, in, SLIDER, 1.0f, 0.5f).changed);
}

// A double click on the slider reports double_clicked and leaves the value alone.
TEST(Slider, DoubleClickGivesNoValue) {
    UiInput in;
    in.pointer = Point{155, 80};
    const Response dbl{true, true, false, true};
    const SliderResult r = slider_input(dbl, in, SLIDER, 1.0f, 0.3f);
    EXPECT_TRUE(r.double_clicked);
    EXPECT_FALSE(r.changed || r.pressed);
}

// A hovered slider moves one step per frame in the wheel's direction. 3.0 from 0.99 reaches the
// clamp at 1.0, and -0.1 moves a full step, from 0.01 down to 0.
TEST(Slider, WheelStepsOncePerFrameWhenHovered) {
    UiInput in;
    in.pointer = Point{155, 80};
    const Response hovered{false, true, false, false};
    in.wheel = 3.0f;
    SliderResult r = slider_input(hovered, in, SLIDER, 1.0f, 0.99f);
    EXPECT_TRUE(r.changed && r.pressed);
    EXPECT_EQ(r.value, 1.0f);
    in.wheel = -0.1f;
    r = slider_input(hovered, in, SLIDER, 1.0f, 0.01f);
    EXPECT_EQ(r.value, 0.0f);
    // From 0.5, the default step gives 0.48, the same as for a whole notch.
    r = slider_input(hovered, in, SLIDER, 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(r.value, 0.48f);
    // A default Response is not hovered, so the wheel is ignored.
    EXPECT_FALSE(slider_input({}, in, SLIDER, 1.0f, 0.5f).changed);  // not hovered
}

// Only the primary button drags: another button held on the slider changes nothing.
TEST(Slider, OtherButtonsDoNotDrag) {
    UiInput in;
    const Response held{false, true, true, false};
    in.pointer = Point{155, 80};
    // in is rebuilt on every pass so that no earlier button's press carries over.
    for (std::size_t b : {SECONDARY_BUTTON, MIDDLE_BUTTON}) {
        in = UiInput{};
        in.pointer = Point{155, 80};
        in.pressed[b] = true;
        in.down[b] = true;
        const SliderResult r = slider_input(held, in, SLIDER, 1.0f, 0.2f);
        EXPECT_FALSE(r.changed || r.pressed) << b;
    }
}

// The second press of a maybe-double click neither starts a gesture nor moves the knob;
// dragging on from it moves the knob within the first press's gesture.
TEST(Slider, ASecondPressWaitsForTheDoubleClick) {
    UiInput in;
    const Response held{false, true, true, false};
    in.pointer = Point{155, 80};
    in.pressed[PRIMARY_BUTTON] = in.down[PRIMARY_BUTTON] = true;
    // The last argument, true, marks the press as one that may be the second of a double click. It
    // neither moves the knob nor reports pressed.
    SliderResult r = slider_input(held, in, SLIDER, 1.0f, 0.2f, true);
    EXPECT_FALSE(r.changed || r.pressed);
    in.pressed[PRIMARY_BUTTON] = false;
    // On the next frame, with the button still held, the knob follows the pointer to 0.5. pressed
    // stays false because the gesture belongs to the first press.
    r = slider_input(held, in, SLIDER, 1.0f, 0.2f, true);
    EXPECT_TRUE(r.changed);
    EXPECT_FALSE(r.pressed);
    EXPECT_FLOAT_EQ(r.value, 0.5f);
}

// Only a press near the place of the widget's last click, within the double-click time,
// may be the second press of a double click; a quick press elsewhere on a wide widget is
// a new press.
TEST(WidgetResponse, APressMayDoubleOnlyNearTheLastClick) {
    // The rect is wide, so a 200-pixel move still lands on the widget.
    const Rect wide{10, 10, 300, 30};
    const WidgetId id = text_id("wide");
    struct Case {
        float dx;
        double seconds;
        bool may_double;
    };
    // With the first click made at the default time, the cases place the limit between 6 and 7
    // pixels in either direction and between 0.3 and 0.31 seconds.
    const Case cases[] = {
        {0.0f, 0.1, true},  {6.0f, 0.1, true},    {-6.0f, 0.3, true},
        {7.0f, 0.1, false}, {200.0f, 0.1, false}, {0.0f, 0.31, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        Pointer p;
        const Point at{100, 20};
        // A press and a release at the same point make the click that the later press is measured
        // from.
        p.sense(p.press(at), id, wide);
        ASSERT_TRUE(p.sense(p.release(at), id, wide).clicked);
        UiInput in = p.press(Point{at.x + c.dx, at.y});
        in.time = c.seconds;
        // press_may_double is asked after begin_frame and before any widget is sensed in this
        // frame.
        p.memory.begin_frame(in);
        const Ui ui{in, p.memory};
        EXPECT_EQ(press_may_double(ui, id), c.may_double);
    }
}

// The second press of a double click is known by the events' times: a slow frame between
// the click and the press does not make it a new press.
TEST(WidgetResponse, APressMayDoubleByTheTimesOfItsEvents) {
    const WidgetId id = text_id("knob");
    struct Case {
        double press_event;  // the click ended at 10.0 by its event, in a frame at 10.1
        double press_frame;
        bool may_double;
    };
    // In the first case the frame comes 0.6 s after the click's frame, but the press event comes
    // 0.2 s after the click event, so it may double. In the second case the frame is close, but
    // the event is 0.4 s after the click, so it may not.
    const Case cases[] = {{10.2, 10.7, true}, {10.4, 10.45, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press_event);
        Pointer p;
        p.sense(p.press(INSIDE), id, BOX);
        UiInput release = p.release(INSIDE);
        // The release frame is stamped later than its click event, as happens in a slow frame.
        release.time = 10.1;
        release.click_time[PRIMARY_BUTTON] = 10.0;
        ASSERT_TRUE(p.sense(release, id, BOX).clicked);
        UiInput in = p.press(INSIDE);
        in.time = c.press_frame;
        in.press_time[PRIMARY_BUTTON] = c.press_event;
        p.memory.begin_frame(in);
        const Ui ui{in, p.memory};
        EXPECT_EQ(press_may_double(ui, id), c.may_double);
    }
}

// Taken on the knob, the value stays and the knob keeps the pointer's place on it.
TEST(Slider, APressOnTheKnobKeepsTheValue) {
    UiInput in;
    const Response held{false, true, true, false};
    in.pointer = Point{128.3f, 80};  // the knob at 0.2 spans 120..130, centre 125
    in.pressed[PRIMARY_BUTTON] = in.down[PRIMARY_BUTTON] = true;
    float grab = 0.0f;
    // grab receives the pointer's offset from the knob centre, 128.3 - 125 = 3.3, and a press on
    // the knob keeps the value at 0.2.
    SliderResult r = slider_input(held, in, SLIDER, 1.0f, 0.2f, false, SLIDER_WHEEL_STEP, &grab);
    EXPECT_TRUE(r.pressed && r.changed);
    EXPECT_FLOAT_EQ(r.value, 0.2f);
    EXPECT_NEAR(grab, 3.3f, 1e-4f);
    in.pressed[PRIMARY_BUTTON] = false;
    // Dragging keeps that offset: the pointer at 138.3 less 3.3 puts the centre at 135, which is
    // (135 - 105) / 100 = 0.3.
    in.pointer = Point{138.3f, 80};
    r = slider_input(held, in, SLIDER, 1.0f, 0.2f, false, SLIDER_WHEEL_STEP, &grab);
    EXPECT_FLOAT_EQ(r.value, 0.3f);
    // A press on the track away from the knob centres it under the pointer.
    in.pressed[PRIMARY_BUTTON] = true;
    in.pointer = Point{155, 80};
    // A press at 155 misses the knob at 120..130, so grab goes back to 0 and the knob centres at
    // 0.5.
    r = slider_input(held, in, SLIDER, 1.0f, 0.2f, false, SLIDER_WHEEL_STEP, &grab);
    EXPECT_FLOAT_EQ(r.value, 0.5f);
    EXPECT_EQ(grab, 0.0f);
}

// A wheel notch at either end moves nothing and starts no edit; the step is the caller's.
TEST(Slider, WheelAtTheEndsStartsNoEdit) {
    UiInput in;
    in.pointer = Point{155, 80};
    const Response hovered{false, true, false, false};
    in.wheel = 1.0f;
    // At 1.0 a step up would be clamped straight back, so no edit starts and pressed stays false;
    // the same holds at 0 going down.
    SliderResult r = slider_input(hovered, in, SLIDER, 1.0f, 1.0f);
    EXPECT_FALSE(r.pressed);
    EXPECT_EQ(r.value, 1.0f);
    in.wheel = -1.0f;
    EXPECT_FALSE(slider_input(hovered, in, SLIDER, 1.0f, 0.0f).pressed);
    // Here the caller's step of 0.04 takes 0.52 to 0.48.
    r = slider_input(hovered, in, SLIDER, 1.0f, 0.52f, false, 0.04f);
    EXPECT_TRUE(r.pressed);
    EXPECT_FLOAT_EQ(r.value, 0.48f);
    // A NaN value comes back as 0 after a step down.
    r = slider_input(hovered, in, SLIDER, 1.0f, std::nanf(""));
    EXPECT_EQ(r.value, 0.0f);
}

// value x units is clamped to 0..limit before it becomes a byte. NaN gives 0 and halves round away
// from zero: 0.5 x 25 = 12.5 gives 13, and 0.625 x 100 = 62.5 gives 63. Infinity x 100 stops at
// the limit of 255.
TEST(SliderUnits, ClampBeforeConverting) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const std::tuple<float, float, std::uint8_t, std::uint8_t> cases[] = {
        {0.5f, 25.0f, 25, 13},     {0.52f, 25.0f, 25, 13},
        {1.0f, 25.0f, 25, 25},     {7.0f, 25.0f, 25, 25},
        {-3.0f, 25.0f, 25, 0},     {std::nanf(""), 25.0f, 25, 0},
        {inf, 100.0f, 255, 255},   {-inf, 100.0f, 255, 0},
        {0.625f, 100.0f, 255, 63},  // halves round away from zero
        {1e30f, 100.0f, 255, 255},
    };
    for (const auto& [value, units, limit, expected] : cases)
        EXPECT_EQ(slider_units(value, units, limit), expected) << value;
}

TEST(Slider, Shapes) {
    SliderShapes s = slider_shapes(SLIDER, 1.0f, 0.0f, false, rgb(0xe9a93b));
    // The track is 6 tall, centred on the slider's middle, (73 + 95) / 2 = 84.
    EXPECT_EQ(s.track, (Rect{100, 81, 210, 87}));  // centre y 84
    EXPECT_EQ(s.filled.min_x, 101.0f);
    EXPECT_EQ(s.filled.max_x, 104.0f);  // x0 + u(4)
    EXPECT_EQ(s.filled.height(), 4.0f);
    // At value 0 the knob covers the first 10 pixels and sits 2 pixels in from the slider's top
    // and bottom.
    EXPECT_EQ(s.knob, (Rect{100, 75, 110, 93}));
    EXPECT_EQ(hex_rgb(s.knob_fill), 0xc8c8ceu);
    EXPECT_EQ(hex_rgb(s.filled_colour), 0xc99235u);  // 85 % of the way from the track
    EXPECT_EQ(s.highlight_from, (Point{102, 76.5f}));

    // At 1.0, with the flag set, the knob ends at the right edge and takes the lighter fill.
    s = slider_shapes(SLIDER, 1.0f, 1.0f, true, rgb(0xe9a93b));
    EXPECT_EQ(s.knob.max_x, 210.0f);
    EXPECT_EQ(s.filled.max_x, 204.0f);  // under the knob, never past x1 - 1
    EXPECT_EQ(hex_rgb(s.knob_fill), 0xe4e4e8u);
    // A slider narrower than its knob still keeps the filled part inside its bounds.
    s = slider_shapes({100, 73, 104, 95}, 1.0f, 1.0f, false,
                      rgb(0xe9a93b));  // narrower than the knob
    EXPECT_LE(s.filled.max_x, 103.0f);
    s = slider_shapes(SLIDER, 1.0f, 0.5f, false, rgb(0xe9a93b));
    // At 0.5 the knob's left edge is at 100 + 0.5 x 100 = 150.
    EXPECT_EQ(s.knob.min_x, 150.0f);
}

// ---- Widgets on a headless toolkit frame -----------------------------------------------------

class WidgetFrame : public testing::Test {
  protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(800, 600);
        io.DeltaTime = 1.0f / 60.0f;
        // No settings file is read or written for this context.
        io.IniFilename = nullptr;
        // The style and fonts are in place before begin calls NewFrame for the first time.
        apply_visuals(ImGui::GetStyle());
        fonts.install(FontDefinitions::builtin(), *io.Fonts, 1.0f);
    }
    // Every test gets a fresh context, so no toolkit state passes from one test to the next.
    void TearDown() override { ImGui::DestroyContext(); }

    // Opens a frame with one undecorated window covering the display and returns its draw list
    // with the fixture's fonts. Each call must be matched by end.
    Painter begin() {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("main", nullptr, ImGuiWindowFlags_NoDecoration);
        return {ImGui::GetWindowDrawList(), &fonts};
    }
    void end() {
        ImGui::End();
        ImGui::Render();
    }

    Fonts fonts;
    Pointer pointer;
    // The hover text that widgets write; tests clear it or check it.
    std::optional<std::string> hint;
};

// Only a positive, finite radius adds vertices; zero, negative, NaN and infinite radii draw
// nothing.
TEST_F(WidgetFrame, CirclesOfEveryRadiusAreSafe) {
    const Painter p = begin();
    const struct {
        float radius;
        bool drawn;
    } cases[] = {
        {3.5f, true},
        {0.0f, false},
        {-2.0f, false},
        {std::numeric_limits<float>::quiet_NaN(), false},
        {std::numeric_limits<float>::infinity(), false},
    };
    for (const auto& c : cases) {
        const int before = p.list->VtxBuffer.Size;
        fill_circle(p, {40, 40}, c.radius, AMBER);
        EXPECT_EQ(p.list->VtxBuffer.Size > before, c.drawn) << c.radius;
    }
    end();
}

// Through a hover, a press and a release, the disabled Undo tool never reacts, yet it still sets
// its hint in every frame.
TEST_F(WidgetFrame, DisabledToolShowsItsHintButNeverClicks) {
    const Rect undo{450, 8, 514, 36};
    for (const UiInput& in :
         {pointer.frame({460, 20}), pointer.press({460, 20}), pointer.release({460, 20})}) {
        pointer.memory.begin_frame(in);
        Ui ui{in, pointer.memory};
        const Painter p = begin();
        // hint is cleared each frame, so each check sees only what this frame wrote.
        hint.reset();
        const Response r = tool_button(ui, p, hint, undo, "Undo", false, true,
                                       "Undo the last change. (Ctrl+Z)", 1.0f);
        end();
        EXPECT_FALSE(r.clicked || r.hovered || r.held);
        EXPECT_EQ(hint, "Undo the last change. (Ctrl+Z)");
    }
}

TEST_F(WidgetFrame, EnabledToolClicksAndSetsItsHint) {
    const Rect save{586, 8, 650, 36};
    Response last;
    for (const UiInput& in : {pointer.press({600, 20}), pointer.release({600, 20})}) {
        pointer.memory.begin_frame(in);
        Ui ui{in, pointer.memory};
        const Painter p = begin();
        const int before = p.list->VtxBuffer.Size;
        last = tool_button(ui, p, hint, save, "Save", true, true, "Save the song. (Ctrl+S)", 1.0f);
        // The fill and each of the four glyphs of "Save" take at least four vertices, so the list
        // must grow by more than 16.
        EXPECT_GT(p.list->VtxBuffer.Size, before + 4 * 4);  // the fill and four glyphs
        end();
    }
    // last holds the release frame's response.
    EXPECT_TRUE(last.clicked);
    EXPECT_EQ(hint, "Save the song. (Ctrl+S)");
}

TEST_F(WidgetFrame, NothingReactsWhileADialogIsOpen) {
    const Rect key{16, 68, 120, 100};
    for (const UiInput& in : {pointer.press({50, 80}), pointer.release({50, 80})}) {
        pointer.memory.begin_frame(in);
        Ui ui{in, pointer.memory};
        const Painter p = begin();
        // The key, the tool and the slider share one rect and get the flags that this test passes
        // for an open dialog. None of them reacts and none sets the hint.
        const Response k = key_button(ui, p, hint, "mode-song", key, "Play song",
                                      FontStyle::Regular, 12, false, true, false, "hint", 1.0f);
        const Response t = tool_button(ui, p, hint, key, "New", true, false, "hint", 1.0f);
        const SliderResult s = h_slider(ui, p, text_id("swing"), key, 1.0f, 0.5f, false, AMBER);
        end();
        EXPECT_EQ(k.packed() | t.packed(), 0u);
        EXPECT_FALSE(s.changed || s.hovered || s.pressed);
    }
    EXPECT_FALSE(hint.has_value());
}

TEST_F(WidgetFrame, DisabledKeyShowsItsHint) {
    const Rect key{122, 133, 144, 157};
    const UiInput in = pointer.frame({130, 140});
    pointer.memory.begin_frame(in);
    Ui ui{in, pointer.memory};
    const Painter p = begin();
    // A disabled key still reports its hint under the pointer, although hovered stays false.
    const Response r = key_button(ui, p, hint, "bars-dn", key, "\u2212", FontStyle::MonoBold, 14,
                                  false, false, true, "One bar less.", 1.0f);
    end();
    EXPECT_FALSE(r.hovered);
    EXPECT_EQ(hint, "One bar less.");
}

TEST_F(WidgetFrame, SliderDragShowsTheNewValue) {
    const WidgetId id = indexed_id("tvol", 2);
    SliderResult r;
    // The press at x 155 starts the drag and the next frame moves the pointer to x 2000. The value
    // clamps to 1, and pressed, which is true only in the press frame, is false.
    for (const UiInput& in : {pointer.press({155, 84}), pointer.frame({2000, 84})}) {
        pointer.memory.begin_frame(in);
        Ui ui{in, pointer.memory};
        const Painter p = begin();
        r = h_slider(ui, p, id, SLIDER, 1.0f, 0.1f, true, AMBER);
        end();
    }
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(r.value, 1.0f);
    EXPECT_FALSE(r.pressed);
}

}  // namespace
