// Lower case of UTF-8 names, for the name that "Save as" proposes.
#include <string>
#include <string_view>
#include <vector>

#include "app.h"

namespace {
// Turns UTF-8 bytes into code points. A byte that cannot start a sequence, or a sequence that
// would run past the end, gives U+FFFD and moves on by one byte only, so the following bytes are
// decoded on their own.
std::vector<char32_t> decode(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: 0xC3 >> 5 is 6, so 2 bytes; 0xE2 >> 4 is 14, so 3; 0xF0
        // >> 3 is 30, so 4; a continuation byte (0x80 to 0xBF) gives 0.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        // Each further byte adds its low six bits. For C3 A9: 0xC3 & 0x1F is 3, then (3 << 6) |
        // 0x29 is 0xE9, é.
        for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(c);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

// Writes the shortest UTF-8 form for the code point's range: 1, 2, 3 or 4 bytes.
void encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool is_letter_like(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0x24F) ||
           (c >= 0x370 && c <= 0x52F);
}

// Maps capitals of the Latin, Greek and Cyrillic blocks to small letters, either by a fixed offset
// (Α 0x391 + 0x20 is α 0x3B1, Ѐ 0x400 + 0x50 is ѐ 0x450) or by the parity within pairs; anything
// else is returned unchanged.
char32_t lower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if ((c >= 0xC0 && c <= 0xDE) && c != 0xD7) return c + 0x20;
    // Here capitals are even and small letters odd: 0x100 | 1 is 0x101, and a small letter stays
    // as it is.
    if (c >= 0x100 && c <= 0x137) return c | 1;
    // In this run the capitals are odd: 0x139 becomes 0x13A, while the even 0x13A stays.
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

std::string unicode_lower(std::string_view text) {
    const std::vector<char32_t> cs = decode(text);
    std::string out;
    // Most characters keep their byte length. İ grows from 2 to 3 bytes, so this is a first guess
    // and not a bound.
    out.reserve(text.size());
    for (std::size_t i = 0; i < cs.size(); ++i) {
        const char32_t c = cs[i];
        if (c == 0x130) {  // capital I with dot: i and a combining dot above
            encode('i', out);
            encode(0x307, out);
        } else if (c == 0x3A3) {
            // Capital sigma at the end of a word becomes the final form.
            const bool after_letter = i > 0 && is_letter_like(cs[i - 1]);
            // For ΟΔΟΣ the last Σ follows a letter and has none after it, so it becomes ς (0x3C2).
            // In ΣΑ it becomes σ (0x3C3).
            const bool before_letter = i + 1 < cs.size() && is_letter_like(cs[i + 1]);
            encode(after_letter && !before_letter ? 0x3C2 : 0x3C3, out);
        } else {
            encode(lower(c), out);
        }
    }
    return out;
}
