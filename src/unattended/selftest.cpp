// The self-test driver: frame gates, the queue of input frames, check lines, the end.
#include "unattended/selftest.h"

#include <fstream>

#include "app/app.h"
#include "base/text_fill.h"

namespace {
// No step runs before this many frames: the window settles and the kit starts loading.
constexpr std::uint32_t FIRST_STEP_FRAME = 30;
// The script starts after this many frames even when the kit never arrives.
constexpr std::uint32_t KIT_WAIT_FRAMES = 1500;
constexpr std::uint32_t STEP_WAIT_FRAMES = 3;

}  // namespace

// NoAudio dialogs are closed every frame before the gate, so they never hold up the script. The
// gate counts down wait frames before it runs each step.
void SelfTest::on_frame(App& app, FrameContext& ctx) {
    frames += 1;
    close_no_audio(app);
    // The kit counts as ready once a bank exists, or when there is no output at all.
    if (ready(app.bank != nullptr || !app.output.has_value(), app.now)) {
        if (wait != 0) {
            wait -= 1;
        } else {
            run_step(app);
            step += 1;
        }
    }
    // finish sets close_confirmed, so it runs at most once.
    if (finished && !app.close_confirmed) finish(app, ctx);
}

bool SelfTest::ready(bool kit_ready, double now) const {
    // An empty queue means every input frame of the previous step has been delivered.
    return frames > FIRST_STEP_FRAME && (kit_ready || frames > KIT_WAIT_FRAMES) && queue.empty() &&
           now >= deadline;
}

void SelfTest::close_no_audio(App& app) {
    std::optional<std::string> device;
    // Removes every NoAudio dialog and keeps the device of the last one removed.
    std::erase_if(app.dialogs, [&device](const Dialog& d) {
        if (d.kind != DialogKind::NoAudio) return false;
        device = d.device;
        return true;
    });
    // The log line is written only once per run, however often the dialog reappears.
    if (!device || told_no_audio) return;
    told_no_audio = true;
    lines.push_back(fill_text(
        "     no audio output (\"{}\"): playback is unavailable, the checks that need it fail",
        *device));
}

void SelfTest::finish(App& app, FrameContext& ctx) {
    lines.push_back(fill_text("{} checks failed", failed));
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    {
        // Truncated so the log holds only this run. Binary mode writes "\n" unchanged.
        std::ofstream out(log_path, std::ios::binary | std::ios::trunc);
        out << text;  // a write error is not reported: the run ends all the same
    }
    app.close_confirmed = true;
    app.dirty = false;
    ctx_close(ctx);
}

// Delivers one queued frame per call. Held modifiers come from the last press in the frame, so a
// frame without presses, including an empty queue, resets them. Example: press_key(k, ctrl) sends
// ctrl before the press and none before the release.
void SelfTest::inject_input(std::vector<InputEvent>& events) {
    InputFrame frame;
    if (!queue.empty()) {
        frame = std::move(queue.front());
        queue.pop_front();
    }
    Modifiers held = MODS_NONE;
    for (const InputEvent& e : frame) {
        if (const auto* key = std::get_if<KeyEvent>(&e); key && key->pressed) held = key->modifiers;
        if (const auto* b = std::get_if<PointerButtonEvent>(&e); b && b->pressed) {
            held = b->modifiers;
        }
    }
    if (held != modifiers) {
        modifiers = held;
        events.emplace_back(std::in_place_type<ModifiersEvent>, ModifiersEvent{held});
    }
    for (InputEvent& e : frame) events.push_back(std::move(e));
}

void SelfTest::press_key(Key key, Modifiers mods) {
    // Press, release and an empty frame: the empty frame gives the App a frame to react before the
    // next step.
    queue.push_back({key_event(key, mods, true)});
    queue.push_back({key_event(key, mods, false)});
    queue.push_back({});
}

void SelfTest::pointer_press(Point p, PointerButton button, Modifiers mods) {
    // The move comes one frame ahead of the press, so the widget is hovered when the button goes
    // down.
    queue.push_back({pointer_moved_event(p)});
    queue.push_back({pointer_button_event(p, true, button, mods)});
}

void SelfTest::pointer_click(Point p, PointerButton button, Modifiers mods) {
    pointer_press(p, button, mods);
    queue.push_back({pointer_button_event(p, false, button)});
    queue.push_back({});
}

void SelfTest::click_rect(Rect r) {
    // The empty rectangle's centre is not a number: such a click lands on nothing.
    pointer_click(Point{(r.min_x + r.max_x) / 2.0f, (r.min_y + r.max_y) / 2.0f},
                  PointerButton::Primary);
}

void SelfTest::type_text(std::string text) {
    queue.push_back({TextEvent{std::move(text)}});
    queue.push_back({});
}

void SelfTest::check(std::string_view text, bool ok, std::string detail) {
    // "ok  " is padded to the width of "FAIL" so the check texts line up.
    std::string line = fill_text("{} {}", ok ? "ok  " : "FAIL", text);
    if (!detail.empty()) line += ": " + detail;
    lines.push_back(std::move(line));
    if (!ok) failed += 1;
}

bool songs_equal(const Song& a, const Song& b) {
    // The section counts are compared before sections_equal is called.
    return a.tempo == b.tempo && a.swing == b.swing && a.name == b.name &&
           tracks_equal(a.tracks, b.tracks) && a.sections.size() == b.sections.size() &&
           sections_equal(a.sections, b.sections);
}

bool contains_ended(std::string_view text) {
    return text.find("ended") != std::string_view::npos;
}

const char* play_mode_debug(PlayMode mode) {
    return mode == PlayMode::Song ? "Song" : "Section";
}
