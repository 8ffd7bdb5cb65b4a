// Windows: the Documents known folder, the Recycle Bin through the shell,
// FILETIME conversions and explorer.exe. Built only on Windows.
#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// clang-format off
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <system_error>

#include "platform/platform.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(std::wstring_view wide) {
    // Unpaired surrogates become U+FFFD.
    if (wide.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

// Quotes one argument by the rules that the C runtime uses to split a command line.
std::wstring quote_argument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

}  // namespace

Environment process_environment() {
    return {[](const std::string& name) -> std::optional<std::string> {
        std::wstring wide_name = widen(name);
        DWORD n = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
        if (n == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        std::wstring value(n, L'\0');
        n = GetEnvironmentVariableW(wide_name.c_str(), value.data(), n);
        value.resize(n);
        return narrow(value);
    }};
}

fs::path documents_folder(const Environment& env) {
    PWSTR known = nullptr;
    HRESULT result = SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &known);
    fs::path folder;
    if (result >= 0 && known != nullptr) folder = fs::path(known);
    if (known != nullptr) CoTaskMemFree(known);
    if (!folder.empty()) return folder;
    auto profile = env.get("USERPROFILE");
    return fs::path(widen(profile ? *profile : ".")) / "Documents";
}

fs::path app_data_folder(const Environment& env) {
    auto appdata = env.get("APPDATA");
    return fs::path(widen(appdata ? *appdata : "."));
}

std::string_view platform_text(std::string_view windows_text) {
    return windows_text;
}

std::string os_error_text(int code) {
    return std::system_category().message(code) + " (os error " + std::to_string(code) + ")";
}

std::string display_path(const fs::path& path) {
    return narrow(path.native());
}

std::string local_time_label(std::uint64_t filetime) {
    if (filetime < FILETIME_UNIX_EPOCH) return {};
    FILETIME ft{static_cast<DWORD>(filetime), static_cast<DWORD>(filetime >> 32)};
    SYSTEMTIME utc{}, local{};
    if (!FileTimeToSystemTime(&ft, &utc)) return {};
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", local.wYear, local.wMonth,
                  local.wDay, local.wHour, local.wMinute);
    return text;
}

namespace {

// Closes a handle on every way out, an exception included.
struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    explicit Handle(HANDLE handle) : h(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

std::uint64_t ticks_of(const FILETIME& t) {
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

}  // namespace

namespace {

// Reads a regular file whole into `bytes` (its old content goes) when it is no
// larger than `max_bytes`; gives its last-write time.
std::optional<std::uint64_t> read_file_into(const fs::path& path, std::uint64_t max_bytes,
                                            std::string& bytes) {
    const Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.h == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file.h) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::nullopt;
    const std::uint64_t size =
        (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > max_bytes) return std::nullopt;  // a larger file is not read at all
    // Read straight into a buffer of the file's size and one byte more, which shows a
    // file that grew meanwhile; one that grew past the limit is refused too.
    std::size_t got = 0;
    bytes.resize(static_cast<std::size_t>(size) + 1);
    for (;;) {
        if (got == bytes.size())
            bytes.resize(
                static_cast<std::size_t>(std::min<std::uint64_t>(got + 65536, max_bytes) + 1));
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1u << 30));
        DWORD n = 0;
        if (!ReadFile(file.h, bytes.data() + got, asked, &n, nullptr)) return std::nullopt;
        if (n == 0) break;
        got += n;
        if (got > max_bytes) return std::nullopt;
    }
    bytes.resize(got);
    return ticks_of(info.ftLastWriteTime);
}

}  // namespace

std::optional<RegularFile> read_regular_file(const fs::path& path, std::uint64_t max_bytes) {
    RegularFile out;
    const auto modified = read_file_into(path, max_bytes, out.bytes);
    if (!modified) return std::nullopt;
    out.modified = *modified;
    return out;
}

std::optional<RegularFile> read_listed_file(const ListedFile& file, std::uint64_t max_bytes) {
    if (file.size > max_bytes) return std::nullopt;
    return read_regular_file(file.path, max_bytes);
}

