// Windows only: the real window under the system's message loop. A mouse button message
// carries the time it was made; the second click of a double click, made while a frame is
// slow, is timed by its message, not by when the runner took it from the queue.
#include <SDL.h>
#include <SDL_syswm.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <variant>
#include <vector>

#include "window/runner.h"

namespace {

HWND window_handle() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (!window || !SDL_GetWindowWMInfo(window, &info)) return nullptr;
    return info.info.win.window;
}

void post_click(HWND window, int x, int y) {
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
}

// Frame 1 posts a click and lets SDL take it from the queue at once; then the second click
// is posted and the frame takes 600 ms more, so the runner takes the second click at least
// 600 ms after the first, though both were made within a few milliseconds.
struct SlowDoubleClickApp : WindowApp {
    std::vector<PointerButtonEvent>* seen = nullptr;
    bool* posted = nullptr;
    int frames = 0;
    void update(FrameContext& ctx) override {
        ctx_begin_drawing(ctx);
        ++frames;
        for (const InputEvent& e : ctx.input.events) {
            if (const auto* b = std::get_if<PointerButtonEvent>(&e)) seen->push_back(*b);
        }
        ctx_request_repaint(ctx);
        if (frames == 1) {
            const HWND window = window_handle();
            *posted = window != nullptr;
            if (!window) return;
            post_click(window, 100, 100);
            SDL_PumpEvents();
            post_click(window, 100, 100);
            Sleep(600);
        } else if (seen->size() >= 4 || frames > 2000 || ctx_close_requested(ctx)) {
            ctx_close(ctx);
        }
    }
};

}  // namespace

TEST(WindowMessages, ASecondClickMadeDuringASlowFrameCompletesADoubleClick) {
    std::vector<PointerButtonEvent> seen;
    bool posted = false;
    WindowOptions options;
    options.inner_size = {640, 400};
    options.focus_on_start = false;
    const auto error = run_window(options, [&](const CreationContext&) {
        auto app = std::make_unique<SlowDoubleClickApp>();
        app->seen = &seen;
        app->posted = &posted;
        return std::unique_ptr<WindowApp>(std::move(app));
    });
    ASSERT_FALSE(error) << *error;
    ASSERT_TRUE(posted);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[0].pressed && !seen[1].pressed && seen[2].pressed && !seen[3].pressed);
    EXPECT_TRUE(seen[1].click);
    EXPECT_TRUE(seen[3].click);
    EXPECT_LT(*seen[2].time - *seen[0].time, 0.3) << "the presses' times";
    EXPECT_TRUE(seen[3].double_click);
}
