/*
 * Defines the drum kit's ten tracks, each with named sound choices that group sample names, and
 * per section type a display name, a file key and a colour. Helpers convert step values to and
 * from pattern characters, name sections for display and compare sections, tracks and names.
 * Built-in songs are assembled bottom-up: sixteen-character pattern strings become step rows
 * (steps_from_pattern), a table of rows becomes a section (section_from_patterns), and a list of
 * recipes becomes a song (song_from_recipes). The tables are constexpr arrays at namespace scope,
 * so the spans stored in the kit and the recipes point at storage that lasts for the whole
 * program.
 */
#include "model/model.h"

#include <algorithm>

#include "base/utf8.h"

namespace {
using SV = std::string_view;
// Each array is the list of sample names behind one sound choice; a SoundChoice pairs a label with
// a span over such an array.
constexpr SV KICK_LOUD[] = {"kick loud 1", "kick loud 2"};
constexpr SV KICK_HIGH[] = {"kick hi 1", "kick high 2"};
constexpr SV KICK_MED[] = {"kick med 1", "kick med 2"};
constexpr SV KICK_LOW[] = {"kick low 1", "kick low 2"};
constexpr SoundChoice KICK_SOUNDS[] = {
    {"Loud", KICK_LOUD}, {"High", KICK_HIGH}, {"Med", KICK_MED}, {"Low", KICK_LOW}};

constexpr SV SNARE_HIGH[] = {"snare high 1", "snare high 2"};
constexpr SV SNARE_MED[] = {"snare med 1", "snare med 2"};
constexpr SV SNARE_LOW[] = {"snare low 1", "snare low 2"};
constexpr SoundChoice SNARE_SOUNDS[] = {
    {"High", SNARE_HIGH}, {"Med", SNARE_MED}, {"Low", SNARE_LOW}};

constexpr SV ROLL_ALL[] = {"snare roll 1", "snare roll 2", "snare roll 3", "snare roll 4"};
// "Rotate 1-4" spans all four roll names, while each single-roll choice is a one-element subspan
// of the same array, so every name is stored once.
constexpr SoundChoice ROLL_SOUNDS[] = {{"Rotate 1-4", ROLL_ALL},
                                       {"Roll 1", std::span(ROLL_ALL).subspan(0, 1)},
                                       {"Roll 2", std::span(ROLL_ALL).subspan(1, 1)},
                                       {"Roll 3", std::span(ROLL_ALL).subspan(2, 1)},
                                       {"Roll 4", std::span(ROLL_ALL).subspan(3, 1)}};

constexpr SV HAT_CLOSED[] = {"hihat closed 1", "hihat closed 2", "hihat closed 3",
                             "hihat closed 4"};
constexpr SV HAT_MED[] = {"hihat med 1", "hihat med 2"};
constexpr SoundChoice HAT_CLOSED_SOUNDS[] = {{"Closed", HAT_CLOSED}, {"Med", HAT_MED}};

constexpr SV HAT_OPEN[] = {"hihat open 1", "hihat open 2"};
constexpr SV HAT_OPEN_ALL[] = {"hihat open all the way 1", "hihat open all the way 2"};
constexpr SoundChoice HAT_OPEN_SOUNDS[] = {{"Open", HAT_OPEN}, {"All the way", HAT_OPEN_ALL}};

constexpr SV HAT_FOOT[] = {"hihat foot 1", "hihat foot 2"};
constexpr SoundChoice HAT_FOOT_SOUNDS[] = {{"Foot", HAT_FOOT}};

constexpr SV RIDE[] = {"ride 1", "ride 2"};
constexpr SoundChoice RIDE_SOUNDS[] = {{"Ride", RIDE}};

constexpr SV CRASH[] = {"crash ride"};
constexpr SoundChoice CRASH_SOUNDS[] = {{"Crash ride", CRASH}};

constexpr SV TOM_HIGH[] = {"tom high 1", "tom high 2"};
constexpr SV TOM_MED[] = {"tom med 1", "tom med 2"};
constexpr SV TOM_LOW[] = {"tom low 1", "tom low 2"};
constexpr SoundChoice TOM_SOUNDS[] = {{"High", TOM_HIGH}, {"Med", TOM_MED}, {"Low", TOM_LOW}};

constexpr SV FLOOR_HIGH[] = {"floor tom hi 1", "floor tom hi 2"};
constexpr SV FLOOR_MED[] = {"floor tom med 1", "floor tom med 2"};
constexpr SV FLOOR_LOW[] = {"floor tom low 1", "floor tom low 2"};
constexpr SoundChoice FLOOR_SOUNDS[] = {
    {"High", FLOOR_HIGH}, {"Med", FLOOR_MED}, {"Low", FLOOR_LOW}};
}  // namespace

