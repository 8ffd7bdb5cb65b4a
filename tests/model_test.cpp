/*
 * Checks the song model on its own, with no app running. It covers the kit track table and id
 * lookup, labels that number repeated section types, field-by-field equality of sections and
 * tracks, hit detection, ASCII-only name comparison, building a section from pattern strings, and
 * the built-in songs. Helpers in the anonymous namespace turn a section's steps back into text,
 * one character per step through step_char, and list labels and bar counts, so each test compares
 * plain strings and vectors. The letters row_text gives back match the 'x' and 'X' of the
 * patterns, with '.' for a step without a hit.
 */
#include "model/model.h"

#include <gtest/gtest.h>

TEST(KitTracks, DefaultsAndGroups) {
    for (std::size_t k = 0; k < TRACK_COUNT; ++k) {
        // Only track 1 defaults to sound 1; tracks 3 to 5 share choke group 1 and every other
        // track has group 0.
        EXPECT_EQ(KIT_TRACKS[k].default_sound, k == 1 ? 1u : 0u) << k;
        EXPECT_EQ(KIT_TRACKS[k].choke, (k >= 3 && k <= 5) ? 1 : 0) << k;
        EXPECT_EQ(track_index(KIT_TRACKS[k].id), k);
    }
    EXPECT_EQ(KIT_TRACKS[7].sounds.size(), 1u);
    EXPECT_EQ(KIT_TRACKS[7].sounds[0].samples.size(), 1u);
    EXPECT_EQ(KIT_TRACKS[2].sounds[3].samples[0], "snare roll 3");
}

namespace {

// The track id must be known, as track_index's result is dereferenced unchecked.
std::string row_text(const Section& s, std::string_view track) {
    std::string out;
    for (StepValue v : s.steps[*track_index(track)]) out += step_char(v);
    return out;
}

std::vector<std::string> labels(const Song& song) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < song.sections.size(); ++i) out.push_back(section_label(song, i));
    return out;
}

std::vector<int> bars(const Song& song) {
    std::vector<int> out;
    for (const Section& s : song.sections) out.push_back(s.bars);
    return out;
}

bool has_any_hit(const Section& s) {
    for (std::size_t k = 0; k < TRACK_COUNT; ++k)
        if (track_has_hits(s, k)) return true;
    return false;
}

// Each section keeps its defaults apart from the type, so labels come from the type alone.
Song song_of_kinds(std::initializer_list<SectionType> kinds) {
    Song song;
    for (SectionType k : kinds) {
        song.sections.emplace_back();
        song.sections.back().kind = k;
    }
    return song;
}

}  // namespace

TEST(SongModel, TrackIndexIsExact) {
    // Lookup is exact: case and surrounding spaces must match, and the empty id finds nothing.
    const std::pair<std::string_view, std::optional<std::size_t>> cases[] = {
        {"kick", 0},
        {"floor_tom", 9},
        {"hat_foot", 5},
        {"Kick", std::nullopt},
        {" kick", std::nullopt},
        {"kick ", std::nullopt},
        {"", std::nullopt}};
    for (const auto& [id, want] : cases) EXPECT_EQ(track_index(id), want) << id;
}

TEST(SongModel, SectionLabelsNumberSectionsOfOneType) {
    using ST = SectionType;
    // Verse occurs three times and is numbered in order; the single Chorus and Fill get no number.
    Song song = song_of_kinds({ST::Verse, ST::Chorus, ST::Verse, ST::Verse, ST::Fill});
    EXPECT_EQ(labels(song),
              (std::vector<std::string>{"Verse 1", "Chorus", "Verse 2", "Verse 3", "Fill"}));
    song.sections[0].name = "Solo";
    song.sections[2].name = " ";  // only an empty name falls back to the type label
    EXPECT_EQ(labels(song), (std::vector<std::string>{"Solo", "Chorus", " ", "Verse 3", "Fill"}));
    // section_type_label ignores the name, so section 0 is still Verse 1.
    EXPECT_EQ(section_type_label(song, 0), "Verse 1");
}

TEST(SongModel, EqualityLooksAtEveryField) {
    std::vector<Section> base(1);
    base[0].name = "A";
    base[0].kind = SectionType::Fill;
    base[0].bars = 2;
    EXPECT_TRUE(sections_equal(base, base));
    EXPECT_TRUE(sections_equal({}, {}));
    auto changed = base;
    changed[0].bars = 3;
    EXPECT_FALSE(sections_equal(base, changed));
    changed = base;
    changed[0].kind = SectionType::Verse;
    EXPECT_FALSE(sections_equal(base, changed));
    changed = base;
    changed[0].name = "a";
    EXPECT_FALSE(sections_equal(base, changed));
    changed = base;
    // One step, the last of track 9, is enough to make the sections differ.
    changed[0].steps[9][15] = StepValue::Hit;
    EXPECT_FALSE(sections_equal(base, changed));

    const auto tracks = default_tracks();
    EXPECT_TRUE(tracks_equal(tracks, tracks));
    // Each pass changes one field of track 4; any of sound, volume, mute or solo breaks equality.
    for (int field = 0; field < 4; ++field) {
        auto t = tracks;
        if (field == 0) t[4].sound = 1;
        if (field == 1) t[4].volume = 79;
        if (field == 2) t[4].mute = true;
        if (field == 3) t[4].solo = true;
        EXPECT_FALSE(tracks_equal(tracks, t)) << field;
    }
}

