/*
 * Tests for the song file writer and the strict song reader. The writer is checked against a demo
 * file written out by hand, against JSON escaping and against round trips. The reader is checked
 * on a table of texts it accepts while clamping, cutting or ignoring parts, and on a table of
 * texts it refuses, each with an exact message or with the JSON reader's message-and-place form.
 * The last test compares song_file_from_json, which keeps only the parts a reader uses, with
 * reading the whole tree through song_file_from_value. BASE, replaced and sections_text build most
 * texts by changing one piece of a small valid file.
 */
#include "model/songfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// The whole file of the demo song, written out by hand from the format's rules.
const char* const DEMO_SONG_FILE = R"({
  "format": "pulsewick-song",
  "version": 2,
  "name": "Demo song",
  "tempo": 112,
  "swing": 54,
  "tracks": {
    "crash": {
      "sound": "Crash ride",
      "volume": 80,
      "mute": false,
      "solo": false
    },
    "floor_tom": {
      "sound": "High",
      "volume": 80,
      "mute": false,
      "solo": false
    },
    "hat_closed": {
      "sound": "Closed",
      "volume": 80,
      "mute": false,
      "solo": false
    },
    "hat_foot": {
      "sound": "Foot",
      "volume": 80,
      "mute": false,
      "solo": false
    },
    "hat_open": {
      "sound": "Open",
      "volume": 80,
      "mute": false,
      "solo": false
    },
    "kick": {
      "sound": "Loud",
      "volume": 80,
      "mute": false,
      "solo": false
    },
    "ride": {
      "sound": "Ride",
      "volume": 80,
      "mute": false,
      "solo": false
    },
    "snare": {
      "sound": "Med",
      "volume": 80,
      "mute": false,
      "solo": false
    },
    "snare_roll": {
      "sound": "Rotate 1-4",
      "volume": 80,
      "mute": false,
      "solo": false
    },
    "tom": {
      "sound": "High",
      "volume": 80,
      "mute": false,
      "solo": false
    }
  },
  "sections": [
    {
      "type": "intro",
      "name": "",
      "bars": 2,
      "steps": {
        "hat_closed": "X.x.X.x.X.x.X.x.",
        "kick": "X...............",
        "snare": "............x.xX"
      }
    },
    {
      "type": "verse",
      "name": "",
      "bars": 4,
      "steps": {
        "hat_closed": "X.x.X.x.X.x.X...",
        "hat_open": "..............x.",
        "kick": "X.....x.X.x.....",
        "snare": "....X.......X..."
      }
    },
    {
      "type": "chorus",
      "name": "",
      "bars": 4,
      "steps": {
        "crash": "X...............",
        "hat_foot": "....x.......x...",
        "kick": "X..x..x.X.x...x.",
        "ride": "x.x.X.x.X.x.X.x.",
        "snare": "....X.......X..."
      }
    },
    {
      "type": "verse",
      "name": "",
      "bars": 4,
      "steps": {
        "hat_closed": "X.x.X.x.X.x.X...",
        "hat_open": "..............x.",
        "kick": "X.....x.X.x.....",
        "snare": "....X.......X..."
      }
    },
    {
      "type": "chorus",
      "name": "",
      "bars": 4,
      "steps": {
        "crash": "X...............",
        "hat_foot": "....x.......x...",
        "kick": "X..x..x.X.x...x.",
        "ride": "x.x.X.x.X.x.X.x.",
        "snare": "....X.......X..."
      }
    },
    {
      "type": "bridge",
      "name": "",
      "bars": 2,
      "steps": {
        "floor_tom": "X.x.x.x.X.x.x.x.",
        "kick": "X.......X.......",
        "snare": "....X.......X..x",
        "tom": "......x.......xx"
      }
    },
    {
      "type": "chorus",
      "name": "",
      "bars": 4,
      "steps": {
        "crash": "X...............",
        "hat_foot": "....x.......x...",
        "kick": "X..x..x.X.x...x.",
        "ride": "x.x.X.x.X.x.X.x.",
        "snare": "....X.......X..."
      }
    },
    {
      "type": "outro",
      "name": "",
      "bars": 1,
      "steps": {
        "crash": "X...............",
        "floor_tom": "..........xx..X.",
        "kick": "X.......x.......",
        "snare": "X...........X...",
        "snare_roll": "....x...........",
        "tom": "........xx......"
      }
    }
  ]
})";