// The position of a track here is its track number, used to index Section::steps and Song::tracks.
// The ids must stay in the same order as the IDS table in track_index. constinit makes this table
// initialised at compile time, so other files can read it during their own static initialisation.
constinit const std::array<KitTrack, TRACK_COUNT> KIT_TRACKS = {{
    {"kick", "Kick", KICK_SOUNDS, 0, 0, 0},
    {"snare", "Snare", SNARE_SOUNDS, 1, 0, 0},
    {"snare_roll", "Snare Roll", ROLL_SOUNDS, 0, 0, 0},
    {"hat_closed", "Hat Closed", HAT_CLOSED_SOUNDS, 0, 1, 1},
    {"hat_open", "Hat Open", HAT_OPEN_SOUNDS, 0, 1, 1},
    {"hat_foot", "Hat Foot", HAT_FOOT_SOUNDS, 0, 1, 1},
    {"ride", "Ride", RIDE_SOUNDS, 0, 2, 0},
    {"crash", "Crash", CRASH_SOUNDS, 0, 2, 0},
    {"tom", "Tom", TOM_SOUNDS, 0, 3, 0},
    {"floor_tom", "Floor Tom", FLOOR_SOUNDS, 0, 3, 0},
}};

namespace {
// All three tables are indexed by the underlying value of SectionType, so their entries must
// follow the enum's order.
constexpr std::array<std::string_view, SECTION_TYPE_COUNT> TYPE_NAMES = {
    "Intro", "Verse", "Chorus", "Bridge", "Outro", "Fill"};
constexpr std::array<std::string_view, SECTION_TYPE_COUNT> TYPE_KEYS = {"intro",  "verse", "chorus",
                                                                        "bridge", "outro", "fill"};
constexpr std::array<std::uint32_t, SECTION_TYPE_COUNT> TYPE_COLOURS = {
    0x5d7fa3, 0xb98a3e, 0xb8604f, 0x4e9aa0, 0x8f8779, 0x866ea6};
}  // namespace

// There is no range check; t must be a real enumerator below SECTION_TYPE_COUNT. The same holds
// for the two functions below.
std::string_view section_type_name(SectionType t) {
    return TYPE_NAMES[static_cast<std::size_t>(t)];
}
std::string_view section_type_file_key(SectionType t) {
    return TYPE_KEYS[static_cast<std::size_t>(t)];
}
std::uint32_t section_type_colour(SectionType t) {
    return TYPE_COLOURS[static_cast<std::size_t>(t)];
}

// This is the inverse of section_type_file_key. It uses a linear scan with an exact,
// case-sensitive match, so "verse" gives Verse while "Verse" gives none.
std::optional<SectionType> section_type_from_file_key(std::string_view key) {
    for (std::size_t i = 0; i < SECTION_TYPE_COUNT; ++i)
        if (TYPE_KEYS[i] == key) return static_cast<SectionType>(i);
    return std::nullopt;
}

// Any value other than Hit or Accent, NoHit included, is written as '.'.
char step_char(StepValue v) {
    switch (v) {
        case StepValue::Hit:
            return 'x';
        case StepValue::Accent:
            return 'X';
        default:
            return '.';
    }
}

// Only an exact 'x' or 'X' counts as a hit. Every other code point, such as '.', '-', a space or
// any non-ASCII character, reads as NoHit, so a hand-edited pattern never fails here.
StepValue step_from_char(char32_t c) {
    if (c == U'x') return StepValue::Hit;
    if (c == U'X') return StepValue::Accent;
    return StepValue::NoHit;
}

// Each track starts from Track's own defaults, and only its sound is set, to the default sound of
// the kit track at the same index.
std::array<Track, TRACK_COUNT> default_tracks() {
    std::array<Track, TRACK_COUNT> tracks{};
    for (std::size_t k = 0; k < TRACK_COUNT; ++k) tracks[k].sound = KIT_TRACKS[k].default_sound;
    return tracks;
}

