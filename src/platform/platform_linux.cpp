// Linux (and other POSIX desktops): XDG folders, the freedesktop Trash,
// xdg-open. Built everywhere but Windows.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <system_error>
#include <thread>

#include "base/utf8.h"
#include "platform/platform.h"

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;

// The Linux forms of the user-visible texts that name Windows things. A "{}"
// stays a placeholder; in the Trash message it takes the system error text.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> LINUX_TEXTS = {{
    {"Documents\\Pulsewick", "Documents/Pulsewick"},
    {"Windows Recycle Bin", "Trash"},
    {"Windows Explorer shows {}.", "The file manager shows {}."},
    {"Windows Explorer did not start: {}", "The file manager did not start: {}"},
    {"Windows default: {}", "System default: {}"},
    {"for Windows.", "for Linux."},
    {"%APPDATA%", "~/.config"},
    {"Windows did not move the file to the Recycle Bin (code {})",
     "The file was not moved to the Trash: {}"},
}};

std::optional<std::string> non_empty(std::optional<std::string> value) {
    if (value && value->empty()) return std::nullopt;
    return value;
}

std::optional<fs::path> absolute_var(const Environment& env, const char* name) {
    auto value = env.get(name);
    if (value && !value->empty() && (*value)[0] == '/') return fs::path(*value);
    return std::nullopt;
}

// XDG_CONFIG_HOME when absolute, else $HOME/.config.
std::optional<fs::path> xdg_config_home(const Environment& env) {
    if (auto dir = absolute_var(env, "XDG_CONFIG_HOME")) return dir;
    if (auto home = non_empty(env.get("HOME"))) return fs::path(*home) / ".config";
    return std::nullopt;
}

int last_error() {
    return errno != 0 ? errno : EIO;
}

std::string fill(std::string_view pattern, std::string_view value) {
    std::string out(pattern);
    if (auto at = out.find("{}"); at != std::string::npos) out.replace(at, 2, value);
    return out;
}

// The value of XDG_DOCUMENTS_DIR in a user-dirs.dirs text: "$HOME/..." or an
// absolute path in double quotes, backslash escapes allowed. The last valid
// line wins, as with the usual readers of this file.
std::optional<fs::path> parse_user_dirs(std::string_view text,
                                        const std::optional<std::string>& home) {
    std::optional<fs::path> found;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        auto skip_blanks = [&line] {
            while (!line.empty() && (line[0] == ' ' || line[0] == '\t')) line.remove_prefix(1);
        };
        skip_blanks();
        constexpr std::string_view KEY = "XDG_DOCUMENTS_DIR";
        if (!line.starts_with(KEY)) continue;
        line.remove_prefix(KEY.size());
        skip_blanks();
        if (line.empty() || line[0] != '=') continue;
        line.remove_prefix(1);
        skip_blanks();
        if (line.empty() || line[0] != '"') continue;
        line.remove_prefix(1);
        std::string value;
        bool relative_to_home = false;
        if (line.starts_with("$HOME")) {
            line.remove_prefix(5);
            if (!line.empty() && line[0] != '/' && line[0] != '"') continue;
            relative_to_home = true;
        } else if (line.empty() || line[0] != '/') {
            continue;
        }
        bool closed = false;
        while (!line.empty()) {
            char c = line[0];
            line.remove_prefix(1);
            if (c == '"') {
                closed = true;
                break;
            }
            if (c == '\\' && !line.empty()) {
                c = line[0];
                line.remove_prefix(1);
            }
            value.push_back(c);
        }
        if (!closed) continue;
        if (relative_to_home) {
            if (!home) continue;
            value = *home + value;
        }
        found = fs::path(value);
    }
    return found;
}

// Percent-encodes a path for the Path line of a .trashinfo file.
std::string percent_encode(std::string_view bytes) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 15]);
        }
    }
    return out;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Creates the folder and every missing folder above it with mode 0700.
