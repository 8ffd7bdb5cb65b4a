/*
 * Tests App's undo history: push_undo takes a snapshot before each edit, and undo_step and
 * redo_step move between the undo and redo stacks. The tests check that the history keeps at most
 * UNDO_LIMIT snapshots, that a new edit clears redo, that mute and solo keep their live values,
 * and that undo restores the selection and marks the song dirty.
 */
#include <gtest/gtest.h>

#include "app/app.h"

namespace {
Song small_song() {
    Song s;
    s.name = "Test";
    s.tracks = default_tracks();
    s.sections.resize(3);
    return s;
}

struct UndoApp : App {
    UndoApp() {
        song = small_song();
        selected = 1;
    }
};
}  // namespace

TEST(Undo, HundredEntriesKeepTheNewest) {
    UndoApp app;
    // The 101 pushes overflow the cap, so the first snapshot (tempo 120) is dropped and the oldest
    // one kept holds tempo 41.
    for (int i = 0; i < 101; ++i) {
        app.push_undo();
        app.song.tempo = static_cast<std::uint16_t>(41 + i);  // edit i+1 sets 41+i
    }
    ASSERT_EQ(app.undo.size(), UNDO_LIMIT);
    for (int i = 0; i < 100; ++i) app.undo_step();
    EXPECT_EQ(app.song.tempo, 41);  // the state after the first edit
    EXPECT_EQ(app.redo.size(), 100u);
    // Once the history is used up, a further undo_step leaves the song unchanged.
    app.undo_step();
    EXPECT_EQ(app.song.tempo, 41);
    EXPECT_TRUE(app.undo.empty());
}

TEST(Undo, NewEditEmptiesRedo) {
    UndoApp app;
    app.push_undo();
    app.song.tempo = 100;
    app.undo_step();
    EXPECT_EQ(app.song.tempo, 120);
    // This push clears redo, so the redo_step below has nothing to restore and the tempo stays 90.
    app.push_undo();
    app.song.tempo = 90;
    app.redo_step();
    EXPECT_EQ(app.song.tempo, 90);
    EXPECT_TRUE(app.redo.empty());
}

TEST(Undo, MuteAndSoloStayOutsideTheHistory) {
    UndoApp app;
    // Mute is set before the snapshot, and solo is changed before the redo; both keep their live
    // values through undo and redo.
    app.song.tracks[0].mute = true;
    app.push_undo();
    app.song.sections[1].steps[3][4] = StepValue::Hit;
    app.undo_step();
    EXPECT_EQ(app.song.sections[1].steps[3][4], StepValue::NoHit);
    EXPECT_TRUE(app.song.tracks[0].mute);
    app.song.tracks[0].mute = false;
    app.song.tracks[2].solo = true;
    app.redo_step();
    EXPECT_EQ(app.song.sections[1].steps[3][4], StepValue::Hit);
    EXPECT_FALSE(app.song.tracks[0].mute);
    EXPECT_TRUE(app.song.tracks[2].solo);
}

TEST(Undo, RestoresSelectionAndMarksDirty) {
    UndoApp app;
    app.selected = 2;
    app.push_undo();
    app.song.sections.pop_back();
    app.selected = 1;
    // Cleared so the test can see undo_step set it again.
    app.dirty = false;
    app.undo_step();
    EXPECT_EQ(app.song.sections.size(), 3u);
    EXPECT_EQ(app.selected, 2u);
    EXPECT_TRUE(app.dirty);
}

TEST(Undo, RedoRestoresTempoAndRedoOnEmptyDoesNothing) {
    UndoApp app;
    app.redo_step();
    EXPECT_EQ(app.song.tempo, 120);
    app.push_undo();
    app.song.tempo = 150;
    app.undo_step();
    app.redo_step();
    EXPECT_EQ(app.song.tempo, 150);
    EXPECT_EQ(app.undo.size(), 1u);
}