// Because the && chain short-circuits, an empty id fails on the size test and id[0] is never read,
// since no listed id is empty.
std::optional<std::size_t> track_index(std::string_view id) {
    static constexpr std::array<std::string_view, TRACK_COUNT> IDS = {
        "kick",     "snare", "snare_roll", "hat_closed", "hat_open",
        "hat_foot", "ride",  "crash",      "tom",        "floor_tom"};
    // The length and the first byte rule out most ids before their bytes are compared.
    for (std::size_t k = 0; k < TRACK_COUNT; ++k)
        if (IDS[k].size() == id.size() && IDS[k][0] == id[0] && IDS[k] == id) return k;
    return std::nullopt;
}

// The track index must be below TRACK_COUNT. The result is true as soon as any step of that row is
// Hit or Accent.
bool track_has_hits(const Section& section, std::size_t track) {
    const auto& row = section.steps[track];
    return std::any_of(row.begin(), row.end(), [](StepValue v) { return v != StepValue::NoHit; });
}

// A name the user gave wins; an empty name falls back to the numbered type label.
std::string section_label(const Song& song, std::size_t row) {
    const Section& s = song.sections[row];
    return s.name.empty() ? section_type_label(song, row) : s.name;
}

// The label counts sections of the same type: total over the whole song, upto over those at or
// before this row. For example, with Verse, Chorus, Verse, row 2 gets total 2 and upto 2, giving
// "Verse 2", while row 1 is the only Chorus and gets plain "Chorus".
std::string section_type_label(const Song& song, std::size_t row) {
    const SectionType t = song.sections[row].kind;
    std::size_t total = 0, upto = 0;
    for (std::size_t i = 0; i < song.sections.size(); ++i) {
        if (song.sections[i].kind != t) continue;
        ++total;
        if (i <= row) ++upto;
    }
    std::string name(section_type_name(t));
    if (total < 2) return name;
    return name + " " + std::to_string(upto);
}

// Sections are compared by bars, kind, name and steps at each index that both vectors hold; the
// first difference ends the loop with false.
bool sections_equal(const std::vector<Section>& a, const std::vector<Section>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i].bars != b[i].bars || a[i].kind != b[i].kind || a[i].name != b[i].name ||
            a[i].steps != b[i].steps)
            return false;
    }
    return true;
}

// Tracks are compared by volume, mute, solo and sound at each index; the first difference returns
// false.
bool tracks_equal(const std::array<Track, TRACK_COUNT>& a,
                  const std::array<Track, TRACK_COUNT>& b) {
    for (std::size_t k = 0; k < TRACK_COUNT; ++k) {
        if (a[k].volume != b[k].volume || a[k].mute != b[k].mute || a[k].solo != b[k].solo ||
            a[k].sound != b[k].sound)
            return false;
    }
    return true;
}

// The size check comes first, so strings of different lengths never reach the loop.
bool names_equal_ignore_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only the bytes 'A' to 'Z' are folded, by adding 32. Bytes of 0x80 and above are compared
        // as they are, so "Demo Song" equals "demo song" but "É" does not equal "é".
        auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// ---- Text helpers ----------------------------------------------------------

