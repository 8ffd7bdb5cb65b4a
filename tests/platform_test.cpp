// The Linux platform layer; platform_windows_test.cpp tests the Windows one.
#include "platform/platform.h"

#include <gtest/gtest.h>

#ifdef _WIN32

// On Windows only this skipped test is built; everything after it needs Linux calls such as fork,
// mkfifo and setrlimit.
TEST(PlatformLinux, SkippedOnWindows) {
    GTEST_SKIP() << "Linux only: XDG folders, the freedesktop Trash, POSIX errors; "
                    "platform_windows_test covers Windows";
}

#else

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>

#include "test_folders.h"

namespace fs = std::filesystem;
using platform::WriteMode;

namespace {

// Returns the permission bits, with the setuid, setgid and sticky bits, and without the file type.
// A failed stat is reported, but the mode stays zeroed, so the result is 0.
mode_t mode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Gives the file names of a folder sorted, so that comparing them with a listed set does not
// depend on directory order. The tests use it to show that no temporary or reserved file is left
// behind.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// ---- Folders ------------------------------------------------------------------------

TEST(PlatformFolders, DocumentsFolderResolution) {
    TempFolder tmp;
    const std::string home = (tmp / "home").string();
    const std::string config = (tmp / "config").string();
    // This file holds a comment, another key, and an indented line with spaces around the equals
    // sign and escaped quotes. To find the documents entry, the parser must skip, trim and
    // unescape.
    write_text(tmp / "config/user-dirs.dirs",
               "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
               "  XDG_DOCUMENTS_DIR = \"$HOME/My \\\"Docs\\\"\"\n");
    write_text(tmp / "home/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/documents\"\n");
    // Both entries here must be rejected: one is relative, and one starts with $HOMEX, which is
    // not the $HOME prefix.
    write_text(tmp / "other/user-dirs.dirs",
               "XDG_DOCUMENTS_DIR=\"relative/docs\"\nXDG_DOCUMENTS_DIR=\"$HOMEX/docs\"\n");
    const std::string other = (tmp / "other").string();

    struct Case {
        std::map<std::string, std::string> env;
        fs::path expected;
    };
    // The cases show this order of precedence: an absolute XDG_DOCUMENTS_DIR, then the user-dirs
    // file, then USERPROFILE/Documents, then $HOME/Documents, then ./Documents. A relative
    // XDG_DOCUMENTS_DIR is passed over, and an empty HOME counts as unset.
    const Case cases[] = {
        {{{"XDG_DOCUMENTS_DIR", "/data/docs"}, {"HOME", home}}, "/data/docs"},
        // user-dirs.dirs of XDG_CONFIG_HOME, $HOME expanded, escapes undone.
        {{{"XDG_CONFIG_HOME", config}, {"HOME", home}}, home + "/My \"Docs\""},
        {{{"XDG_DOCUMENTS_DIR", "docs"}, {"XDG_CONFIG_HOME", config}, {"HOME", home}},
         home + "/My \"Docs\""},
        // Without XDG_CONFIG_HOME (or with a relative one) the file under $HOME/.config.
        {{{"HOME", home}}, "/srv/documents"},
        {{{"XDG_CONFIG_HOME", "config"}, {"HOME", home}}, "/srv/documents"},
        // Lines that are not absolute and not under $HOME are ignored.
        {{{"XDG_CONFIG_HOME", other}, {"HOME", home}, {"USERPROFILE", "/profile"}},
         "/profile/Documents"},
        {{{"XDG_CONFIG_HOME", other}, {"HOME", home}}, home + "/Documents"},
        {{{"XDG_CONFIG_HOME", other}}, "./Documents"},
        {{}, "./Documents"},
        {{{"HOME", ""}}, "./Documents"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::documents_folder(environment_of(c.env)), c.expected)
            << "case expecting " << c.expected;
    }
}

TEST(PlatformFolders, AppDataFolderResolution) {
    struct Case {
        std::map<std::string, std::string> env;
        fs::path expected;
    };
    // APPDATA wins whenever it is set, even to an empty string, which yields an empty path.
    // Without it the order is an absolute XDG_CONFIG_HOME, then $HOME/.config, then the current
    // folder.
    const Case cases[] = {
        {{{"APPDATA", "/win/appdata"}, {"XDG_CONFIG_HOME", "/xdg"}, {"HOME", "/home/u"}},
         "/win/appdata"},
        {{{"APPDATA", ""}, {"HOME", "/home/u"}}, ""},
        {{{"XDG_CONFIG_HOME", "/xdg"}, {"HOME", "/home/u"}}, "/xdg"},
        {{{"XDG_CONFIG_HOME", "xdg"}, {"HOME", "/home/u"}}, "/home/u/.config"},
        {{{"HOME", "/home/u"}}, "/home/u/.config"},
        {{{"XDG_CONFIG_HOME", "xdg"}}, "."},
        {{}, "."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::app_data_folder(environment_of(c.env)), c.expected)
            << "case expecting " << c.expected;
    }
}

// ---- Texts -----------------------------------------------------------------------------

TEST(PlatformTexts, WindowsTextsHaveLinuxForms) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Documents\\Pulsewick", "Documents/Pulsewick"},
        {"Windows Recycle Bin", "Trash"},
        {"Windows Explorer shows {}.", "The file manager shows {}."},
        {"Windows default: {}", "System default: {}"},
        {"for Windows.", "for Linux."},
        {"%APPDATA%", "~/.config"},
        {"Some other text", "Some other text"},
    };
    // Known Windows wordings map to Linux ones, and a text that is not in the table comes back
    // unchanged.
    for (const auto& [windows, linux] : cases) EXPECT_EQ(platform::platform_text(windows), linux);
}