int make_private_folders(const fs::path& folder) {
    fs::path partial;
    for (const auto& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return last_error();
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return last_error();
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

std::uint64_t filetime_of(const struct timespec& t) {
    constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;
    constexpr std::int64_t EPOCH_SECONDS =
        static_cast<std::int64_t>(FILETIME_UNIX_EPOCH / TICKS_PER_SECOND);
    std::int64_t seconds = static_cast<std::int64_t>(t.tv_sec);
    if (seconds < -EPOCH_SECONDS) return 0;
    auto since_1601 = static_cast<std::uint64_t>(seconds + EPOCH_SECONDS);
    if (since_1601 > (UINT64_MAX - 9'999'999) / TICKS_PER_SECOND) return UINT64_MAX;
    return since_1601 * TICKS_PER_SECOND + static_cast<std::uint64_t>(t.tv_nsec / 100);
}

std::string local_timestamp(std::time_t when, const char* format) {
    struct tm local {};
    if (localtime_r(&when, &local) == nullptr) return {};
    char text[64];
    std::size_t n = std::strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}

}  // namespace

Environment process_environment() {
    return {[](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    }};
}

fs::path documents_folder(const Environment& env) {
    if (auto dir = absolute_var(env, "XDG_DOCUMENTS_DIR")) return *dir;
    auto home = non_empty(env.get("HOME"));
    if (auto config = xdg_config_home(env)) {
        if (auto file = read_regular_file(*config / "user-dirs.dirs")) {
            if (auto dir = parse_user_dirs(file->bytes, home)) return *dir;
        }
    }
    if (auto profile = env.get("USERPROFILE")) return fs::path(*profile) / "Documents";
    if (home) return fs::path(*home) / "Documents";
    return fs::path(".") / "Documents";
}

fs::path app_data_folder(const Environment& env) {
    if (auto appdata = env.get("APPDATA")) return fs::path(*appdata);
    if (auto config = xdg_config_home(env)) return *config;
    return fs::path(".");
}

std::string_view platform_text(std::string_view windows_text) {
    for (const auto& [windows, linux] : LINUX_TEXTS) {
        if (windows == windows_text) return linux;
    }
    return windows_text;
}

std::string os_error_text(int code) {
    return std::system_category().message(code) + " (os error " + std::to_string(code) + ")";
}

std::string display_path(const fs::path& path) {
    return sanitize_utf8(path.native());
}

std::string local_time_label(std::uint64_t filetime) {
    if (filetime < FILETIME_UNIX_EPOCH || filetime > static_cast<std::uint64_t>(INT64_MAX))
        return {};
    auto seconds = static_cast<std::time_t>((filetime - FILETIME_UNIX_EPOCH) / 10'000'000);
    struct tm local {};
    if (localtime_r(&seconds, &local) == nullptr) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
    return text;
}

namespace {

// Closes a file descriptor on every way out, an exception included.
struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(int f) : fd(f) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads an opened file whole into `bytes` (its old content goes) when it is a
// regular file within the limit; gives its last-write time.
std::optional<std::uint64_t> read_opened_file(const FileDescriptor& file, std::uint64_t max_bytes,
                                              std::string& bytes) {
    struct stat st {};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) > max_bytes)
        return std::nullopt;
    // Read straight into a buffer of the file's size and one byte more, which shows
    // a file that grew meanwhile; one that grew past the limit is refused too.
    const auto size = static_cast<std::size_t>(st.st_size);
    std::size_t got = 0;
    bytes.resize(size + 1);
    for (;;) {
        if (got == bytes.size())
            bytes.resize(
                static_cast<std::size_t>(std::min<std::uint64_t>(got + 65536, max_bytes) + 1));
        const std::size_t asked = bytes.size() - got;
        const ssize_t n = ::read(file.fd, bytes.data() + got, asked);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
        if (got > max_bytes) return std::nullopt;
        // All the bytes the file held when it was opened, and no more offered: done,
        // without one more read to meet the end.
        if (got == size && static_cast<std::size_t>(n) < asked) break;
    }
    bytes.resize(got);
    return filetime_of(st.st_mtim);
}

std::optional<RegularFile> read_opened_file(const FileDescriptor& file, std::uint64_t max_bytes) {
    RegularFile out;
    const auto modified = read_opened_file(file, max_bytes, out.bytes);
    if (!modified) return std::nullopt;
    out.modified = *modified;
    return out;
}