// Compares the fields a reader fills. The ASSERT on the section counts returns from this helper
// only, so sections_equal is never reached with lists of different lengths, but the calling test
// goes on.
void expect_songs_equal(const Song& a, const Song& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.tempo, b.tempo);
    EXPECT_EQ(a.swing, b.swing);
    EXPECT_TRUE(tracks_equal(a.tracks, b.tracks));
    ASSERT_EQ(a.sections.size(), b.sections.size());
    EXPECT_TRUE(sections_equal(a.sections, b.sections));
}

// A small valid song file; the tables below change one piece of it.
const std::string BASE = R"({"format": "pulsewick-song", "version": 2, "name": "T", "tempo": 120,
 "swing": 50, "sections": [{"type": "verse", "name": "", "bars": 4, "steps": {"kick": "x..."}}]})";

// Replaces only the first occurrence of `from`. A missing pattern fails the test and hands back
// the text unchanged, so a mistyped table entry cannot pass silently as the base file.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Builds a JSON list of `count` fill sections whose bars cycle 1..16 (i % 16 + 1), with the last
// one swapped for `last` when it is given. For example, count 3 with no `last` gives bars 1, 2 and
// 3, and section 24 (i = 23) gets bars 8.
std::string sections_text(std::size_t count, const std::string& last = "") {
    std::string out = "[";
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out += ", ";
        out += (i + 1 == count && !last.empty())
                   ? last
                   : R"({"type": "fill", "bars": )" + std::to_string(i % 16 + 1) + "}";
    }
    return out + "]";
}

// Renders a section's steps for one track as step characters. The track name must be one that
// track_index knows, because the optional is dereferenced without a check.
std::string steps_row(const Section& s, std::string_view track) {
    std::string out;
    for (StepValue v : s.steps[*track_index(track)]) out += step_char(v);
    return out;
}

// The JSON reader's form: a message, " at line L column C".
bool is_json_error(const std::string& error) {
    // rfind takes the last " at line ", so a message that contains the phrase itself still parses.
    // A match at 0 means there is no message before the place.
    const auto at = error.rfind(" at line ");
    if (at == std::string::npos || at == 0) return false;
    unsigned line = 0, column = 0;
    char tail = 0;
    return std::sscanf(error.c_str() + at, " at line %u column %u%c", &line, &column, &tail) == 2;
}

}  // namespace

// The expected text fixes everything about the output: two-space indent, keys in a fixed order,
// tracks and step rows in id order as the demo shows them, and no line feed after the closing
// brace.
TEST(SongFileWriter, DemoSongMatchesItsFileByteForByte) {
    EXPECT_EQ(song_to_json(demo_song()), DEMO_SONG_FILE);
}

TEST(SongFileWriter, EmptySectionsKeyOrderAndNoFinalLineFeed) {
    Song song = new_song();
    // Track fields go in the order sound, volume, mute, solo, so this is index 1 with sound 2,
    // volume 0 and mute on. The snare block searched below depends on it.
    song.tracks[1] = Track{2, 0, true, false};
    // Index 7 is the track written as "crash", the first id in the file, so its block ends with a
    // comma.
    song.tracks[7] = Track{0, 100, false, true};
    const std::string text = song_to_json(song);
    EXPECT_TRUE(text.starts_with("{\n  \"format\": \"pulsewick-song\",\n"));
    EXPECT_EQ(text.back(), '}');
    // A song built in memory has no kit, so the writer leaves out the "kit" key entirely rather
    // than writing an empty one.
    EXPECT_EQ(text.find("\"kit\""), std::string::npos);
    EXPECT_NE(text.find("\"type\": \"intro\",\n      \"name\": \"\",\n      \"bars\": 2,\n"
                        "      \"steps\": {}\n    },"),
              std::string::npos);
    EXPECT_NE(text.find("\"snare\": {\n      \"sound\": \"Low\",\n      \"volume\": 0,\n"
                        "      \"mute\": true,\n      \"solo\": false\n    },"),
              std::string::npos);
    EXPECT_NE(text.find("\"crash\": {\n      \"sound\": \"Crash ride\",\n      \"volume\": 100,\n"
                        "      \"mute\": false,\n      \"solo\": true\n    },"),
              std::string::npos);
    // new_song's last section has no hits, so the file ends with an empty steps object and no
    // final line feed.
    EXPECT_TRUE(text.ends_with("      \"steps\": {}\n    }\n  ]\n}"));
}