TEST(PlatformTexts, OsErrorText) {
    // The message text is followed by the error number in parentheses.
    EXPECT_EQ(platform::os_error_text(2), "No such file or directory (os error 2)");
    EXPECT_EQ(platform::os_error_text(13), "Permission denied (os error 13)");
}

TEST(PlatformTexts, DisplayPathReplacesInvalidUtf8) {
    // Well-formed multi-byte sequences pass through unchanged, and each ill-formed part becomes
    // the three-byte replacement character.
    EXPECT_EQ(platform::display_path("/a/S\xC3\xA9n\xE2\x82\xAC.json"),
              "/a/S\xC3\xA9n\xE2\x82\xAC.json");
    // One replacement character per maximal ill-formed part.
    EXPECT_EQ(platform::display_path("/a/x\xFFy"), "/a/x\xEF\xBF\xBDy");
    // A lead byte followed by only one of its two continuation bytes is a single ill-formed part,
    // so it gets one replacement.
    EXPECT_EQ(platform::display_path("/a/x\xE2\x82y"), "/a/x\xEF\xBF\xBDy");
    // The first byte can never begin a sequence, and the stray continuation byte after it is a
    // part of its own, so there are two replacements.
    EXPECT_EQ(platform::display_path("/a/\xC0\xAF"), "/a/\xEF\xBF\xBD\xEF\xBF\xBD");
    // The second byte is outside the range this lead byte allows, so all three bytes are separate
    // parts and get three replacements.
    EXPECT_EQ(platform::display_path("/a/\xED\xA0\x80"), "/a/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    // A four-byte sequence cut short after three bytes is one part and gets one replacement.
    EXPECT_EQ(platform::display_path("/a/\xF0\x9F\x8E"), "/a/\xEF\xBF\xBD");
}

// ---- File times ------------------------------------------------------------------------

TEST(PlatformTimes, LocalTimeLabel) {
    struct Case {
        const char* tz;
        std::uint64_t filetime;
        std::string expected;
    };
    // File times count 100-nanosecond ticks, so adding 9,999,999 ticks adds just under one second.
    const std::uint64_t morning = filetime_utc(2024, 3, 5, 9, 7, 59);
    // 09:07 UTC is 10:07 in central European winter time. 22:30 UTC in July is 00:30 the next day
    // in summer time. Five hours west turns New Year 03:00 into the previous evening. Times before
    // the Unix epoch, zero and the largest value all give an empty label.
    const Case cases[] = {
        {"UTC0", morning, "2024-03-05 09:07"},  // seconds dropped, never rounded
        {"UTC0", morning + 9'999'999, "2024-03-05 09:07"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", morning, "2024-03-05 10:07"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", filetime_utc(2024, 7, 1, 22, 30, 0), "2024-07-02 00:30"},
        {"EST5", filetime_utc(2024, 1, 1, 3, 0, 0), "2023-12-31 22:00"},
        {"UTC0", platform::FILETIME_UNIX_EPOCH, "1970-01-01 00:00"},
        {"UTC0", platform::FILETIME_UNIX_EPOCH - 1, ""},
        {"UTC0", 0, ""},
        {"UTC0", UINT64_MAX, ""},
    };
    for (const Case& c : cases) {
        // Each case runs under its own time zone, set only for this iteration.
        ScopedTimeZone zone(c.tz);
        EXPECT_EQ(platform::local_time_label(c.filetime), c.expected) << c.tz << " " << c.filetime;
    }
}

// ---- Reading files ----------------------------------------------------------------------

TEST(PlatformFiles, ReadsRegularFileWithItsModificationTime) {
    TempFolder tmp;
    write_text(tmp / "a.json", "{\"x\": 1}");
    // UTIME_OMIT leaves the access time alone. The modification time is set to 1709629679 s and
    // 123456789 ns, the same instant as the expected 09:07:59 UTC.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1709629679, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (tmp / "a.json").c_str(), times, 0), 0);
    auto file = platform::read_regular_file(tmp / "a.json");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->bytes, "{\"x\": 1}");
    // 123456789 ns is 1234567 ticks of 100 ns; the remaining 89 ns are dropped.
    EXPECT_EQ(file->modified, filetime_utc(2024, 3, 5, 9, 7, 59) + 1234567);

    // A time one day before the Unix epoch must read as the epoch less 86400 seconds of ticks, not
    // be clamped or rejected.
    const struct timespec old_times[2] = {{0, UTIME_OMIT}, {-86400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (tmp / "a.json").c_str(), old_times, 0), 0);
    EXPECT_EQ(platform::read_regular_file(tmp / "a.json")->modified,
              platform::FILETIME_UNIX_EPOCH - 86400ULL * 10'000'000);
}