TEST(SongModel, AccentsCountAsHits) {
    Section s;
    // Only track 7 holds a step, an accent, and only it reports hits.
    s.steps[7][3] = StepValue::Accent;
    for (std::size_t k = 0; k < TRACK_COUNT; ++k) EXPECT_EQ(track_has_hits(s, k), k == 7) << k;
}

TEST(SongModel, NamesCompareIgnoringAsciiCaseOnly) {
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    // '@' and '`' differ in the same bit as a letter's case but are not letters, and letters
    // outside ASCII are not folded.
    const Case cases[] = {{"BRUSHES", "Brushes", true},
                          {"a[b", "A[B", true},
                          {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", false},  // Été, été
                          {" Brushes", "Brushes", false},
                          {"@", "`", false},
                          {"", "", true},
                          {"a", "ab", false}};
    for (const Case& c : cases) EXPECT_EQ(names_equal_ignore_ascii_case(c.a, c.b), c.equal) << c.a;
}

TEST(BuiltinSongs, SectionFromPatterns) {
    const PatternEntry table[] = {
        {"Kick", "xxxxxxxxxxxxxxxx"},     // not a track id
        {"snare", "xX"},                  // short pattern
        {"tom", "XXXXXXXXXXXXXXXXxxxx"},  // 20 characters
        {"ride", "x..............."},     // replaced by the next entry
        {"ride", "..X"},
        {"crash",
         "\xC3\xA9x\xE2\x82\xAC"
         "X"},  // é x € X: one step per character
    };
    // Unknown ids are skipped, short rows are padded with empty steps, long rows stop at 16, a
    // later entry replaces an earlier one for the same track, and characters other than x or X
    // leave their step empty.
    const Section s = section_from_patterns(SectionType::Bridge, 17, table);
    EXPECT_EQ(s.kind, SectionType::Bridge);
    EXPECT_EQ(s.bars, 17);  // used as given
    EXPECT_EQ(s.name, "");
    EXPECT_FALSE(track_has_hits(s, 0));
    EXPECT_EQ(row_text(s, "snare"), "xX..............");
    EXPECT_EQ(row_text(s, "tom"), "XXXXXXXXXXXXXXXX");
    EXPECT_EQ(row_text(s, "ride"), "..X.............");
    EXPECT_EQ(row_text(s, "crash"), ".x.X............");
    EXPECT_FALSE(track_has_hits(s, 3));
    // Malformed UTF-8 still advances one step per byte.
    const PatternEntry broken[] = {{"kick", "\xC3x\xFFX"}};
    EXPECT_EQ(row_text(section_from_patterns(SectionType::Fill, 1, broken), "kick"),
              ".x.X............");
    // Bytes shaped like a sequence but not well-formed (overlong, surrogate, past
    // U+10FFFF, cut short) are malformed bytes too: one step each, not one per shape.
    const PatternEntry shaped[] = {{"kick", "\xE0\x80\x80x"},
                                   {"snare", "\xED\xA0\x80X"},
                                   {"tom", "\xF4\x90\x80\x80x"},
                                   {"ride", "\xE2\x82x"}};
    const Section t = section_from_patterns(SectionType::Fill, 1, shaped);
    // Each letter lands after as many empty steps as there are bytes before it in its pattern.
    EXPECT_EQ(row_text(t, "kick"), "...x............");
    EXPECT_EQ(row_text(t, "snare"), "...X............");
    EXPECT_EQ(row_text(t, "tom"), "....x...........");
    EXPECT_EQ(row_text(t, "ride"), "..x.............");
}

TEST(BuiltinSongs, NewSong) {
    // A new song has five empty, unnamed sections of different types, so no label carries a
    // number.
    const Song song = new_song();
    EXPECT_EQ(song.name, "Untitled");
    EXPECT_EQ(song.tempo, 120);
    EXPECT_EQ(song.swing, 50);
    EXPECT_TRUE(tracks_equal(song.tracks, default_tracks()));
    EXPECT_EQ(labels(song),
              (std::vector<std::string>{"Intro", "Verse", "Chorus", "Bridge", "Outro"}));
    EXPECT_EQ(bars(song), (std::vector<int>{2, 4, 4, 4, 2}));
    for (const Section& s : song.sections) {
        EXPECT_FALSE(has_any_hit(s));
        EXPECT_EQ(s.name, "");
    }
}

TEST(BuiltinSongs, DemoSong) {
    const Song song = demo_song();
    EXPECT_EQ(song.name, "Demo song");
    EXPECT_EQ(song.tempo, 112);
    EXPECT_EQ(song.swing, 54);
    EXPECT_TRUE(tracks_equal(song.tracks, default_tracks()));
    EXPECT_EQ(song.tracks[1].sound, 1u);
    EXPECT_EQ(labels(song), (std::vector<std::string>{"Intro", "Verse 1", "Chorus 1", "Verse 2",
                                                      "Chorus 2", "Bridge", "Chorus 3", "Outro"}));
    EXPECT_EQ(bars(song), (std::vector<int>{2, 4, 4, 4, 4, 2, 4, 1}));
    const auto& s = song.sections;
    // The second verse equals the first and every chorus equals the first, while verse and chorus
    // differ.
    EXPECT_TRUE(sections_equal({s[1]}, {s[3]}));
    EXPECT_TRUE(sections_equal({s[2]}, {s[4]}));
    EXPECT_TRUE(sections_equal({s[2]}, {s[6]}));
    EXPECT_FALSE(sections_equal({s[1]}, {s[2]}));
    EXPECT_EQ(row_text(s[0], "hat_closed"), "X.x.X.x.X.x.X.x.");
    EXPECT_EQ(row_text(s[0], "snare"), "............x.xX");
    EXPECT_EQ(row_text(s[2], "kick"), "X..x..x.X.x...x.");
    EXPECT_EQ(row_text(s[5], "tom"), "......x.......xx");
    EXPECT_EQ(row_text(s[7], "snare_roll"), "....x...........");
    EXPECT_EQ(row_text(s[7], "floor_tom"), "..........xx..X.");
    EXPECT_FALSE(track_has_hits(s[7], *track_index("ride")));
}

TEST(BuiltinSongs, SecondDemoSong) {
    const Song song = second_demo_song();
    EXPECT_EQ(song.name, "Crossroads - Live");
    EXPECT_EQ(song.tempo, 138);
    EXPECT_EQ(song.swing, 50);
    EXPECT_TRUE(tracks_equal(song.tracks, default_tracks()));
    EXPECT_EQ(labels(song), (std::vector<std::string>{
                                "Intro",   "Fill 1",  "Verse 1", "Fill 2",  "Verse 2", "Fill 3",
                                "Verse 3", "Fill 4",  "Solo 1",  "Fill 5",  "Solo 1b", "Fill 6",
                                "Verse 4", "Fill 7",  "Solo 2",  "Fill 8",  "Solo 2b", "Fill 9",
                                "Solo 2c", "Fill 10", "Verse 5", "Fill 11", "Outro"}));
    EXPECT_EQ(bars(song), (std::vector<int>{11, 1, 11, 1, 11, 1, 11, 1, 11, 1, 11, 1,
                                            11, 1, 11, 1, 11, 1, 11, 1, 9,  1, 1}));
    const auto& s = song.sections;
    // Sections 8 and 18 show their names, but their type is Chorus, so section_type_label counts
    // them among the choruses: the first and the fifth.
    EXPECT_EQ(section_type_label(song, 8), "Chorus 1");
    EXPECT_EQ(section_type_label(song, 18), "Chorus 5");
    EXPECT_EQ(s[8].steps, s[14].steps);
    EXPECT_NE(s[8].name, s[14].name);
    EXPECT_FALSE(sections_equal({s[2]}, {s[4]}));  // the verses differ in one kick
    EXPECT_EQ(row_text(s[2], "kick"), "X.x.....X.x.....");
    EXPECT_EQ(row_text(s[4], "kick"), "X.x...x.X.x.....");
    EXPECT_EQ(row_text(s[10], "ride"), "X.x.X.xxXxx.X.x.");
    EXPECT_EQ(row_text(s[18], "crash"), "X.......X.......");
    EXPECT_EQ(row_text(s[19], "hat_closed"), ".....xx..x......");
    EXPECT_EQ(row_text(s[20], "snare"), "....X.x.....X..x");
    EXPECT_EQ(row_text(s[22], "snare"), "..x.X.X.X.X.X.X.");
    // The closing section plays only on track 1.
    for (std::size_t k = 0; k < TRACK_COUNT; ++k) EXPECT_EQ(track_has_hits(s[22], k), k == 1) << k;
}

TEST(BuiltinSongs, BuiltinSongsAreFreshCopies) {
    // Each call builds the songs afresh: editing the returned copy leaves the next demo_song()
    // untouched.
    auto songs = builtin_songs();
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs[0].name, "Demo song");
    EXPECT_EQ(songs[1].name, "Crossroads - Live");
    songs[0].sections[0].steps[0][1] = StepValue::Hit;
    EXPECT_EQ(demo_song().sections[0].steps[0][1], StepValue::NoHit);
}
