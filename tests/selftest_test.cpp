// The self-test driver without a window: the queue of input frames, the modifier
// announcements, the frame gates, the check lines and the log at the end.
#include "unattended/selftest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "app/app.h"
#include "app_harness.h"
#include "test_folders.h"
#include "unattended/modes.h"
#include "unattended/selftest_script.h"

namespace {
std::vector<InputEvent> inject(SelfTest& t) {
    std::vector<InputEvent> events;
    t.inject_input(events);
    return events;
}

template <typename E>
const E& as(const InputEvent& e) {
    return std::get<E>(e);
}
}  // namespace

TEST(SelfTestInput, ACtrlKeyIsAnnouncedHeldForItsPressAndReleasedBeforeItsRelease) {
    SelfTest t("log");
    t.press_key(Key::Z, MODS_CTRL);
    auto f1 = inject(t);
    ASSERT_EQ(f1.size(), 2u);
    EXPECT_EQ(as<ModifiersEvent>(f1[0]).modifiers, MODS_CTRL);
    EXPECT_TRUE(as<KeyEvent>(f1[1]).pressed);
    EXPECT_EQ(as<KeyEvent>(f1[1]).key, Key::Z);
    auto f2 = inject(t);
    ASSERT_EQ(f2.size(), 2u);
    EXPECT_EQ(as<ModifiersEvent>(f2[0]).modifiers, MODS_NONE);
    EXPECT_FALSE(as<KeyEvent>(f2[1]).pressed);
    EXPECT_TRUE(inject(t).empty());  // the third, empty frame
    EXPECT_TRUE(inject(t).empty());  // the queue ran dry: nothing more to announce
}

TEST(SelfTestInput, AClickMovesPressesReleasesWithoutMovingBetween) {
    SelfTest t("log");
    t.click_rect(Rect{10, 20, 30, 60});
    auto f1 = inject(t);
    ASSERT_EQ(f1.size(), 1u);
    EXPECT_EQ(as<PointerMovedEvent>(f1[0]).position.x, 20.0f);
    EXPECT_EQ(as<PointerMovedEvent>(f1[0]).position.y, 40.0f);
    auto f2 = inject(t);
    ASSERT_EQ(f2.size(), 1u);
    EXPECT_TRUE(as<PointerButtonEvent>(f2[0]).pressed);
    auto f3 = inject(t);
    ASSERT_EQ(f3.size(), 1u);
    EXPECT_FALSE(as<PointerButtonEvent>(f3[0]).pressed);
    EXPECT_TRUE(inject(t).empty());
    EXPECT_TRUE(t.queue.empty());
}

TEST(SelfTestInput, AClickOnNothingLandsNowhere) {
    SelfTest t("log");
    t.click_rect(Rect::nothing());
    const auto f1 = inject(t);
    EXPECT_TRUE(std::isnan(as<PointerMovedEvent>(f1[0]).position.x));
}

TEST(SelfTestInput, AShiftPressIsAnnouncedAndTheCleanReleaseClearsIt) {
    SelfTest t("log");
    t.pointer_press(Point{5, 5}, PointerButton::Primary, MODS_SHIFT);
    EXPECT_EQ(inject(t).size(), 1u);  // the move carries no modifiers
    auto press = inject(t);
    ASSERT_EQ(press.size(), 2u);
    EXPECT_EQ(as<ModifiersEvent>(press[0]).modifiers, MODS_SHIFT);
    auto after = inject(t);  // an empty queue: one last change to nothing held
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(as<ModifiersEvent>(after[0]).modifiers, MODS_NONE);
}

TEST(SelfTestInput, TextIsOneFrameThenAnEmptyOne) {
    SelfTest t("log");
    t.type_text("90");
    auto f1 = inject(t);
    ASSERT_EQ(f1.size(), 1u);
    EXPECT_EQ(as<TextEvent>(f1[0]).text, "90");
    EXPECT_TRUE(inject(t).empty());
    EXPECT_TRUE(t.queue.empty());
}

TEST(SelfTestChecks, LinesAndTheFailureCount) {
    SelfTest t("log");
    t.check("passes", true, "detail");
    t.check("fails", false);
    t.check("fails with", false, "why");
    EXPECT_EQ(t.lines, (std::vector<std::string>{"ok   passes: detail", "FAIL fails",
                                                 "FAIL fails with: why"}));
    EXPECT_EQ(t.failed, 2u);
}

TEST(SelfTestGates, FramesKitQueueAndDeadline) {
    SelfTest t("log");
    t.frames = 30;
    EXPECT_FALSE(t.ready(true, 0.0));  // the first step runs after frame 30
    t.frames = 31;
    EXPECT_TRUE(t.ready(true, 0.0));
    EXPECT_FALSE(t.ready(false, 0.0));  // the kit is still loading
    t.frames = 1501;
    EXPECT_TRUE(t.ready(false, 0.0));  // the script starts anyway
    t.deadline = 2.0;
    EXPECT_FALSE(t.ready(true, 1.9));
    EXPECT_TRUE(t.ready(true, 2.0));
    t.press_key(Key::Space);
    EXPECT_FALSE(t.ready(true, 2.0));  // input still queued
}

