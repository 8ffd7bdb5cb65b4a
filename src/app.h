// The App: the whole interactive state of the program, its per-frame update, the
// actions and their dispatcher, undo and redo, the link to the audio engine and the
// song commands.
// Threads: every member runs on the user-interface thread. The App shares with other
// threads only what it holds by shared handle (the audio output's ring ends and status,
// the kit progress counter, the sample bank and the kit channel).
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_types.h"
#include "dialogs.h"
#include "model.h"

struct App {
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
    std::vector<AppRect> menu_item_rects;
    std::vector<std::pair<std::uint8_t, AppRect>> dialog_button_rects;
    std::vector<AppRect> song_list_rects;
    std::array<AppRect, 5> test_rects{};  // play, mode-section, count-0, tempo, tempo-up

    // ---- Playback as far as the App knows
    bool playing = false;
    std::optional<std::uint64_t> cue;
    double cue_time = 0.0;

    // ---- Display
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

    // ---- Status message (expires STATUS_SECONDS after it was set; sticky: never)
    void set_status(std::string text);
    void set_sticky_status(std::string text);
    std::size_t selected_index() const;
    const Section& selected_section() const;
    Section& selected_section_mut();

    // ---- Undo and redo
    void push_undo();
    void apply_snapshot(UndoSnapshot snapshot);
    void undo_step();
    void redo_step();

    // ---- Actions
    void dispatch(const Action& action);
    void show_rename_dialog();
    void tap_tempo();
};

// Drops a run of snapshots (a stack emptied by loading a song or a new song).
void drop_undo_snapshots(std::vector<UndoSnapshot>& stack);
