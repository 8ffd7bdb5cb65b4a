// The self-test: with "--selftest FILE" the program drives its own window with scripted
// keys, pointer input and text, checks the App after each piece of input, logs one line per
// check and closes the window when the script is done.
// Threads: user-interface thread only (the raw input hook before a frame, on_frame at the
// end of the frame update).
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/unattended_mode.h"
#include "base/geometry.h"
#include "window/input.h"

struct App;
struct FrameContext;
struct Song;
enum class PlayMode : std::uint8_t;

// One frame of scripted input: injected whole into one toolkit frame.
using InputFrame = std::vector<InputEvent>;

struct SelfTest : UnattendedMode {
    std::filesystem::path log_path;
    std::deque<InputFrame> queue;
    std::vector<std::string> lines;
    std::uint64_t step = 0;        // the next step's position in SELFTEST_SCRIPT
    double deadline = 0.0;         // seconds on the App clock
    std::uint64_t remembered = 0;  // an engine step count kept for a later step
    std::uint32_t wait = 0;        // frames still to skip before the next step
    std::uint32_t failed = 0;
    std::uint32_t frames = 0;
    Modifiers modifiers;  // what inject_input announced last
    bool finished = false;
    bool told_no_audio = false;  // the log says once that playback is unavailable

    explicit SelfTest(std::filesystem::path log) : log_path(std::move(log)) {}

    // The per-frame driver: runs the next script step when its gates open, and ends the run
    // (log, close) once the script has finished.
    void on_frame(App& app, FrameContext& ctx) override;
    void raw_input(std::vector<InputEvent>& events) override { inject_input(events); }
    // Moves the next queued frame into this frame's raw input, announcing a change of the
    // modifier keys first.
    void inject_input(std::vector<InputEvent>& events);

    void press_key(Key key, Modifiers mods = MODS_NONE);
    void pointer_press(Point p, PointerButton button, Modifiers mods = MODS_NONE);
    // A press with `mods` at p, a frame with the release (no modifiers), an empty frame.
    void pointer_click(Point p, PointerButton button, Modifiers mods = MODS_NONE);
    void click_rect(Rect r);
    void type_text(std::string text);
    // One log line: "ok  " or "FAIL", the check text, and ": detail" when there is one.
    void check(std::string_view text, bool ok, std::string detail = {});

    // The script's step at `step` (selftest_script.cpp); nothing past the last.
    void run_step(App& app);

    // The frame gates: may a step run now?
    bool ready(bool kit_ready, double now) const;
    // Writes the log (count line last) and asks the App to close.
    void finish(App& app, FrameContext& ctx);
    // Closes a No audio output dialog (Play without an output, a lost device), which would
    // otherwise take every later key of the script; the log tells it once.
    void close_no_audio(App& app);
};

// Tempo, swing, name, the ten tracks and every section equal.
bool songs_equal(const Song& a, const Song& b);
bool contains_ended(std::string_view text);
const char* play_mode_debug(PlayMode mode);
