// The Windows platform layer, run under Wine by the cross build (tools/test_windows.sh).
// platform_test.cpp tests the Linux one.
#include <gtest/gtest.h>

#ifndef _WIN32

TEST(PlatformWindows, SkippedOnLinux) {
    GTEST_SKIP() << "Windows only: known folders, CREATE_NEW, MoveFileExW, the Recycle Bin "
                    "and FILETIME conversions run in the cross build under Wine";
}

#else

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>

#include "model/library.h"
#include "model/songfile.h"
#include "platform/platform.h"
#include "test_folders.h"

namespace fs = std::filesystem;
using platform::WriteMode;

namespace {

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(platform::display_path(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

void set_read_only(const fs::path& path, bool read_only) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
    const DWORD wanted = read_only ? attributes | FILE_ATTRIBUTE_READONLY
                                   : attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), wanted)) << path;
}

void set_last_write(const fs::path& path, std::uint64_t filetime) {
    const FILETIME time{static_cast<DWORD>(filetime), static_cast<DWORD>(filetime >> 32)};
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    const bool set = SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
    ASSERT_TRUE(set) << path;
}

fs::path utf8_path(const std::string& bytes) {
    return fs::path(std::u8string(bytes.begin(), bytes.end()));
}

// Sets a process environment variable for the test's lifetime (none: removed).
class ScopedVariable {
  public:
    ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
        wchar_t old[32768];
        const DWORD n = GetEnvironmentVariableW(name, old, 32768);
        if (n > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND) old_ = std::wstring(old, n);
        SetEnvironmentVariableW(name, value);
    }
    ~ScopedVariable() { SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }

  private:
    const wchar_t* name_;
    std::optional<std::wstring> old_;
};

}  // namespace

// ---- Texts ----------------------------------------------------------------------------------

TEST(PlatformWindowsTexts, WindowsTextsStayAsTheyAre) {
    for (std::string_view text :
         {"Documents\\Pulsewick", "Windows Recycle Bin", "Windows Explorer shows {}.",
          "Windows default: {}", "%APPDATA%", "for Windows.", "Some other text"}) {
        EXPECT_EQ(platform::platform_text(text), text);
    }
    EXPECT_EQ(platform::LABEL_SEPARATOR, "\\");
    const DataFolder data = data_folder_from_option("D:\\Music");
    EXPECT_EQ(data.label, "D:\\Music");  // "--data": the folder in use
    EXPECT_EQ(songs_folder_label(data), "D:\\Music\\Songs");
}

TEST(PlatformWindowsTexts, OsErrorTextIsTheSystemsMessageOnOneLine) {
    for (int code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_FILE_EXISTS}) {
        const std::string text = platform::os_error_text(code);
        const std::string tail = " (os error " + std::to_string(code) + ")";
        ASSERT_GT(text.size(), tail.size() + 1) << text;
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
        // FormatMessage ends its texts with a line break; a message shows on one line.
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
        EXPECT_NE(text[text.size() - tail.size() - 1], ' ') << text;
    }
}

TEST(PlatformWindowsTexts, DisplayPathIsUtf8) {
    EXPECT_EQ(platform::display_path(fs::path(L"C:\\Songs\\Caf\u00E9 \U0001F3B5.json")),
              "C:\\Songs\\Caf\xC3\xA9 \xF0\x9F\x8E\xB5.json");
    // An unpaired surrogate, possible in a Windows file name, shows as U+FFFD.
    EXPECT_EQ(platform::display_path(fs::path(std::wstring(L"a\xD800z"))), "a\xEF\xBF\xBDz");
}

// ---- Folders -----------------------------------------------------------------------------------

