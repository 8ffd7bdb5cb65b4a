// Undo and redo: whole-song snapshots. Mute and solo are outside the history.
#include "app/app.h"

// Empties a snapshot stack; push_undo calls it on the redo stack, so any new edit ends the chance
// to redo.
void drop_undo_snapshots(std::vector<UndoSnapshot>& stack) {
    stack.clear();
}

void App::push_undo() {
    // With the stack already at UNDO_LIMIT, size - UNDO_LIMIT + 1 is 1, so the oldest snapshot
    // goes and the push below leaves exactly UNDO_LIMIT entries.
    if (undo.size() >= UNDO_LIMIT) {
        undo.erase(undo.begin(),
                   undo.begin() + static_cast<std::ptrdiff_t>(undo.size() - UNDO_LIMIT + 1));
    }
    undo.push_back(UndoSnapshot{song, selected});
    drop_undo_snapshots(redo);
}

void App::record_edit() {
    push_undo();
    dirty = true;
}

void App::apply_snapshot(UndoSnapshot snapshot) {
    // Mute and solo of the song being replaced are saved per track and written back after the
    // move, so moving through history never changes them.
    std::array<std::pair<bool, bool>, TRACK_COUNT> flags;
    for (std::size_t k = 0; k < TRACK_COUNT; ++k)
        flags[k] = {song.tracks[k].mute, song.tracks[k].solo};
    song = std::move(snapshot.song);
    for (std::size_t k = 0; k < TRACK_COUNT; ++k) {
        song.tracks[k].mute = flags[k].first;
        song.tracks[k].solo = flags[k].second;
    }
    // The stored selection is clamped to the restored song's sections, or 0 when it has none.
    selected = song.sections.empty()
                   ? 0
                   : std::min<std::uint64_t>(snapshot.selected, song.sections.size() - 1);
    dirty = true;
}

void App::undo_step() {
    if (undo.empty()) return;
    // The current state goes onto the redo stack before the taken snapshot replaces it, so
    // redo_step returns here.
    UndoSnapshot taken = std::move(undo.back());
    undo.pop_back();
    redo.push_back(UndoSnapshot{song, selected});
    apply_snapshot(std::move(taken));
}

void App::redo_step() {
    if (redo.empty()) return;
    UndoSnapshot taken = std::move(redo.back());
    redo.pop_back();
    // Not limited: every redo entry came from the undo stack.
    undo.push_back(UndoSnapshot{song, selected});
    apply_snapshot(std::move(taken));
}
