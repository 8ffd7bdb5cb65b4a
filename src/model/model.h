// The song as the program holds it in memory, and the built-in kit's description.
// Plain values: copying a Song copies everything; the kit table is constant data
// that every thread may read without synchronisation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// ---- Limits, in one place -------------------------------------------------

inline constexpr std::size_t TRACK_COUNT = 10;
inline constexpr std::size_t STEP_COUNT = 16;
inline constexpr std::size_t MIN_SECTIONS = 1;
inline constexpr std::size_t MAX_SECTIONS = 24;
inline constexpr std::uint8_t MIN_BARS = 1;
inline constexpr std::uint8_t MAX_BARS = 16;
inline constexpr std::size_t MAX_SECTION_NAME_CHARS = 10;
inline constexpr std::uint16_t MIN_TEMPO = 40;
inline constexpr std::uint16_t MAX_TEMPO = 240;
inline constexpr std::uint8_t MIN_SWING = 50;
inline constexpr std::uint8_t MAX_SWING = 75;
inline constexpr std::uint8_t MAX_VOLUME = 100;
inline constexpr std::uint8_t DEFAULT_VOLUME = 80;

// ---- Kit description -------------------------------------------------------

struct SoundChoice {
    std::string_view label;
    std::span<const std::string_view> samples;  // names of embedded samples, played round robin
};

struct KitTrack {
    std::string_view id;
    std::string_view name;
    std::span<const SoundChoice> sounds;
    std::uint64_t default_sound;
    std::uint8_t group;  // 0 drums, 1 hi-hats, 2 cymbals, 3 toms
    std::uint8_t choke;  // 1 for a member of the hi-hat choke group
};

// The name of the built-in kit.
inline constexpr std::string_view KIT_NAME = "Vintrosa";

// The ten tracks of every song, in track order: constant data of the program image.
extern const std::array<KitTrack, TRACK_COUNT> KIT_TRACKS;

// ---- Song records ----------------------------------------------------------

enum class SectionType : std::uint8_t { Intro = 0, Verse, Chorus, Bridge, Outro, Fill };
inline constexpr std::size_t SECTION_TYPE_COUNT = 6;

enum class StepValue : std::uint8_t { NoHit = 0, Hit = 1, Accent = 2 };

using StepGrid = std::array<std::array<StepValue, STEP_COUNT>, TRACK_COUNT>;  // [track][step]

struct Section {
    std::string name;  // empty: shown by its type label
    StepGrid steps{};
    SectionType kind = SectionType::Verse;
    std::uint8_t bars = 1;
};

struct Track {
    std::uint64_t sound = 0;
    std::uint8_t volume = DEFAULT_VOLUME;
    bool mute = false;
    bool solo = false;
};

struct Song {
    std::string name;
    std::vector<Section> sections;
    std::array<Track, TRACK_COUNT> tracks{};
    std::uint16_t tempo = 120;
    std::uint8_t swing = 50;
};

// Section type tables, indexed by the type's value.
std::string_view section_type_name(SectionType t);      // "Verse"
std::string_view section_type_file_key(SectionType t);  // "verse"
std::uint32_t section_type_colour(SectionType t);       // 0xRRGGBB
std::optional<SectionType> section_type_from_file_key(std::string_view key);

char step_char(StepValue v);           // '.', 'x', 'X'
StepValue step_from_char(char32_t c);  // 'x' hit, 'X' accent, anything else no hit

std::array<Track, TRACK_COUNT> default_tracks();

std::optional<std::size_t> track_index(std::string_view id);
bool track_has_hits(const Section& section, std::size_t track);
std::string section_label(const Song& song, std::size_t row);
std::string section_type_label(const Song& song, std::size_t row);
bool sections_equal(const std::vector<Section>& a, const std::vector<Section>& b);
bool tracks_equal(const std::array<Track, TRACK_COUNT>& a, const std::array<Track, TRACK_COUNT>& b);

// Names of songs and kits compare ignoring ASCII case only.
bool names_equal_ignore_ascii_case(std::string_view a, std::string_view b);

// ---- Built-in songs --------------------------------------------------------

// One row of a compact pattern table: a track id and one character per step
// ('x' hit, 'X' accent, anything else no hit).
struct PatternEntry {
    std::string_view track;
    std::string_view pattern;
};

// The 16 steps of a pattern text, read as Unicode scalar values: 'x' hit,
// 'X' accent, any other character no hit; at most 16 characters are used and a
// shorter text leaves the rest empty. A malformed UTF-8 byte counts as one
// character.
std::array<StepValue, STEP_COUNT> steps_from_pattern(std::string_view pattern);

// A section without a name built from a pattern table; unknown track ids are
// skipped, and a track named twice takes its last entry. `bars` is used as given.
Section section_from_patterns(SectionType kind, std::uint8_t bars,
                              std::span<const PatternEntry> table);

Song new_song();                    // "Untitled": five empty sections
Song demo_song();                   // "Demo song", the song the window opens with
Song second_demo_song();            // "Crossroads - Live"
std::vector<Song> builtin_songs();  // demo_song, then second_demo_song
