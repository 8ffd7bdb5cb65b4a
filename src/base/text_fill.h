// Filling message templates: every "{}" takes the next value, written as text (floats in
// their shortest decimal form, so 1366.0 is "1366"; booleans as true or false).
#pragma once

#include <charconv>
#include <concepts>
#include <string>
#include <string_view>

inline std::string to_text(std::string_view s) {
    return std::string(s);
}
inline std::string to_text(const std::string& s) {
    return s;
}
inline std::string to_text(const char* s) {
    return s;
}
inline std::string to_text(bool b) {
    return b ? "true" : "false";
}
template <std::integral T>
requires(!std::same_as<T, bool>) std::string to_text(T v) {
    return std::to_string(v);
}
// The shortest digits that read back as the same value, written out without an exponent:
// 100000 stays "100000", 0.0001 stays "0.0001" and 1e20 is a 1 with twenty zeros (plain
// to_chars would write 1e+05 and 1e-04, and its fixed form prints every exact digit).
template <std::floating_point T>
std::string to_text(T v) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    if (ec != std::errc()) return "?";
    const std::string_view text(buf, static_cast<std::size_t>(end - buf));
    const std::size_t e = text.find('e');
    if (e == std::string_view::npos) return std::string(text);  // inf or nan
    std::string out;
    std::string digits;
    for (char c : text.substr(0, e)) {
        if (c == '-') out += c;
        if (c >= '0' && c <= '9') digits += c;
    }
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);
    // The first digit stands for 10^exponent.
    const long point = static_cast<long>(exponent) + 1;  // digits before the decimal point
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        out += digits;
        out.append(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(point));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(point));
    }
    return out;
}

// A float with exactly `decimals` digits after the point, rounded ("2.50", "0.1").
template <std::floating_point T>
std::string fixed_text(T v, int decimals) {
    char buf[128];
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "?";
    return std::string(buf, end);
}

template <class... Args>
std::string fill_text(std::string_view pattern, const Args&... args) {
    const std::string values[] = {to_text(args)..., std::string()};
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' &&
            next < sizeof...(Args)) {
            out += values[next++];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}