constexpr int READ_FLAGS = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Closes a folder listing on every way out, an exception included.
struct Listing {
    DIR* dir;
    explicit Listing(const fs::path& folder) : dir(::opendir(folder.c_str())) {}
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;
    ~Listing() {
        if (dir != nullptr) ::closedir(dir);
    }
};

}  // namespace

std::optional<RegularFile> read_regular_file(const fs::path& path, std::uint64_t max_bytes) {
    // Check the kind before opening: opening a FIFO or a device could block or
    // have side effects. O_NONBLOCK covers a swap between the check and the open.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    if (static_cast<std::uint64_t>(st.st_size) > max_bytes) return std::nullopt;
    const FileDescriptor file(::open(path.c_str(), READ_FLAGS));
    return read_opened_file(file, max_bytes);
}

std::optional<RegularFile> read_listed_file(const ListedFile& listed, std::uint64_t max_bytes) {
    if (listed.size > max_bytes) return std::nullopt;
    const FileDescriptor file(::open(listed.path.c_str(), READ_FLAGS));
    return read_opened_file(file, max_bytes);
}

std::vector<ListedFile> list_regular_files(const fs::path& folder,
                                           bool (*wanted)(std::string_view name)) {
    std::vector<ListedFile> files;
    const Listing listing(folder);
    if (listing.dir == nullptr) return files;
    // The status query goes through the open folder: no path to resolve each time.
    const int dir_fd = ::dirfd(listing.dir);
    while (const struct dirent* entry = ::readdir(listing.dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || !wanted(name)) continue;
        struct stat st {};
        if (::fstatat(dir_fd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        files.push_back(
            {folder / name, static_cast<std::uint64_t>(st.st_size), filetime_of(st.st_mtim)});
    }
    return files;
}

void read_regular_files(const fs::path& folder, bool (*wanted)(std::string_view name),
                        std::uint64_t max_bytes,
                        const std::function<void(const ListedFile&, std::string_view)>& take) {
    const Listing listing(folder);
    if (listing.dir == nullptr) return;
    const int dir_fd = ::dirfd(listing.dir);
    std::string bytes;
    while (const struct dirent* entry = ::readdir(listing.dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || !wanted(name)) continue;
        // A regular file by the listing is opened at once (O_NONBLOCK covers a swap
        // before the open, and the kind is checked again once it is open); a link,
        // or a folder that does not tell kinds, is looked at first.
        if (entry->d_type != DT_REG) {
            if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) continue;
            struct stat st {};
            if (::fstatat(dir_fd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode) ||
                static_cast<std::uint64_t>(st.st_size) > max_bytes)
                continue;
        }
        const FileDescriptor file(::openat(dir_fd, entry->d_name, READ_FLAGS));
        std::optional<std::uint64_t> modified;
        try {
            modified = read_opened_file(file, max_bytes, bytes);
        } catch (const std::bad_alloc&) {
            bytes = std::string();  // a file that does not fit leaves no buffer behind
        }
        if (!modified) continue;
        take({folder / name, bytes.size(), *modified}, bytes);
    }
}

void remove_stale_temporary_files(const fs::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::uint64_t now_ticks = filetime_of(now);
    const int dir_fd = ::dirfd(dir);
    while (const struct dirent* entry = ::readdir(dir)) {
        if (!is_temporary_file_name(entry->d_name)) continue;
        struct stat st {};
        if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        const std::uint64_t written = filetime_of(st.st_mtim);
        if (written < now_ticks && now_ticks - written > STALE_TEMPORARY_FILE_AGE)
            (void)::unlinkat(dir_fd, entry->d_name, 0);
    }
    ::closedir(dir);
}

int file_exists_error() {
    return EEXIST;
}

int rename_unsupported_error() {
    return EOPNOTSUPP;
}

namespace {

thread_local const FileTestSeam* test_seam = nullptr;

void before_change() {
    if (test_seam != nullptr && test_seam->before_change) test_seam->before_change();
}

// Gives a file that only this process names a second name that nothing holds,
// where the file system has no exclusive rename: a hard link claims the name as
// exclusively, and no other program acts on the first name, which then goes.
// Where there are no hard links either, a check and a rename.
int claim_name_by_link(const fs::path& own, const fs::path& to) {
    before_change();
    if (::link(own.c_str(), to.c_str()) == 0) {
        before_change();
        ::unlink(own.c_str());
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    before_change();
    return ::rename(own.c_str(), to.c_str()) == 0 ? 0 : last_error();
}

// Overwrites the file from its start, cuts it to the new length, then flushes it to
// disk. Writing before cutting keeps the old blocks, so a new text no longer than
// the old one cannot run out of disk space half way. Returns 0 or the error code.
int write_in_place(const fs::path& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return last_error();
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        error = last_error();
    } else if (!S_ISREG(st.st_mode)) {
        error = EINVAL;
    } else if (!write_all(fd, bytes) || ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 ||
               ::fsync(fd) != 0) {
        error = last_error();
    }
    if (::close(fd) != 0 && error == 0) error = last_error();
    return error;
}

}  // namespace

int write_file_atomically(const fs::path& requested, std::string_view bytes, WriteMode mode) {
    fs::path path = requested;
    struct stat old {};
    bool has_old = false;
    if (mode == WriteMode::CreateNew) {
        // Taken already (a dangling link too): fail before writing anything. The
        // rename at the end checks again, exclusively.
        if (::lstat(path.c_str(), &old) == 0) return EEXIST;
    } else if (::lstat(path.c_str(), &old) == 0) {
        if (S_ISLNK(old.st_mode)) {
            // Replace the file that the link names, not the link itself.
            if (char* real = ::realpath(path.c_str(), nullptr)) {
                path = real;
                std::free(real);
            }
        }
        has_old = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
        // The rename below needs only the folder's permission; a file the user
        // made read-only must refuse the write as a plain write would.
        if (has_old && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
            return last_error();
    }
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    static std::atomic<unsigned> counter = 0;
    fs::path temp;
    int fd = -1;
    int temp_error = EEXIST;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder / (".pulsewick-" + std::to_string(::getpid()) + "-" +
                         std::to_string(++counter) + ".tmp");
        before_change();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            temp_error = last_error();
            break;
        }
    }
    if (fd < 0) {
        // A writable file in a folder that is not writable: the rename cannot
        // work, but the file itself can still take the new content.
        if (mode == WriteMode::ReplaceInPlaceIfNeeded && has_old) {
            return write_in_place(path, bytes) == 0 ? 0 : temp_error;
        }
        return temp_error;
    }
    if (has_old) (void)::fchmod(fd, old.st_mode & 07777);

    int error = 0;
    if (!write_all(fd, bytes) || ::fsync(fd) != 0) error = last_error();
    if (::close(fd) != 0 && error == 0) error = last_error();
    if (error == 0) {
        if (mode == WriteMode::CreateNew) {
            error = rename_without_replacing(temp, path);
            if (error == EOPNOTSUPP) error = claim_name_by_link(temp, path);
        } else {
            before_change();
            if (::rename(temp.c_str(), path.c_str()) != 0) error = last_error();
        }
    }
    if (error != 0) {
        before_change();
        ::unlink(temp.c_str());
        return error;
    }
    // Make the rename itself durable; a failure here loses nothing already written.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return 0;
}

