// The real window under a display (CTest runs this in Xvfb), one run per process (as the
// program has it; Mesa keeps a little memory across repeated SDL starts):
// "mesh OUT.png" draws a mesh of more vertices than 16-bit indices reach, takes a screenshot
// through
//    the window request, writes it as PNG, resizes the window and closes it;
// "close": a close by the user that the app cancels once, then lets through;
// "signal": SIGTERM during a frame ends the loop without asking the app;
// "held_resize": a window manager keeps an asked size back, as a busy one does: each frame
//    is laid out at the size the window shows, and when the size changes at last a frame
//    comes by itself;
// "held_resize_click": while a window manager holds a smaller size back, a click past that
//    size (in the window the user sees) acts where it was made;
// "slow_double_click": the second click of a double click, made during a slow frame, is
//    timed by when it was made, not by when the runner took it.
// Prints what failed and exits 1, or exits 0 when everything held.
#include <SDL.h>
#include <imgui.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "busy_window_manager.h"
#include "window/icon.h"
#include "window/runner.h"
#include "x_pointer.h"

namespace {

int failures = 0;

void check(bool ok, const std::string& what) {
    if (!ok) {
        std::fprintf(stderr, "window_smoke: FAILED: %s\n", what.c_str());
        ++failures;
    }
}

constexpr int WIDTH = 640, HEIGHT = 400;
constexpr int COLS = 160, ROWS = 200;  // cells of 4 x 2 pixels: 128,000 vertices

// Rows 0-99 red, 100-199 green; the green half lies beyond the first 65,536 vertices.
void draw_mesh() {
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    for (int row = 0; row < ROWS; ++row) {
        const ImU32 colour = row < ROWS / 2 ? IM_COL32(255, 0, 0, 255) : IM_COL32(0, 255, 0, 255);
        for (int col = 0; col < COLS; ++col) {
            const ImVec2 min(static_cast<float>(col * 4), static_cast<float>(row * 2));
            list->AddRectFilled(min, ImVec2(min.x + 4, min.y + 2), colour);
        }
    }
}

struct MeshApp : WindowApp {
    int frames = 0;
    RgbaImage picture;
    bool picture_arrived = false;
    bool sizes_seen = false;
    bool resized = false;
    std::string png_path;
    std::shared_ptr<RepaintSignal> repaint;
    ImFont* big_font = nullptr;

    // Before the second frame the atlas gets a large font: the renderer must upload it.
    bool prepare_fonts(const FrameFacts&) override {
        if (frames != 1) return false;
        ImFontConfig config;
        config.SizePixels = 64.0f;
        big_font = ImGui::GetIO().Fonts->AddFontDefault(&config);
        ImGui::GetIO().Fonts->Build();
        return true;
    }

