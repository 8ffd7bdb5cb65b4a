// Picture mode: with "--shots FOLDER" the window sets up named scenes one after
// another, saves each frame as a PNG file, writes a log and closes.
// Threads: Shots::step runs on the user-interface thread; the screenshot callback
// (write_picture) shares only the `done` flag with it.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/unattended_mode.h"
#include "base/geometry.h"
#include "model/library.h"
#include "window/window_context.h"

struct App;
struct Dialog;

enum class ShotPhaseKind : std::uint8_t { Start = 0, SetUp, Settle, Capture, Wait, End };

struct ShotPhase {
    ShotPhaseKind kind = ShotPhaseKind::Start;
    std::uint32_t count = 0;  // Settle: frames still to wait; Wait: frames waited
    double deadline = 0.0;    // Capture: seconds on the App clock

    static ShotPhase start() { return {}; }
    static ShotPhase set_up() { return {ShotPhaseKind::SetUp}; }
    static ShotPhase settle(std::uint32_t frames) { return {ShotPhaseKind::Settle, frames}; }
    static ShotPhase capture(double deadline) { return {ShotPhaseKind::Capture, 0, deadline}; }
    static ShotPhase wait(std::uint32_t frames) { return {ShotPhaseKind::Wait, frames}; }
    static ShotPhase end() { return {ShotPhaseKind::End}; }
};

struct Shots : UnattendedMode {
    std::filesystem::path folder;
    std::vector<std::string_view> names;
    std::vector<std::string> lines;
    ShotPhase phase;
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
    std::pair<float, float> wanted_size{DEFAULT_WINDOW_WIDTH, DEFAULT_WINDOW_HEIGHT};
    std::uint64_t index = 0;
    std::uint32_t frames = 0;

    static Shots create(std::filesystem::path folder, std::pair<float, float> wanted_size,
                        const std::vector<std::string>& only);

    // Pictures show the scene alone: wherever the desktop's pointer happens to be, no
    // control is hovered or pressed and no hover hint replaces the footer's text.
    void raw_input(std::vector<InputEvent>& events) override;
    void on_frame(App& app, FrameContext& ctx) override { step(app, ctx); }
    // One frame of the run.
    void step(App& app, FrameContext& ctx);
    // Puts the App back into the base scene (the Demo song, nothing open).
    static void reset_scene(App& app);
    // Sets up the scene of one picture name after reset_scene.
    static void set_up_scene(App& app, std::string_view name);
};

// The table's names, in table order, that one of the given names equals; all for none.
std::vector<std::string_view> filter_shot_names(const std::vector<std::string>& only);

// The two example songs saved into an empty songs folder before the first picture.
Song psych_shuffle_song();
Song garage_stomp_song();

// The screenshot callback's body: writes the PNG, sets `done` and asks for a repaint.
void write_picture(const RgbaImage& image, const std::filesystem::path& path,
                   const std::shared_ptr<std::atomic<bool>>& done,
                   const std::shared_ptr<RepaintSignal>& repaint);

std::optional<std::size_t> find_example_song_row(const std::vector<LibraryEntry>& entries);
Dialog delete_dialog_for_row(const std::vector<LibraryEntry>& entries, std::size_t row,
                             std::filesystem::path path);

// Floats in their shortest decimal form (1366.0 as 1366).
std::string shortest_float(float v);
