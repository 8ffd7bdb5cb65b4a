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
// bool is left out, so that only the overload above writes it, as true or false.
template <std::integral T>
requires(!std::same_as<T, bool>) std::string to_text(T v) {
    return std::to_string(v);
}
// std::to_chars with no format writes the shortest form that reads back to the same value. If that
// fails, the value shows as "?".
inline std::string to_text(float v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}
inline std::string to_text(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

template <class... Args>
std::string fill_text(std::string_view pattern, const Args&... args) {
    // The trailing empty string keeps the array from having zero size when no values are given.
    const std::string values[] = {to_text(args)..., std::string()};
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A "{}" left after the values run out is copied as it stands: fill_text("{} of {}", 3)
        // gives "3 of {}". Values beyond the last "{}" are not used.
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