int remove_file(const fs::path& path) {
    before_change();
    return ::unlink(path.c_str()) == 0 ? 0 : last_error();
}

int rename_without_replacing(const fs::path& from, const fs::path& to) {
    if (test_seam != nullptr && test_seam->no_exclusive_rename) return EOPNOTSUPP;
    before_change();
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // A file system without the flag says so in one of these ways (for two files of
    // one folder, EINVAL has no other cause). No link and unlink in its place: between
    // the two, another program could put a file of its own at `from`, and the unlink
    // would remove that.
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) return EOPNOTSUPP;
    return last_error();
}

void set_file_test_seam(const FileTestSeam* seam) {
    test_seam = seam;
}

std::optional<std::string> move_to_trash(const fs::path& path, const Environment& env) {
    auto failed = [](int error) {
        return fill(platform_text("Windows did not move the file to the Recycle Bin (code {})"),
                    os_error_text(error));
    };
    fs::path trash;
    if (auto data = absolute_var(env, "XDG_DATA_HOME")) {
        trash = *data / "Trash";
    } else if (auto home = non_empty(env.get("HOME"))) {
        trash = fs::path(*home) / ".local" / "share" / "Trash";
    } else {
        return failed(ENOENT);
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return failed(last_error());
    std::error_code ec;
    fs::path original = fs::absolute(path, ec).lexically_normal();
    if (ec) return failed(ec.value());
    for (const char* sub : {"files", "info"}) {
        if (int error = make_private_folders(trash / sub)) return failed(error);
    }

    const std::string info_text =
        "[Trash Info]\nPath=" + percent_encode(original.native()) +
        "\nDeletionDate=" + local_timestamp(std::time(nullptr), "%Y-%m-%dT%H:%M:%S") + "\n";
    const fs::path name = path.filename();
    for (unsigned n = 1; n < 10000; ++n) {
        fs::path trash_name = name;
        if (n > 1) {
            trash_name = name.stem();
            trash_name += "." + std::to_string(n);
            trash_name += name.extension();
        }
        fs::path info = trash / "info" / trash_name;
        info += ".trashinfo";
        fs::path target = trash / "files" / trash_name;
        // The .trashinfo file is created exclusively: it claims the name.
        int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return failed(last_error());
        }
        bool written = write_all(fd, info_text);
        int error = written ? 0 : last_error();
        if (::close(fd) != 0 && error == 0) error = last_error();
        if (error != 0) {
            ::unlink(info.c_str());
            return failed(error);
        }
        // Never replace a file already in the Trash: a left-over of the same
        // name moves on to the next name.
        int moved = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
            moved = ::lstat(target.c_str(), &st) == 0 ? (errno = EEXIST, -1)
                                                      : ::rename(path.c_str(), target.c_str());
        }
        if (moved == 0) return std::nullopt;
        error = last_error();
        ::unlink(info.c_str());
        if (error != EEXIST) return failed(error);
    }
    return failed(EEXIST);
}