TEST(PlatformFiles, SkipsEverythingButRegularFiles) {
    TempFolder tmp;
    // The FIFO and the folder both have .json names, which shows that the file type decides, not
    // the name.
    ASSERT_EQ(::mkfifo((tmp / "fifo.json").c_str(), 0600), 0);
    fs::create_directory(tmp / "folder.json");
    // A FIFO without a writer would block a plain open or read forever.
    EXPECT_FALSE(platform::read_regular_file(tmp / "fifo.json"));
    EXPECT_FALSE(platform::read_regular_file(tmp / "folder.json"));
    EXPECT_FALSE(platform::read_regular_file(tmp / "missing.json"));
    // A character device is not a regular file either, so it is not read.
    EXPECT_FALSE(platform::read_regular_file("/dev/null"));
    // A link to a regular file is read.
    write_text(tmp / "real.json", "[]");
    fs::create_symlink(tmp / "real.json", tmp / "link.json");
    ASSERT_TRUE(platform::read_regular_file(tmp / "link.json"));
    EXPECT_EQ(platform::read_regular_file(tmp / "link.json")->bytes, "[]");
}

TEST(PlatformFiles, FileAboveTheLimitIsNotRead) {
    TempFolder tmp;
    write_text(tmp / "a.json", std::string(100, 'x'));
    // The limit is inclusive: a 100-byte file fails at a limit of 99 and is read whole at 100.
    EXPECT_FALSE(platform::read_regular_file(tmp / "a.json", 99));
    ASSERT_TRUE(platform::read_regular_file(tmp / "a.json", 100));
    EXPECT_EQ(platform::read_regular_file(tmp / "a.json", 100)->bytes.size(), 100u);
    // A file larger than the buffer of one read, exactly at the limit.
    write_text(tmp / "b.json", std::string(200000, 'y'));
    EXPECT_FALSE(platform::read_regular_file(tmp / "b.json", 199999));
    EXPECT_EQ(platform::read_regular_file(tmp / "b.json", 200000)->bytes.size(), 200000u);
}

// ---- Atomic writes -----------------------------------------------------------------------

