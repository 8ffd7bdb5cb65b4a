// The song dialogs' pure parts: rows, the name filter and check, list geometry and the
// delete question.
#include "app/dialogs/song_dialogs.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "platform/platform.h"
#include "ui/layout.h"

namespace {

// Builds a library entry as if a file had been saved: a fresh song under the given name, the label
// the short list shows, and a path in a songs folder named after the song with a .json ending;
// nothing is written to disk.
LibraryEntry saved(std::string name, std::string label = "2026-12-01 10:00") {
    LibraryEntry e;
    e.song = new_song();
    e.song.name = std::move(name);
    e.label = std::move(label);
    e.path = std::filesystem::path("/songs") / (e.song.name + ".json");
    return e;
}

// Built-in songs come first and the given files after them, so rows[0] is the first built-in song
// and back() is the last file.
std::vector<LibraryEntry> library_of(std::vector<LibraryEntry> files) {
    std::vector<LibraryEntry> all = builtin_entries(builtin_songs());
    for (auto& f : files) all.push_back(std::move(f));
    return all;
}

}  // namespace

TEST(SongListRows, CellsOfBothLists) {
    Song song = new_song();
    song.tempo = 40;
    song.sections.assign(24, Section{});
    for (Section& s : song.sections) s.bars = 16;
    // With four beats a bar, 24 x 16 = 384 bars at 40 BPM last 1536 / 40 = 38.4 minutes, shown as
    // 38:24; the 24 bars below at 120 BPM last 48 seconds.
    EXPECT_EQ(song_length_text(song), "38:24");
    song.sections.assign(6, Section{});
    for (Section& s : song.sections) s.bars = 4;
    song.tempo = 120;
    EXPECT_EQ(song_length_text(song), "0:48");
    song.tempo = 97;  // 24 x 240 / 97 = 59.38
    EXPECT_EQ(song_length_text(song), "0:59");

    // The file's song is replaced by the six-section song at 97 BPM so the last row can be checked
    // against the lengths above; the name is set again because the assignment overwrites it.
    auto entries = library_of({saved("Garage stomp")});
    entries.back().song = song;
    entries.back().song.name = "Garage stomp";
    const auto rows = song_list_rows(entries);
    ASSERT_EQ(rows.size(), entries.size());
    const ListRow& first = rows[0];
    // Each row has five cells: name, section count, tempo, length and label, where a built-in song
    // shows a dimmed "Built in".
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[0].text, "Demo song");
    EXPECT_FALSE(first[0].mono);
    EXPECT_EQ(first[4].text, "Built in");
    EXPECT_TRUE(first[4].dim);  // built in: no file
    const ListRow& last = rows.back();
    EXPECT_EQ(last[1].text, "6");
    EXPECT_EQ(last[2].text, "97 BPM");
    EXPECT_EQ(last[3].text, "0:59");
    EXPECT_TRUE(last[3].mono);
    EXPECT_FALSE(last[4].dim);

    // The shorter list keeps only the name and the label.
    const auto short_rows = saved_song_rows(entries);
    ASSERT_EQ(short_rows.back().size(), 2u);
    EXPECT_EQ(short_rows.back()[0].text, "Garage stomp");
    EXPECT_EQ(short_rows.back()[1].text, "2026-12-01 10:00");
}

TEST(SongName, FilterRemovesWhatNoFileNameMayHold) {
    // Each pair is the typed text and what is left after filtering: separators, C0 and C1 control
    // characters, DEL and the characters reserved in file names go, while accented letters, spaces
    // and no-break spaces stay.
    const std::pair<std::string, std::string> cases[] = {
        {"a/b:c", "abc"},
        {"tab\there\nnew", "tabherenew"},
        {"<>:\"/\\|?*", ""},
        {"caf\u00e9 \u00fcber", "caf\u00e9 \u00fcber"},
        {"next\u0085line\u009f\u007f", "nextline"},
        {"  spaced  ", "  spaced  "},
        {"\u00a0nbsp", "\u00a0nbsp"},
    };
    for (const auto& [in, out] : cases) {
        std::string name = in;
        filter_song_name(name);
        EXPECT_EQ(name, out) << in;
    }
}

TEST(SongName, CheckAgainstTheLibrary) {
    const auto library = library_of({saved("Garage stomp")});
    struct Case {
        const char* typed;
        SaveNameCheck expected;
    };
    const Case cases[] = {
        {"", {"Type a name.", false, false}},
        {" \t\u3000 ", {"Type a name.", false, false}},
        {"demo SONG",
         {"\"Demo song\" is built in and stays as it is. Use another name.", true, false}},
        {" garage STOMP ",
         {"A song with this name is in the folder. Save replaces it.", true, true}},
        {"Garage stomp 2",
         {"The song keeps its sections, the tempo, the swing and the settings of each track.",
          false, true}},
    };
    // Names match without regard to case or surrounding whitespace, including the ideographic
    // space, so " garage STOMP " finds the saved file and a blank entry counts as empty.
    for (const Case& c : cases) EXPECT_EQ(check_save_name(library, c.typed), c.expected) << c.typed;
}

TEST(SongName, Proposal) {
    Song s = demo_song();
    // With either flag set, the proposal is a new name built from the song; with both clear, the
    // song's own name is kept.
    EXPECT_EQ(proposed_song_name(s, true, false), "My demo song");
    EXPECT_EQ(proposed_song_name(s, false, true), "My song");
    s.name = "Garage stomp";
    EXPECT_EQ(proposed_song_name(s, false, false), "Garage stomp");
}