TEST(SongFileWriter, EscapesOnlyWhatJsonRequires) {
    Song song = new_song();
    // The explicit length of 23 keeps the embedded NUL and the 'z' after it; without it the string
    // would end at the NUL.
    song.name = std::string("q\"b\\ \b\f\n\r\t \x01\x1f\x7f /\xC3\xA9\xE2\x82\xAC\0z", 23);
    const std::string text = song_to_json(song);
    EXPECT_NE(text.find("\n  \"name\": \"q\\\"b\\\\ \\b\\f\\n\\r\\t \\u0001\\u001f\x7f /"
                        "\xC3\xA9\xE2\x82\xAC\\u0000z\",\n"),
              std::string::npos)
        << text.substr(0, 120);
    // Reading the output back must restore the exact bytes of the name, the NUL included.
    const auto back = song_from_json(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->name, song.name);
}

TEST(SongFileWriter, RoundTrips) {
    Song custom = second_demo_song();
    custom.name =
        "Sp\xC3\xA9"
        "cial \"one\"";
    custom.tempo = 240;
    custom.swing = 75;
    // Fills the song up to MAX_SECTIONS with copies of section 3, so the largest section count the
    // reader keeps also round-trips.
    custom.sections.resize(MAX_SECTIONS, custom.sections[3]);
    // Five three-byte characters plus five ASCII letters make exactly ten characters, the length
    // the reader cuts section names to, so nothing is lost. A limit counted in bytes would cut
    // this name.
    custom.sections[0].name =
        "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
        "abcde";  // ten characters, fifteen bytes
    custom.sections[1].bars = 16;
    // Every track gets the last sound of its list and distinct volume, mute and solo values. The
    // volumes k*11 must stay inside the range the reader keeps, or the round trip would not hold.
    for (std::size_t k = 0; k < TRACK_COUNT; ++k) {
        custom.tracks[k].sound = KIT_TRACKS[k].sounds.size() - 1;
        custom.tracks[k].volume = static_cast<std::uint8_t>(k * 11);
        custom.tracks[k].mute = k % 2;
        custom.tracks[k].solo = k % 3 == 0;
    }
    // Each song is written and read back, and must compare equal field by field with the original.
    for (const Song& song : {new_song(), demo_song(), second_demo_song(), custom}) {
        const auto back = song_from_json(song_to_json(song));
        ASSERT_TRUE(back) << song.name << ": " << back.error();
        expect_songs_equal(*back, song);
    }
}

