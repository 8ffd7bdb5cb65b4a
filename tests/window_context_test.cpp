/*
 * Tests the per-frame helpers of the window context. Each test builds a FrameContext from a list
 * of input events and passes it through finish_frame_input, as a frame would, so the input state
 * the queries read is filled. The ctx_consume_* helpers remove matching key presses from
 * ctx.input.events, and key_events counts what stays. Later tests check how requests collect, how
 * RepaintSignal wakes, and how window_length turns any float into a window length.
 */
#include "window/window_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "window/runner.h"

namespace {

// A fresh press: pressed, not a repeat, with the given modifiers.
KeyEvent press(Key key, Modifiers m = MODS_NONE) {
    return {key, true, false, m};
}

// Each call starts from a fresh InputState at time 0, so nothing carries over from earlier
// contexts; for example, no double click can form across calls.
FrameContext context_with(std::vector<InputEvent> events) {
    FrameContext ctx;
    ctx.input.events = std::move(events);
    InputState state;
    finish_frame_input(state, ctx.input, 0.0);
    return ctx;
}

// Counts only KeyEvents, so pointer, wheel and modifier events never change the counts the tests
// compare.
std::size_t key_events(const FrameContext& ctx) {
    std::size_t n = 0;
    for (const auto& e : ctx.input.events) n += std::holds_alternative<KeyEvent>(e) ? 1 : 0;
    return n;
}

}  // namespace

TEST(WindowContext, TwoTabsAreTakenByOneConsume) {
    FrameContext ctx = context_with({press(Key::Tab), KeyEvent{Key::Tab, false, false, {}},
                                     press(Key::Tab), press(Key::Space)});
    // One consume takes both Tab presses and returns true; the second finds none left. Of the four
    // events, the Tab release and Space stay, so 4 - 2 = 2.
    EXPECT_TRUE(ctx_consume_tab(ctx));
    EXPECT_FALSE(ctx_consume_tab(ctx));
    EXPECT_EQ(key_events(ctx), 2u);  // the release and Space stay
}