TEST(PlatformWindowsFolders, DocumentsIsTheKnownFolderNotTheProfile) {
    const auto env = environment_of({{"USERPROFILE", "C:\\elsewhere"}});
    const fs::path documents = platform::documents_folder(env);
    EXPECT_TRUE(documents.is_absolute()) << documents;
    EXPECT_NE(documents, fs::path("C:\\elsewhere\\Documents"));
    EXPECT_TRUE(fs::is_directory(documents)) << documents;

    const DataFolder data = default_data_folder(env);
    EXPECT_EQ(data.path, documents / "Pulsewick");
    EXPECT_EQ(data.label, "Documents\\Pulsewick");
    EXPECT_TRUE(data.recycle);
}

TEST(PlatformWindowsFolders, AppDataFolderResolution) {
    struct Case {
        std::map<std::string, std::string> env;
        fs::path expected;
    };
    const Case cases[] = {
        {{{"APPDATA", "C:\\Users\\u\\AppData\\Roaming"}, {"USERPROFILE", "C:\\Users\\u"}},
         "C:\\Users\\u\\AppData\\Roaming"},
        {{{"APPDATA", "C:\\Users\\Zo\xC3\xAB\\AppData"}},
         fs::path(L"C:\\Users\\Zo\u00EB\\AppData")},
        {{{"APPDATA", ""}}, ""},
        {{{"USERPROFILE", "C:\\Users\\u"}}, "."},
        {{}, "."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::app_data_folder(environment_of(c.env)), c.expected)
            << "case expecting " << c.expected;
    }
    EXPECT_EQ(settings_path(environment_of({{"APPDATA", "C:\\AppData"}})),
              "C:\\AppData\\Pulsewick\\settings.json");
}

TEST(PlatformWindowsFolders, ProcessEnvironmentIsReadAsUnicode) {
    ScopedVariable set(L"PULSEWICK_TEST_VALUE", L"C:\\Users\\Zo\u00EB \U0001F3B5");
    ScopedVariable empty(L"PULSEWICK_TEST_EMPTY", L"");
    ScopedVariable unset(L"PULSEWICK_TEST_UNSET", nullptr);
    const auto env = platform::process_environment();
    EXPECT_EQ(env.get("PULSEWICK_TEST_VALUE"), "C:\\Users\\Zo\xC3\xAB \xF0\x9F\x8E\xB5");
    EXPECT_EQ(env.get("PULSEWICK_TEST_EMPTY"), "");
    EXPECT_EQ(env.get("PULSEWICK_TEST_UNSET"), std::nullopt);

    // The real APPDATA of the process decides the settings file.
    ScopedVariable appdata(L"APPDATA", L"C:\\Roaming \u00E9");
    EXPECT_EQ(settings_path(), fs::path(L"C:\\Roaming \u00E9\\Pulsewick\\settings.json"));
}

// ---- File times --------------------------------------------------------------------------------

TEST(PlatformWindowsTimes, ReadsTheLastWriteTime) {
    TempFolder tmp;
    write_text(tmp / "a.json", "{}");
    const std::uint64_t when = filetime_utc(2024, 3, 5, 9, 7, 59) + 1234567;
    set_last_write(tmp / "a.json", when);
    const auto file = platform::read_regular_file(tmp / "a.json");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->bytes, "{}");
    EXPECT_EQ(file->modified, when);
}