// Each case must be accepted. The checks pin the repairs: clamping of tempo, swing and bars, name
// cutting, padding and cutting of step rows, and ignoring unknown ids and keys.
TEST(SongFileReader, RepairsAndAcceptsWhatTheFormatAllows) {
    // `check` may be null, in which case only acceptance is tested (see the loop below).
    struct Case {
        std::string name;
        std::string text;
        std::function<void(const Song&)> check;
    };
    const Case cases[] = {
        {"base", BASE,
         [](const Song& s) {
             // The "base" case shows the defaults. A row of four steps is padded with rests to
             // sixteen, and a file without "tracks" gets default_tracks.
             EXPECT_EQ(s.name, "T");
             EXPECT_EQ(s.sections.size(), 1u);
             EXPECT_EQ(s.sections[0].kind, SectionType::Verse);
             EXPECT_EQ(s.sections[0].bars, 4);
             EXPECT_EQ(steps_row(s.sections[0], "kick"), "x...............");
             EXPECT_TRUE(tracks_equal(s.tracks, default_tracks()));
         }},
        {"any version", replaced(BASE, "\"version\": 2", "\"version\": 4294967295"), nullptr},
        {"tempo high", replaced(BASE, "\"tempo\": 120", "\"tempo\": 300"),
         [](const Song& s) { EXPECT_EQ(s.tempo, 240); }},
        {"tempo low", replaced(BASE, "\"tempo\": 120", "\"tempo\": 10"),
         [](const Song& s) { EXPECT_EQ(s.tempo, 40); }},
        {"swing high", replaced(BASE, "\"swing\": 50", "\"swing\": 90"),
         [](const Song& s) { EXPECT_EQ(s.swing, 75); }},
        {"swing low", replaced(BASE, "\"swing\": 50", "\"swing\": 0"),
         [](const Song& s) { EXPECT_EQ(s.swing, 50); }},
        {"bars 0", replaced(BASE, "\"bars\": 4", "\"bars\": 0"),
         [](const Song& s) { EXPECT_EQ(s.sections[0].bars, 1); }},
        {"bars 40", replaced(BASE, "\"bars\": 4", "\"bars\": 40"),
         [](const Song& s) { EXPECT_EQ(s.sections[0].bars, 16); }},
        {"empty song name", replaced(BASE, "\"name\": \"T\"", "\"name\": \"\""),
         [](const Song& s) { EXPECT_EQ(s.name, ""); }},
        {"long section name", replaced(BASE, "\"name\": \"\"", "\"name\": \"abcdefghijkl\""),
         [](const Song& s) { EXPECT_EQ(s.sections[0].name, "abcdefghij"); }},
        {"multibyte section name",
         replaced(BASE, "\"name\": \"\"",
                  "\"name\": \"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
                  "abcdefg\""),
         [](const Song& s) {
             EXPECT_EQ(s.sections[0].name,
                       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
                       "abcdefg");
         }},
        {"escaped section name cut by characters",
         replaced(BASE, "\"name\": \"\"", R"("name": "\u00e9\ud83d\ude00123456789")"),
         [](const Song& s) {
             EXPECT_EQ(s.sections[0].name,
                       "\xC3\xA9\xF0\x9F\x98\x80"
                       "12345678");
         }},
        {"no section name", replaced(BASE, "\"name\": \"\", ", ""),
         [](const Song& s) { EXPECT_EQ(s.sections[0].name, ""); }},
        {"patterns",
         replaced(
             BASE, R"({"kick": "x..."})",
             R"({"cowbell": "xxxx", "kick": "xX", "snare": "xoxo", "tom": "XXXXXXXXXXXXXXXXxxxx",
                      "ride": "x", "ride": "..x", "crash": "\u00e9x"})"),
         [](const Song& s) {
             const Section& sec = s.sections[0];
             EXPECT_EQ(steps_row(sec, "kick"), "xX..............");
             EXPECT_EQ(steps_row(sec, "snare"), "x.x.............");
             EXPECT_EQ(steps_row(sec, "tom"), "XXXXXXXXXXXXXXXX");
             EXPECT_EQ(steps_row(sec, "ride"), "..x.............");
             EXPECT_EQ(steps_row(sec, "crash"), ".x..............");
         }},
        {"no steps", replaced(BASE, ", \"steps\": {\"kick\": \"x...\"}", ""),
         [](const Song& s) { EXPECT_FALSE(track_has_hits(s.sections[0], 0)); }},
        {"snare settings",
         replaced(BASE, "\"swing\": 50",
                  R"("swing": 50, "tracks": {"snare": {"sound": "med", "volume": 90}})"),
         [](const Song& s) {
             // The check expects only the volume to differ from the defaults, so the lower-case
             // "med" leaves the snare sound as default_tracks has it.
             auto want = default_tracks();
             want[1].volume = 90;
             EXPECT_TRUE(tracks_equal(s.tracks, want));
         }},
        {"track settings",
         replaced(BASE, "\"swing\": 50",
                  R"("swing": 50, "tracks": {"snare": {"sound": "Low", "volume": 255,
                     "mute": true, "solo": true, "pan": [1]}, "kick": ["Low", 0, false, true],
                     "cowbell": {"sound": "Big", "volume": 1}, "tom": ["Med", 5], "tom": ["Low", 6]})"),
         [](const Song& s) {
             // Snare volume 255 is clamped to 100. The array form of the kick entry gives sound 3
             // for "Low" on that track, while "Low" is sound 2 on the snare. The second "tom"
             // entry replaces the first, giving sound 2 and volume 6. The cowbell entry and the
             // "pan" key leave no trace.
             auto want = default_tracks();
             want[1] = Track{2, 100, true, true};
             want[0] = Track{3, 0, false, true};
             want[8] = Track{2, 6, false, false};
             EXPECT_TRUE(tracks_equal(s.tracks, want));
         }},
        {"tracks null", replaced(BASE, "\"swing\": 50", "\"swing\": 50, \"tracks\": null"),
         [](const Song& s) { EXPECT_TRUE(tracks_equal(s.tracks, default_tracks())); }},
        {"kit ignored",
         replaced(BASE, "\"swing\": 50", "\"swing\": 50, \"kit\": \"Brushes\", \"tracks\": {}"),
         [](const Song& s) { EXPECT_TRUE(tracks_equal(s.tracks, default_tracks())); }},
        {"unknown keys and any key order",
         R"({"sections": [{"steps": {}, "bars": 2, "x": null, "type": "fill"}], "swing": 60,
             "extra": {"a": [1.5e3, -2, {"b": null}], "a": true}, "tempo": 99, "name": "N",
             "version": 0, "format": "pulsewick-song", "extra": "again"})",
         [](const Song& s) {
             // Keys may come in any order, and unknown keys may even repeat ("extra" twice).
             // Version 0 is accepted, as the "any version" case accepts 4294967295.
             EXPECT_EQ(s.tempo, 99);
             EXPECT_EQ(s.swing, 60);
             EXPECT_EQ(s.sections[0].kind, SectionType::Fill);
         }},
        {"records as arrays",
         R"(["pulsewick-song", 2, "A", 100, 55, null, {"hat_open": ["All the way", 70]},
             [["outro", "End", 3], ["intro", "", 1, {"crash": "X"}]]])",
         [](const Song& s) {
             // In the array form, fields are read by position: format, version, name, tempo,
             // swing, an entry left null here, tracks, then sections as [type, name, bars, steps].
             // "All the way" is sound 1 of the track at index 4.
             EXPECT_EQ(s.name, "A");
             EXPECT_EQ(s.tempo, 100);
             EXPECT_EQ(s.swing, 55);
             EXPECT_EQ(s.tracks[4].sound, 1u);
             EXPECT_EQ(s.tracks[4].volume, 70);
             ASSERT_EQ(s.sections.size(), 2u);
             EXPECT_EQ(s.sections[0].name, "End");
             EXPECT_EQ(s.sections[0].bars, 3);
             EXPECT_EQ(steps_row(s.sections[1], "crash"), "X...............");
         }},
        {"24 sections kept of 30",
         replaced(BASE, R"([{"type": "verse", "name": "", "bars": 4, "steps": {"kick": "x..."}}])",
                  sections_text(30, R"({"type": "Bogus", "bars": 1})")),
         [](const Song& s) {
             // Only the first 24 sections are kept, so the thirtieth one, with the unknown type
             // "Bogus", is not refused. Section 24 (i = 23) has bars 23 % 16 + 1 = 8.
             ASSERT_EQ(s.sections.size(), 24u);
             EXPECT_EQ(s.sections[23].bars, 8);
         }},
        {"white space after the value", BASE + " \r\n\t\n", nullptr},
        {"nesting 127 levels deep",
         replaced(BASE, "\"swing\": 50",
                  "\"swing\": 50, \"deep\": " + std::string(126, '[') + std::string(126, ']')),
         nullptr},
    };
    // Each case is traced by name, and a refusal stops that case with the reader's error text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto song = song_from_json(c.text);
        ASSERT_TRUE(song) << song.error();
        if (c.check) c.check(*song);
    }
}