std::vector<ListedFile> list_regular_files(const fs::path& folder,
                                           bool (*wanted)(std::string_view name)) {
    std::vector<ListedFile> files;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) return files;
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L".." || !wanted(narrow(name))) continue;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        ListedFile file{
            folder / found.cFileName,
            (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow,
            ticks_of(found.ftLastWriteTime)};
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            // A link: the listing describes the link; what it names counts.
            WIN32_FILE_ATTRIBUTE_DATA target{};
            if (!GetFileAttributesExW(file.path.c_str(), GetFileExInfoStandard, &target) ||
                (target.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                continue;
            file.size =
                (static_cast<std::uint64_t>(target.nFileSizeHigh) << 32) | target.nFileSizeLow;
            file.modified = ticks_of(target.ftLastWriteTime);
        }
        files.push_back(std::move(file));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return files;
}

void read_regular_files(const fs::path& folder, bool (*wanted)(std::string_view name),
                        std::uint64_t max_bytes,
                        const std::function<void(const ListedFile&, std::string_view)>& take) {
    // The listing holds the sizes and times already: one open per file read.
    std::string bytes;
    for (const ListedFile& file : list_regular_files(folder, wanted)) {
        if (file.size > max_bytes) continue;
        try {
            if (!read_file_into(file.path, max_bytes, bytes)) continue;
        } catch (const std::bad_alloc&) {
            bytes = std::string();  // a file that does not fit leaves no buffer behind
            continue;
        }
        take(file, bytes);
    }
}

void remove_stale_temporary_files(const fs::path& folder) {
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileExW((folder / L".pulsewick-*.tmp").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return;
    FILETIME now_time{};
    GetSystemTimeAsFileTime(&now_time);
    const std::uint64_t now = ticks_of(now_time);
    do {
        // The pattern matches short names and looser forms too: check the exact form.
        if (!is_temporary_file_name(narrow(found.cFileName))) continue;
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
            0)
            continue;
        const std::uint64_t written = ticks_of(found.ftLastWriteTime);
        // A file still open for writing without sharing refuses to go: a save under way.
        if (written < now && now - written > STALE_TEMPORARY_FILE_AGE)
            DeleteFileW((folder / found.cFileName).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

int file_exists_error() {
    return ERROR_FILE_EXISTS;
}

int rename_unsupported_error() {
    return ERROR_NOT_SUPPORTED;
}

namespace {

thread_local const FileTestSeam* test_seam = nullptr;

void before_change() {
    if (test_seam != nullptr && test_seam->before_change) test_seam->before_change();
}

// Writes all the bytes to an open file, in pieces WriteFile takes. Returns 0 or the error
// code.
DWORD write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return GetLastError();
        bytes.remove_prefix(written);
    }
    return 0;
}

// Overwrites the file from its start, cuts it to the new length, then flushes it to
// disk. Returns 0 or the error code.
DWORD write_in_place(const fs::path& path, std::string_view bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    DWORD error = write_all(file, bytes);
    if (error == 0 && !SetEndOfFile(file)) error = GetLastError();
    if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
    CloseHandle(file);
    return error;
}

}  // namespace

int write_file_atomically(const fs::path& path, std::string_view bytes, WriteMode mode) {
    if (mode == WriteMode::Replace) {
        // A file the user made read-only refuses the write as a plain write would. Checked
        // here, before any temporary file, rather than left to the rename: not every
        // implementation of MoveFileEx refuses to replace a read-only file (Wine does not).
        DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            return ERROR_ACCESS_DENIED;
    }
    // Taken already: fail before writing anything. The move at the end, which never
    // replaces under this mode, checks again.
    if (mode == WriteMode::CreateNew && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return ERROR_FILE_EXISTS;
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = L".";
    static unsigned counter = 0;
    fs::path temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = folder / (L".pulsewick-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                         std::to_wstring(++counter) + L".tmp");
        before_change();
        file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD temp_error = GetLastError();
        // A writable file in a folder that is not writable: the rename cannot
        // work, but the file itself can still take the new content.
        if (mode == WriteMode::ReplaceInPlaceIfNeeded && write_in_place(path, bytes) == 0) return 0;
        return static_cast<int>(temp_error);
    }
    DWORD error = write_all(file, bytes);
    if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
    CloseHandle(file);
    // A new file appears whole or not at all: no empty file ever holds its name.
    const DWORD replace = mode == WriteMode::CreateNew ? 0 : MOVEFILE_REPLACE_EXISTING;
    if (error == 0) {
        before_change();
        if (!MoveFileExW(temp.c_str(), path.c_str(), replace | MOVEFILE_WRITE_THROUGH))
            error = GetLastError();
    }
    if (error == ERROR_ALREADY_EXISTS) error = ERROR_FILE_EXISTS;
    if (error != 0) {
        before_change();
        DeleteFileW(temp.c_str());
        return static_cast<int>(error);
    }
    return 0;
}

int remove_file(const fs::path& path) {
    before_change();
    return DeleteFileW(path.c_str()) ? 0 : static_cast<int>(GetLastError());
}

int rename_without_replacing(const fs::path& from, const fs::path& to) {
    if (test_seam != nullptr && test_seam->no_exclusive_rename) return ERROR_NOT_SUPPORTED;
    before_change();
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
    const DWORD error = GetLastError();
    return error == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : static_cast<int>(error);
}

void set_file_test_seam(const FileTestSeam* seam) {
    test_seam = seam;
}

std::optional<std::string> move_to_trash(const fs::path& path, const Environment&) {
    // The shell keeps undo information, and so recycles, only for a full path in
    // backslashes; for any other it deletes the file for good.
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    if (ec) full = path;
    std::wstring from = full.make_preferred().native();
    from.append(2, L'\0');  // a list of one path, ended by two NULs
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOERRORUI;  // 0x0454
    int code = SHFileOperationW(&op);
    if (code == 0 && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    std::string message(
        platform_text("Windows did not move the file to the Recycle Bin (code {})"));
    message.replace(message.find("{}"), 2, std::to_string(code));
    return message;
}

int start_program(const std::vector<std::string>& argv) {
    if (argv.empty()) return ERROR_INVALID_PARAMETER;
    std::wstring command_line;
    for (const auto& arg : argv) {
        if (!command_line.empty()) command_line.push_back(L' ');
        command_line += quote_argument(widen(arg));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return static_cast<int>(GetLastError());
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}

int open_in_file_manager(const fs::path& folder) {
    return start_program({"explorer.exe", narrow(folder.native())});
}

// ---- Process and fonts -------------------------------------------------------------

std::vector<std::string> process_arguments(int argc, char** argv) {
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide && i < count; ++i) args.push_back(narrow(wide[i]));
    if (wide) LocalFree(wide);
    if (!args.empty()) return args;
    for (int i = 0; i < argc && argv; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    return args;
}

void attach_parent_console() {
    const auto has_handle = [](DWORD stream) {
        HANDLE h = GetStdHandle(stream);
        return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
    };
    const bool out = has_handle(STD_OUTPUT_HANDLE), err = has_handle(STD_ERROR_HANDLE);
    if (out && err) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!out && std::freopen("CONOUT$", "w", stdout)) std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (!err && std::freopen("CONOUT$", "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
}

std::optional<FontFile> system_font_file(FaceRole role, const Environment& env) {
    static constexpr const char* FILES[FACE_ROLE_COUNT] = {
        "segoeui.ttf", "seguisb.ttf", "segoeuib.ttf", "seguibl.ttf", "consola.ttf", "consolab.ttf",
    };
    const auto index = static_cast<std::size_t>(role);
    if (index >= FACE_ROLE_COUNT) return std::nullopt;
    std::string folder = env.get ? env.get("WINDIR").value_or("C:\\Windows") : "C:\\Windows";
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    // Consolas sits high in its line box.
    const bool mono = role == FaceRole::Mono || role == FaceRole::MonoBold;
    return FontFile{folder + "Fonts\\" + FILES[index], 0, mono ? 0.14f : 0.0f};
}

}  // namespace platform

#endif  // _WIN32
