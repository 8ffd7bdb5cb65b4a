// The command line: the Options record, its parser and the usage text.
// Pure: no window, no files; main turns a parse error into exit code 2.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A window size in the toolkit's logical points, as given with "--size WxH".
struct SizeF {
    float width = 0.0f;
    float height = 0.0f;
    bool operator==(const SizeF&) const = default;
};

struct Options {
    std::vector<std::string> only;                  // "--only NAME,NAME"
    std::optional<std::filesystem::path> shots;     // "--shots FOLDER"
    std::optional<std::filesystem::path> data;      // "--data FOLDER"
    std::optional<std::filesystem::path> selftest;  // "--selftest FILE"
    std::optional<SizeF> size;                      // "--size WxH": finite
    bool no_focus = false;                          // "--no-focus"
};

// The error text of a wrong command line (printed before the usage text).
struct CommandLineError {
    std::string message;
    bool operator==(const CommandLineError&) const = default;
};

// The seven lines of the usage text, joined by line feeds, without a final line feed, as
// written for Windows; `usage_text` gives it with this platform's name of the settings folder.
extern const std::string_view USAGE_TEXT;
std::string usage_text();

// The arguments not yet read; `args` excludes nothing, `next` is the first unread one.
struct ArgCursor {
    std::span<const std::string> args;
    std::size_t next = 0;
};

// Drops n arguments; returns how many of them were missing (0 when all existed).
std::size_t skip_args(ArgCursor& cursor, std::size_t n);

// Takes the next argument unchanged as the value of `option` (it may be empty or begin
// with "--"); with none left, the error "{option} needs a value".
std::variant<std::string, CommandLineError> option_value(ArgCursor& cursor,
                                                         std::string_view option);

// Reads the whole process argument list, the program path first.
std::variant<Options, CommandLineError> parse_command_line(std::span<const std::string> argv);

// "--size" value "WxH" (split at the first x or X) into a size; none when it does not
// parse or a side is not a finite number. Zero and negative sides are taken as given (the
// window clamps them to what it can show).
std::optional<SizeF> parse_size_value(std::string_view value);

// What main writes to standard error for a wrong command line.
std::string command_line_error_text(const CommandLineError& error);

// Text to path, taking the text as UTF-8 on every platform.
std::filesystem::path path_from_utf8(std::string_view text);