std::array<StepValue, STEP_COUNT> steps_from_pattern(std::string_view pattern) {
    // Steps that the pattern does not reach keep the value this row was initialised with.
    std::array<StepValue, STEP_COUNT> row{};
    // The usual pattern: its first sixteen characters are ASCII, one byte each.
    if (pattern.size() >= STEP_COUNT &&
        std::all_of(pattern.begin(), pattern.begin() + STEP_COUNT,
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // Only the first STEP_COUNT bytes are read, and any longer tail is ignored.
        for (std::size_t step = 0; step < STEP_COUNT; ++step)
            row[step] = step_from_char(static_cast<unsigned char>(pattern[step]));
        return row;
    }
    // In the slow path, each ASCII byte fills one step, and so does each valid multi-byte UTF-8
    // character or each invalid byte. For example, "é" followed by "x" puts the two-byte "é" on
    // step 0 and the hit on step 1.
    std::size_t i = 0;
    for (std::size_t step = 0; step < STEP_COUNT && i < pattern.size(); ++step) {
        const auto c = static_cast<unsigned char>(pattern[i]);
        if (c < 0x80) {  // the usual pattern: no decoding
            row[step] = step_from_char(c);
            ++i;
            continue;
        }
        // A valid sequence longer than one byte advances i past all its bytes and leaves its step
        // unassigned. A length of 0 or 1 assigns the byte, which is 0x80 or above and so reads as
        // NoHit, and advances one byte so the loop always moves forward.
        const std::size_t n = valid_sequence_length(pattern, i);
        if (n <= 1) row[step] = step_from_char(static_cast<unsigned char>(pattern[i]));
        i += n == 0 ? 1 : n;
    }
    return row;
}

// ---- Built-in songs --------------------------------------------------------

Section section_from_patterns(SectionType kind, std::uint8_t bars,
                              std::span<const PatternEntry> table) {
    // Tracks missing from the table keep the default row, and entries with an unknown track id are
    // skipped without error. When a table names a track twice, the later entry wins.
    Section section;
    section.kind = kind;
    section.bars = bars;
    for (const PatternEntry& entry : table) {
        if (const auto track = track_index(entry.track))
            section.steps[*track] = steps_from_pattern(entry.pattern);
    }
    return section;
}

// A new song has five sections with no steps set, 2+4+4+4+2 = 16 bars in all, and each section's
// name is left empty so it shows its type label.
Song new_song() {
    Song song;
    song.name = "Untitled";
    song.tempo = 120;
    song.swing = 50;
    song.tracks = default_tracks();
    const std::pair<SectionType, std::uint8_t> layout[] = {{SectionType::Intro, 2},
                                                           {SectionType::Verse, 4},
                                                           {SectionType::Chorus, 4},
                                                           {SectionType::Bridge, 4},
                                                           {SectionType::Outro, 2}};
    for (const auto& [kind, bars] : layout)
        song.sections.push_back(section_from_patterns(kind, bars, {}));
    return song;
}

namespace {
using P = PatternEntry;
using ST = SectionType;

// An empty name makes section_label fall back to the numbered type label. The table span refers to
// one of the static pattern arrays below.
struct SectionRecipe {
    ST kind;
    std::uint8_t bars;
    std::string_view name;
    std::span<const PatternEntry> table;
};

// The recipes' names and tables are copied into an independent Song, which owns its strings and
// step rows.
Song song_from_recipes(std::string name, std::uint16_t tempo, std::uint8_t swing,
                       std::span<const SectionRecipe> recipes) {
    Song song;
    song.name = std::move(name);
    song.tempo = tempo;
    song.swing = swing;
    song.tracks = default_tracks();
    for (const SectionRecipe& r : recipes) {
        Section s = section_from_patterns(r.kind, r.bars, r.table);
        s.name = r.name;
        song.sections.push_back(std::move(s));
    }
    return song;
}

// "Demo song"
constexpr P DEMO_INTRO[] = {{"hat_closed", "X.x.X.x.X.x.X.x."},
                            {"kick", "X..............."},
                            {"snare", "............x.xX"}};
// Each pattern string holds one character per step: 'X' is an accent, 'x' a hit and '.' a rest.
constexpr P DEMO_VERSE[] = {{"kick", "X.....x.X.x....."},
                            {"snare", "....X.......X..."},
                            {"hat_closed", "X.x.X.x.X.x.X..."},
                            {"hat_open", "..............x."}};
constexpr P DEMO_CHORUS[] = {{"crash", "X..............."},
                             {"ride", "x.x.X.x.X.x.X.x."},
                             {"kick", "X..x..x.X.x...x."},
                             {"snare", "....X.......X..."},
                             {"hat_foot", "....x.......x..."}};
constexpr P DEMO_BRIDGE[] = {{"floor_tom", "X.x.x.x.X.x.x.x."},
                             {"kick", "X.......X......."},
                             {"snare", "....X.......X..x"},
                             {"tom", "......x.......xx"}};
constexpr P DEMO_OUTRO[] = {{"crash", "X..............."}, {"kick", "X.......x......."},
                            {"snare", "X...........X..."}, {"snare_roll", "....x..........."},
                            {"tom", "........xx......"},   {"floor_tom", "..........xx..X."}};

// Both verses and all three choruses reuse the same tables. Since all names are empty, the
// choruses show as "Chorus 1" to "Chorus 3" and the song runs 2+4+4+4+4+2+4+1 = 25 bars.
constexpr SectionRecipe DEMO_SECTIONS[] = {
    {ST::Intro, 2, "", DEMO_INTRO},   {ST::Verse, 4, "", DEMO_VERSE},
    {ST::Chorus, 4, "", DEMO_CHORUS}, {ST::Verse, 4, "", DEMO_VERSE},
    {ST::Chorus, 4, "", DEMO_CHORUS}, {ST::Bridge, 2, "", DEMO_BRIDGE},
    {ST::Chorus, 4, "", DEMO_CHORUS}, {ST::Outro, 1, "", DEMO_OUTRO},
};

// "Crossroads - Live"
constexpr P CR_INTRO[] = {{"kick", "X.x.....X......."},
                          {"snare", "....X.......X..."},
                          {"hat_closed", "x.x.x.x.x.x.x.x."}};
// Fill tables last one bar each in the recipe list below and link the longer sections.
constexpr P CR_FILL_1[] = {{"kick", "..x...x...x....."}, {"snare", "....X...X...X.x."}};
constexpr P CR_VERSE_1[] = {{"kick", "X.x.....X.x....."},
                            {"snare", "....X.......X..."},
                            {"hat_closed", "X.x.X.x.X.x.X..."},
                            {"hat_open", "..............x."},
                            {"hat_foot", "X..............."}};
constexpr P CR_FILL_2[] = {
    {"hat_open", "X.......X.x....."}, {"kick", "..x............."}, {"snare", "....X........x.X"}};
constexpr P CR_VERSE_2[] = {{"kick", "X.x...x.X.x....."},
                            {"snare", "....X.......X..."},
                            {"hat_closed", "X.x.X.x.X.x.X..."},
                            {"hat_open", "..............x."},
                            {"hat_foot", "X..............."}};
constexpr P CR_FILL_3[] = {
    {"kick", "..x.......x....."}, {"snare", "X...X...X...X..."}, {"floor_tom", "..............X."}};
constexpr P CR_VERSE_3[] = {{"kick", "X.x.....X.x....."},
                            {"snare", "....X.x.....X..."},
                            {"hat_closed", "X.x.X.x.X.x.X..."},
                            {"hat_open", "..............X."},
                            {"hat_foot", "X..............."}};
constexpr P CR_FILL_4[] = {
    {"kick", "..........x....."}, {"snare", "X...X...X.x..x.X"}, {"floor_tom", "............X..."}};
// Both "Solo 1" and "Solo 2" play this table.
constexpr P CR_SOLO[] = {{"crash", "X..............."},
                         {"ride", "X.x.X.x.X.x.X.x."},
                         {"kick", "X.x...x.X.x....."},
                         {"snare", "....X.......X.x."},
                         {"hat_foot", "....x.......x..."}};
constexpr P CR_FILL_5[] = {{"kick", "X..............."},
                           {"snare", "....X..........."},
                           {"tom", "......X..x......"},
                           {"floor_tom", "x.X........xX..."}};
constexpr P CR_SOLO_1B[] = {{"crash", "X..............."},
                            {"ride", "X.x.X.xxXxx.X.x."},
                            {"kick", "X.x...x.X.x...x."},
                            {"snare", "....X.......X.x."},
                            {"floor_tom", "..............x."}};
constexpr P CR_FILL_6[] = {{"kick", "........X.....x."},
                           {"snare", "X...X..........."},
                           {"tom", "X...x.....X....."},
                           {"floor_tom", "............X..."}};
constexpr P CR_VERSE_4[] = {{"kick", "X.....x.X.x...x."},
                            {"snare", "....X.......X..."},
                            {"hat_closed", "X.x.X.x.X.x.X..."},
                            {"hat_open", "..............x."}};
constexpr P CR_FILL_7[] = {{"kick", "X.x...X........."},
                           {"snare", "....X......x...."},
                           {"tom", "X.......X.X....."},
                           {"floor_tom", "..x.........X..."}};
constexpr P CR_FILL_8[] = {{"kick", "X...x.x........."},
                           {"snare", "........X......."},
                           {"tom", "..X...........X."},
                           {"floor_tom", "X...X.......X..."}};
constexpr P CR_SOLO_2B[] = {{"crash", "X..............."},
                            {"ride", "X.x.X.x.X.x.X.x."},
                            {"kick", "X.x...x.X.x...x."},
                            {"snare", "....X..x....X.x."},
                            {"floor_tom", ".......x.......x"}};
constexpr P CR_FILL_9[] = {{"kick", "............x..."},
                           {"snare", "....X..x........"},
                           {"tom", "......X...X....."},
                           {"floor_tom", "............X.X."}};
constexpr P CR_SOLO_2C[] = {{"crash", "X.......X......."}, {"ride", "x.x.X.x.x.x.X.x."},
                            {"kick", "X.x...x.X.x...x."},  {"snare", "....X..x....X.xx"},
                            {"tom", "...........x...."},   {"floor_tom", "......x.......x."}};
constexpr P CR_FILL_10[] = {{"kick", "..X.....x......."},
                            {"snare", ".......x...x..X."},
                            {"hat_closed", ".....xx..x......"}};
constexpr P CR_VERSE_5[] = {{"kick", "X.x.....X......."},
                            {"snare", "....X.x.....X..x"},
                            {"hat_closed", "X.x.X.x.X.x.X..."},
                            {"hat_open", "..............X."},
                            {"hat_foot", "X..............."}};
constexpr P CR_FILL_11[] = {
    {"crash", "X..............."}, {"kick", "X..............."}, {"snare", "X..............."}};
constexpr P CR_OUTRO[] = {{"snare", "..x.X.X.X.X.X.X."}};

// The recipe list holds 23 sections. Named sections show their own names, such as "Solo 1" or
// "Solo 2c"; the unnamed ones are numbered by type, so the eleven fills show as "Fill 1" to "Fill
// 11" and the five verses as "Verse 1" to "Verse 5".
constexpr SectionRecipe CROSSROADS_SECTIONS[] = {
    {ST::Intro, 11, "", CR_INTRO},
    {ST::Fill, 1, "", CR_FILL_1},
    {ST::Verse, 11, "", CR_VERSE_1},
    {ST::Fill, 1, "", CR_FILL_2},
    {ST::Verse, 11, "", CR_VERSE_2},
    {ST::Fill, 1, "", CR_FILL_3},
    {ST::Verse, 11, "", CR_VERSE_3},
    {ST::Fill, 1, "", CR_FILL_4},
    {ST::Chorus, 11, "Solo 1", CR_SOLO},
    {ST::Fill, 1, "", CR_FILL_5},
    {ST::Chorus, 11, "Solo 1b", CR_SOLO_1B},
    {ST::Fill, 1, "", CR_FILL_6},
    {ST::Verse, 11, "", CR_VERSE_4},
    {ST::Fill, 1, "", CR_FILL_7},
    {ST::Chorus, 11, "Solo 2", CR_SOLO},
    {ST::Fill, 1, "", CR_FILL_8},
    {ST::Chorus, 11, "Solo 2b", CR_SOLO_2B},
    {ST::Fill, 1, "", CR_FILL_9},
    {ST::Chorus, 11, "Solo 2c", CR_SOLO_2C},
    {ST::Fill, 1, "", CR_FILL_10},
    {ST::Verse, 9, "", CR_VERSE_5},
    {ST::Fill, 1, "", CR_FILL_11},
    {ST::Outro, 1, "", CR_OUTRO},
};
}  // namespace

// The demo song is built from its recipes with a tempo of 112 and a swing of 54.
Song demo_song() {
    return song_from_recipes("Demo song", 112, 54, DEMO_SECTIONS);
}

// The second built-in song uses a tempo of 138 and a swing of 50, and every call builds it afresh.
Song second_demo_song() {
    return song_from_recipes("Crossroads - Live", 138, 50, CROSSROADS_SECTIONS);
}

// The built-in songs come in a fixed order, the demo first and then "Crossroads - Live", and each
// call returns new copies.
std::vector<Song> builtin_songs() {
    std::vector<Song> songs;
    songs.push_back(demo_song());
    songs.push_back(second_demo_song());
    return songs;
}