TEST(PlatformWrite, ReplacesContentAndKeepsTheFileMode) {
    TempFolder tmp;
    const fs::path path = tmp / "song.json";
    // The old content is longer than the new, so a result of exactly "new" shows that no tail of
    // the old file survives.
    write_text(path, "old content that is longer");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(platform::write_file_atomically(path, "new", WriteMode::Replace), 0);
    EXPECT_EQ(read_text(path), "new");
    // The replacement keeps the old file's mode instead of taking a fresh default.
    EXPECT_EQ(mode_of(path), 0640u);
    EXPECT_EQ(names_in(tmp.path()), std::vector<std::string>{"song.json"});  // no temporary left

    // Replace also creates a file that did not exist before.
    ASSERT_EQ(platform::write_file_atomically(tmp / "fresh.json", "x", WriteMode::Replace), 0);
    EXPECT_EQ(read_text(tmp / "fresh.json"), "x");
}

TEST(PlatformWrite, CreateNewNeverOverwrites) {
    TempFolder tmp;
    const fs::path path = tmp / "song.json";
    write_text(path, "someone else's file");
    EXPECT_EQ(platform::write_file_atomically(path, "mine", WriteMode::CreateNew),
              platform::file_exists_error());
    EXPECT_EQ(read_text(path), "someone else's file");
    // A dangling link counts as an existing name: CreateNew refuses it and never creates the
    // link's target.
    fs::create_symlink(tmp / "nowhere.json", tmp / "dangling.json");
    EXPECT_EQ(platform::write_file_atomically(tmp / "dangling.json", "mine", WriteMode::CreateNew),
              platform::file_exists_error());
    EXPECT_FALSE(fs::exists(tmp / "nowhere.json"));
    ASSERT_EQ(platform::write_file_atomically(tmp / "new.json", "mine", WriteMode::CreateNew), 0);
    EXPECT_EQ(read_text(tmp / "new.json"), "mine");
    EXPECT_EQ(names_in(tmp.path()),
              (std::vector<std::string>{"dangling.json", "new.json", "song.json"}));
}

TEST(PlatformWrite, WritesThroughALink) {
    TempFolder tmp;
    write_text(tmp / "elsewhere/real.json", "old");
    fs::create_directory(tmp / "songs");
    fs::create_symlink(tmp / "elsewhere/real.json", tmp / "songs/link.json");
    ASSERT_EQ(platform::write_file_atomically(tmp / "songs/link.json", "new", WriteMode::Replace),
              0);
    // The link itself stays a link; only the file it points to gets the new content.
    EXPECT_TRUE(fs::is_symlink(tmp / "songs/link.json"));
    EXPECT_EQ(read_text(tmp / "elsewhere/real.json"), "new");
}

// A full disk mid-write: the file size limit makes write() fail with EFBIG.
TEST(PlatformWrite, FailedWriteLeavesTheOldFile) {
    TempFolder tmp;
    const fs::path path = tmp / "song.json";
    write_text(path, "the old song");
    struct rlimit old_limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the test
    // process.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    // 4096 bytes is far below the 100000 being written, so both writes hit the limit partway
    // through.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string big(100000, 'x');
    const int replace_error = platform::write_file_atomically(path, big, WriteMode::Replace);
    const int create_error =
        platform::write_file_atomically(tmp / "new.json", big, WriteMode::CreateNew);
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(replace_error, EFBIG);
    EXPECT_EQ(create_error, EFBIG);
    EXPECT_EQ(read_text(path), "the old song");
    // Neither the temporary file nor the reserved new name stays behind.
    EXPECT_EQ(names_in(tmp.path()), std::vector<std::string>{"song.json"});
}

// A file the user made read-only is never replaced, though the rename that
// replaces it needs only the folder's permission. Root may write anything, so
// the write runs in a child process as an ordinary user.
TEST(PlatformWrite, ReadOnlyFileIsNotReplaced) {
    TempFolder tmp;
    // The folder is opened to every user, so the unprivileged child could make its temporary file
    // and rename it. Only the read-only mode of the file stands in the way.
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0777), 0);
    const fs::path path = tmp / "song.json";
    write_text(path, "the protected song");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // When run as root, the child first drops to a non-root group and then a non-root user.
        // The group goes first because a non-root process can no longer change its group. Exit
        // code 100 marks a failed drop and 101 a wrong result.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
        const int replace = platform::write_file_atomically(path, "new", WriteMode::Replace);
        ::_exit(replace == EACCES ? 0 : 101);
    }
    int status = 0;
    // The child's result arrives only as its exit status. It uses _exit so the forked copy runs no
    // exit handlers and flushes no buffered output of the test process.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_text(path), "the protected song");
    EXPECT_EQ(names_in(tmp.path()), std::vector<std::string>{"song.json"});
}

