// Runs one frame of the program against Dear ImGui, with or without a real window: takes
// the frame's input events (after those the previous frame left waiting), lets the program
// inject more, keeps back what the frame cannot take without merging it with another
// press or release, calls its update, starts the ImGui frame (when the program has not)
// and ends it with ImGui::Render. The window runner
// drives it with SDL events and draws the result with OpenGL; tests drive it headless.
// Threads: user-interface thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "window/input.h"
#include "window/window_context.h"

struct ImGuiContext;
struct ImDrawData;
struct FrameFacts;

// The program inside the window. The runner creates it through the app creator after the
// window, the renderer and the ImGui context exist, and drops it before they go.
class WindowApp {
  public:
    virtual ~WindowApp() = default;
    // Before each frame, with the events the window delivered; the self-test appends its
    // scripted events here.
    virtual void raw_input(std::vector<InputEvent>& events) {}
    // Between frames, outside any ImGui frame, with the facts of the frame to come:
    // rebuild the font atlas when it must change. Returns true when it did, so that the
    // renderer uploads the new atlas.
    virtual bool prepare_fonts(const FrameFacts&) { return false; }
    // The frame: reads and consumes the input, draws, and asks the window for things.
    virtual void update(FrameContext& ctx) = 0;
    // The colour (linear RGBA) the window is cleared with before each frame is drawn.
    virtual std::array<float, 4> clear_color() const { return {0.0f, 0.0f, 0.0f, 1.0f}; }
};

// What the window reports for one frame.
struct FrameFacts {
    double time = 0.0;
    float dt = 1.0f / 60.0f;
    WindowSize inner_size{DEFAULT_WINDOW_WIDTH, DEFAULT_WINDOW_HEIGHT};
    float pixels_per_point = 1.0f;
    std::optional<float> native_scale;
    bool close_requested = false;
    std::optional<float> previous_frame_cpu;
    std::optional<double> first_frame_seconds;  // process start to the first frame on screen
};

class FrameDriver final : public ToolkitFrame {
  public:
    // Creates and owns an ImGui context (made current), without a settings file.
    FrameDriver();
    ~FrameDriver() override;
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    // One frame; returns what the program asked of the window. ImGui's draw data of the
    // frame stays valid until the next call.
    WindowRequests run_frame(WindowApp& app, std::vector<InputEvent> events,
                             const FrameFacts& facts);

    ImDrawData* draw_data() const;
    const std::shared_ptr<RepaintSignal>& repaint_signal() const { return repaint_; }
    // The input state after the last frame (pointer, modifiers, held buttons).
    const InputState& input_state() const { return input_state_; }
    // Events that arrived but wait for the next frame (see frame_event_count).
    std::size_t waiting_events() const { return waiting_.size(); }

    // Renderer hooks: called right before ImGui::NewFrame, and after the program rebuilt
    // the font atlas.
    std::function<void()> before_new_frame;
    std::function<void()> on_fonts_changed;

    // ToolkitFrame
    void begin_drawing() override;
    bool drawing_begun() const override { return drawing_begun_; }
    void cancel_key_press(Key key) override;
    std::optional<std::uint32_t> focused_id() const override;
    void clear_focus() override;

  private:
    ImGuiContext* imgui_ = nullptr;
    ToolkitInput toolkit_input_;
    InputState input_state_;
    std::vector<InputEvent> waiting_;  // events the last frame left for the next one
    std::shared_ptr<RepaintSignal> repaint_ = std::make_shared<RepaintSignal>();
    FrameContext* current_ = nullptr;
    bool drawing_begun_ = false;
};
