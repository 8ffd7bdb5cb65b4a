#include "model/library.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "model/songfile.h"
#include "test_folders.h"

namespace fs = std::filesystem;

void PrintTo(const Settings& s, std::ostream* out) {
    *out << "{welcome_seen " << s.welcome_seen << ", device "
         << (s.device ? "\"" + *s.device + "\"" : "none") << ", buffer " << s.buffer << ", master "
         << int(s.master) << ", count_in " << int(s.count_in) << "}";
}

namespace {

Settings with(auto change) {
    Settings s;
    change(s);
    return s;
}

void set_modified(const fs::path& path, std::time_t seconds) {
#ifdef _WIN32
    const auto ticks = static_cast<std::uint64_t>(static_cast<std::int64_t>(seconds) * 10'000'000 +
                                                  platform::FILETIME_UNIX_EPOCH);
    const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    const bool set = SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
    ASSERT_TRUE(set) << path;
#else
    const struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
#endif
}

Song song_named(std::string name) {
    Song song = new_song();
    song.name = std::move(name);
    return song;
}

// A song file text for `name`, optionally with its own "tracks" left out and a kit named.
std::string song_text(const std::string& name, std::optional<std::string> kit = std::nullopt) {
    std::string text = song_to_json(song_named(name));
    if (!kit) return text;
    const auto tracks = text.find("  \"tracks\": {");
    const auto sections = text.find("  \"sections\": [");
    return text.substr(0, tracks) + "  \"kit\": \"" + *kit + "\",\n" + text.substr(sections);
}

std::string kit_text(const std::string& name, const std::string& snare_sound, int snare_volume) {
    return "{\"format\": \"pulsewick-kit\", \"name\": \"" + name +
           "\", \"tracks\": {\"snare\": {\"sound\": \"" + snare_sound +
           "\", \"volume\": " + std::to_string(snare_volume) + "}}}";
}

// A path from UTF-8 bytes (a plain string would be read in the ANSI code page on Windows).
fs::path utf8_path(const std::string& bytes) {
    return fs::path(std::u8string(bytes.begin(), bytes.end()));
}

// A path's bytes as UTF-8 (on Linux its bytes as they are, valid UTF-8 or not).
std::string utf8_of(const fs::path& path) {
    const std::u8string bytes = path.u8string();
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> file_names(const std::vector<LibraryEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.path ? utf8_of(e.path->filename()) : "-");
    return names;
}

std::vector<std::string> song_names(const std::vector<LibraryEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.song.name);
    return names;
}

std::size_t builtin_count() {
    return builtin_songs().size();
}

}  // namespace

// ---- Data folder and settings path --------------------------------------------------

TEST(DataFolderTest, DefaultFolderAndSettingsPath) {
#ifdef _WIN32
    GTEST_SKIP() << "Linux only: XDG folders and the Linux label; the Windows folders are in "
                    "platform_windows_test";
#else
    const auto env = environment_of({{"XDG_DOCUMENTS_DIR", "/docs"}, {"HOME", "/home/u"}});
    const DataFolder data = default_data_folder(env);
    EXPECT_EQ(data.path, "/docs/Pulsewick");
    EXPECT_EQ(data.label, "Documents/Pulsewick");
    EXPECT_TRUE(data.recycle);
    EXPECT_EQ(songs_folder(data), "/docs/Pulsewick/Songs");
    EXPECT_EQ(kits_folder(data), "/docs/Pulsewick/Kits");
    EXPECT_EQ(songs_folder_label(data), "Documents/Pulsewick/Songs");
    EXPECT_EQ(default_data_folder(environment_of({})).path, "./Documents/Pulsewick");

    const std::pair<std::map<std::string, std::string>, fs::path> settings_cases[] = {
        {{{"APPDATA", "/appdata"}, {"HOME", "/home/u"}}, "/appdata/Pulsewick/settings.json"},
        {{{"APPDATA", ""}}, "Pulsewick/settings.json"},
        {{{"XDG_CONFIG_HOME", "/cfg"}}, "/cfg/Pulsewick/settings.json"},
        {{{"HOME", "/home/u"}}, "/home/u/.config/Pulsewick/settings.json"},
        {{}, "./Pulsewick/settings.json"},
    };
    for (const auto& [vars, expected] : settings_cases) {
        EXPECT_EQ(settings_path(environment_of(vars)), expected);
    }
#endif
}

TEST(DataFolderTest, FolderGivenOnTheCommandLine) {
    const DataFolder data = data_folder_from_option("some/relative");
    EXPECT_EQ(data.path, "some/relative");
    // The interface names the folder in use, absolute, whatever form it was given in.
    const std::filesystem::path in_use =
        (std::filesystem::current_path() / "some/relative").lexically_normal();
    EXPECT_EQ(data.label, platform::display_path(in_use));
    EXPECT_EQ(data_folder_from_option("some/./relative/").label, data.label);
    EXPECT_EQ(songs_folder_label(data),
              platform::display_path(in_use) + std::string(platform::LABEL_SEPARATOR) + "Songs");
    EXPECT_FALSE(data.recycle);
    EXPECT_EQ(settings_path_from_option("some/relative"), "some/relative/settings.json");
    EXPECT_EQ(songs_folder(data), "some/relative/Songs");
    EXPECT_EQ(kits_folder(data), "some/relative/Kits");
}

// ---- Settings ------------------------------------------------------------------------------

TEST(SettingsTest, DefaultsWhenThereIsNoFile) {
    TempFolder tmp;
    EXPECT_EQ(load_settings(tmp / "settings.json"), Settings{});
    const Settings d = load_settings(tmp / "missing/settings.json");
    EXPECT_FALSE(d.welcome_seen);
    EXPECT_EQ(d.device, std::nullopt);
    EXPECT_EQ(d.buffer, 480u);
    EXPECT_EQ(d.master, 80);
    EXPECT_EQ(d.count_in, 0);
}

