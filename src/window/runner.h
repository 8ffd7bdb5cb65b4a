// The window runner: one SDL2 window with an OpenGL 3.2 core context, Dear ImGui drawn by
// its OpenGL 3 renderer, and the frame loop that feeds the program's own input list,
// honours its repaint requests and carries out its window requests.
// Threads: run_window runs on the main thread and calls the app on it; SIGINT and SIGTERM
// only raise a flag that the loop reads.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "window/frame_driver.h"
#include "window/png.h"
#include "window/window_context.h"

struct WindowOptions {
    std::string title = "Pulsewick";
    std::string app_name = "Pulsewick";
    WindowSize inner_size{DEFAULT_WINDOW_WIDTH, DEFAULT_WINDOW_HEIGHT};
    RgbaImage icon;  // empty: the system's default icon
    bool focus_on_start = true;
    // The window, frame included, stays within its display's usable area: a size asked for
    // (at the start or later) that does not fit there becomes the largest size of its
    // proportions that does. Off where the size asked for must hold (pictures).
    bool fit_to_screen = true;
    // What the window shows from the moment it maps until the app's first frame, which
    // comes only after the app is built (straight RGBA, 0 to 1).
    std::array<float, 4> background{0.0f, 0.0f, 0.0f, 1.0f};
    // Runs on the main thread once the window shows its background, before the toolkit's
    // context is made: work on other threads that uses the toolkit's memory functions
    // without a context (they count into the current one) must end in it.
    std::function<void()> before_toolkit;
};

// What the app creator sees of the new window.
struct CreationContext {
    WindowSize inner_size;
    float pixels_per_point = 1.0f;
    std::optional<float> native_scale;
    std::shared_ptr<RepaintSignal> repaint;
    // The inner size the window would take if asked for `size` now (window coordinates,
    // which are pixels on Linux and Windows): `size` itself where it fits (see
    // WindowOptions::fit_to_screen).
    std::function<WindowSize(WindowSize)> fitted_size;
};

using AppCreator = std::function<std::unique_ptr<WindowApp>(const CreationContext&)>;

// Opens the window, creates the app and runs frames until the window closes (the user's
// close that the app does not cancel, the app's close request, or SIGINT/SIGTERM, which
// end the program without asking the app). Returns the error text when the window or its
// renderer cannot be created.
std::optional<std::string> run_window(const WindowOptions& options, const AppCreator& create_app);

// A length in points as a window length in whole units: rounded, at least 1 and at most
// WINDOW_MAX_LENGTH; a value that is not a number becomes 1.
inline constexpr int WINDOW_MAX_LENGTH = 16384;
int window_length(float points);

// Frames come at most this often while the app asks for frames at once.
inline constexpr double MIN_FRAME_SECONDS = 1.0 / 60.0;
