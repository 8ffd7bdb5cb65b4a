// Frames of a test app run headless through the frame driver and Dear ImGui: what the
// program takes out of the input never reaches ImGui, and what it leaves does, including a
// press and release within one frame.
#include "window/frame_driver.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>

namespace {

struct ScriptedApp : WindowApp {
    std::function<void(std::vector<InputEvent>&)> inject;
    std::function<void(FrameContext&)> frame;
    void raw_input(std::vector<InputEvent>& events) override {
        if (inject) inject(events);
    }
    void update(FrameContext& ctx) override {
        if (frame) frame(ctx);
    }
};

// A window filling the display, as the program's central panel does.
void begin_panel() {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
}

PointerButtonEvent button(float x, float y, bool down) {
    return {{x, y}, PointerButton::Primary, MODS_NONE, down};
}

class FrameDriverTest : public ::testing::Test {
  protected:
    WindowRequests frame(std::vector<InputEvent> events = {}) {
        facts.time += 1.0 / 60.0;
        return driver.run_frame(app, std::move(events), facts);
    }
    FrameDriver driver;
    ScriptedApp app;
    FrameFacts facts;
};

}  // namespace

TEST_F(FrameDriverTest, ClickWithinOneFrameReachesAnImGuiButton) {
    int clicks = 0;
    ImVec2 button_centre;
    app.frame = [&](FrameContext& ctx) {
        ctx_begin_drawing(ctx);
        begin_panel();
        ImGui::SetCursorPos(ImVec2(20, 20));
        if (ImGui::Button("play", ImVec2(80, 30))) ++clicks;
        button_centre = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
                               (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
        ImGui::End();
    };
    frame();
    frame({PointerMovedEvent{{button_centre.x, button_centre.y}}});
    const WindowRequests requests = frame({button(button_centre.x, button_centre.y, true),
                                           button(button_centre.x, button_centre.y, false)});
    // The release is held back one frame, and that frame is asked for at once.
    EXPECT_EQ(requests.repaint_after, 0.0);
    frame();
    EXPECT_EQ(clicks, 1);
    frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(FrameDriverTest, ConsumedKeysNeverReachImGui) {
    const int tab = static_cast<int>(Key::Tab);
    const int escape = static_cast<int>(Key::Escape);
    std::vector<bool> imgui_saw_tab, imgui_saw_escape;
    app.frame = [&](FrameContext& ctx) {
        ctx_consume_tab(ctx);  // before drawing
        ctx_begin_drawing(ctx);
        imgui_saw_tab.push_back(ImGui::IsKeyPressed(tab));
        ctx_consume_escape(ctx);  // while drawing
        imgui_saw_escape.push_back(ImGui::IsKeyPressed(escape));
    };
    frame({KeyEvent{Key::Tab, true, false, {}}, KeyEvent{Key::Escape, true, false, {}}});
    frame();  // both keys still held
    frame({KeyEvent{Key::Tab, false, false, {}}, KeyEvent{Key::Escape, false, false, {}}});
    EXPECT_EQ(imgui_saw_tab, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(imgui_saw_escape, (std::vector<bool>{false, false, false}));

    // A key the program leaves alone does reach ImGui.
    bool saw_enter = false;
    app.frame = [&](FrameContext& ctx) {
        ctx_begin_drawing(ctx);
        saw_enter = saw_enter || ImGui::IsKeyPressed(static_cast<int>(Key::Enter));
    };
    frame({KeyEvent{Key::Enter, true, false, {}}, KeyEvent{Key::Enter, false, false, {}}});
    EXPECT_TRUE(saw_enter);
}

TEST_F(FrameDriverTest, InjectedInputIsPartOfTheFrame) {
    // The self-test appends its events before the frame; they count like real ones.
    int frames = 0;
    bool consumed = false;
    std::optional<InputPoint> pointer;
    app.inject = [&](std::vector<InputEvent>& events) {
        if (frames == 1) {
            events.emplace_back(ModifiersEvent{MODS_CTRL});
            events.emplace_back(KeyEvent{Key::Z, true, false, MODS_CTRL});
            events.emplace_back(PointerMovedEvent{{40, 30}});
        }
    };
    app.frame = [&](FrameContext& ctx) {
        if (frames++ == 1) {
            consumed = ctx_consume_key(ctx, MODS_CTRL, Key::Z);
            pointer = ctx_pointer_state(ctx).position;
        }
    };
    frame();
    frame();
    EXPECT_TRUE(consumed);
    EXPECT_EQ(pointer, (InputPoint{40, 30}));
    EXPECT_TRUE(driver.input_state().modifiers.ctrl);  // until a modifiers event says otherwise
}

TEST_F(FrameDriverTest, TextFieldHoldsTheFocusUntilTakenAway) {
    char buffer[32] = "Verse";
    ImGuiID field = 0;
    std::optional<std::uint32_t> focused;
    bool clear = false;
    app.frame = [&](FrameContext& ctx) {
        focused = ctx_focused_id(ctx);
        if (clear) ctx_clear_focus(ctx);
        ctx_begin_drawing(ctx);
        begin_panel();
        ImGui::SetCursorPos(ImVec2(10, 10));
        ImGui::SetNextItemWidth(200);
        ImGui::InputText("##name", buffer, sizeof buffer);
        field = ImGui::GetItemID();
        ImGui::End();
    };
    frame();
    frame({PointerMovedEvent{{20, 15}}, button(20, 15, true), button(20, 15, false)});
    frame({KeyEvent{Key::End, true, false, {}}, KeyEvent{Key::End, false, false, {}}});
    frame();
    frame({TextEvent{"!"}});
    frame();
    EXPECT_EQ(focused, field);
    EXPECT_EQ(std::string(buffer), "Verse!");
    clear = true;
    frame();
    clear = false;
    frame();
    EXPECT_FALSE(focused);
}

TEST_F(FrameDriverTest, FrameFactsAndRequestsPassThrough) {
    facts.inner_size = {800, 500};
    facts.close_requested = true;
    facts.previous_frame_cpu = 0.004f;
    FrameContext seen;
    app.frame = [&](FrameContext& ctx) {
        seen.time = ctx.time;
        seen.inner_size = ctx.inner_size;
        seen.close_requested = ctx_close_requested(ctx);
        seen.previous_frame_cpu = ctx.previous_frame_cpu;
        ctx_cancel_close(ctx);
        ctx_set_title(ctx, "* Demo song - Pulsewick");
    };
    const WindowRequests requests = frame();
    EXPECT_EQ(seen.inner_size, (WindowSize{800, 500}));
    EXPECT_TRUE(seen.close_requested);
    EXPECT_EQ(seen.previous_frame_cpu, 0.004f);
    EXPECT_TRUE(requests.cancel_close);
    EXPECT_EQ(requests.title, "* Demo song - Pulsewick");
    // The program that does not draw still gets a whole ImGui frame.
    ASSERT_NE(driver.draw_data(), nullptr);
    EXPECT_TRUE(driver.draw_data()->Valid);
}

// Both clicks of a double click wait in the queue; the frame that takes the first runs
// long, and the second waits for the next frame, half a second later. The clicks are
// timed by their events.
TEST_F(FrameDriverTest, ADoubleClickWaitingBehindASlowFrameStaysADoubleClick) {
    std::vector<bool> double_clicks;
    app.frame = [&](FrameContext& ctx) {
        double_clicks.push_back(ctx_double_clicked(ctx, PointerButton::Primary));
    };
    std::vector<InputEvent> events;
    for (const double at : {10.0, 10.05, 10.2, 10.25}) {
        PointerButtonEvent e = button(30, 30, events.size() % 2 == 0);
        e.time = at;
        events.emplace_back(e);
    }
    facts.time = 10.3;
    driver.run_frame(app, std::move(events), facts);
    EXPECT_EQ(driver.waiting_events(), 2u);  // the second click waits
    facts.time = 10.8;
    driver.run_frame(app, {}, facts);
    EXPECT_EQ(double_clicks, (std::vector<bool>{false, true}));
}
