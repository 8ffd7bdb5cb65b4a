// The App: the whole interactive state of the program, its per-frame update, the
// actions and their dispatcher, undo and redo, the link to the audio engine and the
// song commands.
// Threads: every member runs on the user-interface thread. The App shares with other
// threads only what it holds by shared handle (the audio output's ring ends and status,
// the kit progress counter, the sample bank and the kit channel).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_services.h"
#include "app/app_types.h"
#include "app/dialogs/dialogs.h"
#include "app/unattended_mode.h"
#include "audio/audio_output.h"
#include "audio/engine.h"
#include "audio/kit_thread.h"
#include "audio/kitdata.h"
#include "model/library.h"
#include "model/model.h"
#include "ui/fonts.h"
#include "ui/layout.h"
#include "ui/text_edit.h"
#include "ui/ui_input.h"
#include "window/frame_driver.h"
#include "window/input.h"

struct CreationContext;
struct Options;

struct ImFontAtlas;

// Fonts baked ahead for the first frame at a window size (`App::bake_first_fonts`): the
// fonts with the atlas they were baked into, and what they were baked for.
struct FirstFonts {
    struct AtlasDelete {
        void operator()(ImFontAtlas* atlas) const;  // with the toolkit's allocator
    };
    std::unique_ptr<ImFontAtlas, AtlasDelete> atlas;
    std::unique_ptr<Fonts> fonts;  // baked into `atlas` (declared after it: goes first)
    WindowSize inner_size;
    float pixels_per_point = 1.0f;
    std::size_t sections = 0;
    StandardSizes sizes = StandardSizes::MainScreen;  // the standard sizes baked
};

// The fonts the program bakes ahead while the window starts (`App::bake_start_fonts`):
// those of the first frame, and those of the first frame after the second frame's resize
// (none when no resize is foreseen).
struct StartFonts {
    FirstFonts first;
    std::optional<FirstFonts> resized;
};

// The fonts of the window at the size that the second frame asks for: made ready before
// that frame asks, taken by the first frame at that size (App::prepare_fonts).
struct ResizedFonts {
    bool due = false;                 // to be made ready before the second frame
    std::optional<FirstFonts> baked;  // ready, waiting for a frame at their size
    WindowSize asked_from;            // the size of the frame that asked
    double asked_at = 0.0;            // and that frame's time (seconds)
};
// A window that still has the size it had when the second frame asked for another this
// long after is taken to keep it (its window manager did not follow).
inline constexpr double RESIZE_WAIT_SECONDS = 5.0;

// The inner size (points) that the second frame asks the window for, outside picture
// mode: 1024 x 640 times the display's scale, at least 1 (1 when the scale is not known).
// The fonts baked ahead for the resized window are baked for this size.
WindowSize second_frame_inner_size(std::optional<float> native_scale);

// What was last pushed to the engine; an entry changes only when its push succeeded,
// so a push that found the ring full is repeated on the next frame.
struct EngineSendCache {
    std::shared_ptr<const SongSnapshot> song;
    bool tracks_sent = false;
    std::array<TrackSetting, TRACK_COUNT> tracks{};
    float master = 1.0f;
    std::uint16_t mute = 0;
    std::uint16_t solo = 0;
    bool bank_sent = false;

    static EngineSendCache nothing_sent();
};

struct App : WindowApp {
    // ---- Song and editing
    Song song;
    std::uint64_t selected = 1;
    bool dirty = false;
    bool builtin = true;
    bool unnamed = false;
    std::vector<UndoSnapshot> undo;  // oldest first
    std::vector<UndoSnapshot> redo;  // the next state to restore last
    std::vector<double> tap_times;   // oldest first
    std::optional<std::string> tempo_text;
    bool tempo_focus = false;
    DragPaint drag_paint;

    // ---- Modal user interface
    std::vector<Dialog> dialogs;  // the last one is on top
    PopupMenu menu;
    std::vector<Action> actions;
    std::optional<std::string> hint;
    std::optional<std::string> status;
    double status_until = 0.0;
    std::string title;
    bool close_confirmed = false;
    std::vector<std::uint32_t> text_input_ids;  // widget ids of the text fields drawn
    TextEditState text_edit;  // the dialogs' text field that has the keyboard, and its cursor
    std::vector<Rect> menu_item_rects;
    std::vector<std::pair<std::uint8_t, Rect>> dialog_button_rects;
    std::vector<Rect> song_list_rects;
    std::array<Rect, 5> test_rects{Rect::nothing(), Rect::nothing(), Rect::nothing(),
                                   Rect::nothing(),
                                   Rect::nothing()};  // by TestRect (screen/transport.h)

