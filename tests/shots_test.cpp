// Picture mode without a window: frames go in as records, the screenshot request comes
// out and the test plays the window's part by calling it with an image.
#include "unattended/shots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/app.h"
#include "app_harness.h"
#include "test_folders.h"
#include "unattended/modes.h"
#include "unattended/scenes.h"
#include "window/png.h"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An App that App::create builds for picture mode (through the program's own maker of the
// unattended modes), without audio output, and a window that already has the size.
struct ShotsFixture : ::testing::Test {
    TempFolder folder;  // the pictures go to its "shots"
    std::optional<AppHarness> h;
    App* app = nullptr;
    double time = 0.0;
    FrameContext ctx;

    // Builds the harness here rather than in the fixture's constructor, so each test picks its own
    // names and picture size; first_start and no audio hold for every test.
    void start(std::vector<std::string> only, std::pair<float, float> size = {1366.0f, 768.0f}) {
        h.emplace(HarnessOptions{.first_start = true,
                                 .audio = false,
                                 .shots = folder.path() / "shots",
                                 .only = std::move(only),
                                 .shots_size = SizeF{size.first, size.second},
                                 .unattended = make_unattended_modes});
        app = h->app.get();
    }

    // A fresh FrameContext each frame means the requests read after app->update are only the ones
    // this frame made, never a leftover from the last one.
    void frame(std::pair<float, float> size = {1366.0f, 768.0f}) {
        // Advancing by 1/60 s makes the frames look like a steady 60 Hz run to the App.
        time += 1.0 / 60.0;
        ctx = FrameContext{};
        ctx.time = time;
        ctx.inner_size = WindowSize{size.first, size.second};
        // Each frame gets its own repaint signal.
        ctx.repaint = std::make_shared<RepaintSignal>();
        app->update(ctx);
    }

    // Runs frames until the window is asked for a picture or to close; delivers the picture.
    int run_until_done(int limit = 2000) {
        // Returns how many frames ran up to and including the one that asked to close, or -1 when
        // the limit passes first.
        for (int n = 0; n < limit; ++n) {
            frame();
            if (ctx.requests.screenshot) {
                // Plays the window's part: 4 by 2 pixels at 4 bytes each is 32 bytes, all 200,
                // enough for the request to be answered and the picture written.
                RgbaImage image;
                image.width = 4;
                image.height = 2;
                image.pixels.assign(4 * 2 * 4, 200);
                ctx.requests.screenshot(image);
            }
            // n + 1 counts the closing frame itself, so a close on the 23rd frame (n = 22) returns
            // 23.
            if (ctx.requests.close) return n + 1;
        }
        return -1;
    }
};
}  // namespace

TEST(ShotNames, FilterKeepsTableOrderAndIgnoresUnknownNames) {
    // An empty filter keeps the whole table of 39 names.
    EXPECT_EQ(filter_shot_names({}).size(), 39u);
    // The duplicate "help" and the unknown "nothing" fall away, and the result follows the table's
    // order, not the order asked for, so "help" comes before "about".
    EXPECT_EQ(filter_shot_names({"about", "help", "help", "nothing"}),
              (std::vector<std::string_view>{"help", "about"}));
    // Matching is exact: a different case or a leading space matches no name.
    EXPECT_TRUE(filter_shot_names({"Main", " main"}).empty());
}

TEST(ShortestFloat, DigitsWithoutAnExponent) {
    const std::pair<float, std::string_view> cases[] = {
        {1366.0f, "1366"},     {1000.5f, "1000.5"},
        {1.25f, "1.25"},       {0.1f, "0.1"},
        {100000.0f, "100000"}, {3000000.0f, "3000000"},
        {0.0001f, "0.0001"},   {1e20f, "100000000000000000000"},
        {0.0f, "0"},           {-2.5f, "-2.5"},
    };
    // Each value must come out as plain digits, as the folder and log names do, so 1e20f is
    // written out in full and 0.0f is "0".
    for (const auto& [value, text] : cases) EXPECT_EQ(shortest_float(value), text) << text;
}