// A writable file in a folder that refuses new files: only the settings' mode
// writes it in place. Root ignores folder permissions, so the writes run in a
// child process as an ordinary user, for whom the temporary file cannot be made.
TEST(PlatformWrite, InPlaceOnlyWhenTheFolderRefusesTheTemporaryFile) {
    TempFolder tmp;
    // The outer folder stays traversable, so the unprivileged child can reach the locked folder
    // inside it.
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
    const fs::path folder = tmp / "locked";
    write_text(folder / "settings.json", "the old settings, longer than the new");
    write_text(folder / "protected.json", "protected");
    ASSERT_EQ(::chmod((folder / "settings.json").c_str(), 0666), 0);
    ASSERT_EQ(::chmod((folder / "protected.json").c_str(), 0444), 0);
    // With mode 0555 the child can read and enter the folder but not add entries, so no temporary
    // file can be made there.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
        const fs::path path = folder / "settings.json";
        // A song file keeps the all-or-nothing write: it fails and stays whole.
        if (platform::write_file_atomically(path, "new", WriteMode::Replace) != EACCES)
            ::_exit(101);
        // In the settings mode, when no temporary file can be made, the write falls back to
        // writing the existing file in place.
        if (platform::write_file_atomically(path, "new", WriteMode::ReplaceInPlaceIfNeeded) != 0)
            ::_exit(102);
        // Neither a read-only file nor a missing one can be written.
        if (platform::write_file_atomically(folder / "protected.json", "new",
                                            WriteMode::ReplaceInPlaceIfNeeded) != EACCES)
            ::_exit(103);
        // In-place writing never creates a file, so a missing file also fails with EACCES.
        if (platform::write_file_atomically(folder / "missing.json", "new",
                                            WriteMode::ReplaceInPlaceIfNeeded) != EACCES)
            ::_exit(104);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Write permission is given back before the assertions, so the folder can be cleaned up even
    // if one of them stops the test.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The old content was longer, so the in-place write must also truncate the file.
    EXPECT_EQ(read_text(folder / "settings.json"), "new");  // cut to the new length
    EXPECT_EQ(read_text(folder / "protected.json"), "protected");
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"protected.json", "settings.json"}));
}

TEST(PlatformWrite, FailsOnAFolderOrAMissingFolder) {
    TempFolder tmp;
    fs::create_directory(tmp / "folder.json");
    // A folder at the name fails with EISDIR, and a missing parent folder fails with ENOENT. The
    // listing afterwards shows that neither attempt left a file.
    EXPECT_EQ(platform::write_file_atomically(tmp / "folder.json", "x", WriteMode::Replace),
              EISDIR);
    EXPECT_EQ(platform::write_file_atomically(tmp / "no/such.json", "x", WriteMode::Replace),
              ENOENT);
    EXPECT_EQ(names_in(tmp.path()), std::vector<std::string>{"folder.json"});
}

TEST(PlatformFiles, RemoveFile) {
    TempFolder tmp;
    write_text(tmp / "a.json", "x");
    EXPECT_EQ(platform::remove_file(tmp / "a.json"), 0);
    EXPECT_FALSE(fs::exists(tmp / "a.json"));
    // Removing the file a second time reports ENOENT rather than success.
    EXPECT_EQ(platform::remove_file(tmp / "a.json"), ENOENT);
}

TEST(PlatformFiles, RenameWithoutReplacing) {
    TempFolder tmp;
    write_text(tmp / "a.json", "mine");
    write_text(tmp / "b.json", "someone else's file");
    fs::create_symlink(tmp / "nowhere.json", tmp / "dangling.json");
    // An existing file and a dangling link both block the rename with the file-exists error, and
    // neither the source nor the target changes.
    EXPECT_EQ(platform::rename_without_replacing(tmp / "a.json", tmp / "b.json"),
              platform::file_exists_error());
    EXPECT_EQ(platform::rename_without_replacing(tmp / "a.json", tmp / "dangling.json"),
              platform::file_exists_error());
    EXPECT_EQ(read_text(tmp / "a.json"), "mine");
    EXPECT_EQ(read_text(tmp / "b.json"), "someone else's file");
    EXPECT_FALSE(fs::exists(tmp / "nowhere.json"));
    ASSERT_EQ(platform::rename_without_replacing(tmp / "a.json", tmp / "c.json"), 0);
    EXPECT_EQ(read_text(tmp / "c.json"), "mine");
    // A missing source reports ENOENT.
    EXPECT_EQ(platform::rename_without_replacing(tmp / "a.json", tmp / "d.json"), ENOENT);
    EXPECT_EQ(names_in(tmp.path()),
              (std::vector<std::string>{"b.json", "c.json", "dangling.json"}));
}

