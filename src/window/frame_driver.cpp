#include "window/frame_driver.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <iterator>

FrameDriver::FrameDriver() {
    imgui_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini next to the program
    io.LogFilename = nullptr;
    ToolkitInput::configure(io);
}

FrameDriver::~FrameDriver() {
    ImGui::DestroyContext(imgui_);
}

WindowRequests FrameDriver::run_frame(WindowApp& app, std::vector<InputEvent> events,
                                      const FrameFacts& facts) {
    ImGui::SetCurrentContext(imgui_);
    if (app.prepare_fonts(facts) && on_fonts_changed) on_fonts_changed();

    FrameContext ctx;
    // Events left over from the previous frame come first.
    ctx.input.events = std::move(waiting_);
    waiting_.clear();
    for (InputEvent& e : events) ctx.input.events.push_back(std::move(e));
    app.raw_input(ctx.input.events);
    // The frame takes what it can read without merging; the rest waits for the next one.
    const std::size_t taken = frame_event_count(ctx.input.events);
    waiting_.assign(std::make_move_iterator(ctx.input.events.begin() + taken),
                    std::make_move_iterator(ctx.input.events.end()));
    ctx.input.events.resize(taken);
    finish_frame_input(input_state_, ctx.input, facts.time);
    ctx.time = facts.time;
    ctx.dt = facts.dt;
    ctx.inner_size = facts.inner_size;
    ctx.pixels_per_point = facts.pixels_per_point;
    ctx.native_scale = facts.native_scale;
    ctx.close_requested = facts.close_requested;
    ctx.previous_frame_cpu = facts.previous_frame_cpu;
    ctx.first_frame_seconds = facts.first_frame_seconds;
    ctx.repaint = repaint_;
    ctx.toolkit = this;

    current_ = &ctx;
    drawing_begun_ = false;
    app.update(ctx);
    if (!drawing_begun_) begin_drawing();
    ImGui::Render();
    current_ = nullptr;
    drawing_begun_ = false;

    // A press and release within one frame reach ImGui over two frames, and events may
    // wait for the next frame: that frame must come even when nothing else asks for it.
    if (toolkit_input_.has_held_back_releases() || !waiting_.empty()) ctx_request_repaint(ctx);
    return std::move(ctx.requests);
}

ImDrawData* FrameDriver::draw_data() const {
    ImGui::SetCurrentContext(imgui_);
    return ImGui::GetDrawData();
}

void FrameDriver::begin_drawing() {
    if (drawing_begun_ || !current_) return;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(std::max(current_->inner_size.width, 0.0f),
                            std::max(current_->inner_size.height, 0.0f));
    io.DisplayFramebufferScale = ImVec2(current_->pixels_per_point, current_->pixels_per_point);
    io.DeltaTime = current_->dt > 0.0f ? current_->dt : 1e-4f;
    toolkit_input_.write(io, current_->input);
    if (before_new_frame) before_new_frame();
    // Without a renderer (tests, benchmarks) the draw data is only read: it may use what
    // the window's renderer must honour, vertex offsets past 65,535 vertices per list
    // (the track grid alone passes that).
    if (io.BackendRendererName == nullptr)
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    if (!io.Fonts->IsBuilt()) {
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    ImGui::NewFrame();
    drawing_begun_ = true;
}

void FrameDriver::cancel_key_press(Key key) {
    ToolkitInput::cancel_key_press(ImGui::GetIO(), key);
}

std::optional<std::uint32_t> FrameDriver::focused_id() const {
    // Only a text field keeps the keyboard; an active button or slider is merely held.
    const ImGuiContext& g = *imgui_;
    if (g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID) return g.ActiveId;
    return std::nullopt;
}

void FrameDriver::clear_focus() {
    if (focused_id()) ImGui::ClearActiveID();
}