TEST(SettingsTest, WritesTheExactLayout) {
    TempFolder tmp;
    save_settings(Settings{}, tmp / "settings.json");
    EXPECT_EQ(read_text(tmp / "settings.json"),
              "{\n  \"welcome_seen\": false,\n  \"device\": null,\n  \"buffer\": 480,\n"
              "  \"master\": 80,\n  \"count_in\": 0\n}");
    Settings s{true, "Speakers \"Front\" \\ \x01\t\n\x7f\xC3\xA9", 4294967295u, 255, 2};
    EXPECT_EQ(settings_to_json(s),
              "{\n  \"welcome_seen\": true,\n"
              "  \"device\": \"Speakers \\\"Front\\\" \\\\ \\u0001\\t\\n\x7f\xC3\xA9\",\n"
              "  \"buffer\": 4294967295,\n  \"master\": 255,\n  \"count_in\": 2\n}");
    save_settings(s, tmp / "settings.json");
    EXPECT_EQ(load_settings(tmp / "settings.json"), s);

    // A device name with bytes that are not UTF-8 still gives a readable file, with one
    // U+FFFD per maximal ill-formed subsequence as the rest of the program writes.
    const std::pair<std::string, std::string> devices[] = {
        {"Card \xFF\xFE", "Card \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"Cut \xE2\x82", "Cut \xEF\xBF\xBD"},
        {"Cut \xF0\x9F\x8E!", "Cut \xEF\xBF\xBD!"},
        {"\xE0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xC3\xA9\xF0\x9F\x8E\xB5", "\xC3\xA9\xF0\x9F\x8E\xB5"},
    };
    for (const auto& [written, read] : devices) {
        Settings odd = s;
        odd.device = written;
        save_settings(odd, tmp / "settings.json");
        odd.device = read;
        EXPECT_EQ(load_settings(tmp / "settings.json"), odd) << written;
    }
}

// The whole file text for devices at the edges: every escaped control character, the
// delete character and non-ASCII written as they stand, an empty name, and bytes that
// are not UTF-8 (one U+FFFD per maximal ill-formed subsequence).
TEST(SettingsTest, WritesTheExactTextForEdgeDevices) {
    const std::pair<std::string, std::string_view> devices[] = {
        {"\b\f\r\x1f\x7f/", "\\b\\f\\r\\u001f\x7f/"},
        {"", ""},
        {"Ausgang \xE2\x80\x93 Kopfh\xC3\xB6rer \xF0\x9F\x8E\xA7",
         "Ausgang \xE2\x80\x93 Kopfh\xC3\xB6rer \xF0\x9F\x8E\xA7"},
        {"A\xE2\x82\xFF\xC0\xAF", "A\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& [device, written] : devices) {
        const Settings s{false, device, 256, 0, 1};
        EXPECT_EQ(settings_to_json(s), "{\n  \"welcome_seen\": false,\n  \"device\": \"" +
                                           std::string(written) +
                                           "\",\n  \"buffer\": 256,\n  \"master\": 0,\n"
                                           "  \"count_in\": 1\n}")
            << device;
    }
}

TEST(SettingsTest, ReaderAcceptsAndRejects) {
    const Settings defaults;
    struct Case {
        std::string text;
        std::optional<Settings> expected;  // none: the text is invalid
    };
    const Case cases[] = {
        {R"({"master": 55})", with([](Settings& s) { s.master = 55; })},
        {R"({"master": 200})", with([](Settings& s) { s.master = 200; })},
        {R"({"extra": [1, {"a": null}], "count_in": 2, "extra": 1})",
         with([](Settings& s) { s.count_in = 2; })},
        {R"({"device": null, "welcome_seen": true})",
         with([](Settings& s) { s.welcome_seen = true; })},
        {R"({"device": "USB \u00e9"})", with([](Settings& s) { s.device = "USB \xC3\xA9"; })},
        {R"({"buffer": 4294967295})", with([](Settings& s) { s.buffer = 4294967295u; })},
        {R"({"buffer": 0, "master": 0, "count_in": 255})",
         with([](Settings& s) { s.buffer = 0, s.master = 0, s.count_in = 255; })},
        {R"([true, "Dev", 256])",
         with([](Settings& s) { s.welcome_seen = true, s.device = "Dev", s.buffer = 256; })},
        {R"([])", defaults},
        {R"({})", defaults},
        {"{\"master\": 55}\r\n \t\n", with([](Settings& s) { s.master = 55; })},
        {R"({"Master": 55})", defaults},  // names are case-sensitive; unknown names skipped
        // Invalid texts: nothing of a partly valid text survives.
        {R"({"device": "kept?", "master": 300})", std::nullopt},
        {R"({"buffer": -1})", std::nullopt},
        {R"({"buffer": 480.0})", std::nullopt},
        {R"({"buffer": 4.8e2})", std::nullopt},
        {R"({"buffer": 4294967296})", std::nullopt},
        {R"({"count_in": 256})", std::nullopt},
        {R"({"device": 5})", std::nullopt},
        {R"({"welcome_seen": "true"})", std::nullopt},
        {R"({"welcome_seen": 1})", std::nullopt},
        {R"({"buffer": 256, "buffer": 256})", std::nullopt},
        {R"([true, "Dev", 256, 80, 0, 1])", std::nullopt},
        {R"([null, null])", std::nullopt},
        {R"({"master": 55} x)", std::nullopt},
        {R"({"master": 55}})", std::nullopt},
        {"\xEF\xBB\xBF{\"master\": 55}", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"\"text\"", std::nullopt},
        {"42", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
        {R"({"master": 55)", std::nullopt},
        {"{\"other\": " + std::string(127, '[') + std::string(127, ']') + ", \"master\": 55}",
         std::nullopt},  // 128 levels
    };
    for (const Case& c : cases) {
        auto read = settings_from_json(c.text);
        EXPECT_EQ(bool(read), bool(c.expected)) << c.text;
        if (read && c.expected) {
            EXPECT_EQ(*read, *c.expected) << c.text;
        }
    }
    // 126 levels inside the top-level object are 127 in all: still valid.
    const std::string deepest =
        "{\"other\": " + std::string(126, '[') + std::string(126, ']') + ", \"master\": 55}";
    EXPECT_EQ(settings_from_json(deepest)->master, 55);
}

TEST(SettingsTest, BadFilesGiveDefaultsAndStayOnDisk) {
#ifdef _WIN32
    GTEST_SKIP() << "Linux only: a FIFO in place of the settings file";
#else
    TempFolder tmp;
    const std::pair<std::string, std::string> files[] = {
        {"not-utf8.json", "{\"device\": \"\xFF\"}"},
        {"latin1.json", "{\"device\": \"Caf\xE9\"}"},
        {"bom.json", "\xEF\xBB\xBF{}"},
        {"empty.json", ""},
        {"broken.json", "{\"master\": "},
        {"range.json", "{\"device\": \"x\", \"master\": 300}"},
    };
    for (const auto& [name, text] : files) {
        write_text(tmp / name, text);
        EXPECT_EQ(load_settings(tmp / name), Settings{}) << name;
        EXPECT_EQ(read_text(tmp / name), text) << name;
    }
    fs::create_directory(tmp / "folder.json");
    EXPECT_EQ(load_settings(tmp / "folder.json"), Settings{});
    // A FIFO in place of the file gives the defaults at once instead of blocking.
    ASSERT_EQ(::mkfifo((tmp / "fifo.json").c_str(), 0600), 0);
    EXPECT_EQ(load_settings(tmp / "fifo.json"), Settings{});
#endif
}

TEST(SettingsTest, SaveCreatesFoldersOrFailsQuietly) {
    TempFolder tmp;
    const Settings s = with([](Settings& x) { x.master = 42; });
    save_settings(s, tmp / "a/b/Pulsewick/settings.json");
    EXPECT_EQ(load_settings(tmp / "a/b/Pulsewick/settings.json"), s);

    write_text(tmp / "file", "x");
    save_settings(s, tmp / "file/Pulsewick/settings.json");  // the parent is a file
    EXPECT_FALSE(fs::exists(tmp / "file/Pulsewick"));
    EXPECT_EQ(read_text(tmp / "file"), "x");

    // A relative path without a parent is written to the current directory's file.
    const fs::path old_cwd = fs::current_path();
    fs::current_path(tmp.path());
    save_settings(s, "settings.json");
    fs::current_path(old_cwd);
    EXPECT_EQ(load_settings(tmp / "settings.json"), s);
}

// A settings text the reader would refuse is not written: a hand-edited device name
// just within the read limit, grown by the indent, would cost every setting at the
// next start. At the limit exactly, the file is written and reads back.
TEST(SettingsTest, TextAboveTheReadLimitKeepsTheOldFile) {
    TempFolder tmp;
    const fs::path path = tmp / "settings.json";
    const Settings old = with([](Settings& s) { s.master = 42; });
    save_settings(old, path);
    Settings fits = with([](Settings& s) { s.welcome_seen = true, s.device = ""; });
    fits.device = std::string(MAX_JSON_FILE_BYTES - settings_to_json(fits).size(), 'd');
    ASSERT_EQ(settings_to_json(fits).size(), MAX_JSON_FILE_BYTES);
    save_settings(fits, path);
    EXPECT_EQ(load_settings(path), fits);

    save_settings(old, path);
    Settings above = fits;
    above.device->push_back('d');
    save_settings(above, path);
    EXPECT_EQ(load_settings(path), old);
}

// The Welcome dialog must not come back at every start when the settings file
// is writable but its folder is not. Root ignores folder permissions, so the
// save runs in a child process as an ordinary user.
TEST(SettingsTest, SavedInPlaceWhenTheFolderIsNotWritable) {
#ifdef _WIN32
    GTEST_SKIP() << "Linux only: folder permissions and a child process as another user";
#else
    TempFolder tmp;
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
    const fs::path path = tmp / "Pulsewick/settings.json";
    save_settings(Settings{}, path);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(path.parent_path().c_str(), 0555), 0);
    const Settings seen = with([](Settings& x) {
        x.welcome_seen = true;
        x.device = "USB \"Desk\" speakers";
    });
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
        save_settings(seen, path);
        ::_exit(load_settings(path) == seen ? 0 : 101);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(::chmod(path.parent_path().c_str(), 0755), 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_text(path), settings_to_json(seen));
#endif
}

#ifndef _WIN32
// "Show folder" must learn that no file manager could be started (xdg-open not installed).
TEST(OpenFolderTest, AFileManagerThatIsNotThereIsReported) {
    TempFolder tmp;
    const char* path_before = std::getenv("PATH");
    const std::string kept = path_before ? path_before : "";
    std::filesystem::create_directories(tmp / "empty-bin");
    setenv("PATH", (tmp / "empty-bin").c_str(), 1);
    const int result = open_folder(tmp / "Songs");
    if (path_before) {
        setenv("PATH", kept.c_str(), 1);
    } else {
        unsetenv("PATH");
    }
    EXPECT_EQ(result, ENOENT);
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "Songs"));  // made before the start
}
#endif

