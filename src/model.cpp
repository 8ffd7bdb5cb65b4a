/*
 * Holds the drum kit's fixed tables and small helpers over the song model. Each kit track lists
 * its sound choices, and each choice is a span of sample names defined in the anonymous namespace;
 * KIT_TRACKS gathers them in track order. Section types map by enum value to a display name, a
 * file key and a colour through three parallel arrays. The other functions convert steps to and
 * from characters, build default tracks, find tracks by id, label sections and compare sections,
 * tracks and names.
 */
#include "model.h"

#include <algorithm>

namespace {
using SV = std::string_view;
constexpr SV KICK_LOUD[] = {"kick loud 1", "kick loud 2"};
constexpr SV KICK_HIGH[] = {"kick hi 1", "kick high 2"};
constexpr SV KICK_MED[] = {"kick med 1", "kick med 2"};
constexpr SV KICK_LOW[] = {"kick low 1", "kick low 2"};
// Each SoundChoice pairs a label with a span over one of the arrays above; those arrays have
// static storage, so the spans stay valid for the whole program.
constexpr SoundChoice KICK_SOUNDS[] = {
    {"Loud", KICK_LOUD}, {"High", KICK_HIGH}, {"Med", KICK_MED}, {"Low", KICK_LOW}};

constexpr SV SNARE_HIGH[] = {"snare high 1", "snare high 2"};
constexpr SV SNARE_MED[] = {"snare med 1", "snare med 2"};
constexpr SV SNARE_LOW[] = {"snare low 1", "snare low 2"};
constexpr SoundChoice SNARE_SOUNDS[] = {{"High", SNARE_HIGH}, {"Med", SNARE_MED}, {"Low", SNARE_LOW}};

constexpr SV ROLL_ALL[] = {"snare roll 1", "snare roll 2", "snare roll 3", "snare roll 4"};
// The first choice spans all four roll names; each other choice is a one-element subspan of the
// same array, so every name is stored once.
constexpr SoundChoice ROLL_SOUNDS[] = {{"Rotate 1-4", ROLL_ALL},
                                       {"Roll 1", std::span(ROLL_ALL).subspan(0, 1)},
                                       {"Roll 2", std::span(ROLL_ALL).subspan(1, 1)},
                                       {"Roll 3", std::span(ROLL_ALL).subspan(2, 1)},
                                       {"Roll 4", std::span(ROLL_ALL).subspan(3, 1)}};

constexpr SV HAT_CLOSED[] = {"hihat closed 1", "hihat closed 2", "hihat closed 3", "hihat closed 4"};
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
constexpr SoundChoice FLOOR_SOUNDS[] = {{"High", FLOOR_HIGH}, {"Med", FLOOR_MED}, {"Low", FLOOR_LOW}};
}  // namespace

// constinit makes the table constant-initialized, so code in other files may read it during their
// own static initialization. Its order must match the ids in track_index.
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
// The three arrays are parallel and indexed by the SectionType value, so a new section type needs
// an entry in each, at the same place.
constexpr std::array<std::string_view, SECTION_TYPE_COUNT> TYPE_NAMES = {
    "Intro", "Verse", "Chorus", "Bridge", "Outro", "Fill"};
constexpr std::array<std::string_view, SECTION_TYPE_COUNT> TYPE_KEYS = {
    "intro", "verse", "chorus", "bridge", "outro", "fill"};
constexpr std::array<std::uint32_t, SECTION_TYPE_COUNT> TYPE_COLOURS = {
    0x5d7fa3, 0xb98a3e, 0xb8604f, 0x4e9aa0, 0x8f8779, 0x866ea6};
}  // namespace

// No bounds check here or in the two functions below: t must be below SECTION_TYPE_COUNT.
std::string_view section_type_name(SectionType t) { return TYPE_NAMES[static_cast<std::size_t>(t)]; }
std::string_view section_type_file_key(SectionType t) {
    return TYPE_KEYS[static_cast<std::size_t>(t)];
}
std::uint32_t section_type_colour(SectionType t) { return TYPE_COLOURS[static_cast<std::size_t>(t)]; }

// Exact, case-sensitive match: "verse" gives Verse, while "Verse" gives nullopt.
std::optional<SectionType> section_type_from_file_key(std::string_view key) {
    for (std::size_t i = 0; i < SECTION_TYPE_COUNT; ++i)
        if (TYPE_KEYS[i] == key) return static_cast<SectionType>(i);
    return std::nullopt;
}

char step_char(StepValue v) {
    switch (v) {
        case StepValue::Hit: return 'x';
        case StepValue::Accent: return 'X';
        default: return '.';
    }
}

// Any character other than x and X, including '.', reads as NoHit, so this function and step_char
// round-trip the three values.
StepValue step_from_char(char32_t c) {
    if (c == U'x') return StepValue::Hit;
    if (c == U'X') return StepValue::Accent;
    return StepValue::NoHit;
}

// Value-initializes every track and then sets only its sound from the kit table; the other
// settings keep the Track defaults.
std::array<Track, TRACK_COUNT> default_tracks() {
    std::array<Track, TRACK_COUNT> tracks{};
    for (std::size_t k = 0; k < TRACK_COUNT; ++k) tracks[k].sound = KIT_TRACKS[k].default_sound;
    return tracks;
}

// The ids repeat those of KIT_TRACKS in the same order, so an index found here names the same
// track there; a change to one list needs the same change to the other.
std::optional<std::size_t> track_index(std::string_view id) {
    static constexpr std::array<std::string_view, TRACK_COUNT> IDS = {
        "kick", "snare", "snare_roll", "hat_closed", "hat_open",
        "hat_foot", "ride", "crash", "tom", "floor_tom"};
    for (std::size_t k = 0; k < TRACK_COUNT; ++k)
        if (IDS[k] == id) return k;
    return std::nullopt;
}

// Accent counts as a hit as well as Hit; track must be below TRACK_COUNT.
bool track_has_hits(const Section& section, std::size_t track) {
    const auto& row = section.steps[track];
    return std::any_of(row.begin(), row.end(), [](StepValue v) { return v != StepValue::NoHit; });
}

std::string section_label(const Song& song, std::size_t row) {
    const Section& s = song.sections[row];
    return s.name.empty() ? section_type_label(song, row) : s.name;
}

// Counts the sections of the same kind and how many of them lie at or before the row. For kinds
// Verse, Chorus, Verse, row 2 gives total 2 and upto 2, so "Verse 2"; row 1 gives total 1 and just
// "Chorus".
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

bool sections_equal(const std::vector<Section>& a, const std::vector<Section>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i].bars != b[i].bars || a[i].kind != b[i].kind || a[i].name != b[i].name ||
            a[i].steps != b[i].steps)
            return false;
    }
    return true;
}

bool tracks_equal(const std::array<Track, TRACK_COUNT>& a, const std::array<Track, TRACK_COUNT>& b) {
    for (std::size_t k = 0; k < TRACK_COUNT; ++k) {
        if (a[k].volume != b[k].volume || a[k].mute != b[k].mute || a[k].solo != b[k].solo ||
            a[k].sound != b[k].sound)
            return false;
    }
    return true;
}

// Folds only ASCII A to Z by adding 32, so "Beat" and "bEAT" match, while bytes of 128 and up,
// such as those of UTF-8 letters, must be equal as they stand.
bool names_equal_ignore_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}