// Windows takes the local time zone from the system, never from TZ. The test script
// starts Wine in Central European time; elsewhere the exact hours cannot be known.
TEST(PlatformWindowsTimes, LocalTimeLabelInCentralEuropeanTime) {
    const std::uint64_t morning = filetime_utc(2024, 3, 5, 9, 7, 59);
    // Out of range in any zone.
    EXPECT_EQ(platform::local_time_label(platform::FILETIME_UNIX_EPOCH - 1), "");
    EXPECT_EQ(platform::local_time_label(0), "");
    EXPECT_EQ(platform::local_time_label(UINT64_MAX), "");

    TIME_ZONE_INFORMATION zone{};
    GetTimeZoneInformation(&zone);
    if (zone.Bias != -60 || zone.DaylightBias != -60)
        GTEST_SKIP() << "the system time zone is not Central European time (bias " << zone.Bias
                     << "); tools/test_windows.sh runs Wine with TZ=Europe/Berlin";
    const std::pair<std::uint64_t, std::string> cases[] = {
        {morning, "2024-03-05 10:07"},
        {morning + 9'999'999, "2024-03-05 10:07"},  // seconds dropped, never rounded
        {filetime_utc(2024, 7, 1, 22, 30, 0), "2024-07-02 00:30"},  // summer time
        {filetime_utc(2023, 12, 31, 23, 0, 0), "2024-01-01 00:00"},
        {platform::FILETIME_UNIX_EPOCH, "1970-01-01 01:00"},
    };
    for (const auto& [filetime, expected] : cases)
        EXPECT_EQ(platform::local_time_label(filetime), expected) << filetime;
    EXPECT_EQ(file_time_label(morning), "2024-03-05 10:07");
}

// ---- Reading files
// --------------------------------------------------------------------------------

TEST(PlatformWindowsFiles, ReadsRegularFilesOnly) {
    TempFolder tmp;
    fs::create_directory(tmp / "folder.json");
    write_text(tmp.path() / utf8_path("Caf\xC3\xA9.json"), "[]");
    EXPECT_FALSE(platform::read_regular_file(tmp / "folder.json"));
    EXPECT_FALSE(platform::read_regular_file(tmp / "missing.json"));
    EXPECT_FALSE(platform::read_regular_file("NUL"));  // a device, not a disk file
    ASSERT_TRUE(platform::read_regular_file(tmp.path() / utf8_path("Caf\xC3\xA9.json")));
    // A file another program holds open for writing can still be read.
    HANDLE writer =
        CreateFileW((tmp / "open.json").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(writer, "{}", 2, &written, nullptr);
    const auto file = platform::read_regular_file(tmp / "open.json");
    CloseHandle(writer);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->bytes, "{}");
}

// ---- Atomic writes
// ---------------------------------------------------------------------------------

TEST(PlatformWindowsWrite, ReplaceWithMoveFileEx) {
    TempFolder tmp;
    const fs::path path = tmp / "song.json";
    write_text(path, "old content that is longer");
    ASSERT_EQ(platform::write_file_atomically(path, "new", WriteMode::Replace), 0);
    EXPECT_EQ(read_text(path), "new");
    ASSERT_EQ(platform::write_file_atomically(tmp / "fresh.json", "x", WriteMode::Replace), 0);
    EXPECT_EQ(read_text(tmp / "fresh.json"), "x");
    const std::string big(3'000'000, 'b');
    ASSERT_EQ(platform::write_file_atomically(path, big, WriteMode::Replace), 0);
    EXPECT_EQ(read_text(path), big);
    // No temporary file stays behind.
    EXPECT_EQ(names_in(tmp.path()), (std::vector<std::string>{"fresh.json", "song.json"}));
}

TEST(PlatformWindowsWrite, CreateNewNeverOverwrites) {
    TempFolder tmp;
    const fs::path path = tmp / "song.json";
    write_text(path, "someone else's file");
    EXPECT_EQ(platform::file_exists_error(), ERROR_FILE_EXISTS);
    EXPECT_EQ(platform::write_file_atomically(path, "mine", WriteMode::CreateNew),
              ERROR_FILE_EXISTS);
    EXPECT_EQ(read_text(path), "someone else's file");
    // Names differ in case only: the same file to Windows.
    EXPECT_EQ(platform::write_file_atomically(tmp / "SONG.JSON", "mine", WriteMode::CreateNew),
              ERROR_FILE_EXISTS);
    EXPECT_EQ(read_text(path), "someone else's file");
    ASSERT_EQ(platform::write_file_atomically(tmp.path() / utf8_path("N\xC3\xA9w.json"), "mine",
                                              WriteMode::CreateNew),
              0);
    EXPECT_EQ(read_text(tmp.path() / utf8_path("N\xC3\xA9w.json")), "mine");
    EXPECT_EQ(names_in(tmp.path()), (std::vector<std::string>{"N\xC3\xA9w.json", "song.json"}));
}