// ---- File names -----------------------------------------------------------------------------

TEST(FileNameTest, CleaningAndStems) {
    const std::pair<std::string, std::string> clean_cases[] = {
        {"a/b", "a_b"},
        {"a\\b", "a_b"},
        {"<>:\"/\\|?*", "_________"},
        {"Tab\there", "Tab_here"},
        {"del\x7f", "del_"},
        {"c1\xC2\x85\xC2\x9F\xC2\xA0", "c1__\xC2\xA0"},  // U+0085, U+009F are control, U+00A0 not
        {"S\xC3\xB8ng \xE2\x80\x94 1.", "S\xC3\xB8ng \xE2\x80\x94 1."},
        {"\xF0\x9F\x8E\xB5:", "\xF0\x9F\x8E\xB5_"},  // four-byte characters stay whole
        {"x\xE2\x82/", "x\xE2\x82_"},                // stray bytes are kept as they are
    };
    for (const auto& [in, out] : clean_cases) EXPECT_EQ(clean_file_name(in), out) << in;

    const std::pair<std::string, std::string> stem_cases[] = {
        {"My song", "My song"},
        {"a/b", "a_b"},
        {"Solo 1?", "Solo 1_"},
        {"Intro.", "Intro"},
        {"Intro . .", "Intro"},
        {"...", "_"},
        {"   ", "_"},
        {"", "_"},
        {".hidden", ".hidden"},
        {" Beat ", "Beat"},
        {"\xE3\x80\x80"
         "Beat\xC2\xA0\t",
         "Beat"},  // U+3000 and U+00A0 are white space
        {"\xE2\x80\x8B"
         "Beat",
         "\xE2\x80\x8B"
         "Beat"},              // U+200B is not
        {"Beat\n.", "Beat_"},  // trimming first, then cleaning, then dots and blanks
        {"Beat .\xC2\xA0", "Beat"},
    };
    for (const auto& [in, out] : stem_cases) EXPECT_EQ(file_stem_for_song_name(in), out) << in;

    EXPECT_EQ(join_file_name("/songs", "a.json"), "/songs/a.json");
    EXPECT_EQ(join_file_name("/songs/", "a.json"), "/songs/a.json");
    EXPECT_EQ(join_file_name("", "a.json"), "a.json");
#ifdef _WIN32
    // Names are UTF-8, never the ANSI code page.
    EXPECT_EQ(join_file_name("C:\\songs", "Caf\xC3\xA9 \xF0\x9F\x8E\xB5.json").native(),
              L"C:\\songs\\Caf\u00E9 \U0001F3B5.json");
#else
    // Names are UTF-8 and stay byte for byte, also where they are not valid UTF-8.
    EXPECT_EQ(join_file_name("/songs", "Caf\xC3\xA9 \xF0\x9F\x8E\xB5 \xFF.json").native(),
              "/songs/Caf\xC3\xA9 \xF0\x9F\x8E\xB5 \xFF.json");
#endif
}

// ---- Songs library --------------------------------------------------------------------------

class LibraryTest : public ::testing::Test {
  protected:
    TempFolder tmp;
    DataFolder data = data_folder_from_option(tmp / "data");
    fs::path songs = songs_folder(data);
    fs::path kits = kits_folder(data);
#ifndef _WIN32
    ScopedTimeZone zone{"UTC0"};
#endif

    void write_song(const std::string& file, const std::string& text, std::time_t modified) {
        write_text(songs / utf8_path(file), text);
        set_modified(songs / utf8_path(file), modified);
    }
};

TEST_F(LibraryTest, EmptyOrMissingFolderGivesTheBuiltInSongs) {
    for (int pass = 0; pass < 2; ++pass) {
        const auto entries = scan_library(data);
        ASSERT_EQ(entries.size(), builtin_count());
        const auto builtins = builtin_songs();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].song.name, builtins[i].name);
            EXPECT_EQ(entries[i].label, "Built in");
            EXPECT_FALSE(entries[i].path);
        }
        fs::create_directories(songs);
    }
    EXPECT_EQ(song_names(scan_library(data))[0], "Demo song");
}

// Many files with many equal times, written in no order: the scan gives the
// order of the listing that sorts by times and path components, and each entry
// keeps its own file and time.
TEST_F(LibraryTest, ManyFilesComeInTheLibraryOrder) {
    for (int i = 0; i < 60; ++i) {
        const std::string name = std::to_string((i * 37) % 60) + (i % 3 ? "b" : "A");
        write_song(name + ".json", song_text(name), 1000 + (i * 7) % 5 * 60);
    }
    std::vector<std::string> want = {"-", "-"}, labels = {"Built in", "Built in"};
    for (const JsonFile& f : list_json_files(songs)) {
        want.push_back(utf8_of(f.path.filename()));
        labels.push_back(file_time_label(f.modified));
    }
    const auto entries = scan_library(data);
    EXPECT_EQ(file_names(entries), want);
    std::vector<std::string> got_labels;
    for (const LibraryEntry& e : entries) {
        got_labels.push_back(e.label);
        if (e.path) {
            EXPECT_EQ(e.song.name + ".json", utf8_of(e.path->filename()));
        }
    }
    EXPECT_EQ(got_labels, labels);
    EXPECT_NE(labels[2], labels.back());
}

