// Plain records of the App: display states, actions, undo entries, the popup menu.
// User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "model/model.h"

// Limits of the App's own history and timing.
inline constexpr std::size_t UNDO_LIMIT = 100;
inline constexpr std::size_t TAP_LIMIT = 4;
inline constexpr double TAP_WINDOW_SECONDS = 2.5;
inline constexpr double STATUS_SECONDS = 3.5;
inline constexpr double FLASH_SECONDS = 0.09;

// What the grid, transport and meter show: the engine, or a fixed moment (pictures).
enum class DisplayKind : std::uint8_t { FixedPlaying = 0, FixedCountIn = 1, Live = 2 };

struct DisplayState {
    DisplayKind kind = DisplayKind::Live;
    std::uint64_t section = 0;  // FixedPlaying
    std::uint64_t bar = 0;
    std::uint64_t step = 0;
    std::uint64_t clicks_done = 0;  // FixedCountIn
    std::uint64_t clicks_total = 0;
    std::array<float, 2> meter{};  // both fixed states

    static DisplayState live() { return {}; }
    static DisplayState fixed_playing(std::uint64_t section, std::uint64_t bar, std::uint64_t step,
                                      std::array<float, 2> meter);
    static DisplayState fixed_count_in(std::uint64_t done, std::uint64_t total,
                                       std::array<float, 2> meter);
    bool is_live() const { return kind == DisplayKind::Live; }
};

// What runs after a confirmation or a successful save.
enum class FollowUp : std::uint8_t { None = 0, NewSong, OpenSong, DemoSong, CloseWindow };

enum class ActionKind : std::uint8_t {
    PlayStop = 0,
    SetPlayMode,
    SetCountIn,
    NudgeTempo,
    EditTempo,
    TapTempo,
    NewSong,
    OpenSong,
    SaveSong,
    SaveSongAs,
    Undo,
    Redo,
    ShowSettings,
    ShowHelp,
    ShowAbout,
    SectionTypeMenu,
    AddSectionMenu,
    NudgeBars,
    MoveSectionEarlier,
    MoveSectionLater,
    RenameSection,
    DuplicateSection,
    ClearSection,
    DeleteSection,
    SelectSection,
    SectionDoubleClick,
    AuditionTrack,
    SoundMenu,
    ToggleMute,
    ToggleSolo,
};

// One user command queued while drawing (or run at once by a shortcut). The payload
// fields that a kind does not use stay zero.
struct Action {
    ActionKind kind = ActionKind::PlayStop;
    std::uint8_t value = 0;   // SetPlayMode: the PlayMode; SetCountIn: bars
    std::int32_t delta = 0;   // NudgeTempo, NudgeBars
    std::uint64_t index = 0;  // section (SelectSection, SectionDoubleClick) or track
    Rect anchor{};            // where a popup menu opens

    static Action of(ActionKind kind) { return Action{kind}; }
    static Action nudge_tempo(std::int32_t delta) { return {ActionKind::NudgeTempo, 0, delta}; }
    static Action nudge_bars(std::int32_t delta) { return {ActionKind::NudgeBars, 0, delta}; }
    static Action with_index(ActionKind kind, std::uint64_t index) { return {kind, 0, 0, index}; }
};

// One entry of the undo or redo stack: a whole copy of the song and the selection.
struct UndoSnapshot {
    Song song;
    std::uint64_t selected = 0;
};

// Drops a run of snapshots (a stack emptied by loading a song or a new song).
void drop_undo_snapshots(std::vector<UndoSnapshot>& stack);

// The step-painting drag on the grid. A stroke writes only into the section where it
// started (in Song play the selection may move on while the button is held).
struct DragPaint {
    bool painting = false;
    std::size_t track = 0;
    StepValue value = StepValue::NoHit;
    std::size_t section = 0;
};

// The one popup menu: its kind is none while closed.
enum class MenuKind : std::uint8_t { TrackSound = 0, SectionType, AddSection, OutputDevice };

struct MenuItem {
    std::string label;
    std::string detail;
    std::optional<std::uint32_t> colour;  // 0xRRGGBB swatch
    bool checked = false;
};

struct PopupMenu {
    std::optional<MenuKind> kind;
    std::uint64_t track = 0;
    std::vector<MenuItem> items;
    Rect anchor{};
    std::size_t first_row = 0;  // the first row shown of a menu taller than the window
    // SectionType: the section whose type it sets; AddSection: the section the new one
    // follows. The selected one when it opened (in Song play the selection follows the
    // playhead while the menu is open).
    std::uint64_t section = 0;
    // The frame in which it opened: a menu opened while the frame is drawn (the device menu
    // of Settings) ignores that frame's press, which belongs to the click that opened it.
    std::uint64_t opened_frame = 0;
};