TEST(ExampleSongs, SectionsTempoAndSounds) {
    const Song psych = psych_shuffle_song();
    ASSERT_EQ(psych.sections.size(), 7u);
    EXPECT_EQ(psych.sections[5].kind, SectionType::Chorus);
    EXPECT_EQ(psych.tempo, 96);
    EXPECT_EQ(psych.swing, 66);
    EXPECT_EQ(psych.tracks[2].sound, 3u);
    EXPECT_EQ(psych.tracks[7].volume, 50);
    const Song garage = garage_stomp_song();
    ASSERT_EQ(garage.sections.size(), 6u);
    EXPECT_EQ(garage.sections[3].kind, SectionType::Bridge);
    EXPECT_EQ(garage.sections[3].bars, 2);
    EXPECT_EQ(garage.tempo, 148);
    EXPECT_EQ(garage.tracks[3].sound, 1u);
    EXPECT_EQ(garage.tracks[0].volume, 90);
}

TEST_F(ShotsFixture, OnePictureThenTheLogAndTheClose) {
    start({"main"});
    const int frames = run_until_done();
    ASSERT_GT(frames, 0);
    // The size is there at once: the start goes on at frame 11; then the set-up frame,
    // seven more frames before the capture, the capture, the frame that sees the picture,
    // the set-up that finds no more names, and the end.
    EXPECT_EQ(frames, 11 + 1 + 7 + 1 + 1 + 1 + 1);
    EXPECT_TRUE(app->close_confirmed);
    EXPECT_TRUE(fs::exists(folder.path() / "shots" / "1366x768" / "main.png"));
    // The log gives the window's size and the size asked for, then the count of pictures.
    EXPECT_EQ(read_file(folder.path() / "shots" / "shots-1366x768.log"),
              "window 1366x768 (wanted 1366x768), pixels per point 1\n1 pictures\n");
    const auto entries = scan_library(app->data_folder);
    // Picture mode saves the two example songs next to the built-in ones.
    ASSERT_EQ(entries.size(), builtin_songs().size() + 2);
    // Saved entries come after the built-in ones, newest first, so the first saved row is the
    // example saved last.
    EXPECT_EQ(entries[builtin_songs().size()].song.name, "Garage stomp");  // newest first
    // Picture mode writes no settings file.
    EXPECT_FALSE(fs::exists(app->settings_path));
}

TEST_F(ShotsFixture, LiveNamesLogThatThereIsNoDevice) {
    start({"live-playing-section"});
    ASSERT_GT(run_until_done(), 0);
    EXPECT_EQ(read_file(folder.path() / "shots" / "shots-1366x768.log"),
              "window 1366x768 (wanted 1366x768), pixels per point 1\n"
              "live-playing-section: no audio device\n1 pictures\n");
}

TEST_F(ShotsFixture, NoMatchingNamesMakeNoPictureFolder) {
    // A size with a fraction checks that the folder and log names use shortest_float's digits,
    // "1000.5".
    start({"nothing"}, {1000.5f, 700.0f});
    ASSERT_GT(run_until_done(), 0);
    EXPECT_FALSE(fs::exists(folder.path() / "shots" / "1000.5x700"));
    // frame() always hands the App 1366x768, so the log's window size differs from the size
    // wanted.
    EXPECT_EQ(read_file(folder.path() / "shots" / "shots-1000.5x700.log"),
              "window 1366x768 (wanted 1000.5x700), pixels per point 1\n0 pictures\n");
}

TEST_F(ShotsFixture, ASavedSongKeepsTheExamplesAway) {
    start({"main"});
    fs::create_directories(songs_folder(app->data_folder));
    // save_song gives an error value only on failure; an empty result means the file was written.
    ASSERT_FALSE(save_song(app->data_folder, new_song()).has_value());
    ASSERT_GT(run_until_done(), 0);
    // With a saved song already there, only that one file counts beside the built-in songs: the
    // examples are not added.
    EXPECT_EQ(scan_library(app->data_folder).size(), builtin_songs().size() + 1);
}

