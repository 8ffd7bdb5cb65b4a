// Lower and upper case of UTF-8 names: the name that "Save as" proposes, the headings.
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "base/utf8.h"

namespace {
// The letters considered here are ASCII letters and two code-point ranges. The final-sigma test
// treats all of them as word letters.
bool is_letter_like(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0x24F) ||
           (c >= 0x370 && c <= 0x52F);
}

char32_t lower(char32_t c) {
    // Most branches move a capital to its small letter by adding a fixed offset. For example, 'A'
    // (0x41) becomes 0x61.
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if ((c >= 0xC0 && c <= 0xDE) && c != 0xD7) return c + 0x20;
    // Here capitals sit at even code points and small letters at the odd code point just after, so
    // setting the low bit lowers. For example, 0x100 becomes 0x101, while 0x101 stays.
    if (c >= 0x100 && c <= 0x137) return c | 1;
    // In this range the pairs are shifted by one: odd code points move up by one and even ones
    // stay. For example, 0x139 becomes 0x13A.
    if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return c | 1;
    if (c == 0x178) return 0xFF;
    if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 0x25;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 0x3F;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) return c | 1;
    return c;
}
}  // namespace

// Each code point is decoded first, so multi-byte characters are mapped whole. Code points with no
// branch are kept as they are.
std::string unicode_lower(std::string_view text) {
    const std::u32string cs = decode_utf8(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < cs.size(); ++i) {
        const char32_t c = cs[i];
        // Tested before lower(), whose 0x100..0x137 branch would otherwise take this code point.
        // The result is two code points, so the output can grow.
        if (c == 0x130) {  // capital I with dot: i and a combining dot above
            append_utf8(out, 'i');
            append_utf8(out, 0x307);
        } else if (c == 0x3A3) {
            // Capital sigma at the end of a word becomes the final form.
            const bool after_letter = i > 0 && is_letter_like(cs[i - 1]);
            const bool before_letter = i + 1 < cs.size() && is_letter_like(cs[i + 1]);
            append_utf8(out, after_letter && !before_letter ? 0x3C2 : 0x3C3);
        } else {
            append_utf8(out, lower(c));
        }
    }
    return out;
}

namespace {
char32_t upper(char32_t c) {
    // The mirror of lower(): a fixed offset down, or clearing the low bit in ranges paired
    // even-capital, odd-small. For example, 0x101 becomes 0x100.
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c == 0xB5) return 0x39C;  // micro sign: Greek capital mu
    if ((c >= 0xE0 && c <= 0xFE) && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x137) return c & ~char32_t{1};
    if (c == 0x131) return 'I';  // dotless i
    // In the shifted ranges the even code point is the small letter, so it moves down by one. For
    // example, 0x13A becomes 0x139.
    if (c >= 0x139 && c <= 0x148) return (c & 1) ? c : c - 1;
    if (c >= 0x14A && c <= 0x177) return c & ~char32_t{1};
    if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c : c - 1;
    if (c == 0x17F) return 'S';  // long s
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
    // Checked before the 0x3B1..0x3CB range below, which would turn this code point into 0x3A2.
    if (c == 0x3C2) return 0x3A3;  // final sigma
    if (c >= 0x3B1 && c <= 0x3CB) return c - 0x20;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) return c & ~char32_t{1};
    return c;
}
}  // namespace

std::string unicode_upper(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : decode_utf8(text)) {
        // This one code point becomes two letters, so this is the only case in unicode_upper where
        // one code point maps to two ASCII letters.
        if (c == 0xDF) {  // sharp s has no one-letter capital
            out += "SS";
        } else {
            append_utf8(out, upper(c));
        }
    }
    return out;
}