TEST(PlatformWindowsFiles, RenameWithoutReplacing) {
    TempFolder tmp;
    write_text(tmp / "a.json", "mine");
    write_text(tmp / "b.json", "someone else's file");
    EXPECT_EQ(platform::rename_without_replacing(tmp / "a.json", tmp / "b.json"),
              ERROR_FILE_EXISTS);
    EXPECT_EQ(platform::rename_without_replacing(tmp / "a.json", tmp / "B.JSON"),
              ERROR_FILE_EXISTS);
    EXPECT_EQ(read_text(tmp / "a.json"), "mine");
    EXPECT_EQ(read_text(tmp / "b.json"), "someone else's file");
    ASSERT_EQ(platform::rename_without_replacing(tmp / "a.json", tmp / "c.json"), 0);
    EXPECT_EQ(read_text(tmp / "c.json"), "mine");
    EXPECT_EQ(platform::rename_without_replacing(tmp / "a.json", tmp / "d.json"),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(names_in(tmp.path()), (std::vector<std::string>{"b.json", "c.json"}));
}

// A song the user made read-only is refused, not replaced. Windows' MoveFileEx would
// refuse too, Wine's replaces the file: the platform layer checks the attribute itself.
TEST(PlatformWindowsWrite, ReadOnlySongIsRefused) {
    TempFolder tmp;
    const fs::path path = tmp / "song.json";
    write_text(path, "the protected song");
    set_read_only(path, true);
    EXPECT_EQ(platform::write_file_atomically(path, "new", WriteMode::Replace),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(read_text(path), "the protected song");
    EXPECT_EQ(names_in(tmp.path()), std::vector<std::string>{"song.json"});
    set_read_only(path, false);
}

// A file another program holds open without sharing delete cannot be replaced;
// the old content stays and the temporary file goes.
TEST(PlatformWindowsWrite, FileHeldOpenIsNotReplaced) {
    TempFolder tmp;
    const fs::path path = tmp / "song.json";
    write_text(path, "the old song");
    HANDLE holder = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const int error = platform::write_file_atomically(path, "new", WriteMode::Replace);
    CloseHandle(holder);
    EXPECT_TRUE(error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) << error;
    EXPECT_EQ(read_text(path), "the old song");
    EXPECT_EQ(names_in(tmp.path()), std::vector<std::string>{"song.json"});
}

TEST(PlatformWindowsWrite, FailsOnAFolderOrAMissingFolder) {
    TempFolder tmp;
    fs::create_directory(tmp / "folder.json");
    EXPECT_EQ(platform::write_file_atomically(tmp / "folder.json", "x", WriteMode::Replace),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(platform::write_file_atomically(tmp / "folder.json", "x", WriteMode::CreateNew),
              ERROR_FILE_EXISTS);
    EXPECT_EQ(platform::write_file_atomically(tmp / "no/such.json", "x", WriteMode::Replace),
              ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(names_in(tmp.path()), std::vector<std::string>{"folder.json"});
}

TEST(PlatformWindowsFiles, RemoveFile) {
    TempFolder tmp;
    write_text(tmp / "a.json", "x");
    EXPECT_EQ(platform::remove_file(tmp / "a.json"), 0);
    EXPECT_FALSE(fs::exists(tmp / "a.json"));
    EXPECT_EQ(platform::remove_file(tmp / "a.json"), ERROR_FILE_NOT_FOUND);
}

TEST(PlatformWindowsFiles, SaveAndDeleteThroughTheLibrary) {
    TempFolder tmp;
    const DataFolder data = data_folder_from_option(tmp / "data");
    Song song = new_song();
    song.name = "Caf\xC3\xA9";
    ASSERT_EQ(save_song(data, song), std::nullopt);
    const fs::path file = songs_folder(data) / utf8_path("Caf\xC3\xA9.json");
    EXPECT_EQ(song_from_json(read_text(file))->name, "Caf\xC3\xA9");

    set_read_only(file, true);
    song.tempo = 99;
    const auto refused = save_song(data, song);
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused,
              platform::display_path(file) + ": " + platform::os_error_text(ERROR_ACCESS_DENIED));
    set_read_only(file, false);

    EXPECT_EQ(delete_song_file(data, file), std::nullopt);  // --data: deleted for good
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(delete_song_file(data, file), platform::os_error_text(ERROR_FILE_NOT_FOUND));
}

// ---- Recycle Bin
// ------------------------------------------------------------------------------------

// Wine's shell keeps its Recycle Bin in the freedesktop Trash of the Unix home
// (XDG_DATA_HOME, which the test script points into its own folder).
TEST(PlatformWindowsRecycleBin, MovesTheFileToTheRecycleBin) {
    TempFolder tmp;
    const fs::path song = tmp.path() / utf8_path("My song \xC3\xA9.json");
    write_text(song, "content");
    EXPECT_EQ(platform::move_to_trash(song, environment_of({})), std::nullopt);
    EXPECT_FALSE(fs::exists(song));
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

// Windows' shell keeps undo information only for full paths: a relative path, or one
// written with forward slashes, must still go to the Recycle Bin, never be deleted for
// good. Wine's shell resolves such paths itself, so under Wine this passes either way.
TEST(PlatformWindowsRecycleBin, RelativeAndForwardSlashPathsAreRecycled) {
    TempFolder tmp;
    const auto xdg = platform::process_environment().get("XDG_DATA_HOME");
    const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version");
    write_text(tmp / "relative.json", "one");
    write_text(tmp / "slashes.json", "two");
    const fs::path old_cwd = fs::current_path();
    fs::current_path(tmp.path());
    const auto relative = platform::move_to_trash("relative.json", environment_of({}));
    fs::current_path(old_cwd);
    std::string slashed = platform::display_path(tmp / "slashes.json");
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    const auto forward = platform::move_to_trash(utf8_path(slashed), environment_of({}));
    EXPECT_EQ(relative, std::nullopt);
    EXPECT_EQ(forward, std::nullopt);
    EXPECT_TRUE(fs::is_empty(tmp.path()));
    if (!wine || !xdg) return;
    // Under Wine the Recycle Bin is the freedesktop Trash: the files must be there.
    const fs::path trash = fs::path("Z:") / utf8_path(*xdg) / "Trash" / "files";
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(trash)) {
        const std::string text = read_text(entry.path());
        if (text == "one" || text == "two") kept.push_back(text);
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"one", "two"})) << "deleted for good";
}

TEST(PlatformWindowsRecycleBin, FailureKeepsTheFileAndSaysSo) {
    TempFolder tmp;
    const auto message = platform::move_to_trash(tmp / "missing.json", environment_of({}));
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->starts_with("Windows did not move the file to the Recycle Bin (code "))
        << *message;
    EXPECT_TRUE(message->ends_with(")")) << *message;
    EXPECT_EQ(message->find("{}"), std::string::npos) << *message;
    EXPECT_NE(message->find("(code 2)"), std::string::npos)
        << "SHFileOperation's code for a missing file: " << *message;
}