// For each refused text, either the exact message is given, or `json` (empty) asks only that the
// error have the JSON reader's form with line and column.
TEST(SongFileReader, RejectsWithTheRightMessage) {
    // The empty string marks the cases whose message comes from the JSON reader. The loop below
    // tests those for form only.
    const std::string json = "";  // any JSON reader message with line and column
    struct Case {
        std::string name;
        std::string text;
        std::string error;
    };
    // This text must match BASE's section list exactly, since replaced looks for it verbatim.
    const std::string one_section =
        R"([{"type": "verse", "name": "", "bars": 4, "steps": {"kick": "x..."}}])";
    const Case cases[] = {
        {"format case", replaced(BASE, "\"pulsewick-song\"", "\"Pulsewick-song\""),
         "this is not a song of Pulsewick"},
        {"format blank", replaced(BASE, "\"pulsewick-song\"", "\"pulsewick-song \""),
         "this is not a song of Pulsewick"},
        {"format checked before types",
         replaced(replaced(BASE, "\"pulsewick-song\"", "\"pulsewick-kit\""), "\"verse\"", "\"x\""),
         "this is not a song of Pulsewick"},
        {"type case", replaced(BASE, "\"verse\"", "\"Verse\""), "unknown section type Verse"},
        {"first bad type decides",
         replaced(
             BASE, one_section,
             R"([{"type": "fill", "bars": 1}, {"type": "A", "bars": 1}, {"type": "B", "bars": 1}])"),
         "unknown section type A"},
        {"type in the 24th section",
         replaced(BASE, one_section, sections_text(24, R"({"type": "", "bars": 1})")),
         "unknown section type "},
        {"no sections", replaced(BASE, one_section, "[]"), "the song has no sections"},
        {"version -1", replaced(BASE, "\"version\": 2", "\"version\": -1"), json},
        {"version too large", replaced(BASE, "\"version\": 2", "\"version\": 4294967296"), json},
        {"tempo with a fraction", replaced(BASE, "\"tempo\": 120", "\"tempo\": 120.0"), json},
        {"tempo with an exponent", replaced(BASE, "\"tempo\": 120", "\"tempo\": 12e1"), json},
        {"tempo as text", replaced(BASE, "\"tempo\": 120", "\"tempo\": \"120\""), json},
        {"tempo above u16", replaced(BASE, "\"tempo\": 120", "\"tempo\": 65536"), json},
        {"swing above u8", replaced(BASE, "\"swing\": 50", "\"swing\": 256"), json},
        {"bars 300", replaced(BASE, "\"bars\": 4", "\"bars\": 300"), json},
        {"bars null", replaced(BASE, "\"bars\": 4", "\"bars\": null"), json},
        {"volume 256",
         replaced(BASE, "\"swing\": 50",
                  R"("swing": 50, "tracks": {"kick": {"sound": "Low", "volume": 256}})"),
         json},
        {"mute null",
         replaced(
             BASE, "\"swing\": 50",
             R"("swing": 50, "tracks": {"kick": {"sound": "Low", "volume": 1, "mute": null}})"),
         json},
        {"track under an unknown id without volume",
         replaced(BASE, "\"swing\": 50", R"("swing": 50, "tracks": {"cowbell": {"sound": "Big"}})"),
         json},
        {"replaced track entry still read",
         replaced(
             BASE, "\"swing\": 50",
             R"("swing": 50, "tracks": {"kick": {"sound": 1, "volume": 1}, "kick": {"sound": "Low", "volume": 1}})"),
         json},
        {"tracks not an object", replaced(BASE, "\"swing\": 50", R"("swing": 50, "tracks": [])"),
         json},
        {"kit a number", replaced(BASE, "\"swing\": 50", R"("swing": 50, "kit": 3)"), json},
        {"steps null", replaced(BASE, R"({"kick": "x..."})", "null"), json},
        {"pattern a number", replaced(BASE, R"("kick": "x...")", R"("kick": 1)"), json},
        {"cowbell pattern a number", replaced(BASE, R"("kick": "x...")", R"("cowbell": [])"), json},
        {"section name null", replaced(BASE, "\"name\": \"\"", "\"name\": null"), json},
        {"missing version", replaced(BASE, "\"version\": 2, ", ""), json},
        {"missing sections", replaced(BASE, R"(, "sections": )" + one_section, ""), json},
        {"missing bars", replaced(BASE, "\"bars\": 4, ", ""), json},
        {"25th section without bars",
         replaced(BASE, one_section, sections_text(25, R"({"type": "fill"})")), json},
        {"31st section of the wrong type", replaced(BASE, one_section, sections_text(31, "7")),
         json},
        {"song key twice", replaced(BASE, "\"tempo\": 120", "\"tempo\": 120, \"tempo\": 120"),
         json},
        {"section key twice", replaced(BASE, "\"name\": \"\"", "\"name\": \"\", \"name\": \"\""),
         json},
        {"track key twice",
         replaced(
             BASE, "\"swing\": 50",
             R"("swing": 50, "tracks": {"kick": {"sound": "Low", "volume": 1, "solo": true, "solo": true}})"),
         json},
        {"byte order mark", "\xEF\xBB\xBF" + BASE, json},
        {"text after the value", BASE + " {}", json},
        {"text after the value without a blank", BASE + "x", json},
        {"empty text", "", json},
        {"not JSON", "song", json},
        {"top level string", "\"pulsewick-song\"", json},
        {"nesting 128 levels deep",
         replaced(BASE, "\"swing\": 50",
                  "\"swing\": 50, \"deep\": " + std::string(127, '[') + std::string(127, ']')),
         json},
        {"song array too long",
         R"(["pulsewick-song", 2, "A", 100, 55, null, null, [["verse", "", 1]], 0])", json},
        {"song array too short", R"(["pulsewick-song", 2, "A", 100, 55, null, null])", json},
        {"section array too long", replaced(BASE, one_section, R"([["verse", "", 1, {}, 0]])"),
         json},
        {"section array without bars", replaced(BASE, one_section, R"([["verse", ""]])"), json},
        {"section a string", replaced(BASE, one_section, R"(["verse"])"), json},
        {"kit file", R"({"format": "pulsewick-kit", "name": "K", "tracks": {}})", json},
        {"invalid UTF-8 in a string", replaced(BASE, "\"name\": \"T\"", "\"name\": \"\xFF\""),
         json},
    };
    // An empty expected error selects the form check, so those messages may change wording as long
    // as they keep " at line L column C".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto song = song_from_json(c.text);
        ASSERT_FALSE(song);
        if (c.error.empty())
            EXPECT_TRUE(is_json_error(song.error())) << song.error();
        else
            EXPECT_EQ(song.error(), c.error);
    }
}