// Extra Shift or Alt is ignored unless asked for, Ctrl must match, and an asked Shift must be
// held.
TEST(WindowContext, ConsumeKeyComparesModifiers) {
    struct Case {
        Modifiers held;
        Modifiers asked;
        bool taken;
    };
    const Modifiers alt{true, false, false, false};
    // The Modifiers with only its second flag set still matches MODS_CTRL.
    const Modifiers ctrl_only{false, true, false, false};
    const std::vector<Case> cases = {
        {MODS_NONE, MODS_NONE, true},
        {MODS_SHIFT, MODS_NONE, true},  // Shift+Tab counts as Tab
        {alt, MODS_NONE, true},
        {MODS_CTRL, MODS_NONE, false},  // Ctrl+Tab does not
        {MODS_NONE, MODS_SHIFT, false},
        {MODS_CTRL, MODS_CTRL, true},
        {ctrl_only, MODS_CTRL, true},  // Ctrl and the command key are one key here
        {MODS_CTRL_SHIFT, MODS_CTRL, true},
        {MODS_CTRL_SHIFT, MODS_CTRL_SHIFT, true},
        {MODS_CTRL, MODS_CTRL_SHIFT, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        FrameContext ctx = context_with({press(Key::S, cases[i].held)});
        EXPECT_EQ(ctx_consume_key(ctx, cases[i].asked, Key::S), cases[i].taken) << i;
        // A taken press leaves no key events; a refused one stays, so 1.
        EXPECT_EQ(key_events(ctx), cases[i].taken ? 0u : 1u) << i;
    }
    // Repeats are presses; releases and other keys are not taken.
    FrameContext ctx =
        context_with({KeyEvent{Key::Z, true, true, MODS_CTRL},
                      KeyEvent{Key::Z, false, false, MODS_CTRL}, press(Key::Y, MODS_CTRL)});
    // The repeat is taken; the Z release and Ctrl+Y stay, so 2 remain.
    EXPECT_TRUE(ctx_consume_key(ctx, MODS_CTRL, Key::Z));
    EXPECT_EQ(key_events(ctx), 2u);
}

TEST(WindowContext, EnterEscapeLeavesThePresses) {
    FrameContext ctx = context_with({press(Key::Escape, MODS_SHIFT)});
    // The pair is (enter, escape). The presses are only read, not removed, which is why the
    // consume that follows still succeeds.
    EXPECT_EQ(ctx_enter_escape(ctx), std::make_pair(false, true));
    EXPECT_TRUE(ctx_consume_escape(ctx));  // Shift is ignored when not asked for
    EXPECT_EQ(ctx_enter_escape(ctx), std::make_pair(false, false));
    ctx = context_with({press(Key::Enter, MODS_CTRL), KeyEvent{Key::Escape, false, false, {}}});
    // Ctrl+Enter still counts as Enter, and an Escape release is not an Escape.
    EXPECT_EQ(ctx_enter_escape(ctx), std::make_pair(true, false));
}

TEST(WindowContext, WheelSums) {
    // Only the second component is summed: 1 + -1 = 0, and 1 + 0.5 = 1.5 with the x of 3 ignored.
    // No events give 0.
    EXPECT_EQ(ctx_wheel(context_with({WheelEvent{0, 1}, WheelEvent{0, -1}})), 0.0f);
    EXPECT_EQ(ctx_wheel(context_with({WheelEvent{0, 1}, WheelEvent{3, 0.5f}})), 1.5f);
    EXPECT_EQ(ctx_wheel(context_with({})), 0.0f);
}

TEST(WindowContext, PressedOutside) {
    const auto pressed_at = [](float x, float y) {
        return context_with({PointerButtonEvent{{x, y}, PointerButton::Primary, MODS_NONE, true}});
    };
    // The rectangle runs from (10,10) to (100,60) with its edges inside, so 100 and 60 are in
    // while 101 and 61 are out.
    EXPECT_FALSE(ctx_pressed_outside(pressed_at(100, 50), 10, 10, 100, 60));  // on the right edge
    EXPECT_TRUE(ctx_pressed_outside(pressed_at(101, 50), 10, 10, 100, 60));
    EXPECT_FALSE(ctx_pressed_outside(pressed_at(10, 10), 10, 10, 100, 60));
    EXPECT_TRUE(ctx_pressed_outside(pressed_at(50, 61), 10, 10, 100, 60));
    // The latest position counts, and no press means false.
    FrameContext moved =
        context_with({PointerButtonEvent{{50, 50}, PointerButton::Secondary, MODS_NONE, true},
                      PointerMovedEvent{{500, 50}}});
    // The pointer's last position, 500, is tested, not where the press was made; a Secondary press
    // counts too.
    EXPECT_TRUE(ctx_pressed_outside(moved, 10, 10, 100, 60));
    EXPECT_FALSE(
        ctx_pressed_outside(context_with({PointerMovedEvent{{500, 50}}}), 10, 10, 100, 60));
    // The press happened but the pointer then left: no position, so false.
    FrameContext gone =
        context_with({PointerButtonEvent{{500, 50}, PointerButton::Primary, MODS_NONE, true},
                      PointerGoneEvent{}});
    EXPECT_FALSE(ctx_pressed_outside(gone, 10, 10, 100, 60));
}

TEST(WindowContext, PointerStateAndClicks) {
    FrameContext ctx =
        context_with({ModifiersEvent{MODS_SHIFT},
                      PointerButtonEvent{{5, 6}, PointerButton::Primary, MODS_SHIFT, true},
                      PointerButtonEvent{{5, 6}, PointerButton::Primary, MODS_SHIFT, false},
                      PointerButtonEvent{{5, 6}, PointerButton::Secondary, MODS_SHIFT, true}});
    // Primary was pressed and released in the same frame, so primary_pressed and the click still
    // show. any_down comes from the Secondary button, still held. shift comes from the
    // ModifiersEvent.
    const PointerSnapshot p = ctx_pointer_state(ctx);
    EXPECT_EQ(p.position, (InputPoint{5, 6}));
    EXPECT_TRUE(p.primary_pressed);
    EXPECT_TRUE(p.secondary_pressed);
    EXPECT_TRUE(p.any_down);  // the secondary button is still held
    EXPECT_TRUE(p.shift);
    EXPECT_TRUE(ctx_shift_held(ctx));
    EXPECT_TRUE(ctx_primary_pressed(ctx));
    EXPECT_TRUE(ctx_clicked(ctx, PointerButton::Primary));
    EXPECT_FALSE(ctx_clicked(ctx, PointerButton::Secondary));
    // The fresh InputState has no earlier click to pair with.
    EXPECT_FALSE(ctx_double_clicked(ctx, PointerButton::Primary));
    // With no events, no pointer position is known.
    EXPECT_FALSE(context_with({}).input.state.pointer);
}

TEST(WindowContext, RequestsCollectAndTheEarliestRepaintWins) {
    FrameContext ctx;
    EXPECT_FALSE(ctx.requests.repaint_after);
    ctx_request_repaint_after(ctx, 0.25);
    ctx_request_repaint_after(ctx, 0.1);
    ctx_request_repaint_after(ctx, 0.3);
    // The earliest of 0.25, 0.1 and 0.3 is kept.
    EXPECT_EQ(ctx.requests.repaint_after, 0.1);
    ctx_request_repaint_after(ctx, std::numeric_limits<double>::quiet_NaN());
    // A NaN delay becomes 0.0, an immediate repaint.
    EXPECT_EQ(ctx.requests.repaint_after, 0.0);
    ctx_set_title(ctx, "Demo song - Pulsewick");
    ctx_set_inner_size(ctx, {1024, 640});
    ctx_cancel_close(ctx);
    EXPECT_EQ(ctx.requests.title, "Demo song - Pulsewick");
    EXPECT_EQ(ctx.requests.inner_size, (WindowSize{1024, 640}));
    EXPECT_TRUE(ctx.requests.cancel_close);
    EXPECT_FALSE(ctx.requests.close);
    // Without a toolkit the toolkit operations do nothing.
    EXPECT_FALSE(ctx_focused_id(ctx));
    ctx_begin_drawing(ctx);
    ctx_clear_focus(ctx);
}

TEST(WindowContext, RepaintSignalWakesOnce) {
    RepaintSignal signal;
    int wakes = 0;
    signal.set_waker([&] { ++wakes; });
    // take reports whether a request came since the last take and clears it; each request calls
    // the waker once.
    EXPECT_FALSE(signal.take());
    signal.request();
    EXPECT_TRUE(signal.take());
    EXPECT_FALSE(signal.take());
    EXPECT_EQ(wakes, 1);
}

TEST(WindowLength, EveryFloatBecomesAUsableWindowLength) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float points;
        int length;
    };
    const std::vector<Case> cases = {
        {1366.0f, 1366},
        {1000.5f, 1001},
        {0.4f, 1},
        {0.0f, 1},
        {-5.0f, 1},
        {inf, WINDOW_MAX_LENGTH},
        {-inf, 1},
        {std::numeric_limits<float>::quiet_NaN(), 1},
        {3e38f, WINDOW_MAX_LENGTH},
    };
    // 1000.5 rounds up to 1001. 0, 0.4, negatives, -inf and NaN all become 1, while inf and 3e38
    // are held at WINDOW_MAX_LENGTH.
    for (const auto& c : cases) EXPECT_EQ(window_length(c.points), c.length) << c.points;
}