TEST_F(LibraryTest, ListsJsonFilesOnlyNewestFirstThenByName) {
    write_song("b.JSON", song_text("B upper ext"), 3000);
    write_song("a.json", song_text("A"), 2000);
    write_song("c.json.bak", song_text("C"), 4000);
    write_song(".json", song_text("Dot"), 4000);
    write_song("x.jsonx", song_text("X"), 4000);
    write_song("json", song_text("Bare"), 4000);
    write_song("d.e.json", song_text("D"), 1000);
    write_song("B.json", song_text("B"), 1000);
    write_song("a b.json", song_text("AB"), 1000);
    write_song("a.json.json", song_text("AA"), 1000);
#ifdef _WIN32
    const std::string odd = "\xC3\xA9\xE2\x82\xAC.Json";  // Windows names are Unicode
#else
    const std::string odd = "\xC3\xA9\xFF.Json";  // not valid UTF-8: listed
#endif
    write_song(odd, song_text("Odd bytes"), 500);
#ifdef _WIN32
    // Windows file names ignore case: writing B.json gave b.JSON its content and time.
    EXPECT_EQ(file_names(scan_library(data)),
              (std::vector<std::string>{"-", "-", "a.json", "a b.json", "a.json.json", "b.JSON",
                                        "d.e.json", odd}));
#else
    EXPECT_EQ(file_names(scan_library(data)),
              (std::vector<std::string>{"-", "-", "b.JSON", "a.json", "B.json", "a b.json",
                                        "a.json.json", "d.e.json", odd}));
#endif
}

// A file far larger than any song or kit is left out without being read; a
// file just within the limit is read as usual.
TEST_F(LibraryTest, FilesTooLargeForASongOrKitAreLeftOut) {
    // An unknown key holding a long text brings a file to `size` bytes.
    auto padded = [](const std::string& text, std::uint64_t size) {
        const std::string head = "{\"padding\": \"";
        const std::string tail = "\", " + text.substr(1);
        return head + std::string(size - head.size() - tail.size(), 'p') + tail;
    };
    write_song("within.json", padded(song_text("Within"), MAX_JSON_FILE_BYTES), 3000);
    write_song("above.json", padded(song_text("Above"), MAX_JSON_FILE_BYTES + 1), 4000);
    std::string zeros = "[0";
    while (zeros.size() < 3 * MAX_JSON_FILE_BYTES) zeros += ",0";
    write_song("zeros.json", zeros + "]", 5000);
    // The newer kit of the name is too large: the older one completes the song.
    write_song("kit.json", song_text("Kitted", "Brushes"), 2000);
    write_text(kits / "big.json", padded(kit_text("Brushes", "High", 7), MAX_JSON_FILE_BYTES + 1));
    set_modified(kits / "big.json", 2000);
    write_text(kits / "small.json", kit_text("Brushes", "Low", 9));
    set_modified(kits / "small.json", 1000);

    const auto entries = scan_library(data);
    EXPECT_EQ(file_names(entries), (std::vector<std::string>{"-", "-", "within.json", "kit.json"}));
    ASSERT_EQ(entries.size(), builtin_count() + 2);
    EXPECT_EQ(entries.back().song.tracks[*track_index("snare")].volume, 9);
}

// The limit leaves room for any song the program can hold: 24 sections with
// every step set and the longest names, written with escapes.
TEST(FileLimitTest, LargestSongIsFarBelowTheLimit) {
    Song song = new_song();
    song.name = std::string(40, '\x01');  // six bytes each when written
    song.sections.assign(MAX_SECTIONS, song.sections[0]);
    for (Section& section : song.sections) {
        section.name = std::string(MAX_SECTION_NAME_CHARS, '\x01');
        section.bars = MAX_BARS;
        for (auto& row : section.steps) row.fill(StepValue::Accent);
    }
    const std::string text = song_to_json(song);
    EXPECT_GT(text.size(), 10000u);
    EXPECT_LT(text.size() * 30, MAX_JSON_FILE_BYTES) << text.size();
    EXPECT_TRUE(song_from_json(text));
}

TEST_F(LibraryTest, SortIsByTimeThenPathBytes) {
    const std::vector<JsonFile> files = {
        {"/s/a.json", 5, ""}, {"/s/B.json", 5, ""}, {"/s/a b.json", 5, ""},
        {"/s/z.json", 9, ""}, {"/r/z.json", 5, ""}, {utf8_path("/s/\xC3\xA9.json"), 5, ""},
    };
    std::vector<std::string> order;
    for (const auto& f : sort_json_files(files)) order.push_back(utf8_of(f.path));
    EXPECT_EQ(order, (std::vector<std::string>{"/s/z.json", "/r/z.json", "/s/B.json", "/s/a b.json",
                                               "/s/a.json", "/s/\xC3\xA9.json"}));
}

TEST_F(LibraryTest, SkipsUnreadableAndForeignFiles) {
#ifdef _WIN32
    GTEST_SKIP() << "Linux only: FIFOs, symbolic links and /dev/null";
#else
    write_song("good.json", song_text("Good"), 1000);
    std::string latin1 = song_text("Cafe");
    latin1.replace(latin1.find("Cafe"), 4, "Caf\xE9");
    write_song("latin1.json", latin1, 1000);
    write_song("broken.json", "{\"format\": ", 1000);
    write_song("kit.json", kit_text("Brushes", "Low", 90), 1000);
    std::string other = song_text("Other");
    other.replace(other.find("pulsewick-song"), 14, "Pulsewick-song");
    write_song("other.json", other, 1000);
    write_song("demo.json", song_text("DEMO SONG"), 1000);  // named like a built-in song
    fs::create_directories(songs / "folder.json");
    ASSERT_EQ(::mkfifo((songs / "fifo.json").c_str(), 0600), 0);  // would block a plain read
    write_text(tmp / "target.json", song_text("Linked"));
    fs::create_symlink(tmp / "target.json", songs / "link.json");
    fs::create_symlink("/dev/null", songs / "device.json");

    const auto names = song_names(scan_library(data));
    EXPECT_EQ(std::vector<std::string>(names.begin() + builtin_count(), names.end()),
              (std::vector<std::string>{"Linked", "Good"}));
#endif
}

// A folder that also holds other programs' JSON: files whose first bytes show
// they are no song (a top level that is no record, a "format" of another kind)
// are skipped, large ones too, and songs in the less usual forms still list.
TEST_F(LibraryTest, SkipsForeignJsonAndListsTheSongs) {
    std::string zeros = "[0";
    while (zeros.size() < MAX_JSON_FILE_BYTES - 16) zeros += ",0";
    zeros += "]";
    const std::string good = song_text("Good");
    std::string later = song_text("Later");  // "format" after "name"
    const std::string name_line = "  \"name\": \"Later\",\n";
    later.erase(later.find(name_line), name_line.size());
    later.insert(2, name_line);
    const std::pair<std::string, std::string> foreign[] = {
        {"zeros.json", zeros},
        {"number.json", "42"},
        {"string.json", "\"pulsewick-song\""},
        {"no_format.json", R"({"name": "No format", "tempo": 120})"},
        {"kit.json", kit_text("Brushes", "Low", 90)},
        {"array.json", R"(["pulsewick-kit", 2, "Kit", 100, 55, null, null, [["outro"]]])"},
    };
    for (const auto& [name, text] : foreign) write_song(name, text, 3000);
    write_song("good.json", good, 2000);
    write_song("later.json", later, 1500);
    write_song("array_song.json",
               R"(["pulsewick-song", 2, "Array", 100, 55, null, null, [["outro", "", 3]]])", 1000);

    const auto names = song_names(scan_library(data));
    EXPECT_EQ(std::vector<std::string>(names.begin() + builtin_count(), names.end()),
              (std::vector<std::string>{"Good", "Later", "Array"}));
}

