// The quick song reader must give exactly what the strict reader gives, or
// nothing: it is checked against song_from_json and song_kit_name on the files
// the program writes, on a table of unusual layouts, and on every text one
// small edit away from a compact file that uses every key.
#include "model/songfile_quick.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf8.h"
#include "model/kitfile.h"
#include "model/songfile.h"

namespace {

// A compact song file with every key of the format, kit included.
const std::string FULL =
    R"({"format":"pulsewick-song","version":7,"name":"Caf)"
    "\xC3\xA9"
    R"( 1","tempo":300,"swing":10,"kit":"Brushes","tracks":{"snare":{"sound":"Low","volume":150,"mute":true,"solo":false},"kick":{"volume":0,"sound":"x","solo":true}},"sections":[{"type":"fill","name":"abcdefghijkl","bars":0,"steps":{"kick":"xX.x","tom":"XXXXXXXXXXXXXXXXXXXX"}},{"bars":40,"type":"intro"}]})";

// The verdict from the first bytes: true only where the strict reader refuses
// the text too (and so the quick reader gives nothing).
bool verdict_agrees(const std::string& text) {
    if (!cannot_be_song(text)) return false;
    EXPECT_FALSE(song_from_json(text)) << "refused a song:\n" << text;
    EXPECT_FALSE(quick_song_from_json(text)) << text;
    return true;
}

// Compares the quick reader with the strict one on `text`, and the verdict from
// the first bytes with both; true when the quick reader took it.
bool quick_agrees(const std::string& text) {
    verdict_agrees(text);
    const auto quick = quick_song_from_json(text);
    if (!quick) return false;
    EXPECT_TRUE(is_valid_utf8(text)) << text;
    const auto strict = song_from_json(text);
    EXPECT_TRUE(strict) << "quick took a text the strict reader refuses (" << strict.error()
                        << "):\n"
                        << text;
    if (!strict) return true;
    EXPECT_EQ(song_to_json(quick->song), song_to_json(*strict)) << text;
    EXPECT_EQ(quick->kit, song_kit_name(text)) << text;
    return true;
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

Song varied_song() {
    Song song = second_demo_song();
    song.name =
        "R\xC3\xB6"
        "ck \xE2\x82\xAC / 7";
    song.tempo = 240;
    song.swing = 75;
    song.tracks[0] = Track{1, 0, true, false};
    song.tracks[9] = Track{0, 100, false, true};
    song.sections[0].name =
        "\xC3\xA9"
        "t\xC3\xA9 1234";
    song.sections.resize(MAX_SECTIONS, song.sections[1]);
    song.sections.back().steps[3].fill(StepValue::Accent);
    return song;
}

}  // namespace

TEST(QuickSongReader, TakesWhatTheProgramWrites) {
    for (const Song& song : {demo_song(), second_demo_song(), new_song(), varied_song()}) {
        SCOPED_TRACE(song.name);
        const std::string text = song_to_json(song);
        EXPECT_TRUE(quick_agrees(text));
        const auto quick = quick_song_from_json(text);
        ASSERT_TRUE(quick);
        EXPECT_EQ(song_to_json(quick->song), text);
        EXPECT_FALSE(quick->kit);
    }
}

TEST(QuickSongReader, TakesEveryKeyInAnyOrderAndAnyWhiteSpace) {
    EXPECT_TRUE(quick_agrees(FULL));
    const auto full = quick_song_from_json(FULL);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->kit, std::nullopt);  // a file with "tracks" asks for no kit

    const std::string one_section = R"([{"type": "verse", "bars": 1}])";
    const std::string head = R"({"format": "pulsewick-song", "version": 2, "name": "K", )";
    const std::vector<std::pair<std::string, std::optional<std::string>>> kits = {
        {head + R"("tempo": 99, "swing": 50, "kit": "Brushes", "sections": )" + one_section + "}",
         "Brushes"},
        {head + R"("tempo": 99, "swing": 50, "kit": "Brushes", "tracks": null, "sections": )" +
             one_section + "}",
         "Brushes"},
        {head + R"("tempo": 99, "swing": 50, "kit": "Brushes", "tracks": {}, "sections": )" +
             one_section + "}",
         std::nullopt},
        {head + R"("tempo": 99, "swing": 50, "kit": "", "sections": )" + one_section + "}",
         std::nullopt},
        {head + R"("tempo": 99, "swing": 50, "kit": null, "sections": )" + one_section + "}",
         std::nullopt},
        {" \r\n\t" + head + "\r\n\t\"sections\" :\n" + one_section +
             R"( , "swing" : 0 , "tempo" : 0 } )" + "\n",
         std::nullopt},
    };
    for (const auto& [text, kit] : kits) {
        EXPECT_TRUE(quick_agrees(text));
        const auto quick = quick_song_from_json(text);
        ASSERT_TRUE(quick) << text;
        EXPECT_EQ(quick->kit, kit) << text;
    }
}

