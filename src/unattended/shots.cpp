// Picture mode: phases, example songs, log lines and the screenshot callback.
#include "unattended/shots.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <fstream>
#include <iostream>
#include <thread>

#include "app/app.h"
#include "base/text_fill.h"
#include "unattended/scenes.h"
#include "window/png.h"

namespace {
// The picture run's frame budgets: frames a scene settles before its picture, frames to wait for a
// picture, the frame at which the window is resized, the least frames before starting, and the
// limits on waiting for the size and for the kit.
constexpr std::uint32_t SETTLE_FRAMES = 6;
constexpr std::uint32_t WAIT_LIMIT = 600;
constexpr std::uint32_t START_SIZE_FRAME = 3;
constexpr std::uint32_t START_MIN_FRAMES = 11;
constexpr std::uint32_t START_SIZE_LIMIT = 240;
constexpr std::uint32_t START_KIT_LIMIT = 1200;

// One track's sound index and volume for an example song.
struct TrackPick {
    std::uint64_t sound;
    std::uint8_t volume;
};

// Copies the demo song and keeps only the sections whose positions are not in `dropped`; positions
// refer to the demo song, and positions it does not have are ignored.
Song example_song(std::string name, std::initializer_list<std::size_t> dropped, std::uint16_t tempo,
                  std::uint8_t swing, const std::array<TrackPick, 10>& picks) {
    Song song = demo_song();
    song.name = std::move(name);
    std::vector<Section> kept;
    for (std::size_t i = 0; i < song.sections.size(); ++i) {
        if (std::find(dropped.begin(), dropped.end(), i) == dropped.end()) {
            kept.push_back(song.sections[i]);
        }
    }
    song.sections = std::move(kept);
    song.tempo = tempo;
    song.swing = swing;
    // Each track gets the picked sound and volume, with mute and solo cleared so the picture shows
    // no leftover state.
    for (std::size_t k = 0; k < TRACK_COUNT; ++k) {
        song.tracks[k].sound = picks[k].sound;
        song.tracks[k].volume = picks[k].volume;
        song.tracks[k].mute = false;
        song.tracks[k].solo = false;
    }
    return song;
}

// The folder name for a window size, with each dimension written by shortest_float.
std::string size_folder_name(std::pair<float, float> size) {
    return fill_text("{}x{}", shortest_float(size.first), shortest_float(size.second));
}

// Scenes whose names start with "live" also log the engine counters when their picture is taken.
bool is_live_name(std::string_view name) {
    return name.starts_with("live");
}

// The engine's counters at the moment a live picture is taken.
std::string live_line(const App& app, std::string_view name) {
    // Without an audio output the line says only that, since every later field reads from the
    // output.
    if (!app.output) return fill_text("{}: no audio device", name);
    const AudioOutput& out = *app.output;
    const EngineStatus& status = *out.status;
    const PlayPosition pos = status.play_position();
    // The playhead appears only when the engine plays steps; during a count-in or while stopped it
    // is "None".
    const std::string playhead =
        pos.is_steps() ? fill_text("Some(({}, {}, {}))", pos.section, pos.bar, pos.step)
                       : std::string("None");
    return fill_text(
        "{}: device \"{}\", {} Hz, {} channels, fixed buffer {}, callbacks {}, frames {}, "
        "steps {}, stream errors {}, playhead {}, selected section {}, samples loaded {}",
        name, out.device_name, out.sample_rate, out.channels, out.fixed_buffer,
        status.callbacks.load(), status.frames.load(), status.steps.load(),
        out.stream_errors->load(), playhead, app.selected, app.bank != nullptr);
}
}  // namespace

std::string shortest_float(float v) {
    return to_text(v);
}

Song psych_shuffle_song() {
    // The demo song without its Bridge (the sixth section).
    return example_song("Psych shuffle", {5}, 96, 66,
                        {{{2, 70},
                          {2, 70},
                          {3, 60},
                          {0, 75},
                          {0, 60},
                          {0, 65},
                          {0, 70},
                          {0, 50},
                          {2, 70},
                          {2, 70}}});
}

Song garage_stomp_song() {
    // The demo song without its fourth and fifth sections.
    return example_song("Garage stomp", {3, 4}, 148, 50,
                        {{{0, 90},
                          {0, 85},
                          {0, 70},
                          {1, 60},
                          {1, 65},
                          {0, 55},
                          {0, 60},
                          {0, 75},
                          {0, 80},
                          {0, 85}}});
}

