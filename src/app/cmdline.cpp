/*
 * Turns the process arguments into an Options record or a CommandLineError, and builds the usage
 * text that is printed with such an error. parse_command_line walks an ArgCursor: it skips the
 * program path, sets "--no-focus" directly, and for each of the five options with a value takes
 * the next argument through option_value, making it a path, a list of names or a size. A repeated
 * option overwrites its earlier value. The first error ends the walk, and command_line_error_text
 * puts its message before this platform's usage text.
 */
#include "app/cmdline.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "base/utf8.h"
#include "platform/platform.h"

const std::string_view USAGE_TEXT =
    "pulsewick [--data FOLDER] [--size WxH] [--no-focus] [--shots FOLDER [--only NAME,NAME]] "
    "[--selftest FILE]\n"
    "  --data FOLDER    songs, kits and settings are in this folder (not in Documents and "
    "%APPDATA%)\n"
    "  --size WxH       the size of the window in pixels\n"
    "  --shots FOLDER   take a picture of each screen and state into this folder, then quit\n"
    "  --only NAMES     with --shots: only these screens\n"
    "  --selftest FILE  make mouse and key events, check the results, write the log to FILE, "
    "then quit\n"
    "  --no-focus       the window does not take the keyboard at its start";

namespace {

// Splits at every comma and passes each part through trim_white_space, keeping empty parts: "a,,b"
// gives three names with an empty one in the middle, and an empty value gives one empty name.
std::vector<std::string> split_names(std::string_view value) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = value.find(',', start);
        const std::string_view part = value.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        names.emplace_back(trim_white_space(part));
        if (comma == std::string_view::npos) return names;
        start = comma + 1;
    }
}

// A decimal number: optional sign, digits with an optional fraction and exponent, or the
// words for infinity and not-a-number. The whole text must be the number.
std::optional<float> parse_float(std::string_view text) {
    // The sign is taken off here and applied at the end, so "-2.5" is parsed as "2.5" and returned
    // as -2.5, while "+-3" is refused by the check below.
    std::string_view body = text;
    bool negative = false;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    // from_chars takes no plus sign, no second sign, and "nan(...)", which is not a number
    // here.
    if (body.empty() || body[0] == '+' || body[0] == '-' ||
        body.find('(') != std::string_view::npos)
        return std::nullopt;
    float value = 0.0f;
    const auto [end, ec] =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    // A parse that stops early fails, so "12px" is refused at the "p" instead of reading as 12.
    if (end != body.data() + body.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a float: neither is a usable window size.
        return std::nullopt;
    }
    if (ec != std::errc()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// Never moves past the end: with 3 arguments and next at 2, skipping 5 takes 1, leaves next at 3
// and returns 4.
std::size_t skip_args(ArgCursor& cursor, std::size_t n) {
    const std::size_t left = cursor.args.size() - cursor.next;
    const std::size_t taken = n < left ? n : left;
    cursor.next += taken;
    return n - taken;
}

std::variant<std::string, CommandLineError> option_value(ArgCursor& cursor,
                                                         std::string_view option) {
    // Reading the value advances the cursor, so the value is never read again as an option of its
    // own.
    if (cursor.next >= cursor.args.size()) {
        return CommandLineError{std::string(option) + " needs a value"};
    }
    return cursor.args[cursor.next++];
}

std::optional<SizeF> parse_size_value(std::string_view value) {
    // Only the first x or X splits, so "800X600.5" gives 800 by 600.5, while "1e3x2" gives 1000 by
    // 2 because the exponent has no x.
    const std::size_t x = value.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const auto width = parse_float(value.substr(0, x));
    const auto height = parse_float(value.substr(x + 1));
    if (!width || !height) return std::nullopt;
    // Any finite size is taken as given (the window clamps it to what it can show); infinity
    // and not-a-number cannot become a window size.
    if (!std::isfinite(*width) || !std::isfinite(*height)) return std::nullopt;
    return SizeF{*width, *height};
}

std::variant<Options, CommandLineError> parse_command_line(std::span<const std::string> argv) {
    Options options;
    ArgCursor cursor{argv, 0};
    skip_args(cursor, 1);  // the program path
    while (cursor.next < cursor.args.size()) {
        const std::string& arg = cursor.args[cursor.next++];
        const bool takes_value = arg == "--data" || arg == "--shots" || arg == "--selftest" ||
                                 arg == "--only" || arg == "--size";
        if (arg == "--no-focus") {
            options.no_focus = true;
            continue;
        }
        // Any other argument, such as an unknown flag or a stray value, ends the whole parse with
        // this error.
        if (!takes_value) return CommandLineError{"unknown option " + arg};
        auto value = option_value(cursor, arg);
        if (auto* error = std::get_if<CommandLineError>(&value)) return *error;
        const std::string& text = std::get<std::string>(value);
        if (arg == "--data") {
            options.data = path_from_utf8(text);
        } else if (arg == "--shots") {
            options.shots = path_from_utf8(text);
        } else if (arg == "--selftest") {
            options.selftest = path_from_utf8(text);
        } else if (arg == "--only") {
            options.only = split_names(text);
        } else {
            const auto size = parse_size_value(text);
            if (!size) return CommandLineError{"--size needs WxH"};
            options.size = size;
        }
    }
    // Both unattended modes drive the same frames: one run does one of them.
    if (options.shots && options.selftest) {
        return CommandLineError{"--shots and --selftest cannot be used together"};
    }
    return options;
}

std::string usage_text() {
    constexpr std::string_view APPDATA = "%APPDATA%";
    std::string text(USAGE_TEXT);
    // Replaces the one "%APPDATA%" in USAGE_TEXT with this platform's text for it, so only the
    // settings folder's name differs between platforms.
    text.replace(text.find(APPDATA), APPDATA.size(), platform::platform_text(APPDATA));
    return text;
}

std::string command_line_error_text(const CommandLineError& error) {
    // The message, a blank line, the usage text, then a final line feed, since USAGE_TEXT itself
    // ends without one.
    return error.message + "\n\n" + usage_text() + "\n";
}