// Forms the quick reader does not read, errors, and repairs it leaves to the
// strict reader: it must give nothing for each.
TEST(QuickSongReader, LeavesUnusualLayoutsToTheStrictReader) {
    const std::string base = song_to_json(new_song());
    std::string many_sections;  // with the five of the base, more than a song holds
    for (std::size_t i = 0; i < MAX_SECTIONS; ++i)
        many_sections += R"({"type": "fill", "bars": 1}, )";
    const std::vector<std::string> texts = {
        // Read fine by the strict reader, in forms the quick one leaves alone.
        replaced(base, "\"Untitled\"", R"("Un\u0074itled")"),
        replaced(base, "\"Untitled\"", R"("A \"B\"")"),
        replaced(base, "\"format\"", R"("form\u0061t")"),
        replaced(base, "\"version\": 2", R"("version": 2, "extra": [1, {"a": null}])"),
        replaced(base, "\"mute\": false", R"("mute": false, "pan": 0)"),
        replaced(base, "\"bars\": 2", R"("bars": 2, "x": true)"),
        replaced(base, "\"steps\": {}", R"("steps": {"cowbell": "x"})"),
        replaced(base, "\"steps\": {}", R"("steps": {"kick": "x", "kick": "X"})"),
        replaced(base, "\"steps\": {}", R"("steps": {"kick": "\u0078"})"),
        replaced(base, "\"tracks\": {", R"("tracks": {"cowbell": {"sound": "A", "volume": 1},)"),
        replaced(base, "\"tracks\": {", R"("tracks": {"kick": ["Low", 1],)"),
        replaced(base, "\"tracks\": {", R"("tracks": {"kick": {"sound": "Low", "volume": 1},)"),
        R"(["pulsewick-song", 2, "A", 100, 55, null, null, [["outro", "End", 3]]])",
        replaced(base, "\"sections\": [", R"("sections": [["verse", "", 1], )"),
        replaced(base, "\"sections\": [", "\"sections\": [" + many_sections),
        // Refused by the strict reader.
        "",
        "{}",
        "\xEF\xBB\xBF" + base,
        base + " x",
        base + std::string(1, '\0'),
        replaced(base, "\"pulsewick-song\"", "\"pulsewick-kit\""),
        replaced(base, "\"version\": 2", "\"version\": 02"),
        replaced(base, "\"version\": 2", "\"version\": -2"),
        replaced(base, "\"version\": 2", "\"version\": 2.0"),
        replaced(base, "\"version\": 2", "\"version\": 2e0"),
        replaced(base, "\"version\": 2", "\"version\": 4294967296"),
        replaced(base, "\"version\": 2", "\"version\": 99999999999999999999999"),
        replaced(base, "\"tempo\": 120", "\"tempo\": 65536"),
        replaced(base, "\"swing\": 50", "\"swing\": 256"),
        replaced(base, "\"volume\": 80", "\"volume\": 256"),
        replaced(base, "\"bars\": 2", "\"bars\": 256"),
        replaced(base, "\"mute\": false", "\"mute\": null"),
        replaced(base, "\"mute\": false", "\"mute\": fals"),
        replaced(base, "\"mute\": false", "\"mute\": falsey"),
        replaced(base, "\"mute\": false", "\"mute\": false, \"mute\": true"),
        replaced(base, "\"tempo\": 120", "\"tempo\": 120, \"tempo\": 120"),
        replaced(base, "\"name\": \"\"", "\"name\": \"\", \"name\": \"\""),
        replaced(base, "\"intro\"", "\"Intro\""),
        replaced(base, "\"Untitled\"", "\"Un\xFFtitled\""),
        replaced(base, "\"Untitled\"", "\"Un\ttitled\""),
        replaced(base, "\"Untitled\"", "\"Un\xC3\""),
        replaced(base, "\"version\": 2,", ""),
        replaced(base, "\"bars\": 2,", ""),
        replaced(base, "\"volume\": 80,", ""),
        replaced(base, "\"sound\": \"Loud\",", ""),
        replaced(base, "\"sections\": [", "\"sections\": [], \"x\": ["),
        R"({"format": "pulsewick-song", "version": 2, "name": "", "tempo": 1, "swing": 1, "sections": []})",
        replaced(base, "\"tracks\": {", "\"tracks\": [{"),
        replaced(base, "\"version\": 2", "\"version\": 2, \"kit\": 3"),
        replaced(base, "\"steps\": {}", "\"steps\": null"),
        replaced(base, "\"steps\": {}", "\"steps\": {\"kick\": 1}"),
        replaced(base, "\"steps\": {}", "\"steps\": {,}"),
        replaced(base, "\"solo\": false\n", "\"solo\": false,\n"),
        base.substr(0, base.size() - 1),
    };
    for (const std::string& text : texts) EXPECT_FALSE(quick_agrees(text)) << text;
}