// ---- Starting programs
// -------------------------------------------------------------------------------

TEST(PlatformWindowsPrograms, StartProgram) {
    EXPECT_EQ(platform::start_program({"cmd.exe", "/c", "exit 0"}), 0);
    EXPECT_EQ(platform::start_program({"pulsewick-no-such-program-here.exe", "x"}),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(platform::start_program({}), ERROR_INVALID_PARAMETER);
}

// The child half of the next test: started by start_program as this same test program,
// it writes the arguments it was given, one per line, to the file the parent names.
TEST(PlatformWindowsPrograms, ArgumentsChild) {
    const auto out = platform::process_environment().get("PULSEWICK_ARGUMENTS_OUT");
    if (!out) GTEST_SKIP() << "runs only as the child of ArgumentsArriveWhole";
    // The arguments as the program reads its own: the wide command line as UTF-8.
    const std::vector<std::string> args = platform::process_arguments(0, nullptr);
    std::string text;
    for (std::size_t i = 2; i < args.size(); ++i) text += args[i] + "\n";
    // Replace, not CreateNew: the file appears whole, never first empty.
    ASSERT_EQ(platform::write_file_atomically(utf8_path(*out), text, WriteMode::Replace), 0);
}

// Each argument arrives as one, whatever spaces, quotes and backslashes it holds (a
// folder with spaces reaches explorer.exe as one path), and a started program reads each
// back whole and in UTF-8.
TEST(PlatformWindowsPrograms, ArgumentsArriveWhole) {
    TempFolder tmp;
    const fs::path out = tmp / "arguments.txt";
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::vector<std::string> args = {
        "C:\\Users\\Zo\xC3\xAB\\Documents\\My songs",
        "C:\\trailing\\",
        "say \"hi\"",
        "back\\\"slash",
        "plain",
    };
    std::vector<std::string> argv = {platform::display_path(self),
                                     "--gtest_filter=PlatformWindowsPrograms.ArgumentsChild"};
    argv.insert(argv.end(), args.begin(), args.end());
    ScopedVariable target(L"PULSEWICK_ARGUMENTS_OUT", out.c_str());
    ASSERT_EQ(platform::start_program(argv), 0);
    // start_program does not wait: wait for the child's file, at most 60 s.
    for (int i = 0; i < 600 && !fs::exists(out); ++i) Sleep(100);
    std::string expected;
    for (const auto& arg : args) expected += arg + "\n";
    EXPECT_EQ(read_text(out), expected);
}

// ---- Fonts -------------------------------------------------------------------------------------

TEST(PlatformWindowsFonts, SegoeUiAndConsolasInTheFontsFolder) {
    using platform::FaceRole;
    struct Case {
        std::optional<std::string> windir;
        FaceRole role;
        const char* path;
        float y_offset;
    };
    const Case cases[] = {
        {std::nullopt, FaceRole::Regular, "C:\\Windows\\Fonts\\segoeui.ttf", 0.0f},
        {"D:\\WIN", FaceRole::Semibold, "D:\\WIN\\Fonts\\seguisb.ttf", 0.0f},
        {"D:\\WIN\\", FaceRole::Bold, "D:\\WIN\\Fonts\\segoeuib.ttf", 0.0f},
        {"E:/W", FaceRole::Black, "E:/W\\Fonts\\seguibl.ttf", 0.0f},
        {std::nullopt, FaceRole::Mono, "C:\\Windows\\Fonts\\consola.ttf", 0.14f},
        {"C:\\Windows", FaceRole::MonoBold, "C:\\Windows\\Fonts\\consolab.ttf", 0.14f},
    };
    for (const Case& c : cases) {
        const platform::Environment env{
            [&](const std::string& name) { return name == "WINDIR" ? c.windir : std::nullopt; }};
        const auto file = platform::system_font_file(c.role, env);
        ASSERT_TRUE(file) << c.path;
        EXPECT_EQ(file->path, c.path);
        EXPECT_EQ(file->face_index, 0);
        EXPECT_EQ(file->y_offset, c.y_offset) << c.path;
    }
    // The real fonts folder of this system holds the file (Wine ships no Segoe UI: only the
    // folder is checked).
    const auto real =
        platform::system_font_file(FaceRole::Regular, platform::process_environment());
    ASSERT_TRUE(real);
    EXPECT_TRUE(fs::is_directory(utf8_path(real->path).parent_path())) << real->path;
}

#endif  // _WIN32