TEST_F(ShotsFixture, APictureThatNeverComesIsLoggedAndTheRunGoesOn) {
    start({"main"});
    int frames = 0;
    for (; frames < 2000; ++frames) {
        frame();  // the screenshot request is never answered
        if (ctx.requests.close) break;
    }
    // Even with no picture ever delivered, the run reaches its close within the limit.
    ASSERT_LT(frames, 2000);
    EXPECT_EQ(read_file(folder.path() / "shots" / "shots-1366x768.log"),
              "window 1366x768 (wanted 1366x768), pixels per point 1\n"
              "main: the picture did not come\n1 pictures\n");
}

TEST_F(ShotsFixture, ResetSceneRestoresTheBaseScene) {
    start({"main"});
    // Each line below changes one piece of state that reset_scene must bring back.
    app->song = new_song();
    app->selected = 3;
    app->dirty = true;
    app->push_undo();
    app->dialogs.push_back(Dialog::of(DialogKind::Help));
    app->settings.count_in = 2;
    app->settings.master = 10;
    app->no_output = true;
    app->meter = {0.5f, 0.5f};
    app->display = DisplayState::fixed_count_in(1, 4, {0.1f, 0.1f});
    app->play_mode = PlayMode::Song;
    // Afterwards the Demo song is built in and clean, section 1 is selected, undo and dialogs are
    // empty, the count-in is 0, the master is 80, the meter is zero, the display is live and play
    // mode is Section.
    Shots::reset_scene(*app);
    EXPECT_EQ(app->song.name, "Demo song");
    EXPECT_EQ(app->selected, 1u);
    EXPECT_FALSE(app->dirty);
    EXPECT_TRUE(app->builtin);
    EXPECT_TRUE(app->undo.empty());
    EXPECT_TRUE(app->dialogs.empty());
    EXPECT_EQ(app->settings.count_in, 0);
    EXPECT_EQ(app->settings.master, 80);
    EXPECT_FALSE(app->no_output);
    EXPECT_EQ(app->meter, (std::array<float, 2>{0.0f, 0.0f}));
    EXPECT_TRUE(app->display.is_live());
    EXPECT_EQ(app->play_mode, PlayMode::Section);
}

TEST(WritePicture, AFailedWriteStillSetsDone) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto repaint = std::make_shared<RepaintSignal>();
    RgbaImage image;
    image.width = 1;
    image.height = 1;
    image.pixels = {1, 2, 3, 4};
    // The folder does not exist, so the write fails; the test checks that done is still set and a
    // repaint still requested, so nobody waits forever.
    write_picture(image, "/nonexistent-folder/pulsewick/x.png", done, repaint);
    EXPECT_TRUE(done->load());
    EXPECT_TRUE(repaint->take());
}

TEST(Scenes, NamesAreUniqueAndOnlyTheTwoLiveScenesPlay) {
    std::set<std::string_view> names;
    for (const Scene& scene : SCENES) {
        // insert reports false for a name already seen, which flags a duplicate.
        EXPECT_TRUE(names.insert(scene.name).second) << scene.name;
        // A capture time exists exactly when the name starts with "live-".
        EXPECT_EQ(scene.live_capture_seconds.has_value(), scene.name.starts_with("live-"))
            << scene.name;
    }
    EXPECT_EQ(find_scene("nothing"), nullptr);
    ASSERT_NE(find_scene("live-playing-song"), nullptr);
    // The capture time of the song scene is 9.3 seconds.
    EXPECT_EQ(*find_scene("live-playing-song")->live_capture_seconds, 9.3);
}