TEST(SelfTestHelpers, SongsEqualAndEnded) {
    Song a = demo_song();
    Song b = demo_song();
    EXPECT_TRUE(songs_equal(a, b));
    b.tracks[3].solo = true;
    EXPECT_FALSE(songs_equal(a, b));
    b = demo_song();
    b.sections[2].name = "Hook";
    EXPECT_FALSE(songs_equal(a, b));
    b = demo_song();
    b.sections.pop_back();  // a save that lost the last section
    EXPECT_FALSE(songs_equal(a, b));
    EXPECT_FALSE(songs_equal(b, a));
    EXPECT_TRUE(contains_ended("The song ended. Play starts it again from the first section."));
    EXPECT_FALSE(contains_ended("Ended"));
    EXPECT_STREQ(play_mode_debug(PlayMode::Song), "Song");
    EXPECT_STREQ(play_mode_debug(PlayMode::Section), "Section");
}

// Steps that read the third section fail with a clear detail on a song without one.
TEST(SelfTestScript, AShortSongFailsTheThirdSectionChecksWithoutReadingPastIt) {
    AppHarness h;
    App& app = *h.app;
    app.song.sections.resize(2);
    SelfTest t("log");
    for (std::string_view name : {"bars-up", "section-renamed", "song-opened"}) {
        ASSERT_TRUE(find_script_step(name)) << name;
        t.step = *find_script_step(name);
        t.run_step(app);
    }
    ASSERT_GE(t.lines.size(), 3u);
    EXPECT_EQ(t.lines[0],
              "FAIL click + of the bars: 5 bars: the song has 2 sections, no section 2");
    EXPECT_EQ(t.lines[1],
              "FAIL type a name and Enter: the section has it: the song has 2 sections, no "
              "section 2");
    EXPECT_EQ(t.lines[2],
              "FAIL click the song and Enter: the song is open: the song has 2 sections, no "
              "section 2");
}

// The script runs its table from the first row to the last: every row is found by its own
// name, and only the last one ends the run, after all 54 checks and the two summary lines.
TEST(SelfTestScript, TheTableRunsInOrderAndOnlyItsLastStepFinishes) {
    AppHarness h;
    App& app = *h.app;
    SelfTest t("log");
    for (std::size_t i = 0; i < SELFTEST_SCRIPT.size(); ++i) {
        EXPECT_EQ(find_script_step(SELFTEST_SCRIPT[i].name), i) << SELFTEST_SCRIPT[i].name;
        EXPECT_FALSE(t.finished) << SELFTEST_SCRIPT[i].name;
        t.step = i;
        t.run_step(app);
    }
    EXPECT_TRUE(t.finished);
    EXPECT_EQ(t.lines.size(), 56u);
    EXPECT_EQ(t.lines.front().substr(5),
              "start: the demo song, verse 1 selected, no dialog: dialogs 0");
    EXPECT_TRUE(t.lines[53].ends_with("the audio stream told no error: 0"));
    EXPECT_FALSE(find_script_step("no-such-step"));
    const std::size_t lines = t.lines.size();
    t.step = SELFTEST_SCRIPT.size();
    t.run_step(app);  // past the last step: nothing
    EXPECT_EQ(t.lines.size(), lines);
}

TEST(SelfTestEnd, TheLogEndsWithTheCountAndTheWindowCloses) {
    TempFolder folder;
    AppHarness h;
    App& app = *h.app;
    auto test = std::make_unique<SelfTest>(folder.path() / "selftest.log");
    test->check("one", true);
    test->check("two", false, "no");
    test->finished = true;
    app.selftest = std::move(test);
    app.dirty = true;
    h.frame();
    EXPECT_TRUE(app.close_confirmed);
    EXPECT_FALSE(app.dirty);
    EXPECT_TRUE(h.last.close);
    std::ifstream in(folder.path() / "selftest.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "ok   one\nFAIL two: no\n1 checks failed\n");
    ASSERT_NE(app.selftest, nullptr);  // the driver is put back after the frame
}

// The whole script in headless frames with no output device: Play opens "No audio output",
// which the driver closes (and logs once), so only the checks that need playback fail and
// every other check is still judged.
TEST(SelfTestRun, WithoutAnOutputOnlyThePlaybackChecksFail) {
    TempFolder logs;
    const std::filesystem::path log = logs.path() / "selftest.log";
    HarnessOptions options;
    options.audio = false;
    options.selftest = log;
    options.unattended = make_unattended_modes;
    AppHarness h(options);
    for (int i = 0; i < 5000 && !h.app->close_confirmed; ++i) h.frame();
    ASSERT_TRUE(h.app->close_confirmed);

    std::ifstream in(log, std::ios::binary);
    std::vector<std::string> failed;
    std::size_t checks = 0;
    std::size_t notes = 0;
    std::string last;
    for (std::string line; std::getline(in, line); last = line) {
        if (line.starts_with("ok   ") || line.starts_with("FAIL ")) checks += 1;
        if (line.starts_with("FAIL ")) failed.push_back(line);
        if (line.starts_with("     no audio output (")) notes += 1;
    }
    EXPECT_EQ(checks, 54u);
    EXPECT_EQ(notes, 1u);
    const std::vector<std::string> playback = {
        "audio device is open and the kit is loaded",
        "Space with count-in: clicks play, Stop shows, the playhead does not move",
        "the clicks move the level meter",
        "after one bar the section plays",
        "the count-in runs again",
        "Space: the section plays and the playhead moves",
        "the level meter moves",
        "click a section while it plays: it waits for the end of the bar",
        "at the end of the bar the bridge plays, and the grid shows it",
        "Play song from the last section: the song ends, and the first section is selected",
    };
    ASSERT_EQ(failed.size(), playback.size());
    for (std::size_t i = 0; i < failed.size(); ++i) {
        EXPECT_TRUE(failed[i].starts_with("FAIL " + playback[i] + ": ")) << failed[i];
    }
    EXPECT_EQ(last, "10 checks failed");
}