// A kit file fails on the missing "version" key before "format" is compared, and the message names
// the key.
TEST(SongFileReader, JsonErrorsTellWhere) {
    const auto missing =
        song_from_json(R"({"format": "pulsewick-kit", "name": "K", "tracks": {}})");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("version"), std::string::npos) << missing.error();

    const auto bars = song_from_json(replaced(BASE, "\"bars\": 4", "\"bars\": 300"));
    ASSERT_FALSE(bars);
    EXPECT_TRUE(bars.error().ends_with(" at line 2 column 66")) << bars.error();
}

// Unlike song_from_json, the SongFile keeps the raw "kit" value, the "version" number, and whether
// "tracks" was present at all.
TEST(SongFileReader, SongFileKeepsTheUsedSectionsAndTheKit) {
    const auto file = song_file_from_json(
        replaced(BASE, "\"swing\": 50", R"("swing": 50, "kit": "Brushes", "tracks": null)"));
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->kit, "Brushes");
    // "tracks": null reads as no tracks map, not as an empty one.
    EXPECT_FALSE(file->tracks);
    EXPECT_EQ(file->version, 2u);
    // Thirty valid sections are read, and the "Sections after the 24th" comment below tells how
    // many are kept.
    const auto many = song_file_from_json(
        replaced(BASE, R"([{"type": "verse", "name": "", "bars": 4, "steps": {"kick": "x..."}}])",
                 sections_text(30)));
    ASSERT_TRUE(many) << many.error();
    // Sections after the 24th are read (a bad one rejects the file) but not kept.
    EXPECT_EQ(many->sections.size(), 24u);
}