    // ---- Settings, storage and audio
    Settings settings;
    DataFolder data_folder;
    std::filesystem::path settings_path;
    // Opens a folder in the file manager ("Show folder"). Tests put one that only records.
    FolderOpener folder_opener = open_folder;
    std::vector<std::string> device_names;
    AudioBackend* audio_backend = nullptr;  // none: the system's audio library (tests: a fake)
    std::optional<AudioOutput> output;
    std::optional<KitReceiver> kit_channel;
    std::shared_ptr<KitProgress> kit_progress = std::make_shared<KitProgress>(0);
    std::shared_ptr<const SampleBank> bank;
    std::optional<std::string> kit_error;
    KitThreadStarter kit_thread_starter = start_kit_thread;  // tests: one that fails
    // The conversion that the output opened at start-up asks for, held until the first
    // frame is on screen, so that its threads do not compete with that frame.
    struct HeldKitStart {
        KitSender sender;
        std::uint32_t device_rate = 0;
    };
    std::optional<HeldKitStart> held_kit_start;
    EngineSendCache send_cache;
    // Stream errors of outputs that were released because their stream failed (the device
    // went away), so that a count of the run's stream errors still sees them.
    std::uint32_t lost_stream_errors = 0;

    // ---- Playback as far as the App knows
    bool playing = false;
    PlayMode play_mode = PlayMode::Section;
    std::optional<std::uint64_t> cue;
    double cue_time = 0.0;

    // ---- Display
    Layout layout = Layout::compute(DEFAULT_WINDOW_WIDTH, DEFAULT_WINDOW_HEIGHT, 8);
    DisplayState display;
    double now = 0.0;
    std::uint64_t frame_count = 0;
    std::array<float, 2> meter{};
    std::array<double, TRACK_COUNT> flash_until{};
    float tools_x = 0.0f;
    std::optional<std::string> samples_text;
    bool no_output = false;
    float cpu_sum = 0.0f;
    float cpu_max = 0.0f;
    std::uint32_t cpu_frames = 0;

    // ---- Fonts of the window (baked into the toolkit's atlas between frames) and the
    // widgets' memory of the pointer press they hold
    std::unique_ptr<Fonts> fonts;  // made by the App's constructor
    // The fonts the program started baking before the window (`App::bake_start_fonts`).
    // The first frame's are taken before it when they were baked for what it draws, else
    // their faces are baked anew then; the resized window's wait in `resized_fonts`.
    std::shared_ptr<std::future<StartFonts>> start_fonts;
    // Held until a frame at their size takes them; dropped by one of yet another size, or
    // when the window keeps the size it had for RESIZE_WAIT_SECONDS after the second frame.
    ResizedFonts resized_fonts;
    bool fonts_installed = false;
    // The inner size the window takes when asked for a size (the window's
    // CreationContext::fitted_size: the largest of its proportions that fits the screen);
    // none: the size asked for.
    std::function<WindowSize(WindowSize)> fitted_size;
    WidgetMemory widget_memory;

    // ---- Unattended modes, made by the program and handed to App::create (AppServices)
    // Set by `create` for "--shots" and "--selftest" and kept for the whole run: the guard
    // that keeps the settings file unwritten holds even while a step or a scene runs with
    // its state taken out of the App.
    bool unattended_run = false;
    // Picture mode ("--shots"): named scenes, each saved as a PNG file.
    std::unique_ptr<UnattendedMode> shots;
    // The self-test ("--selftest"): scripted input, checks and its log.
    std::unique_ptr<UnattendedMode> selftest;

    App();
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Builds the App in its start-up order: data folder, settings, pictures, the Demo
    // song, audio, dialogs. (Theme and fonts are installed by the window between frames.)
    // `services` become the App's fields of the same names: the program lends the
    // unattended modes that the options ask for, tests also a fake audio library.
    static std::unique_ptr<App> create(const CreationContext& window, Options options,
                                       AppServices services = {});

    // Picture mode or self-test.
    bool unattended() const;
    // The inner size the second frame asks for, as the window will take it (fitted_size).
    WindowSize resize_target(std::optional<float> native_scale) const;
    // The tempo field was asked to open: it takes the keyboard when next drawn.
    bool tempo_field_opening() const { return tempo_focus && tempo_text.has_value(); }