TEST(SongListGeometry, ShortListsKeepTheirSizeLongListsScroll) {
    // The list shows at least six places even when empty and at most the given maximum.
    EXPECT_EQ(song_list_shown_rows(0, 20), 6u);
    EXPECT_EQ(song_list_shown_rows(3, 20), 6u);
    EXPECT_EQ(song_list_shown_rows(20, 20), 20u);
    EXPECT_EQ(song_list_shown_rows(21, 20), 20u);
    EXPECT_EQ(song_list_shown_rows(500, 4), 6u);  // never fewer than six places
    // At scale 1: six rows of u(30), a u(24) header and a one-pixel border at top and bottom.
    EXPECT_EQ(song_list_height(1.0f, 6), 6 * 30 + 24 + 2);

    // The list with the most rows keeps its dialog inside the window.
    for (const auto& [w, h] : {std::pair{1024.0f, 640.0f}, {1366.0f, 768.0f}, {800.0f, 500.0f}}) {
        const Layout layout = Layout::compute(w, h, 8);
        const float other = 300.0f;
        const std::size_t rows = song_list_max_rows(layout.scale, h, other);
        const float total = other + song_list_height(layout.scale, rows);
        // When the list grows past six rows it uses the height left after `other` and two u(8)
        // margins: the total fits, and one more u(30) row would not.
        if (rows > SONG_LIST_MIN_ROWS) {
            EXPECT_LE(total, h - 2 * layout.u(8)) << w << "x" << h;
            EXPECT_GT(total + layout.u(30), h - 2 * layout.u(8)) << w << "x" << h;
        }
    }
}

TEST(SongListGeometry, Scrolling) {
    // The scroll is capped at rows minus shown, so 30 rows with 10 shown gives at most 20; a list
    // shorter than its view stays at 0.
    EXPECT_EQ(clamp_list_scroll(50, 30, 10), 20u);
    EXPECT_EQ(clamp_list_scroll(5, 4, 6), 0u);
    // Row 25 seen from 0 becomes the last visible row, 25 - 10 + 1 = 16; row 3 seen from 16
    // becomes the first; row 8 is already visible at 5.
    EXPECT_EQ(scroll_to_show(0, 25, 30, 10), 16u);
    EXPECT_EQ(scroll_to_show(16, 3, 30, 10), 3u);
    EXPECT_EQ(scroll_to_show(5, 8, 30, 10), 5u);
    EXPECT_EQ(scroll_by(5, -3, 30, 10), 2u);
    EXPECT_EQ(scroll_by(2, -3, 30, 10), 0u);
    EXPECT_EQ(scroll_by(15, 9, 30, 10), 20u);
    // The most negative step must not overflow and clamps to 0.
    EXPECT_EQ(scroll_by(0, INT64_MIN, 30, 10), 0u);
}

TEST(SongListGeometry, ColumnsAndRows) {
    const std::vector<ListColumn> open = {
        {false, 1.0f}, {true, 76.0f}, {true, 76.0f}, {true, 76.0f}, {true, 120.0f}};
    const auto places = list_column_places(open, 100.0f, 660.0f, 1.0f);
    ASSERT_EQ(places.size(), 5u);
    EXPECT_EQ(places[0].left, 114.0f);  // inner left + u(3) + u(10)
    // (759 - 10) - 114 - 4 x 10 - 348 = 247
    EXPECT_EQ(places[0].width, 247.0f);
    EXPECT_EQ(places[1].left, 114.0f + 247.0f + 10.0f);
    EXPECT_EQ(places[4].left + places[4].width, 749.0f);
    // Rows start under the border and the header, at 50 + 1 + 24 = 75, inside 101 to 759, and each
    // is u(30) high, so row 2 starts at 135.
    EXPECT_EQ(song_list_row_rect(100.0f, 50.0f, 660.0f, 1.0f, 0), (Rect{101, 75, 759, 105}));
    EXPECT_EQ(song_list_row_rect(100.0f, 50.0f, 660.0f, 1.0f, 2), (Rect{101, 135, 759, 165}));
    // With 40 rows, 10 shown and the scroll at its maximum of 30, the thumb ends at the bottom of
    // the rows, 75 + 10 x 30, and is 10 / 40 of 300 high.
    const Rect thumb = song_list_thumb_rect(100.0f, 50.0f, 660.0f, 1.0f, 40, 10, 30);
    EXPECT_EQ(thumb.max_y, 75.0f + 300.0f);  // scrolled to the end
    EXPECT_EQ(thumb.height(), 75.0f);
}

TEST(DeleteQuestion, SaysWhatReallyHappensToTheFile) {
    // The sentence is split around the name; the text after it depends on whether the file goes to
    // the platform's trash, named through platform_text, or is removed for good.
    const DeleteQuestion trash = delete_question("Garage stomp", true);
    EXPECT_EQ(trash.before, "The song ");
    EXPECT_EQ(trash.name, "Garage stomp");
    EXPECT_EQ(trash.after,
              " goes to the " + std::string(platform::platform_text("Windows Recycle Bin")) + ".");
    const DeleteQuestion gone = delete_question("Garage stomp", false);
    EXPECT_EQ(gone.after, " is deleted for good. This cannot be undone.");
}