// Where the file system has no rename that never replaces (the seam stands in for
// the NFS client), rename_without_replacing says so and touches nothing. A new file
// is still created only where nothing is, by a hard link to its temporary file, which
// then goes: a file that appears at the name just before never gets replaced.
TEST(PlatformFiles, WithoutExclusiveRename) {
    TempFolder tmp;
    write_text(tmp / "a.json", "mine");
    int changes = 0;
    const fs::path appearing = tmp / "d.json";
    // The seam's first field turns the exclusive rename off. Its callback runs before each change
    // the write makes, and here it counts those changes.
    platform::FileTestSeam seam{true, [&] {
                                    // Someone else's file, just before this write claims the
                                    // name (its second change, after making the temporary file).
                                    if (++changes == 2)
                                        write_text(appearing, "someone else's file");
                                }};
    platform::set_file_test_seam(&seam);
    EXPECT_EQ(platform::rename_without_replacing(tmp / "a.json", tmp / "c.json"),
              platform::rename_unsupported_error());
    // No change was attempted: the unsupported rename fails before touching anything.
    EXPECT_EQ(changes, 0);
    // The callback makes another file appear at the name just before this write claims it. The
    // write reports that the file exists and leaves the other file whole.
    EXPECT_EQ(platform::write_file_atomically(appearing, "new", WriteMode::CreateNew),
              platform::file_exists_error());
    // Without the callback, an existing name is still refused and a free name is created.
    seam.before_change = {};
    EXPECT_EQ(platform::write_file_atomically(tmp / "a.json", "new", WriteMode::CreateNew),
              platform::file_exists_error());
    EXPECT_EQ(platform::write_file_atomically(tmp / "b.json", "new", WriteMode::CreateNew), 0);
    // The seam is taken down before the reads, so the tests that follow use the normal path.
    platform::set_file_test_seam(nullptr);
    EXPECT_EQ(read_text(tmp / "a.json"), "mine");
    EXPECT_EQ(read_text(tmp / "b.json"), "new");
    EXPECT_EQ(read_text(appearing), "someone else's file");
    // None of the three writes leaves a temporary file or a link behind.
    EXPECT_EQ(names_in(tmp.path()), (std::vector<std::string>{"a.json", "b.json", "d.json"}));
}

// ---- Trash ----------------------------------------------------------------------------------

class PlatformTrash : public ::testing::Test {
  protected:
    TempFolder tmp;
    // Every test here trashes into tmp/data/Trash, because the environment holds only
    // XDG_DATA_HOME.
    fs::path trash = tmp / "data/Trash";
    platform::Environment env = environment_of({{"XDG_DATA_HOME", (tmp / "data").string()}});
};

TEST_F(PlatformTrash, MovesTheFileAndWritesItsTrashInfo) {
    // The name holds a space, non-ASCII bytes, a plus sign and a percent sign, and the info path
    // must percent-encode all of them.
    const fs::path song = tmp / "songs/My song \xC3\xA9+%.json";
    write_text(song, "content");
    ASSERT_EQ(platform::move_to_trash(song, env), std::nullopt);
    EXPECT_FALSE(fs::exists(song));
    EXPECT_EQ(read_text(trash / "files/My song \xC3\xA9+%.json"), "content");
    // Both Trash folders are made private to the user.
    EXPECT_EQ(mode_of(trash / "files"), 0700u);
    EXPECT_EQ(mode_of(trash / "info"), 0700u);

    const std::string info = read_text(trash / "info/My song \xC3\xA9+%.json.trashinfo");
    // Slashes stay as they are. The space becomes %20, each non-ASCII byte its %XX form, '+'
    // becomes %2B and '%' becomes %25.
    const std::string encoded = tmp.path().string() + "/songs/My%20song%20%C3%A9%2B%25.json";
    // Three lines: the group header, the encoded path, a local date and time.
    const std::string head = "[Trash Info]\nPath=" + encoded + "\nDeletionDate=";
    ASSERT_EQ(info.substr(0, head.size()), head) << info;
    const std::string date = info.substr(head.size());
    // The date has twenty characters: YYYY-MM-DDTHH:MM:SS and the closing newline.
    ASSERT_EQ(date.size(), 20u) << info;
    for (std::size_t i = 0; i < 19; ++i) {
        // The '9' only marks a place where any digit is accepted.
        const char expected = i == 4 || i == 7     ? '-'
                              : i == 10            ? 'T'
                              : i == 13 || i == 16 ? ':'
                                                   : '9';
        if (expected == '9') {
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(date[i]))) << info;
        } else {
            EXPECT_EQ(date[i], expected) << info;
        }
    }
    EXPECT_EQ(date.back(), '\n');
}