TEST_F(LibraryTest, SameNamedSongsAreBothListedNewerFirst) {
    write_song("one.json", song_text("Beat"), 1000);
    write_song("two.json", song_text("beat"), 2000);
    const auto entries = scan_library(data);
    EXPECT_EQ(file_names(entries), (std::vector<std::string>{"-", "-", "two.json", "one.json"}));
    const auto found = find_entry_by_name(entries, "BEAT");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path->filename(), "two.json");
    EXPECT_EQ(find_entry_by_name(entries, "demo SONG")->label, "Built in");
    EXPECT_FALSE(find_entry_by_name(entries, "Beat "));
}

TEST_F(LibraryTest, LabelsInLocalTime) {
#ifdef _WIN32
    GTEST_SKIP()
        << "Linux only: the time zone from TZ; Windows local times are in platform_windows_test";
#else
    ScopedTimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
    write_song("a.json", song_text("March"), 1709626079);   // 2024-03-05 08:07:59 UTC
    write_song("b.json", song_text("Old"), -1);             // 1969-12-31 23:59:59 UTC
    write_song("c.json", song_text("Summer"), 1719873000);  // 2024-07-01 22:30 UTC
    const auto entries = scan_library(data);
    ASSERT_EQ(entries.size(), builtin_count() + 3);
    EXPECT_EQ(entries[2].song.name, "Summer");
    EXPECT_EQ(entries[2].label, "2024-07-02 00:30");
    EXPECT_EQ(entries[3].label, "2024-03-05 09:07");
    EXPECT_EQ(entries[4].label, "");
    EXPECT_EQ(file_time_label(filetime_utc(2024, 3, 5, 8, 7, 59)), "2024-03-05 09:07");
#endif
}

TEST_F(LibraryTest, KitCompletion) {
    write_text(kits / "old.json", kit_text("Brushes", "Med", 70));
    set_modified(kits / "old.json", 1000);
    write_text(kits / "new.json", kit_text("brushes", "Low", 150));
    set_modified(kits / "new.json", 2000);
    write_text(kits / "song.json", song_text("Not a kit"));
    set_modified(kits / "song.json", 3000);
    write_text(kits / "other.json", kit_text("Sticks", "High", 10));
    set_modified(kits / "other.json", 4000);

    write_song("kit.json", song_text("With kit", "BRUSHES"), 500);
    write_song("missing.json", song_text("Missing kit", "Mallets"), 400);
    write_song("own.json", song_text("Own tracks"), 300);  // has "tracks": kits are not read
    std::string with_tracks = song_text("Own and kit");
    with_tracks.insert(with_tracks.find("  \"tracks\""), "  \"kit\": \"Brushes\",\n");
    write_song("ownkit.json", with_tracks, 200);
    write_song("blank.json", song_text("Blank kit", " Brushes"), 100);

    const auto entries = scan_library(data);
    ASSERT_EQ(entries.size(), builtin_count() + 5);
    const auto defaults = default_tracks();
    const Track& snare = entries[2].song.tracks[1];
    EXPECT_EQ(entries[2].song.name, "With kit");
    EXPECT_EQ(snare.sound, 2u);  // "Low" of the newer kit file
    EXPECT_EQ(snare.volume, 100);
    for (std::size_t i = 3; i < entries.size(); ++i) {
        EXPECT_TRUE(tracks_equal(entries[i].song.tracks, defaults)) << entries[i].song.name;
    }
}

// ---- Saving ------------------------------------------------------------------------------------

TEST_F(LibraryTest, SaveCreatesAndOverwrites) {
    ASSERT_EQ(save_song(data, song_named("My song")), std::nullopt);
    EXPECT_EQ(read_text(songs / "My song.json"), song_to_json(song_named("My song")));

    // Same name in another case: the existing file is overwritten under its name.
    ASSERT_EQ(save_song(data, song_named("MY SONG")), std::nullopt);
    EXPECT_EQ(read_text(songs / "My song.json"), song_to_json(song_named("MY SONG")));
    EXPECT_EQ(list_json_files(songs).size(), 1u);

    // Trimming serves the file name only.
    ASSERT_EQ(save_song(data, song_named(" Beat ")), std::nullopt);
    EXPECT_EQ(song_from_json(read_text(songs / "Beat.json"))->name, " Beat ");
}

TEST_F(LibraryTest, SaveOverwritesTheNewerOfTwoSameNamedSongs) {
    write_song("one.json", song_text("Beat"), 1000);
    write_song("two.json", song_text("Beat"), 2000);
    Song song = song_named("Beat");
    song.tempo = 99;
    ASSERT_EQ(save_song(data, song), std::nullopt);
    EXPECT_EQ(song_from_json(read_text(songs / "two.json"))->tempo, 99);
    EXPECT_EQ(read_text(songs / "one.json"), song_text("Beat"));
}

TEST_F(LibraryTest, NewNamesMoveOnToTheNextFreeOne) {
    ASSERT_EQ(save_song(data, song_named("a/b")), std::nullopt);
    ASSERT_EQ(save_song(data, song_named("a\\b")), std::nullopt);
    ASSERT_EQ(save_song(data, song_named("a|b")), std::nullopt);
    EXPECT_EQ(song_from_json(read_text(songs / "a_b.json"))->name, "a/b");
    EXPECT_EQ(song_from_json(read_text(songs / "a_b (2).json"))->name, "a\\b");
    EXPECT_EQ(song_from_json(read_text(songs / "a_b (3).json"))->name, "a|b");

    fs::create_directories(songs / "Folder.json");
    ASSERT_EQ(save_song(data, song_named("Folder")), std::nullopt);
    EXPECT_TRUE(fs::is_regular_file(songs / "Folder (2).json"));

    // Built-in names never overwrite anything and are not listed afterwards.
    write_text(songs / "DEMO SONG.json", "not a song");
    ASSERT_EQ(save_song(data, song_named("DEMO SONG")), std::nullopt);
    EXPECT_EQ(read_text(songs / "DEMO SONG.json"), "not a song");
    EXPECT_EQ(song_from_json(read_text(songs / "DEMO SONG (2).json"))->name, "DEMO SONG");
    const auto names = song_names(scan_library(data));
    EXPECT_EQ(std::count(names.begin(), names.end(), "DEMO SONG"), 0);
}

// A name that looked free when checked but is taken at the write (here a
// dangling link: free to a query, taken to an exclusive create) is never
// written through; the save moves on to the next name.
TEST_F(LibraryTest, NewFileIsCreatedExclusively) {
#ifdef _WIN32
    GTEST_SKIP() << "Linux only: a dangling symbolic link";
#else
    fs::create_directories(songs);
    fs::create_symlink(tmp / "elsewhere.json", songs / "Beat.json");
    ASSERT_EQ(save_song(data, song_named("Beat")), std::nullopt);
    EXPECT_FALSE(fs::exists(tmp / "elsewhere.json"));
    EXPECT_TRUE(fs::is_symlink(songs / "Beat.json"));
    EXPECT_EQ(song_from_json(read_text(songs / "Beat (2).json"))->name, "Beat");
#endif
}