// ---- Keeping only what the reader uses ---------------------------------------------

namespace {

// What a reader uses of a SongFile, as one text: the first 24 sections and the
// "tracks" and "steps" entries under track ids.
std::string used_parts(const SongFile& f) {
    // Joins the head fields into one text with '|' between them, so any difference in format,
    // version, name, tempo, swing or kit shows up in the comparison.
    std::string out = f.format + "|" + std::to_string(f.version) + "|" + f.name + "|" +
                      std::to_string(f.tempo) + "|" + std::to_string(f.swing) + "|" +
                      (f.kit ? "kit " + *f.kit : "no kit") + "|";
    if (f.tracks) {
        for (const auto& [id, t] : *f.tracks) {
            // Entries under unknown track ids are skipped here, because the kept parse does not
            // keep them while the whole tree does.
            if (!track_index(id)) continue;
            out += id + "=" + t.sound + "," + std::to_string(t.volume) + (t.mute ? "M" : "") +
                   (t.solo ? "S" : "") + ";";
        }
    } else {
        out += "no tracks";
    }
    // Only the first MAX_SECTIONS count, since the whole-tree read keeps every section.
    for (std::size_t i = 0; i < std::min(f.sections.size(), MAX_SECTIONS); ++i) {
        const SectionFile& s = f.sections[i];
        out += "|" + s.type + "," + s.name + "," + std::to_string(s.bars);
        // Step rows under unknown ids are left out for the same reason as unknown track entries.
        for (const auto& [id, pattern] : s.steps)
            if (track_index(id)) out += "," + id + "=" + pattern;
    }
    return out;
}

}  // namespace