// Keeps the scenes in the order of SCENES, not in the order of `only`; an empty `only` keeps every
// scene, and names that match no scene are left out without a message.
std::vector<std::string_view> filter_shot_names(const std::vector<std::string>& only) {
    std::vector<std::string_view> names;
    for (const Scene& scene : SCENES) {
        if (only.empty() || std::find(only.begin(), only.end(), scene.name) != only.end()) {
            names.push_back(scene.name);
        }
    }
    return names;
}

Shots Shots::create(std::filesystem::path folder, std::pair<float, float> wanted_size,
                    const std::vector<std::string>& only) {
    Shots shots;
    shots.folder = std::move(folder);
    shots.names = filter_shot_names(only);
    shots.wanted_size = wanted_size;
    return shots;
}

// Finds the first library row of the example song "Garage stomp", or none when the library does
// not have it.
std::optional<std::size_t> find_example_song_row(const std::vector<LibraryEntry>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].song.name == "Garage stomp") return i;
    }
    return std::nullopt;
}

// `row` must be a valid index into entries; the dialog takes that row's song name and the given
// path.
Dialog delete_dialog_for_row(const std::vector<LibraryEntry>& entries, std::size_t row,
                             std::filesystem::path path) {
    Dialog d = Dialog::of(DialogKind::DeleteSong);
    d.name = entries[row].song.name;
    d.path = std::move(path);
    return d;
}

// Runs as the screenshot callback: a write error is printed to standard error, but `done` is set
// in either case so the Wait phase moves on.
void write_picture(const RgbaImage& image, const std::filesystem::path& path,
                   const std::shared_ptr<std::atomic<bool>>& done,
                   const std::shared_ptr<RepaintSignal>& repaint) {
    if (auto error = write_png_file(path, image)) {
        std::cerr << fill_text("{}: {}\n", path.string(), *error);
    }
    done->store(true);
    // A repaint request makes the window draw another frame, so step runs again and sees the flag.
    if (repaint) repaint->request();
}

// Puts the App into one known state before each scene, so no scene sees what the previous one left
// behind.
void Shots::reset_scene(App& app) {
    // Playback stops before the song is replaced.
    if (app.playing) app.stop_playing();
    app.song = demo_song();
    app.selected = 1;
    app.dirty = false;
    app.builtin = true;
    app.unnamed = false;
    app.play_mode = PlayMode::Section;
    // The engine is told the play mode as well, not only the App.
    app.send_set_mode(app.play_mode);
    app.settings.count_in = 0;  // in memory only: picture runs never write the settings
    drop_undo_snapshots(app.undo);
    drop_undo_snapshots(app.redo);
    app.dialogs.clear();
    app.menu = PopupMenu{};
    app.status.reset();
    app.display = DisplayState::live();
    app.cue.reset();
    app.tempo_text.reset();
    app.samples_text.reset();
    app.no_output = false;
    app.settings.master = 80;
    app.drag_paint = DragPaint{};
    app.meter = {0.0f, 0.0f};
    app.flash_until.fill(0.0);
}

void Shots::set_up_scene(App& app, std::string_view name) {
    if (const Scene* scene = find_scene(name)) scene->set_up(app);
}

// Removes the real pointer and wheel input and reports the pointer as gone, so the user's mouse
// cannot change a picture or leave a hover on it.
void Shots::raw_input(std::vector<InputEvent>& events) {
    std::erase_if(events, [](const InputEvent& e) {
        return std::holds_alternative<PointerMovedEvent>(e) ||
               std::holds_alternative<PointerButtonEvent>(e) ||
               std::holds_alternative<WheelEvent>(e);
    });
    events.emplace_back(std::in_place_type<PointerGoneEvent>);
}