TEST_F(LibraryTest, SaveFailsWithTheFoldersMessage) {
#ifdef _WIN32
    GTEST_SKIP() << "Linux only: the Linux error text; the Windows one is in platform_windows_test";
#else
    write_text(data.path, "a file where the data folder should be");
    auto message = save_song(data, song_named("Beat"));
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, platform::display_path(songs) + ": Not a directory (os error 20)");
#endif
}

TEST_F(LibraryTest, FailedSaveLeavesTheOldSong) {
#ifdef _WIN32
    GTEST_SKIP() << "Linux only: a file size limit (setrlimit)";
#else
    ASSERT_EQ(save_song(data, song_named("Beat")), std::nullopt);
    const std::string old = read_text(songs / "Beat.json");
    Song big = song_named("Beat");
    big.sections.resize(MAX_SECTIONS, big.sections.front());
    for (auto& section : big.sections) section.name = "Sectionname";  // grows past the limit

    struct rlimit old_limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    small.rlim_cur = old.size() + 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto message = save_song(data, big);
    auto new_message = save_song(data, song_named(std::string(40, 'n')));
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    ASSERT_TRUE(message);
    EXPECT_EQ(*message,
              platform::display_path(songs / "Beat.json") + ": File too large (os error 27)");
    EXPECT_TRUE(new_message);
    EXPECT_EQ(read_text(songs / "Beat.json"), old);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(songs)) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"Beat.json"});
#endif
}

// A song whose file would be larger than the read limit would vanish from the
// library once saved: the save is refused before anything is written. Only a long
// name gets there, as from a compact hand-made file just within the limit.
TEST_F(LibraryTest, SaveRefusesASongItCouldNotReadBack) {
    auto compact = [](const std::string& name) {
        return R"({"format":"pulsewick-song","version":2,"name":")" + name +
               R"(","tempo":120,"swing":50,"sections":[{"type":"verse","bars":1}]})";
    };
    const std::size_t frame = song_to_json(*song_from_json(compact(""))).size();

    // Written exactly at the limit: saved, and listed afterwards.
    const std::string at_limit(MAX_JSON_FILE_BYTES - frame, 'n');
    write_song("limit.json", compact(at_limit), 1000);
    auto found = find_entry_by_name(scan_library(data), at_limit);
    ASSERT_TRUE(found && found->path);
    ASSERT_EQ(song_to_json(found->song).size(), MAX_JSON_FILE_BYTES);
    EXPECT_EQ(save_song(data, found->song), std::nullopt);
    EXPECT_EQ(read_text(songs / "limit.json"), song_to_json(found->song));
    EXPECT_TRUE(find_entry_by_name(scan_library(data), at_limit));

    // One byte above: the compact file reads, its song written back would not.
    const std::string above(MAX_JSON_FILE_BYTES - frame + 1, 'c');
    write_song("above.json", compact(above), 2000);
    found = find_entry_by_name(scan_library(data), above);
    ASSERT_TRUE(found && found->path);
    const auto message = save_song(data, found->song);
    ASSERT_TRUE(message);
    EXPECT_EQ(*message,
              "The song would take 1048577 bytes in its file, more than the 1048576 bytes a "
              "song file may hold. A shorter song name makes it fit.");
    EXPECT_EQ(read_text(songs / "above.json"), compact(above));
    EXPECT_TRUE(find_entry_by_name(scan_library(data), above));
}

// An empty file at the name a new song gets holds nothing: it is what a save cut
// short by an earlier version left, and the song takes its place. Files with
// content, folders and links keep their names.
TEST_F(LibraryTest, EmptyFileDoesNotHoldItsName) {
    write_song("Beat.json", "", 1000);
    ASSERT_EQ(save_song(data, song_named("Beat")), std::nullopt);
    EXPECT_EQ(read_text(songs / "Beat.json"), song_to_json(song_named("Beat")));

    write_song("Solo.json", "not a song", 1000);
    write_song("Solo (2).json", "", 1000);
    ASSERT_EQ(save_song(data, song_named("Solo")), std::nullopt);
    EXPECT_EQ(read_text(songs / "Solo.json"), "not a song");
    EXPECT_EQ(read_text(songs / "Solo (2).json"), song_to_json(song_named("Solo")));
#ifndef _WIN32
    write_text(tmp / "empty", "");
    fs::create_symlink(tmp / "empty", songs / "Link.json");
    ASSERT_EQ(save_song(data, song_named("Link")), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(songs / "Link.json"));
    EXPECT_EQ(read_text(tmp / "empty"), "");
    EXPECT_TRUE(fs::exists(songs / "Link (2).json"));
#endif
}

// Two programs saving a new song of one name into one folder that holds an empty
// file there: the second saves its song at that name just after the first found
// the file empty. The first must not take that song away: both songs stay.
TEST_F(LibraryTest, EmptyFileTakenMeanwhileKeepsTheOtherSong) {
    write_song("Beat.json", "", 1000);
    Song other = song_named("Beat");
    other.tempo = 99;
    SaveSteps steps;
    steps.empty_file_found = [&](const fs::path&) {
        ASSERT_EQ(save_song(data, other), std::nullopt);  // the other program, all at once
    };
    ASSERT_EQ(save_song(data, song_named("Beat"), steps), std::nullopt);

    EXPECT_EQ(read_text(songs / "Beat.json"), song_to_json(other));
    EXPECT_EQ(read_text(songs / "Beat (2).json"), song_to_json(song_named("Beat")));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(songs))
        left.push_back(utf8_of(e.path().filename()));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Beat (2).json", "Beat.json"}));
}

// As above, and a third program takes the name while the second one's song is
// on its way back: that song moves on to the next free name, nothing is lost.
TEST_F(LibraryTest, EmptyFileTakenTwiceMeanwhileKeepsBothOtherSongs) {
    write_song("Beat.json", "", 1000);
    Song second = song_named("Beat"), third = song_named("Beat");
    second.tempo = 99;
    third.tempo = 98;
    SaveSteps steps;
    steps.empty_file_found = [&](const fs::path&) {
        ASSERT_EQ(save_song(data, second), std::nullopt);
    };
    steps.putting_back = [&](const fs::path&) { ASSERT_EQ(save_song(data, third), std::nullopt); };
    ASSERT_EQ(save_song(data, song_named("Beat"), steps), std::nullopt);

    EXPECT_EQ(read_text(songs / "Beat.json"), song_to_json(third));
    EXPECT_EQ(read_text(songs / "Beat (2).json"), song_to_json(second));
    EXPECT_EQ(read_text(songs / "Beat (3).json"), song_to_json(song_named("Beat")));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(songs)) ++files;
    EXPECT_EQ(files, 3u);
}