TEST_F(PlatformTrash, DeletionDateIsLocalTime) {
    // This POSIX zone string is fourteen hours east of UTC, so a label written in UTC would show a
    // different hour.
    ScopedTimeZone zone("XYZ-14");  // far from UTC, so that the hour differs
    write_text(tmp / "a.json", "x");
    auto hour_now = [] {
        const std::time_t now = std::time(nullptr);
        struct tm local {};
        localtime_r(&now, &local);
        char text[32];
        std::strftime(text, sizeof text, "DeletionDate=%Y-%m-%dT%H:", &local);
        return std::string(text);
    };
    // The hour is read before and after the move, so the check still holds if the hour changes
    // during it.
    const std::string before = hour_now();
    ASSERT_EQ(platform::move_to_trash(tmp / "a.json", env), std::nullopt);
    const std::string after = hour_now();
    const std::string info = read_text(trash / "info/a.json.trashinfo");
    EXPECT_TRUE(info.find(before) != std::string::npos || info.find(after) != std::string::npos)
        << info;
}

TEST_F(PlatformTrash, NameCollisionsGetNewNames) {
    // Three moves of the same name give Beat.json, Beat.2.json and Beat.3.json.
    for (int i = 0; i < 3; ++i) {
        write_text(tmp / "songs/Beat.json", "take " + std::to_string(i));
        ASSERT_EQ(platform::move_to_trash(tmp / "songs/Beat.json", env), std::nullopt);
    }
    // A left-over file without its info is never replaced either.
    write_text(trash / "files/Beat.4.json", "left over");
    // Beat.4.json is already taken and has no info file. The fourth move therefore goes to
    // Beat.5.json, and no info for Beat.4 is written.
    write_text(tmp / "songs/Beat.json", "take 3");
    ASSERT_EQ(platform::move_to_trash(tmp / "songs/Beat.json", env), std::nullopt);

    EXPECT_EQ(read_text(trash / "files/Beat.json"), "take 0");
    EXPECT_EQ(read_text(trash / "files/Beat.2.json"), "take 1");
    EXPECT_EQ(read_text(trash / "files/Beat.3.json"), "take 2");
    EXPECT_EQ(read_text(trash / "files/Beat.4.json"), "left over");
    EXPECT_EQ(read_text(trash / "files/Beat.5.json"), "take 3");
    // In sorted order Beat.2 comes before Beat.json, because '2' sorts before 'j'.
    EXPECT_EQ(names_in(trash / "info"),
              (std::vector<std::string>{"Beat.2.json.trashinfo", "Beat.3.json.trashinfo",
                                        "Beat.5.json.trashinfo", "Beat.json.trashinfo"}));
}

TEST_F(PlatformTrash, UsesHomeWhenXdgDataHomeIsNotAbsolute) {
    write_text(tmp / "a.json", "x");
    auto home_env =
        environment_of({{"XDG_DATA_HOME", "relative"}, {"HOME", (tmp / "home").string()}});
    // A relative XDG_DATA_HOME is ignored in favour of $HOME/.local/share/Trash.
    ASSERT_EQ(platform::move_to_trash(tmp / "a.json", home_env), std::nullopt);
    EXPECT_TRUE(fs::exists(tmp / "home/.local/share/Trash/files/a.json"));
    EXPECT_TRUE(fs::exists(tmp / "home/.local/share/Trash/info/a.json.trashinfo"));
}