// Every text one edit away from FULL: the quick reader either agrees with the
// strict one or gives nothing. Both outcomes must occur, or the edits test little.
TEST(QuickSongReader, AgreesOnEveryTextOneEditAway) {
    const std::string edits[] = {
        "",  "\"", "\\", ",", ":",  "{",    "}",    "[",    "]",
        " ", "0",  "1",  "9", "-",  ".",    "e",    "x",    "X",
        "n", "t",  "a",  "_", "\n", "\xC3", "\x80", "\xFF", std::string(1, '\0')};
    std::size_t taken = 0, left = 0;
    for (std::size_t at = 0; at <= FULL.size(); ++at) {
        for (const std::string& edit : edits) {
            // The byte at `at` replaced by the edit (removed for the empty one), and
            // the edit put in before it.
            if (at < FULL.size()) {
                std::string text = FULL;
                text.replace(at, 1, edit);
                (quick_agrees(text) ? taken : left) += 1;
            }
            if (!edit.empty()) {
                std::string text = FULL;
                text.insert(at, edit);
                (quick_agrees(text) ? taken : left) += 1;
            }
        }
        if (at < FULL.size()) {
            std::string text = FULL;
            text.insert(at, 1, FULL[at]);
            (quick_agrees(text) ? taken : left) += 1;
        }
    }
    EXPECT_GT(taken, 500u);
    EXPECT_GT(left, 5000u);
}

// Every key of FULL put in the place of every other: keys of another record,
// keys twice, keys unknown.
TEST(QuickSongReader, AgreesWhenKeysChangePlaces) {
    const std::vector<std::string> keys = {"format", "version", "name",     "tempo",  "swing",
                                           "kit",    "tracks",  "sections", "type",   "bars",
                                           "steps",  "sound",   "volume",   "mute",   "solo",
                                           "kick",   "snare",   "tom",      "cowbell"};
    std::vector<std::size_t> places;
    for (std::size_t at = FULL.find("\":"); at != std::string::npos; at = FULL.find("\":", at + 1))
        places.push_back(at);
    std::size_t count = 0;
    for (std::size_t end : places) {
        const std::size_t start = FULL.rfind('"', end - 1) + 1;
        for (const std::string& key : keys) {
            std::string text = FULL;
            text.replace(start, end - start, key);
            quick_agrees(text);
            ++count;
        }
    }
    EXPECT_GT(count, 300u);
}