namespace {

// A file test seam in place until the end of the scope.
struct SeamInPlace {
    explicit SeamInPlace(const platform::FileTestSeam* seam) { platform::set_file_test_seam(seam); }
    ~SeamInPlace() { platform::set_file_test_seam(nullptr); }
    SeamInPlace(const SeamInPlace&) = delete;
    SeamInPlace& operator=(const SeamInPlace&) = delete;
};

// The names in a folder, sorted.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(utf8_of(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Where the file system has no rename that never replaces (the Linux NFS client has
// none), an empty file cannot be taken away without risk to a song another program
// saves there meanwhile: it keeps its name, and the song goes to the next free one.
TEST_F(LibraryTest, WithoutExclusiveRenameTheEmptyFileKeepsItsName) {
    write_song("Beat.json", "", 1000);
    const platform::FileTestSeam no_exclusive_rename{true, {}};
    SeamInPlace seam(&no_exclusive_rename);
    ASSERT_EQ(save_song(data, song_named("Beat")), std::nullopt);
    EXPECT_EQ(read_text(songs / "Beat.json"), "");
    EXPECT_EQ(read_text(songs / "Beat (2).json"), song_to_json(song_named("Beat")));
    EXPECT_EQ(names_in(songs), (std::vector<std::string>{"Beat (2).json", "Beat.json"}));
}

// Three programs save a new song of one name into a folder that holds an empty file
// at that name: the second saves just before any one change that the first makes in
// the folder (a file made, renamed or removed), and the third, in turn, before any
// one change of the second. With and without the rename that never replaces, every
// save succeeds, each song is in exactly one file, and nothing else is left but,
// where the empty file could not be taken away safely, that file at its name.
TEST_F(LibraryTest, ThreeSavesInterleavedLoseNoSong) {
    // Three names, not one: a save of a name that another save has listed by then
    // overwrites that song, as it should.
    const Song first = song_named("Beat"), second = song_named("Beat."),
               third = song_named(" Beat");
    const std::string texts[] = {song_to_json(first), song_to_json(second), song_to_json(third)};
    static constexpr const char* SAVES[] = {"first", "second", "third"};

    for (const bool exclusive : {true, false}) {
        SCOPED_TRACE(exclusive ? "with the exclusive rename" : "without the exclusive rename");
        int runs = 0;
        for (int first_at = 1, second_at = 0;; ++second_at) {
            fs::remove_all(songs);
            write_song("Beat.json", "", 1000);
            int first_changes = 0, second_changes = 0;
            const platform::FileTestSeam alone{!exclusive, {}};
            platform::FileTestSeam in_second{!exclusive, {}}, in_first{!exclusive, {}};
            in_second.before_change = [&] {
                if (++second_changes != second_at) return;
                platform::set_file_test_seam(&alone);
                EXPECT_EQ(save_song(data, third), std::nullopt);
                platform::set_file_test_seam(&in_second);
            };
            in_first.before_change = [&] {
                if (++first_changes != first_at) return;
                platform::set_file_test_seam(&in_second);
                EXPECT_EQ(save_song(data, second), std::nullopt);
                platform::set_file_test_seam(&in_first);
            };
            {
                SeamInPlace seam(&in_first);
                EXPECT_EQ(save_song(data, first), std::nullopt);
            }
            // Fewer changes than that: every place has been tried, or for this change of
            // the first, every change of the second.
            if (first_changes < first_at) break;
            if (second_changes < second_at) {
                ++first_at;
                second_at = -1;
                continue;
            }
            ++runs;
            SCOPED_TRACE("second before change " + std::to_string(first_at) +
                         " of the first, third before change " + std::to_string(second_at) +
                         " of the second");
            // Each file's name and what it holds, and how many files hold a thing.
            std::vector<std::string> held;
            for (const auto& e : fs::directory_iterator(songs)) {
                const std::string text = read_text(e.path());
                std::string what = text.empty() ? "empty" : "something else";
                for (int i = 0; i < 3; ++i)
                    if (text == texts[i]) what = SAVES[i];
                held.push_back(utf8_of(e.path().filename()) + ": " + what);
            }
            std::sort(held.begin(), held.end());
            auto holding = [&](const std::string& what) {
                return std::count_if(held.begin(), held.end(), [&](const std::string& h) {
                    return h.ends_with(": " + what);
                });
            };
            const std::string shown = ::testing::PrintToString(held);
            EXPECT_EQ(holding("first"), 1) << shown;
            EXPECT_EQ(holding("second"), 1) << shown;
            EXPECT_EQ(holding("third"), second_at > 0 ? 1 : 0) << shown;  // else it saved nothing
            EXPECT_EQ(holding("something else"), 0) << shown;
            EXPECT_EQ(holding("empty"), exclusive ? 0 : 1) << shown;
            if (!exclusive) {
                EXPECT_TRUE(std::count(held.begin(), held.end(), "Beat.json: empty")) << shown;
            }
        }
        EXPECT_GE(runs, 4);  // the programs did step in (each makes two changes at least)
    }
}

// A long name leaves no room for the name the empty file would take while it goes
// aside: that file keeps its name, as where the rename is missing.
TEST_F(LibraryTest, EmptyFileWithALongNameKeepsIt) {
    const std::string name(230, 'n');
    write_song(name + ".json", "", 1000);
    ASSERT_EQ(save_song(data, song_named(name)), std::nullopt);
    EXPECT_EQ(read_text(songs / (name + ".json")), "");
    EXPECT_EQ(read_text(songs / (name + " (2).json")), song_to_json(song_named(name)));
    EXPECT_EQ(names_in(songs).size(), 2u);
}

// A save killed between renaming a file aside and removing it or putting it back
// leaves it aside, under a name that says where it came from and when. The next
// listing puts a song back under that name, or under the next free numbered one
// when the name is taken, and removes an empty one (the empty file the save was
// taking away). A file set aside within the last minute (a save may be at work on
// it) and files of any other name, empty or not, stay as they are.
TEST_F(LibraryTest, ListingPutsBackWhatKilledSavesSetAside) {
    const std::time_t now = std::time(nullptr);
    const std::string hour_ago = std::to_string(now - 3600), ahead = std::to_string(now + 3600),
                      fresh = std::to_string(now);
    auto aside = [](const std::string& time, const std::string& name) {
        return ".pulsewick-aside-" + time + "-" + name + ".aside";
    };
    write_song(aside(hour_ago, "Beat.json"), song_text("Beat"), now - 7200);
    write_song(aside(hour_ago, "Solo.json"), song_text("Solo"), now - 7200);
    write_song("Solo.json", song_text("Other solo"), now - 7200);
    write_song(aside(hour_ago, "Take (2).json"), song_text("Take"), now - 7200);
    write_song("Take (2).json", song_text("Take two"), now - 7200);
    write_song("Take (3).json", song_text("Take three"), now - 7200);
    write_song(aside(ahead, "Ahead.json"), song_text("Ahead"), now - 7200);
    write_song(aside(hour_ago, "Gone.json"), "", now - 7200);
    write_song(aside(fresh, "Fresh.json"), song_text("Fresh"), now - 7200);
    write_song(aside(fresh, "Fresh empty.json"), "", now - 7200);
    const std::vector<std::string> others = {
        ".pulsewick-aside-1",
        ".pulsewick-aside-x-A.json.aside",
        ".pulsewick-aside--A.json.aside",
        ".pulsewick-aside-5-A.txt.aside",
        ".pulsewick-aside-5-.json.aside",
        ".pulsewick-aside-5-A.json",
        ".Pulsewick-aside-5-A.json.aside",
        ".pulsewick-aside-5-A.json.aside.bak",
    };
    for (const auto& name : others) write_song(name, "", now - 7200);
    const std::string kept = ".pulsewick-aside-x-Kept.json.aside";
    write_song(kept, song_text("Kept"), now - 7200);
    fs::create_directories(songs / aside(hour_ago, "Folder.json"));

    EXPECT_EQ(
        file_names(scan_library(data)),
        (std::vector<std::string>{"-", "-", "Ahead.json", "Beat.json", "Solo (2).json", "Solo.json",
                                  "Take (2).json", "Take (3).json", "Take (4).json"}));
    EXPECT_EQ(read_text(songs / "Beat.json"), song_text("Beat"));
    EXPECT_EQ(read_text(songs / "Solo (2).json"), song_text("Solo"));
    EXPECT_EQ(read_text(songs / "Take (4).json"), song_text("Take"));
    std::vector<std::string> left = {"Ahead.json",
                                     "Beat.json",
                                     "Solo (2).json",
                                     "Solo.json",
                                     "Take (2).json",
                                     "Take (3).json",
                                     "Take (4).json",
                                     aside(fresh, "Fresh.json"),
                                     aside(fresh, "Fresh empty.json"),
                                     aside(hour_ago, "Folder.json"),
                                     kept};
    left.insert(left.end(), others.begin(), others.end());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(names_in(songs), left);

    // The listing a save makes puts them back too, before it looks for the song's file.
    write_song(aside(hour_ago, "Late.json"), song_text("Late"), now - 7200);
    Song late = song_named("Late");
    late.tempo = 97;
    ASSERT_EQ(save_song(data, late), std::nullopt);
    EXPECT_FALSE(fs::exists(songs / aside(hour_ago, "Late.json")));
    EXPECT_EQ(read_text(songs / "Late.json"), song_to_json(late));
    EXPECT_FALSE(fs::exists(songs / "Late (2).json"));
}

// Listing the library removes the temporary files that killed saves left, and
// only those: the program's own name form, regular files, last written more
// than ten minutes ago. Loading the settings does the same beside the file.
TEST_F(LibraryTest, ListingRemovesStaleTemporaryFiles) {
    const std::time_t now = std::time(nullptr);
    const std::pair<std::string, std::time_t> files[] = {
        {".pulsewick-123-4.tmp", now - 3600},   {".pulsewick-9-10.tmp", now - 11 * 60},
        {".pulsewick-123-5.tmp", now},          {".pulsewick-123-6.tmp", now - 9 * 60},
        {".pulsewick-12a-4.tmp", now - 3600},   {".pulsewick--4.tmp", now - 3600},
        {".pulsewick-1.tmp", now - 3600},       {"pulsewick-1-2.tmp", now - 3600},
        {".pulsewick-1-2.tmp.bak", now - 3600}, {"x.pulsewick-1-2.tmp", now - 3600},
        {".Pulsewick-1-2.tmp", now - 3600},     {".pulsewick-1-2.tmpx", now - 3600},
    };
    for (const auto& [name, time] : files) write_song(name, "left over", time);
    fs::create_directories(songs / ".pulsewick-1-7.tmp");
#ifndef _WIN32
    set_modified(songs / ".pulsewick-1-7.tmp", now - 3600);  // an old folder stays too
#endif
    write_song("a.json", song_text("A"), now - 3600);

    EXPECT_EQ(file_names(scan_library(data)), (std::vector<std::string>{"-", "-", "a.json"}));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(songs))
        left.push_back(utf8_of(e.path().filename()));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{
                        ".Pulsewick-1-2.tmp", ".pulsewick--4.tmp", ".pulsewick-1-2.tmp.bak",
                        ".pulsewick-1-2.tmpx", ".pulsewick-1-7.tmp", ".pulsewick-1.tmp",
                        ".pulsewick-123-5.tmp", ".pulsewick-123-6.tmp", ".pulsewick-12a-4.tmp",
                        "a.json", "pulsewick-1-2.tmp", "x.pulsewick-1-2.tmp"}));

    write_text(tmp / "cfg/.pulsewick-5-6.tmp", "left over");
    set_modified(tmp / "cfg/.pulsewick-5-6.tmp", now - 3600);
    (void)load_settings(tmp / "cfg/settings.json");
    EXPECT_FALSE(fs::exists(tmp / "cfg/.pulsewick-5-6.tmp"));
}