TEST_F(PlatformTrash, FailureKeepsTheFileAndLeavesNoInfo) {
    // A missing file gives the message prefix followed by the OS error text.
    EXPECT_EQ(platform::move_to_trash(tmp / "missing.json", env),
              "The file was not moved to the Trash: No such file or directory (os error 2)");

    // A Trash whose files/ is not a folder cannot take the file.
    write_text(trash / "files", "not a folder");
    write_text(tmp / "a.json", "keep me");
    auto message = platform::move_to_trash(tmp / "a.json", env);
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, "The file was not moved to the Trash: Not a directory (os error 20)");
    EXPECT_EQ(read_text(tmp / "a.json"), "keep me");

    // With no Trash location at all the file stays too.
    EXPECT_TRUE(platform::move_to_trash(tmp / "a.json", environment_of({})));
    EXPECT_EQ(read_text(tmp / "a.json"), "keep me");
}

// A file on another file system cannot be renamed into the home Trash; it must
// stay, never be deleted instead.
TEST_F(PlatformTrash, FileOnAnotherDeviceStays) {
    const fs::path shm = "/dev/shm";
    struct stat a {
    }, b{};
    // The test needs /dev/shm on a different device from the temporary folder; otherwise it is
    // skipped.
    if (::stat(shm.c_str(), &a) != 0 || ::stat(tmp.path().c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system to test with";
    std::string pattern = (shm / "pulsewick-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path other = pattern;
    write_text(other / "a.json", "keep me");
    auto message = platform::move_to_trash(other / "a.json", env);
    EXPECT_EQ(read_text(other / "a.json"), "keep me");
    // The scratch folder is removed before any assertion can end the test early.
    fs::remove_all(other);
    ASSERT_TRUE(message);
    // A rename across file systems fails with EXDEV, error 18. The file is kept rather than copied
    // and deleted, and no info file remains.
    EXPECT_NE(message->find("(os error 18)"), std::string::npos) << *message;
    EXPECT_TRUE(names_in(trash / "info").empty());
}

// ---- Starting programs -------------------------------------------------------------------------

TEST(PlatformPrograms, StartProgram) {
    // A bare program name is looked up, started, and returns 0. An unknown name gives ENOENT, and
    // an empty argument list gives EINVAL.
    EXPECT_EQ(platform::start_program({"true"}), 0);
    EXPECT_EQ(platform::start_program({"pulsewick-no-such-program-here", "x"}), ENOENT);
    EXPECT_EQ(platform::start_program({}), EINVAL);
}

// ---- Process and fonts -------------------------------------------------------------------------

TEST(PlatformProcess, ArgumentsAreArgvAsGiven) {
    char program[] = "pulsewick", option[] = "--data", folder[] = "caf\xC3\xA9 songs",
         broken[] = "\xFF\xFE";
    char* argv[] = {program, option, folder, broken, nullptr};
    // Arguments come back byte for byte, invalid UTF-8 included, unlike display_path, which
    // replaces it. An argc of 0 with a null argv gives an empty list.
    EXPECT_EQ(platform::process_arguments(4, argv),
              (std::vector<std::string>{"pulsewick", "--data", "caf\xC3\xA9 songs", "\xFF\xFE"}));
    EXPECT_TRUE(platform::process_arguments(0, nullptr).empty());
}

TEST(PlatformFonts, EveryRoleHasAFileOfThisSystem) {
    using platform::FaceRole;
    // The test uses the real environment, so it checks the fonts installed on the machine that
    // runs it.
    const platform::Environment env = platform::process_environment();
    for (const FaceRole role : {FaceRole::Regular, FaceRole::Semibold, FaceRole::Bold,
                                FaceRole::Black, FaceRole::Mono, FaceRole::MonoBold}) {
        const auto file = platform::system_font_file(role, env);
        ASSERT_TRUE(file) << static_cast<int>(role);
        EXPECT_TRUE(fs::is_regular_file(file->path)) << file->path;
        EXPECT_GE(file->face_index, 0);
        EXPECT_EQ(file->y_offset, 0.0f);
    }
    // The mono roles find a face of their own.
    EXPECT_NE(platform::system_font_file(FaceRole::Mono, env)->path,
              platform::system_font_file(FaceRole::Regular, env)->path);
    // A role value outside the six listed gives no file.
    EXPECT_FALSE(platform::system_font_file(static_cast<FaceRole>(6), env));
}

#endif  // _WIN32