// Texts that are no song, as a folder of other programs' JSON holds them: the
// verdict from their first bytes refuses them, and the strict reader's error text,
// what opening such a file reports, stays word for word.
TEST(SongVerdict, ForeignTextsAreRefusedAndKeepTheirErrorTexts) {
    std::string zeros = "[0";
    while (zeros.size() < 1'000'000) zeros += ",0";
    zeros += "]";
    const std::pair<std::string, std::string> cases[] = {
        {zeros, "an array of 500000 values for a record of 8 fields at line 1 column 1"},
        {"[0,0,0]", "the array ends before \"tempo\" at line 1 column 1"},
        {"[0,0,\n0,", "unexpected end of text at line 2 column 2"},
        {"[]", "the array ends before \"format\" at line 1 column 1"},
        {R"(["pulsewick-kit"])", "the array ends before \"version\" at line 1 column 1"},
        {R"(["Pulsewick-song", 2, "A", 100, 55, null, null, [["outro", "End", 3]]])",
         "this is not a song of Pulsewick"},
        {"42", "expected an object or an array, found a number at line 1 column 1"},
        {"\"pulsewick-song\"", "expected an object or an array, found a string at line 1 column 1"},
        {" null", "expected an object or an array, found null at line 1 column 2"},
        {"", "unexpected end of text at line 1 column 0"},
        {"\xEF\xBB\xBF{}", "byte order mark before the value at line 1 column 1"},
        {"{}", "missing key \"format\" at line 1 column 1"},
        {R"({"format": "pulsewick-kit", "name": "K", "tracks": {}})",
         "missing key \"version\" at line 1 column 1"},
        {R"({"format": 2})", "missing key \"version\" at line 1 column 1"},
        {R"({"format" 2})", "expected ':' after the key at line 1 column 11"},
        {"\n\t" + replaced(song_to_json(new_song()), "\"pulsewick-song\"", "\"Pulsewick-song\""),
         "this is not a song of Pulsewick"},
    };
    for (const auto& [text, error] : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        EXPECT_TRUE(verdict_agrees(text));
        const auto read = song_from_json(text);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), error);
    }

    // Left to the readers: the first bytes do not tell. Objects without "format",
    // or with it after other keys, are refused only once read whole.
    const std::string base = song_to_json(new_song());
    const std::pair<std::string, bool> undecided[] = {
        {base, true},
        {R"({"name": "x", "tempo": 120})", false},
        {R"({"name": "K", "format": "pulsewick-kit"})", false},
        {R"({"name": "x", "format": "pulsewick-song", "version": 2, "tempo": 1, "swing": 1, "sections": [{"type": "verse", "bars": 1}]})",
         true},
        {R"(["pulsewick-song", 2, "A", 100, 55, null, null, [["outro", "End", 3]]])", true},
        {replaced(base, "\"format\"", R"("form\u0061t")"), true},
        {replaced(base, "\"pulsewick-song\"", R"("pulsewick\u002dsong")"), true},
        {R"(["pulsewick\u002dsong", 2, "A", 100, 55, null, null, [["outro", "", 3]]])", true},
    };
    for (const auto& [text, song] : undecided) {
        SCOPED_TRACE(text.substr(0, 60));
        EXPECT_FALSE(cannot_be_song(text));
        EXPECT_EQ(song_from_json(text).ok(), song);
    }
}

// Every text one edit away from the start of a song file, in both record forms:
// the verdict refuses only what the strict reader refuses. Both outcomes occur.
TEST(SongVerdict, AgreesOnEveryTextOneEditAwayFromTheStart) {
    const std::string array_form =
        R"([ "pulsewick-song", 2, "A", 100, 55, null, null, [["outro", "End", 3]]])";
    const std::string edits[] = {"",  "\"", "\\", ",", ":", "{", "}",    "[",
                                 "]", " ",  "0",  "n", "x", "P", "\xEF", std::string(1, '\0')};
    std::size_t refused = 0, left = 0;
    for (const std::string& base : {FULL, array_form}) {
        for (std::size_t at = 0; at <= 30; ++at) {
            for (const std::string& edit : edits) {
                std::string replaced_text = base, inserted = base;
                replaced_text.replace(at, 1, edit);
                inserted.insert(at, edit);
                for (const std::string& text : {replaced_text, inserted})
                    (verdict_agrees(text) ? refused : left) += 1;
            }
        }
    }
    EXPECT_GT(refused, 300u);
    EXPECT_GT(left, 300u);
}