    // ---- Frame update (WindowApp)
    void update(FrameContext& ctx) override;
    // The first call installs the theme and the fonts, with only what the first frame
    // draws baked: the main screen's text sizes and the grid's pictures for the frame's
    // window size (every size when a dialog or a menu opens in it). Before the second
    // frame, which asks for the window's working size, the fonts of that size are made
    // ready (`resized_fonts`), and the first frame at that size takes them.
    bool prepare_fonts(const FrameFacts& facts) override;
    // The fonts and drum pictures of the first frame of a window of this size (points),
    // pixels per point and section count (with `StandardSizes::MainScreen`, with no
    // dialog open): the faces baked into an atlas of their own. Uses no toolkit context,
    // so it runs on another thread while the window starts, until the window's toolkit
    // context exists. Once `stop` says so, the bake ends early and the fonts are not to
    // be used.
    static FirstFonts bake_first_fonts(FontDefinitions faces, WindowSize inner_size,
                                       float pixels_per_point, std::size_t sections,
                                       StandardSizes sizes = StandardSizes::MainScreen,
                                       const Fonts::StopBaking& stop = {});
    // The first frame's fonts at `first` and then, given `resized`, those of the window at
    // that size, for the song the App starts with, at one pixel per point. The second are
    // left out, or called off, once `window_waits` is set: the window is ready for its
    // toolkit context, which waits for this bake (the App bakes them before the second
    // frame). Uses no toolkit context (as above).
    static StartFonts bake_start_fonts(FontDefinitions faces, WindowSize first,
                                       std::optional<WindowSize> resized,
                                       const std::atomic<bool>& window_waits);
    void raw_input(std::vector<InputEvent>& events) override;
    std::array<float, 4> clear_color() const override;
    void read_engine_status(float dt);
    void run_shortcuts(FrameContext& ctx, bool tab_pressed);
    void draw_central_panel(FrameContext& ctx);

    // ---- Main screen: the frame start, then each area in drawing order (app/screen/)
    void draw_main_screen(FrameContext& ctx, Rect panel);

    // ---- Status message (expires STATUS_SECONDS after it was set; sticky: never)
    void set_status(std::string text);
    void set_sticky_status(std::string text);
    std::size_t selected_index() const;
    const Section& selected_section() const;
    Section& selected_section_mut();

    // ---- Undo and redo
    void push_undo();
    // Every undoable change of the song starts here: the undo snapshot of the song as it
    // is, and the song marked as changed. One gesture (a stroke, a drag) calls it once.
    void record_edit();
    void apply_snapshot(UndoSnapshot snapshot);
    void undo_step();
    void redo_step();

    // ---- Actions
    void dispatch(const Action& action);
    void show_rename_dialog();
    void tap_tempo();
    void open_menu(MenuKind kind, std::uint64_t track, std::vector<MenuItem> items, Rect anchor);

    // ---- Engine link
    AudioBackend& audio() const;
    // `hold_kit_start`: a conversion it needs waits in `held_kit_start` (start-up).
    void open_audio(bool hold_kit_start = false);
    void retry_audio();
    void sync_engine();
    void send_command(EngineCommand command);
    void start_playing();
    void stop_playing();  // Stop to the engine; not playing, no cue, live display
    void send_set_mode(PlayMode mode);
    void send_audition(std::uint64_t track, bool accent, bool force);
    void select_section(std::uint64_t row);
    void persist_settings();
    std::pair<std::string, bool> audio_status() const;  // text, error flag
    std::optional<std::pair<std::uint64_t, std::uint64_t>> count_in_display() const;
    std::optional<std::array<std::uint64_t, 3>> playhead_display() const;
    bool track_silent(std::uint64_t track) const;
    std::string no_audio_device_name() const;
    void push_no_audio_dialog();
    // A stream that reported an error has lost its device: playback stops, the output is
    // released and the No audio output dialog offers "Try again". Not in the unattended
    // modes, where the error is only counted.
    void drop_failed_output();
    // Stream errors of this run: the open output's and those of outputs dropped before.
    std::uint32_t stream_errors() const;
    void take_kit_message();
    void start_kit_conversion(KitSender sender, std::uint32_t device_rate);
    // Starts the held conversion, if any.
    void release_kit_start();

    // ---- Song commands
    void save(FollowUp f);
    bool write_song(const std::string& name);
    void ask_to_save_then(FollowUp f);
    void follow_up(FollowUp f);
    void load_song(Song s, bool is_builtin);
    // Makes `s` the current song: playback stops, first section, no undo or redo, clean.
    void replace_song(Song s, bool is_builtin, bool is_unnamed);
    void show_open_dialog();
    void show_save_as_dialog(FollowUp f);
    void push_unsaved_changes(FollowUp f);
};