    void update(FrameContext& ctx) override {
        ++frames;
        ctx_begin_drawing(ctx);
        draw_mesh();
        if (big_font) {
            ImGui::GetForegroundDrawList()->AddText(big_font, 64.0f, ImVec2(8, 8),
                                                    IM_COL32(255, 255, 255, 255), "PULSE");
        }
        ctx_request_repaint(ctx);
        if (frames == 1) {
            sizes_seen =
                ctx.inner_size == WindowSize{WIDTH, HEIGHT} && ctx_pixels_per_point(ctx) == 1.0f;
            ctx_set_title(ctx, "Pulsewick window check");
        }
        if (frames == 2) {
            ctx_request_screenshot(ctx, [this](const RgbaImage& image) {
                picture = image;
                picture_arrived = true;
                if (auto error = write_png_file(png_path, image))
                    check(false, "writing " + png_path + ": " + *error);
                repaint->request();
            });
        }
        if (frames == 3) ctx_set_inner_size(ctx, {700, 420});
        if (frames > 3 && ctx.inner_size == WindowSize{700, 420}) resized = true;
        if (resized || frames > 300) ctx_close(ctx);
    }
};

struct CloseApp : WindowApp {
    int frames = 0;
    int close_requests = 0;
    void update(FrameContext& ctx) override {
        ++frames;
        ctx_request_repaint(ctx);
        if (ctx_close_requested(ctx) && ++close_requests == 1) ctx_cancel_close(ctx);
        if (frames == 2 || frames == 4) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        if (frames > 100) ctx_close(ctx);
    }
};

struct SignalApp : WindowApp {
    int frames = 0;
    bool close_seen = false;
    void update(FrameContext& ctx) override {
        ++frames;
        close_seen = close_seen || ctx_close_requested(ctx);
        ctx_request_repaint(ctx);
        if (frames == 2) std::raise(SIGTERM);
        if (frames > 100) ctx_close(ctx);
    }
};

// Frame 1 asks for a smaller size, which the window manager holds; frame 2 lets it through
// and asks for no frame; the frame at the new size must come from the size change itself.
struct HeldResizeApp : WindowApp {
    BusyWindowManager* manager = nullptr;
    std::vector<WindowSize>* sizes = nullptr;  // each frame's inner size
    bool* closed_by_watchdog = nullptr;
    std::atomic<int>* frames = nullptr;
    std::atomic<bool>* resized = nullptr;
    void update(FrameContext& ctx) override {
        ctx_begin_drawing(ctx);
        sizes->push_back(ctx.inner_size);
        const int frame = ++*frames;
        if (frame == 1) {
            manager->hold();
            ctx_set_inner_size(ctx, {600, 360});
            ctx_request_repaint(ctx);
        } else if (frame == 2) {
            manager->apply();
        } else if (ctx.inner_size == WindowSize{600, 360} || ctx_close_requested(ctx)) {
            *closed_by_watchdog = ctx_close_requested(ctx);
            *resized = true;
            ctx_close(ctx);
        }
    }
};

// The pointer button events of the frames, in order.
struct SeenButtons {
    std::vector<PointerButtonEvent> events;
    void add(const FrameContext& ctx) {
        for (const InputEvent& e : ctx.input.events) {
            if (const auto* b = std::get_if<PointerButtonEvent>(&e)) events.push_back(*b);
        }
    }
};

// Frame 1 asks for 600 x 360, which the window manager holds; frame 2 clicks at (620, 380),
// inside the 640 x 400 window shown but past the size asked for; once the click has come,
// the size is let through.
struct HeldResizeClickApp : WindowApp {
    BusyWindowManager* manager = nullptr;
    SeenButtons* seen = nullptr;
    std::vector<WindowSize>* sizes = nullptr;
    bool* sent = nullptr;
    int frames = 0;
    void update(FrameContext& ctx) override {
        ctx_begin_drawing(ctx);
        ++frames;
        seen->add(ctx);
        sizes->push_back(ctx.inner_size);
        ctx_request_repaint(ctx);
        if (frames == 1) {
            manager->hold();
            ctx_set_inner_size(ctx, {600, 360});
        } else if (frames == 2) {
            const std::uint32_t t = x_server_time_now();
            *sent = send_x_click(SDL_GL_GetCurrentWindow(), 620, 380, 1, t, t + 40);
        } else if (seen->events.size() >= 2 || frames > 2000 || ctx_close_requested(ctx)) {
            manager->apply();
            if (ctx.inner_size == WindowSize{600, 360} || frames > 4000 || ctx_close_requested(ctx))
                ctx_close(ctx);
        }
    }
};

// Frame 1 clicks (X times t and t + 40); the frame that reads that click sends the second
// click, 150 ms after the first by its times, and then takes 600 ms, so the runner takes
// the second click from the window system at least 600 ms after the first.
struct SlowDoubleClickApp : WindowApp {
    SeenButtons* seen = nullptr;
    bool* sent = nullptr;
    int frames = 0;
    std::uint32_t first = 0;
    bool second_sent = false;
    void update(FrameContext& ctx) override {
        ctx_begin_drawing(ctx);
        ++frames;
        const std::size_t before = seen->events.size();
        seen->add(ctx);
        ctx_request_repaint(ctx);
        if (frames == 1) {
            first = x_server_time_now();
            *sent = send_x_click(SDL_GL_GetCurrentWindow(), 100, 100, 1, first, first + 40);
        } else if (!second_sent && seen->events.size() >= 2 && before < 2) {
            second_sent = true;
            *sent = *sent &&
                    send_x_click(SDL_GL_GetCurrentWindow(), 100, 100, 1, first + 150, first + 190);
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
        } else if (seen->events.size() >= 4 || frames > 2000 || ctx_close_requested(ctx)) {
            ctx_close(ctx);
        }
    }
};

bool is(const RgbaImage& image, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                           static_cast<std::size_t>(x)) *
                          4;
    return image.pixels[i] == r && image.pixels[i + 1] == g && image.pixels[i + 2] == b &&
           image.pixels[i + 3] == 255;
}

WindowOptions window_options() {
    WindowOptions options;
    options.title = "Pulsewick";
    options.inner_size = {WIDTH, HEIGHT};
    options.icon = window_icon();
    options.focus_on_start = false;
    return options;
}

