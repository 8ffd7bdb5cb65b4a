// The window context of one frame: its input, time and window facts, the requests the
// program makes to the window (title, size, close, screenshot, next frame), and the small
// operations through which the frame update, the screens and the widgets reach them
// (`ctx_frame_time`, `ctx_consume_key`, ...).
// Threads: user-interface thread only, inside the frame update. The one exception is
// `RepaintSignal`, which any thread may raise.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/geometry.h"
#include "window/input.h"
#include "window/png.h"

// The window's inner size in the toolkit's logical points.
struct WindowSize {
    float width = 0.0f;
    float height = 0.0f;
    bool operator==(const WindowSize&) const = default;
};

// Called once with the frame's picture (RGBA rows from the top) after it was drawn.
using ScreenshotCallback = std::function<void(const RgbaImage& image)>;

// Asks for a new frame from any thread (the screenshot callback, a loading thread).
class RepaintSignal {
  public:
    void request() {
        requested_.store(true);
        const std::lock_guard<std::mutex> lock(waker_mutex_);
        if (waker_) waker_();
    }
    bool take() { return requested_.exchange(false); }
    // The runner wakes its event wait with this while the window is open, and removes it
    // before the window goes (a late request then only sets the flag).
    void set_waker(std::function<void()> waker) {
        const std::lock_guard<std::mutex> lock(waker_mutex_);
        waker_ = std::move(waker);
    }

  private:
    std::atomic<bool> requested_{false};
    std::mutex waker_mutex_;
    std::function<void()> waker_;
};

// What the program asks of the window during one frame; the runner carries it out after
// the frame was drawn.
struct WindowRequests {
    std::optional<std::string> title;
    std::optional<WindowSize> inner_size;
    std::optional<float> pixels_per_point;  // from the next frame on
    bool close = false;                     // close the window after this frame
    bool cancel_close = false;  // keep the window open although the user asked to close it
    // The earliest delay, in seconds, after which the next frame is wanted (0: at once);
    // none: only input brings the next frame.
    std::optional<double> repaint_after;
    ScreenshotCallback screenshot;  // one shot: the picture of this frame
};

// The toolkit side of the context (ImGui), served by the frame driver. Absent in pure
// tests of the input operations.
class ToolkitFrame {
  public:
    virtual ~ToolkitFrame() = default;
    // Writes the frame's remaining input into ImGui and starts its frame.
    virtual void begin_drawing() = 0;
    virtual bool drawing_begun() const = 0;
    // A key press was taken out of the frame's input after ImGui saw it.
    virtual void cancel_key_press(Key key) = 0;
    virtual std::optional<std::uint32_t> focused_id() const = 0;
    virtual void clear_focus() = 0;
};

struct FrameContext {
    FrameInput input;
    double time = 0.0;        // seconds since the window runner started
    float dt = 1.0f / 60.0f;  // seconds since the previous frame
    WindowSize inner_size;    // the window's current inner size
    float pixels_per_point = 1.0f;
    std::optional<float> native_scale;        // the display's scale, when the window knows it
    bool close_requested = false;             // the user asked to close the window in this frame
    std::optional<float> previous_frame_cpu;  // seconds the previous frame took, when known
    // Seconds from the process's start to the first drawn frame on screen, from the frame
    // after it on, where the system tells when the process started.
    std::optional<double> first_frame_seconds;
    WindowRequests requests;
    std::shared_ptr<RepaintSignal> repaint;
    ToolkitFrame* toolkit = nullptr;
};

// ---- Reading the frame ------------------------------------------------------

struct PointerSnapshot {
    std::optional<InputPoint> position;
    bool primary_pressed = false;
    bool secondary_pressed = false;
    bool any_down = false;
    bool shift = false;
};

std::pair<double, float> ctx_frame_time(const FrameContext& ctx);
float ctx_pixels_per_point(const FrameContext& ctx);
std::optional<float> ctx_native_scale(const FrameContext& ctx);
bool ctx_close_requested(const FrameContext& ctx);
std::optional<std::uint32_t> ctx_focused_id(const FrameContext& ctx);
PointerSnapshot ctx_pointer_state(const FrameContext& ctx);
bool ctx_shift_held(const FrameContext& ctx);
bool ctx_primary_pressed(const FrameContext& ctx);
bool ctx_clicked(const FrameContext& ctx, PointerButton button);
bool ctx_double_clicked(const FrameContext& ctx, PointerButton button);
// A button went down in this frame and the latest pointer position lies outside the
// rectangle (edges count as inside).
bool ctx_pressed_outside(const FrameContext& ctx, float min_x, float min_y, float max_x,
                         float max_y);
float ctx_wheel(const FrameContext& ctx);
// Some press of Enter, some press of Escape in this frame (nothing is removed).
std::pair<bool, bool> ctx_enter_escape(const FrameContext& ctx);

// ---- Taking input out of the frame -----------------------------------------

// Removes every press of `key` whose modifiers match (Ctrl and the command key exactly as
// asked; Shift and Alt when asked, else ignored); true when there was at least one.
bool ctx_consume_key(FrameContext& ctx, Modifiers modifiers, Key key);
bool ctx_consume_tab(FrameContext& ctx);
bool ctx_consume_escape(FrameContext& ctx);
// Takes the keyboard focus away from the widget that holds it.
void ctx_clear_focus(FrameContext& ctx);

// ---- Asking the window ------------------------------------------------------

// Starts the toolkit's frame with the input that is left; call before the first widget.
// The runner calls it after the update when the program did not.
void ctx_begin_drawing(FrameContext& ctx);
void ctx_set_title(FrameContext& ctx, std::string title);
void ctx_set_inner_size(FrameContext& ctx, WindowSize size);
// Points become this many pixels from the next frame on (1.0: one pixel per point).
void ctx_set_pixels_per_point(FrameContext& ctx, float pixels_per_point);
void ctx_close(FrameContext& ctx);
void ctx_cancel_close(FrameContext& ctx);
// The next frame after `seconds` (0: at once); the earliest of several requests wins.
void ctx_request_repaint_after(FrameContext& ctx, double seconds);
inline void ctx_request_repaint(FrameContext& ctx) {
    ctx_request_repaint_after(ctx, 0.0);
}
void ctx_request_screenshot(FrameContext& ctx, ScreenshotCallback callback);