// Parsing keeps only what the reader uses, yet every text gives the result and
// the error text (message and place) of reading the whole tree.
TEST(SongFileReader, KeepingLessGivesTheWholeTreesResults) {
    // A track entry under an unknown id without "volume". Such entries are still checked and
    // refused (see "track under an unknown id without volume"), so they must produce the same
    // error when they are not kept.
    const std::string cowbell_bad = R"("cowbell": {"sound": "Low"})";
    const std::string sections_30 = sections_text(30);
    // Builds thirty valid sections with `section` at zero-based index `at`. Index 24 and later
    // fall beyond the kept sections, which tests that their errors still surface.
    auto with_section = [](std::size_t at, const std::string& section) {
        std::string out = "[";
        for (std::size_t i = 0; i < 30; ++i) {
            if (i) out += ", ";
            out += i == at ? section : R"({"type": "fill", "bars": 2, "steps": {"kick": "x"}})";
        }
        return out + "]";
    };
    const std::string one_section =
        R"([{"type": "verse", "name": "", "bars": 4, "steps": {"kick": "x..."}}])";
    // Swaps BASE's one-section list for `list`. Both helpers rely on replaced finding their
    // pattern in BASE.
    auto sections = [&](const std::string& list) { return replaced(BASE, one_section, list); };
    auto tracks = [&](const std::string& map) {
        return replaced(BASE, "\"swing\": 50", "\"swing\": 50, \"tracks\": " + map);
    };
    // A top-level array of 5000 zeros, a large text that is no song.
    std::string zeros = "[";
    for (int i = 0; i < 5000; ++i) zeros += i ? ",0" : "0";
    zeros += "]";

    // Each entry places an error, a duplicate or an ignored part where the kept parse may skip
    // storing it. Examples are a bad value after a repeated key, a bad section past the 24th, an
    // unknown step id before a bad known one, and nesting at 127 and 128 levels.
    const std::vector<std::string> texts = {
        BASE,
        DEMO_SONG_FILE,
        zeros,
        replaced(BASE, "\"version\": 2",
                 R"("version": 2, "extra": {"a": [1, [2, {"b": null}]], "c": "\u00e9\n"})"),
        replaced(BASE, "\"tempo\": 120", R"("tempo": 120, "x": 1, "tempo": 130)"),
        replaced(BASE, "\"tempo\": 120", R"("tempo": 120, "tempo": 130, "x": [1 2])"),
        replaced(BASE, "\"name\": \"T\"", R"("name": [1, 2, {"a": 3}])"),
        R"(["pulsewick-song", 2, "A", 120, 50, null, null, [["verse", "", 4, {}]]])",
        R"(["pulsewick-song", 2, "A", 120, 50, null, null, [["verse", "", 4, {}]], 9])",
        R"(["pulsewick-song", 2, "A", 120, 50, null, null, [["verse", "", 4, {}, 1]]])",
        sections(sections_30),
        sections(with_section(24, R"({"type": "nope", "bars": 1})")),
        sections(with_section(24, R"({"type": "fill"})")),
        sections(with_section(25, R"(["fill", "", 1, {}, 5])")),
        sections(with_section(25, R"({"type": "fill", "bars": 1, "bars": 2})")),
        sections(with_section(27, R"({"type": "fill", "bars": 1, "steps": {"cowbell": 1}})")),
        sections(with_section(3, R"({"type": "fill", "bars": "many"})")),
        replaced(sections(with_section(24, R"({"type": "fill"})")), "\"tempo\": 120",
                 "\"tempo\": \"fast\""),
        sections(R"({"type": "verse"})"),
        sections("[]"),
        tracks("null"),
        tracks("[]"),
        tracks("{}"),
        tracks(R"({"kick": ["Loud", 90], "cowbell": ["More", 1], "kick": ["Soft", 10, true]})"),
        tracks("{" + cowbell_bad + R"(, "kick": {"sound": "Loud"}})"),
        tracks(R"({"kick": {"sound": "Loud"}, "kick": ["Loud", 90]})"),
        tracks(R"({"kick": ["Loud", 90, false, false, 1]})"),
        tracks(R"({"kick": ["Loud", 90], "ride": ["Ride", 300]})"),
        replaced(tracks("{" + cowbell_bad + "}"), "\"tempo\": 120", "\"tempo\": -1"),
        replaced(BASE, R"({"kick": "x..."})", R"({"kick": 3, "kick": "x"})"),
        replaced(BASE, R"({"kick": "x..."})",
                 R"({"kick": "x", "tom": "x", "kick": "X", "a": "b"})"),
        replaced(BASE, R"({"kick": "x..."})", R"({"cowbell": [], "kick": 3})"),
        replaced(BASE, "\"version\": 2",
                 "\"version\": 2, \"deep\": " + std::string(126, '[') + std::string(126, ']')),
        replaced(BASE, "\"version\": 2",
                 "\"version\": 2, \"deep\": " + std::string(127, '[') + std::string(127, ']')),
        replaced(BASE, "\"version\": 2", "\"version\": \"2\", \"bad\": [1,]"),
        R"({"format": "pulsewick-kit", "name": "K", "tracks": {}})",
    };
    // Every text must give the same outcome from both routes. On failure both must give the same
    // message and place.
    for (const std::string& text : texts) {
        const auto kept = song_file_from_json(text);
        // The reference reads the whole JSON tree first and only then converts it with
        // song_file_from_value.
        const auto whole = strict_json::read_document(text, song_file_from_value);
        // On a mismatch, the message shows the error of whichever side refused.
        ASSERT_EQ(kept.ok(), whole.ok()) << text << "\n" << (kept ? whole.error() : kept.error());
        if (!kept) {
            EXPECT_EQ(kept.error(), whole.error()) << text;
            continue;
        }
        // Accepted texts must agree on every used part.
        EXPECT_EQ(used_parts(*kept), used_parts(*whole)) << text;
        // The kept parse must never keep more than MAX_SECTIONS sections.
        EXPECT_LE(kept->sections.size(), MAX_SECTIONS);
        if (kept->tracks) {
            // The kept parse must drop track entries under ids that track_index does not know.
            for (const auto& entry : *kept->tracks) EXPECT_TRUE(track_index(entry.first));
        }
    }
}
