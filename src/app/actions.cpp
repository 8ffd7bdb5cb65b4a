// App::dispatch: carries out one queued or shortcut action on the App.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/dialogs/menus.h"
#include "base/text_fill.h"

namespace {
// Clamps in 64 bits before narrowing, so a sum such as tempo 40 plus a delta of -100 (-60) becomes
// MIN_TEMPO instead of wrapping in the uint16 cast.
std::uint16_t clamp_tempo(std::int64_t t) {
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(t, MIN_TEMPO, MAX_TEMPO));
}

// Rounds half away from zero and saturates into i32; NaN gives 0.
std::int32_t round_saturating(double v) {
    // NaN fails both range comparisons below and would reach the cast, so it is caught here first.
    if (std::isnan(v)) return 0;
    double r = std::round(v);
    // Infinity saturates too: two taps at the same `now` give a span of 0, n * 60 / 0 is +inf,
    // which becomes INT32_MAX and then MAX_TEMPO after clamp_tempo.
    if (r >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (r <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}
}  // namespace

// Taps older than TAP_WINDOW_SECONDS are dropped (the negated test also drops a NaN difference),
// and `n` counts the taps left before this one. With n earlier taps there are n intervals from the
// oldest tap to now, so taps at 0.0, 0.5 and 1.0 give n = 2, span = 1.0 and 120 bpm.
void App::tap_tempo() {
    std::erase_if(tap_times, [this](double tap) { return !(now - tap < TAP_WINDOW_SECONDS); });
    const std::size_t n = tap_times.size();
    tap_times.push_back(now);
    // The first tap in the window only records its time.
    if (n > 0) {
        const double span = now - tap_times.front();
        const std::int32_t bpm = round_saturating(static_cast<double>(n) * 60.0 / span);
        const std::uint16_t tempo = clamp_tempo(bpm);
        // An edit is recorded only on a real change, so taps that keep the tempo add no undo
        // snapshot and leave `dirty` alone.
        if (tempo != song.tempo) {
            record_edit();
            song.tempo = tempo;
        }
    }
    // Each call adds one tap and removes at most one, which keeps the list at TAP_LIMIT once it is
    // full.
    if (tap_times.size() > TAP_LIMIT) tap_times.erase(tap_times.begin());
}

void App::show_rename_dialog() {
    const std::size_t row = selected_index();
    Dialog d = Dialog::of(DialogKind::RenameSection);
    const Section& section = song.sections[row];
    // An unnamed section starts its field with the type label, so the field is never empty when it
    // opens.
    d.text = section.name.empty() ? section_type_label(song, row) : section.name;
    d.default_label = section_type_label(song, row);
    d.focus = true;
    // The dialog keeps the row as it is now, not the live selection.
    d.section = row;
    dialogs.push_back(std::move(d));
}

// Any open menu is replaced wholesale, and the frame it opened in is recorded on it.
void App::open_menu(MenuKind kind, std::uint64_t track, std::vector<MenuItem> items, Rect anchor) {
    menu = PopupMenu{kind, track, std::move(items), anchor};
    menu.opened_frame = frame_count;
}

namespace {
// These are the four kinds whose `index` names a track, checked against TRACK_COUNT before the
// switch.
bool is_track_action(ActionKind kind) {
    return kind == ActionKind::AuditionTrack || kind == ActionKind::SoundMenu ||
           kind == ActionKind::ToggleMute || kind == ActionKind::ToggleSolo;
}
}  // namespace

void App::dispatch(const Action& action) {
    // The widgets only raise tracks 0..9; anything else is dropped rather than read past
    // the ten tracks.
    if (is_track_action(action.kind) && action.index >= TRACK_COUNT) return;
    // This is the section count on entry; the cases below that add, move or delete sections
    // bound-check against it.
    const std::size_t count = song.sections.size();
    switch (action.kind) {
        case ActionKind::PlayStop:
            // The action starts playback only when stopped with a live display; in every other
            // state it stops.
            if (!playing && display.is_live()) {
                start_playing();
            } else {
                stop_playing();
            }
            break;
        case ActionKind::SetPlayMode:
            play_mode = static_cast<PlayMode>(action.value);
            send_set_mode(play_mode);
            break;
        case ActionKind::SetCountIn:
            // The settings file is written only when the count-in actually changes.
            if (action.value != settings.count_in) {
                settings.count_in = action.value;
                persist_settings();
            }
            break;
        case ActionKind::NudgeTempo: {
            const std::uint16_t t = clamp_tempo(std::int64_t{song.tempo} + action.delta);
            if (t != song.tempo) {
                record_edit();
                song.tempo = t;
            }
            break;
        }
        case ActionKind::EditTempo:
            tempo_text = std::to_string(song.tempo);
            tempo_focus = true;
            break;
        case ActionKind::TapTempo:
            tap_tempo();
            break;
        case ActionKind::NewSong:
            if (dirty) {
                push_unsaved_changes(FollowUp::NewSong);
            } else {
                follow_up(FollowUp::NewSong);
            }
            break;
        case ActionKind::OpenSong:
            if (dirty) {
                push_unsaved_changes(FollowUp::OpenSong);
            } else {
                show_open_dialog();
            }
            break;
        case ActionKind::SaveSong:
            save(FollowUp::None);
            break;
        case ActionKind::SaveSongAs:
            show_save_as_dialog(FollowUp::None);
            break;
        case ActionKind::Undo:
            undo_step();
            break;
        case ActionKind::Redo:
            redo_step();
            break;
        case ActionKind::ShowSettings:
            device_names = output_device_names(audio());
            dialogs.push_back(Dialog::of(DialogKind::Settings));
            break;
        case ActionKind::ShowHelp:
            dialogs.push_back(Dialog::of(DialogKind::Help));
            break;
        case ActionKind::ShowAbout:
            dialogs.push_back(Dialog::of(DialogKind::About));
            break;
        case ActionKind::SectionTypeMenu:
            open_menu(MenuKind::SectionType, 0, section_type_menu_items(selected_section().kind),
                      action.anchor);
            // This is set after open_menu because that call builds a fresh PopupMenu.
            menu.section = selected_index();
            break;
        case ActionKind::AddSectionMenu:
            if (count < MAX_SECTIONS) {
                open_menu(MenuKind::AddSection, 0, add_section_menu_items(), action.anchor);
                menu.section = selected_index();
            }
            break;
        case ActionKind::NudgeBars: {
            Section& section = selected_section_mut();
            // Bars are clamped the same way, into MIN_BARS..MAX_BARS, with the delta added in 64
            // bits.
            const auto b = static_cast<std::uint8_t>(std::clamp<std::int64_t>(
                std::int64_t{section.bars} + action.delta, MIN_BARS, MAX_BARS));
            if (b != section.bars) {
                record_edit();
                selected_section_mut().bars = b;
            }
            break;
        }
        case ActionKind::MoveSectionEarlier:
            // `selected` is checked directly, so both swapped indices are inside the list; the
            // selection follows the moved section.
            if (selected > 0 && selected < count) {
                record_edit();
                std::swap(song.sections[selected], song.sections[selected - 1]);
                selected -= 1;
            }
            break;
        case ActionKind::MoveSectionLater:
            if (selected + 1 < count) {
                record_edit();
                std::swap(song.sections[selected], song.sections[selected + 1]);
                selected += 1;
            }
            break;
        case ActionKind::RenameSection:
            show_rename_dialog();
            break;
        case ActionKind::DuplicateSection:
            if (count < MAX_SECTIONS) {
                record_edit();
                const std::size_t row = selected_index();
                Section copy = song.sections[row];
                // The copy goes right after the original. The selection moves to it only when
                // stopped with a live display.
                song.sections.insert(song.sections.begin() + static_cast<std::ptrdiff_t>(row + 1),
                                     std::move(copy));
                if (!playing && display.is_live()) selected = row + 1;
            }
            break;
        case ActionKind::ClearSection: {
            record_edit();
            const std::size_t row = selected_index();
            // record_edit runs before the grid is reset, so undo restores the hits.
            song.sections[row].steps = StepGrid{};
            set_status(fill_text("Removed all hits of {}. Undo brings them back.",
                                 section_label(song, row)));
            break;
        }
        case ActionKind::DeleteSection:
            // At least one section always remains. The label is read before the erase, while `row`
            // still names the deleted section.
            if (count > 1) {
                const std::size_t row = selected_index();
                std::string label = section_label(song, row);
                record_edit();
                song.sections.erase(song.sections.begin() + static_cast<std::ptrdiff_t>(row));
                // Keeps the selection in range, e.g. deleting the third of three sections at
                // selected 2 leaves 2 sections and selected 1.
                selected = std::min<std::uint64_t>(selected, song.sections.size() - 1);
                set_status(fill_text("Deleted {}. Undo brings it back.", label));
            }
            break;
        case ActionKind::SelectSection:
            select_section(action.index);
            break;
        case ActionKind::SectionDoubleClick:
            // The index comes from the widget, so it is bound-checked here before it becomes the
            // selection.
            if (action.index < count && !playing && display.is_live()) {
                selected = action.index;
                show_rename_dialog();
            }
            break;
        case ActionKind::AuditionTrack:
            sync_engine();
            send_audition(action.index, true, true);
            // The track's flash lasts FLASH_SECONDS from this frame's time.
            flash_until[action.index] = now + FLASH_SECONDS;
            break;
        case ActionKind::SoundMenu:
            open_menu(MenuKind::TrackSound, action.index,
                      sound_menu_items(action.index, song.tracks[action.index].sound),
                      action.anchor);
            break;
        case ActionKind::ToggleMute:
            // Mute and solo mark the song changed without record_edit, so they take no undo
            // snapshot.
            song.tracks[action.index].mute = !song.tracks[action.index].mute;
            dirty = true;
            break;
        case ActionKind::ToggleSolo:
            song.tracks[action.index].solo = !song.tracks[action.index].solo;
            dirty = true;
            break;
    }
}