int start_program(const std::vector<std::string>& argv) {
    if (argv.empty()) return EINVAL;
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawnattr_t attr;
    if (int error = posix_spawnattr_init(&attr)) return error;
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    int error = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (error != 0) return error;
    // Reap the child without making the caller wait for it.
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

int open_in_file_manager(const fs::path& folder) {
    // An absolute path never starts with "-", so xdg-open cannot take it for an option.
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec);
    if (ec) return ec.value();
    return start_program({"xdg-open", absolute.native()});
}

// ---- Process and fonts -------------------------------------------------------------

std::vector<std::string> process_arguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc && argv; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    return args;
}

void attach_parent_console() {}

std::optional<FontFile> system_font_file(FaceRole role, const Environment&) {
    static constexpr const char* PATTERNS[FACE_ROLE_COUNT] = {
        "Inter:weight=regular:slant=roman",
        "Inter:weight=semibold:slant=roman",
        "Inter:weight=bold:slant=roman",
        "Inter:weight=black:slant=roman",
        "JetBrains Mono,DejaVu Sans Mono,monospace:weight=regular:slant=roman",
        "JetBrains Mono,DejaVu Sans Mono,monospace:weight=bold:slant=roman",
    };
    const auto index = static_cast<std::size_t>(role);
    if (index >= FACE_ROLE_COUNT || !FcInit()) return std::nullopt;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(PATTERNS[index]));
    if (!pattern) return std::nullopt;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::optional<FontFile> found;
    if (match) {
        FcChar8* file = nullptr;
        int face = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            if (FcPatternGetInteger(match, FC_INDEX, 0, &face) != FcResultMatch) face = 0;
            found = FontFile{reinterpret_cast<const char*>(file), face, 0.0f};
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace platform

// Fontconfig loses a few bytes while it parses its configuration files, once per
// process; the leak checker of sanitized builds is told to ignore that library.
#if defined(__SANITIZE_ADDRESS__)
#define PULSEWICK_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PULSEWICK_LEAK_CHECKED 1
#endif
#endif
#if defined(PULSEWICK_LEAK_CHECKED)
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

#endif  // !_WIN32