TEST(Scenes, SectionsMaxSongHasTwentyFourSectionsInTheirPlaces) {
    const Song song = sections_max_song();
    // The song fills every one of MAX_SECTIONS places, which is what leaves no room for the add
    // tile.
    ASSERT_EQ(song.sections.size(), MAX_SECTIONS);
    using T = SectionType;
    const T types[] = {T::Intro, T::Verse,  T::Fill, T::Chorus, T::Fill, T::Verse,
                       T::Fill,  T::Chorus, T::Fill, T::Verse,  T::Fill, T::Chorus,
                       T::Fill,  T::Bridge, T::Fill, T::Bridge, T::Fill, T::Chorus,
                       T::Fill,  T::Outro,  T::Fill, T::Outro,  T::Fill, T::Fill};
    for (std::size_t i = 0; i < MAX_SECTIONS; ++i) EXPECT_EQ(song.sections[i].kind, types[i]) << i;
    EXPECT_EQ(song.sections[15].name, "Drum break");
    EXPECT_EQ(song.sections[19].bars, 1);
    EXPECT_EQ(song.sections[21].bars, 2);
    // The copies keep the first Verse's and Chorus's steps.
    EXPECT_EQ(song.sections[9].steps, song.sections[1].steps);
    EXPECT_EQ(song.sections[11].steps, song.sections[3].steps);
    // A fill: snare accents on 4, 8, 12 and hits on 10, 14, 15, nothing else.
    const Section& fill = song.sections[2];
    // Walks every track and step of a fill: only track 1 has anything, an accent on steps 4, 8 and
    // 12 and a hit on steps 10, 14 and 15.
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        for (std::size_t s = 0; s < STEP_COUNT; ++s) {
            StepValue want = StepValue::NoHit;
            if (t == 1 && (s == 4 || s == 8 || s == 12)) want = StepValue::Accent;
            if (t == 1 && (s == 10 || s == 14 || s == 15)) want = StepValue::Hit;
            EXPECT_EQ(fill.steps[t][s], want) << t << "," << s;
        }
    }
}

// Every scene sets up on a fresh base scene without touching the files, and the next reset
// brings the base scene back.
TEST_F(ShotsFixture, EveryScene_SetsUpAndResetsCleanly) {
    start({"main"});
    frame();
    for (const Scene& scene : SCENES) {
        // The reset before set_up gives each scene the base scene to start from; the frame then
        // draws it once before the second reset is judged.
        Shots::reset_scene(*app);
        scene.set_up(*app);
        frame();
        Shots::reset_scene(*app);
        // Comparing with a fresh demo_song shows that no scene's changes outlive the reset.
        EXPECT_TRUE(sections_equal(app->song.sections, demo_song().sections)) << scene.name;
        EXPECT_TRUE(tracks_equal(app->song.tracks, demo_song().tracks)) << scene.name;
        EXPECT_TRUE(app->dialogs.empty()) << scene.name;
        EXPECT_FALSE(app->menu.kind.has_value()) << scene.name;
        EXPECT_FALSE(app->dirty) << scene.name;
    }
    // Running every scene still writes no settings file.
    EXPECT_FALSE(fs::exists(app->settings_path));
}

// Pictures never show a hover: the desktop's pointer, wherever it is, does not reach them.
TEST_F(ShotsFixture, ThePointerDoesNotReachThePictures) {
    start({"main"});
    std::vector<InputEvent> events;
    events.emplace_back(std::in_place_type<PointerMovedEvent>, PointerMovedEvent{{600, 400}});
    PointerButtonEvent press;
    press.position = {600, 400};
    events.emplace_back(std::in_place_type<PointerButtonEvent>, press);
    events.emplace_back(std::in_place_type<WheelEvent>, WheelEvent{0, 1});
    KeyEvent key;
    key.key = Key::Space;
    events.emplace_back(std::in_place_type<KeyEvent>, key);
    // raw_input drops the pointer move, the press and the wheel, keeps the key, and adds a
    // PointerGoneEvent, so the two events left are the key and then the pointer leaving.
    app->raw_input(events);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<KeyEvent>(events[0]));
    EXPECT_TRUE(std::holds_alternative<PointerGoneEvent>(events[1]));
}