// A state machine called once per frame: Start, then for each scene SetUp, Settle or a timed
// Capture, Wait, and finally End.
void Shots::step(App& app, FrameContext& ctx) {
    frames += 1;
    const auto [width, height] = ctx.inner_size;
    switch (phase.kind) {
        case ShotPhaseKind::Start: {
            // The window size is requested only once, on frame 3.
            if (frames == START_SIZE_FRAME) {
                ctx_set_inner_size(ctx, WindowSize{wanted_size.first, wanted_size.second});
            }
            const bool sized = std::abs(width - wanted_size.first) < 1.0f &&
                               std::abs(height - wanted_size.second) < 1.0f;
            // Goes on once the window has the wanted size within one unit after at least 11
            // frames, or after 240 frames in any case.
            if (!(frames > START_SIZE_LIMIT || (frames >= START_MIN_FRAMES && sized))) return;
            // It then also waits for the kit, unless there is no audio output or more than 1200
            // frames have passed.
            if (!(app.bank || frames > START_KIT_LIMIT || !app.output)) return;
            lines.push_back(fill_text(
                "window {}x{} (wanted {}x{}), pixels per point {}", shortest_float(width),
                shortest_float(height), shortest_float(wanted_size.first),
                shortest_float(wanted_size.second), shortest_float(ctx_pixels_per_point(ctx))));
            // The example songs are saved only when the library holds no more than the built-in
            // songs, so a second run does not save them again.
            if (scan_library(app.data_folder).size() <= builtin_songs().size()) {
                (void)save_song(app.data_folder, psych_shuffle_song());
                // The second song gets the later time, so the library lists it first.
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                (void)save_song(app.data_folder, garage_stomp_song());
            }
            phase = ShotPhase::set_up();
            return;
        }
        case ShotPhaseKind::SetUp: {
            // When every scene has been handled, the run moves to End.
            if (index >= names.size()) {
                phase = ShotPhase::end();
                return;
            }
            reset_scene(app);
            const std::string_view name = names[index];
            set_up_scene(app, name);
            const Scene* scene = find_scene(name);
            // A scene with live capture seconds is taken on the App clock after that time; the
            // others wait the settle frames.
            if (scene && scene->live_capture_seconds) {
                phase = ShotPhase::capture(app.now + *scene->live_capture_seconds);
            } else {
                phase = ShotPhase::settle(SETTLE_FRAMES);
            }
            return;
        }
        case ShotPhaseKind::Settle:
            // With SETTLE_FRAMES 6 the count goes down over 6 frames, and the seventh Settle frame
            // moves on to capture.
            if (phase.count == 0) {
                // A deadline of 0.0 lets the capture run on the next frame.
                phase = ShotPhase::capture(0.0);
            } else {
                phase.count -= 1;
            }
            return;
        case ShotPhaseKind::Capture: {
            if (app.now < phase.deadline) return;
            const std::string_view name = names[index];
            if (is_live_name(name)) lines.push_back(live_line(app, name));
            const std::filesystem::path dir = folder / size_folder_name(wanted_size);
            std::error_code ignored;
            std::filesystem::create_directories(dir, ignored);
            const std::filesystem::path path = dir / fill_text("{}.png", name);
            // The flag is cleared before the request, so Wait cannot see the result of an earlier
            // picture.
            done->store(false);
            ctx_request_screenshot(
                ctx, [path, flag = done, repaint = ctx.repaint](const RgbaImage& image) {
                    write_picture(image, path, flag, repaint);
                });
            phase = ShotPhase::wait(0);
            return;
        }
        case ShotPhaseKind::Wait:
            // After more than 600 waiting frames the missing picture is logged and the run goes on
            // to the next scene.
            if (phase.count > WAIT_LIMIT) {
                lines.push_back(fill_text("{}: the picture did not come", names[index]));
            } else if (!done->load()) {
                phase.count += 1;
                return;
            }
            index += 1;
            phase = ShotPhase::set_up();
            return;
        case ShotPhaseKind::End: {
            // Once the close is confirmed, later frames do nothing, so the log is written only
            // once.
            if (app.close_confirmed) return;
            reset_scene(app);
            // How long the window stayed without its first drawn frame, where the window
            // runner knows when the process started; to the millisecond.
            if (ctx.first_frame_seconds) {
                const double ms = std::round(*ctx.first_frame_seconds * 1000.0);
                lines.push_back(fill_text("first frame on screen {} s after the start",
                                          shortest_float(static_cast<float>(ms / 1000.0))));
            }
            // The count is the number of scenes handled, including any whose picture did not come.
            lines.push_back(fill_text("{} pictures", index));
            std::error_code ignored;
            std::filesystem::create_directories(folder, ignored);
            std::string text;
            for (const std::string& line : lines) text += line + "\n";
            // The log's name includes the window size, and each run overwrites the log for that
            // size.
            std::ofstream out(folder / fill_text("shots-{}.log", size_folder_name(wanted_size)),
                              std::ios::binary | std::ios::trunc);
            out << text;
            app.close_confirmed = true;
            ctx_close(ctx);
            return;
        }
    }
}