void run_mesh(const std::string& png_path) {
    const WindowOptions options = window_options();
    // 1. Mesh, screenshot, resize, close. The app is gone after the run; what it saw is
    //    copied out by the callbacks into this record.
    struct Seen {
        int frames = 0;
        RgbaImage picture;
        bool arrived = false, sizes = false, resized = false;
    } seen;
    {
        struct Recording final : MeshApp {
            Seen* seen = nullptr;
            ~Recording() override {
                *seen = {frames, picture, picture_arrived, sizes_seen, resized};
            }
        };
        const auto error =
            run_window(options, [&](const CreationContext& c) -> std::unique_ptr<WindowApp> {
                auto app = std::make_unique<Recording>();
                app->seen = &seen;
                app->repaint = c.repaint;
                app->png_path = png_path;
                return app;
            });
        check(!error, "first run: " + error.value_or(""));
    }
    check(seen.sizes, "the first frame sees the inner size 640 x 400 at one pixel per point");
    check(seen.arrived, "the screenshot arrived");
    check(seen.resized, "the window took the inner size 700 x 420");
    check(seen.picture.width == WIDTH && seen.picture.height == HEIGHT, "the picture is 640 x 400");
    if (seen.picture.width == WIDTH && seen.picture.height == HEIGHT) {
        check(is(seen.picture, 320, 100, 255, 0, 0), "red above the middle (first vertices)");
        check(is(seen.picture, 320, 300, 0, 255, 0), "green below (vertices past 65,535)");
        check(is(seen.picture, WIDTH - 1, HEIGHT - 1, 0, 255, 0), "the last cell is drawn");
        int white = 0;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 320; ++x) white += is(seen.picture, x, y, 255, 255, 255);
        }
        check(white > 500, "the text of the rebuilt atlas is drawn (" + std::to_string(white) +
                               " white pixels)");
    }
    std::ifstream file(png_path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    const RgbaImage from_file = decode_png(bytes);
    check(from_file.width == WIDTH && from_file.height == HEIGHT, "the PNG file is 640 x 400");
    check(from_file.pixels == seen.picture.pixels, "the PNG file holds the picture");
}

void run_close() {
    const WindowOptions options = window_options();
    // 2. The user's close, cancelled once.
    {
        int frames = 0, close_requests = 0;
        const auto error =
            run_window(options, [&](const CreationContext&) -> std::unique_ptr<WindowApp> {
                struct Recording final : CloseApp {
                    int* frames_out = nullptr;
                    int* requests_out = nullptr;
                    ~Recording() override {
                        *frames_out = frames;
                        *requests_out = close_requests;
                    }
                };
                auto app = std::make_unique<Recording>();
                app->frames_out = &frames;
                app->requests_out = &close_requests;
                return app;
            });
        check(!error, "second run: " + error.value_or(""));
        check(close_requests == 2, "two close requests, the first cancelled (saw " +
                                       std::to_string(close_requests) + ")");
        check(frames < 100, "the second close request closed the window");
    }
}

void run_signal() {
    const WindowOptions options = window_options();
    // 3. SIGTERM ends the loop after the frame in which it came; the app is not asked.
    {
        int frames = 0;
        bool close_seen = true;
        const auto error =
            run_window(options, [&](const CreationContext&) -> std::unique_ptr<WindowApp> {
                struct Recording final : SignalApp {
                    int* frames_out = nullptr;
                    bool* close_out = nullptr;
                    ~Recording() override {
                        *frames_out = frames;
                        *close_out = close_seen;
                    }
                };
                auto app = std::make_unique<Recording>();
                app->frames_out = &frames;
                app->close_out = &close_seen;
                return app;
            });
        check(!error, "third run: " + error.value_or(""));
        check(frames == 2,
              "SIGTERM ended the loop after its frame (frames " + std::to_string(frames) + ")");
        check(!close_seen, "SIGTERM does not ask the app");
    }
}