// A save killed half way (here by the file size limit's signal while the song is
// written) leaves neither an empty file at the song's name nor, once it is
// stale, its temporary file; the next save of the name gets the plain name.
TEST_F(LibraryTest, SaveKilledHalfWayLeavesNothingForGood) {
#ifdef _WIN32
    GTEST_SKIP() << "Linux only: a file size limit (setrlimit) and its signal";
#else
    fs::create_directories(songs);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit none {
            0, 0
        };
        ::setrlimit(RLIMIT_CORE, &none);
        std::signal(SIGXFSZ, SIG_DFL);
        struct rlimit small {};
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 100;
        ::setrlimit(RLIMIT_FSIZE, &small);
        (void)save_song(data, song_named("Beat"));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(songs)) left.push_back(e.path());
    ASSERT_EQ(left.size(), 1u);  // the temporary file only
    EXPECT_TRUE(left[0].filename().string().starts_with(".pulsewick-")) << left[0];
    EXPECT_EQ(scan_library(data).size(), builtin_count());
    EXPECT_TRUE(fs::exists(left[0]));  // fresh: perhaps a save still under way
    set_modified(left[0], std::time(nullptr) - 3600);
    EXPECT_EQ(scan_library(data).size(), builtin_count());
    EXPECT_TRUE(fs::is_empty(songs));

    ASSERT_EQ(save_song(data, song_named("Beat")), std::nullopt);
    EXPECT_EQ(read_text(songs / "Beat.json"), song_to_json(song_named("Beat")));
#endif
}

// ---- Deleting
// ------------------------------------------------------------------------------------

TEST_F(LibraryTest, DeleteForGood) {
#ifdef _WIN32
    GTEST_SKIP() << "Linux only: the Linux error text";
#else
    write_song("a.json", song_text("A"), 1000);
    EXPECT_EQ(delete_song_file(data, songs / "a.json"), std::nullopt);
    EXPECT_FALSE(fs::exists(songs / "a.json"));
    EXPECT_EQ(delete_song_file(data, songs / "a.json"), "No such file or directory (os error 2)");
#endif
}

TEST_F(LibraryTest, DeleteToTheTrash) {
#ifdef _WIN32
    GTEST_SKIP()
        << "Linux only: the freedesktop Trash; the Recycle Bin is in platform_windows_test";
#else
    DataFolder recycled = data;
    recycled.recycle = true;
    const auto env = environment_of({{"XDG_DATA_HOME", (tmp / "xdg").string()}});
    write_song("a.json", song_text("A"), 1000);
    EXPECT_EQ(delete_song_file(recycled, songs / "a.json", env), std::nullopt);
    EXPECT_FALSE(fs::exists(songs / "a.json"));
    EXPECT_EQ(read_text(tmp / "xdg/Trash/files/a.json"), song_text("A"));
    EXPECT_TRUE(fs::exists(tmp / "xdg/Trash/info/a.json.trashinfo"));

    // When the Trash cannot take it, the file stays and the user is told.
    write_song("b.json", song_text("B"), 1000);
    write_text(tmp / "blocked/Trash", "a file, not a folder");
    const auto blocked = environment_of({{"XDG_DATA_HOME", (tmp / "blocked").string()}});
    EXPECT_EQ(delete_song_file(recycled, songs / "b.json", blocked),
              "The file was not moved to the Trash: Not a directory (os error 20)");
    EXPECT_EQ(read_text(songs / "b.json"), song_text("B"));
#endif
}
