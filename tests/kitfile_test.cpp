/*
 * Tests reading kit files and applying them to a song. kit_file_from_json accepts the object form
 * and the array form. apply_kit_file changes a song's tracks and returns the kit's name, or leaves
 * the song alone and returns nothing. song_kit_name takes the kit name from a song's text. The
 * apply tests check results against default_tracks, with only the named tracks changed.
 */
#include "model/kitfile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Snare and kick carry mute and solo flags, so the apply test can see that both flags reach the
// song's tracks.
const std::string BRUSHES = R"({"format": "pulsewick-kit", "name": "Brushes", "tracks": {
  "snare": {"sound": "Low", "volume": 150, "mute": true},
  "kick": {"sound": "Gigantic", "volume": 20, "solo": true},
  "cowbell": {"sound": "More", "volume": 100}
}})";

// extra is spliced in after swing, so it must begin with a comma, as in song_file(R"(, "kit":
// "X")").
std::string song_file(std::string_view extra) {
    return R"({"format": "pulsewick-song", "version": 2, "name": "S", "tempo": 120, "swing": 50)" +
           std::string(extra) + R"(, "sections": [{"type": "verse", "bars": 1}]})";
}

}  // namespace

TEST(KitFile, ReadsObjectAndArrayForms) {
    const auto kit = kit_file_from_json(BRUSHES);
    ASSERT_TRUE(kit) << kit.error();
    EXPECT_EQ(kit->format, "pulsewick-kit");
    EXPECT_EQ(kit->name, "Brushes");
    ASSERT_EQ(kit->tracks.size(), 2u);  // cowbell is no track: read, then not kept
    EXPECT_FALSE(kit->tracks.contains("cowbell"));
    EXPECT_EQ(kit->tracks.at("snare").volume, 150);
    EXPECT_TRUE(kit->tracks.at("snare").mute);

    // The key "tom" appears twice here, and the later entry wins: sound "Low" with mute set.
    const auto array = kit_file_from_json(
        R"(["pulsewick-kit", "Tight", {"tom": ["Med", 60], "tom": ["Low", 61, true]}])");
    ASSERT_TRUE(array) << array.error();
    EXPECT_EQ(array->name, "Tight");
    EXPECT_EQ(array->tracks.at("tom").sound, "Low");
    EXPECT_TRUE(array->tracks.at("tom").mute);
}

TEST(KitFile, RejectsWhatIsNoKitFile) {
    // Besides the marked cases, the rest are rejected for a duplicate name key, a track without
    // volume, one without sound, a volume of 256, a leading byte-order mark and trailing text.
    const char* cases[] = {
        R"(["pulsewick-kit", "Tight"])",                                // all three required
        R"(["pulsewick-kit", "Tight", {}, 1])",                         // one too many
        R"({"format": "pulsewick-kit", "name": "K"})",                  // no tracks
        R"({"format": "pulsewick-kit", "name": "K", "tracks": null})",  // tracks required
        R"({"format": "pulsewick-kit", "name": "K", "name": "K", "tracks": {}})",
        R"({"format": "pulsewick-kit", "name": "K", "tracks": {"snare": {"sound": "Low"}}})",
        R"({"format": "pulsewick-kit", "name": "K", "tracks": {"x": {"volume": 1}}})",
        R"({"format": "pulsewick-kit", "name": "K", "tracks": {"snare": {"sound": "Low", "volume": 256}}})",
        "\xEF\xBB\xBF{\"format\": \"pulsewick-kit\", \"name\": \"K\", \"tracks\": {}}",
        R"({"format": "pulsewick-kit", "name": "K", "tracks": {}} x)",
    };
    for (const char* text : cases) {
        const auto kit = kit_file_from_json(text);
        ASSERT_FALSE(kit) << text;
        // Each rejection must name a position in its message, not just fail.
        EXPECT_NE(kit.error().find(" at line "), std::string::npos) << kit.error();
    }
}

TEST(KitFile, ApplyChangesOnlyTheNamedTracks) {
    Song song = new_song();
    song.tracks[0].sound = 1;  // kept: "Gigantic" matches no kick sound
    // Track 9 is not named in BRUSHES, so this edit must survive the apply.
    song.tracks[9].volume = 33;
    const auto name = apply_kit_file(song, BRUSHES);
    EXPECT_EQ(name, "Brushes");
    auto want = default_tracks();
    want[0] = Track{1, 20, false, true};
    want[1] = Track{2, 100, true, false};
    want[9].volume = 33;
    EXPECT_TRUE(tracks_equal(song.tracks, want));
}

TEST(KitFile, ApplyLeavesTheSongAloneForOtherTexts) {
    // An unknown track without a volume makes the whole file invalid, so even the valid snare
    // entry is not applied.
    const std::string cases[] = {
        R"({"format": "pulsewick-song", "name": "Brushes", "tracks": {"snare": {"sound": "Low", "volume": 1}}})",
        R"({"format": "Pulsewick-kit", "name": "Brushes", "tracks": {"snare": {"sound": "Low", "volume": 1}}})",
        R"({"format": "pulsewick-kit", "name": "Brushes", "tracks": {"snare": {"sound": "Low", "volume": 1}, "cowbell": {"sound": "x"}}})",
        "not json",
        song_file(""),
    };
    for (const std::string& text : cases) {
        Song song = demo_song();
        // The empty optional is the only sign of failure, and the song must come back unchanged.
        EXPECT_EQ(apply_kit_file(song, text), std::nullopt) << text;
        EXPECT_TRUE(tracks_equal(song.tracks, default_tracks())) << text;
    }
}

TEST(KitFile, SongKitName) {
    struct Case {
        std::string text;
        std::optional<std::string> kit;
    };
    // The kit name is returned exactly as written, with case and spaces kept. An empty or null
    // kit, a tracks object, a duplicate key or empty text all give nothing.
    const Case cases[] = {
        {song_file(R"(, "kit": "BRUSHES")"), "BRUSHES"},
        {song_file(R"(, "kit": " Brushes", "tracks": null)"), " Brushes"},
        {song_file(R"(, "kit": "Brushes", "tracks": {})"), std::nullopt},
        {song_file(R"(, "kit": "")"), std::nullopt},
        {song_file(R"(, "kit": null)"), std::nullopt},
        {song_file(""), std::nullopt},
        {song_file(R"(, "kit": "Brushes", "kit": "Brushes")"), std::nullopt},  // not a SongFile
        {"", std::nullopt},
        // The format is not checked here; the library reads only songs that song_from_json took.
        {R"(["pulsewick-x", 2, "S", 120, 50, "Tight", null, [["verse", "", 1]]])", "Tight"},
    };
    for (const Case& c : cases) EXPECT_EQ(song_kit_name(c.text), c.kit) << c.text;
}