void run_held_resize() {
    std::string why;
    const auto manager = BusyWindowManager::start(why);
    if (!manager) {
        check(false, "the test's window manager: " + why);
        return;
    }
    std::vector<WindowSize> sizes;
    bool closed_by_watchdog = false;
    std::atomic<int> frames{0};
    std::atomic<bool> resized{false};
    std::atomic<bool> finished{false};
    // Only when the frame at the new size does not come by itself: a close request brings
    // it. The wait is long, so that a busy machine never ends a run that would pass.
    std::thread watchdog([&] {
        using namespace std::chrono_literals;
        while (frames < 2 && !finished) std::this_thread::sleep_for(10ms);
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!resized && !finished && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        if (resized || finished) return;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    const auto error =
        run_window(window_options(), [&](const CreationContext&) -> std::unique_ptr<WindowApp> {
            auto app = std::make_unique<HeldResizeApp>();
            app->manager = manager.get();
            app->sizes = &sizes;
            app->closed_by_watchdog = &closed_by_watchdog;
            app->frames = &frames;
            app->resized = &resized;
            return app;
        });
    finished = true;
    watchdog.join();
    check(!error, "held resize run: " + error.value_or(""));
    check(sizes.size() >= 3, "three frames (saw " + std::to_string(sizes.size()) + ")");
    if (sizes.size() < 3) return;
    const auto text = [](WindowSize s) {
        return std::to_string(static_cast<int>(s.width)) + " x " +
               std::to_string(static_cast<int>(s.height));
    };
    check(sizes[1] == WindowSize{WIDTH, HEIGHT},
          "while the window manager holds the new size, the frame is laid out at the size "
          "shown, 640 x 400 (saw " +
              text(sizes[1]) + ")");
    check(sizes.back() == (WindowSize{600, 360}),
          "the last frame is laid out at the new size, 600 x 360 (saw " + text(sizes.back()) + ")");
    check(!closed_by_watchdog, "the size change brought the frame by itself");
}

// The press and release of the test's click, as the frames read them; false when they did
// not come.
bool press_and_release(const SeenButtons& seen, std::size_t from) {
    return seen.events.size() >= from + 2 && seen.events[from].pressed &&
           !seen.events[from + 1].pressed;
}

std::string point_text(InputPoint p) {
    return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
}

void run_held_resize_click() {
    std::string why;
    const auto manager = BusyWindowManager::start(why);
    if (!manager) {
        check(false, "the test's window manager: " + why);
        return;
    }
    SeenButtons seen;
    std::vector<WindowSize> sizes;
    bool sent = false;
    const auto error =
        run_window(window_options(), [&](const CreationContext&) -> std::unique_ptr<WindowApp> {
            auto app = std::make_unique<HeldResizeClickApp>();
            app->manager = manager.get();
            app->seen = &seen;
            app->sizes = &sizes;
            app->sent = &sent;
            return app;
        });
    check(!error, "held resize click run: " + error.value_or(""));
    check(sent, "the click was sent to the window");
    check(press_and_release(seen, 0), "the click's press and release came (saw " +
                                          std::to_string(seen.events.size()) + " events)");
    if (!press_and_release(seen, 0)) return;
    check(sizes.size() >= 3 && sizes[2] == WindowSize{WIDTH, HEIGHT},
          "the click came while the window manager held the size back");
    for (std::size_t i = 0; i < 2; ++i) {
        check(seen.events[i].position == InputPoint{620, 380},
              "the click acts where it was made, 620,380, past the size asked for (saw " +
                  point_text(seen.events[i].position) + ")");
    }
    check(seen.events[1].click, "the press and release make a click");
}

void run_slow_double_click() {
    SeenButtons seen;
    bool sent = false;
    const auto error =
        run_window(window_options(), [&](const CreationContext&) -> std::unique_ptr<WindowApp> {
            auto app = std::make_unique<SlowDoubleClickApp>();
            app->seen = &seen;
            app->sent = &sent;
            return app;
        });
    check(!error, "slow double click run: " + error.value_or(""));
    check(sent, "the clicks were sent to the window");
    check(press_and_release(seen, 0) && press_and_release(seen, 2),
          "both clicks came (saw " + std::to_string(seen.events.size()) + " events)");
    if (!press_and_release(seen, 0) || !press_and_release(seen, 2)) return;
    const double apart = *seen.events[2].time - *seen.events[0].time;
    check(std::abs(apart - 0.15) < 0.002, "the presses are 150 ms apart by their times (saw " +
                                              std::to_string(apart * 1000.0) + " ms)");
    check(seen.events[1].click && seen.events[3].click, "both are clicks");
    check(seen.events[3].double_click,
          "the second click, made during the slow frame, completes a double click");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string scenario = argc > 1 ? argv[1] : "";
    if (scenario == "mesh" && argc == 3) {
        run_mesh(argv[2]);
    } else if (scenario == "close" && argc == 2) {
        run_close();
    } else if (scenario == "signal" && argc == 2) {
        run_signal();
    } else if (scenario == "held_resize" && argc == 2) {
        run_held_resize();
    } else if (scenario == "held_resize_click" && argc == 2) {
        run_held_resize_click();
    } else if (scenario == "slow_double_click" && argc == 2) {
        run_slow_double_click();
    } else {
        std::fprintf(stderr,
                     "usage: window_smoke mesh OUT.png | close | signal | held_resize | "
                     "held_resize_click | slow_double_click\n");
        return 2;
    }
    if (failures == 0) std::printf("window_smoke %s: all checks passed\n", scenario.c_str());
    return failures == 0 ? 0 : 1;
}
