/*
 * Decodes, checks, repairs, counts, cuts and encodes UTF-8, nearly all built on next_code_point,
 * which checks one sequence against Unicode's well-formedness ranges and gives U+FFFD for a
 * malformed one. valid_sequence_length tells a malformed sequence from a real U+FFFD in the text,
 * and the validator, counter and prefix step by it; append_utf8 writes code points back as bytes.
 */
#include "base/utf8.h"

#include <cstdint>
#include <cstring>

char32_t next_code_point(std::string_view s, std::size_t& pos) {
    // Only the byte at `pos` is read unchecked; every later byte is bounds-checked below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int need = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    char32_t cp = 0;
    // C0, C1, F5..FF and lone continuation bytes 80..BF fall to the else branch; C0 and C1 could
    // only start overlong forms.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0Fu;
        // The narrowed second byte rejects overlong forms after E0 and F0, surrogates after ED and
        // values past U+10FFFF after F4.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07u;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        ++pos;
        return REPLACEMENT_CHARACTER;
    }
    std::size_t i = pos + 1;
    for (int k = 0; k < need; ++k, ++i) {
        // On a truncated or bad sequence `pos` stops at the offending byte, not past it, so that
        // byte starts the next decode: in "\xE2\x82A" the 'A' fails the check and is decoded next
        // as 'A'.
        if (i >= s.size()) {
            pos = i;
            return REPLACEMENT_CHARACTER;
        }
        const unsigned char b = byte(i);
        const unsigned char min = k == 0 ? lo : 0x80, max = k == 0 ? hi : 0xBF;
        if (b < min || b > max) {
            pos = i;
            return REPLACEMENT_CHARACTER;
        }
        // For € (E2 82 AC): cp = 2, then (2 << 6) | 2 = 130, then (130 << 6) | 0x2C = 8364 =
        // U+20AC.
        cp = (cp << 6) | (b & 0x3Fu);
    }
    pos = i;
    return cp;
}

std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) out.push_back(next_code_point(text, pos));
    return out;
}

std::size_t valid_sequence_length(std::string_view s, std::size_t pos) {
    if (static_cast<unsigned char>(s[pos]) < 0x80) return 1;  // the common case, cheaply
    std::size_t end = pos;
    const char32_t c = next_code_point(s, end);
    // A decoded U+FFFD is well-formed only when the text holds its three bytes.
    if (c == REPLACEMENT_CHARACTER && s.substr(pos, end - pos) != "\xEF\xBF\xBD") return 0;
    return end - pos;
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        // ASCII, the bulk of every file, eight bytes at a time and without a call.
        std::uint64_t eight = 0;
        if (pos + 8 <= text.size()) {
            std::memcpy(&eight, text.data() + pos, 8);
            // The mask tests the high bit of all eight bytes at once; memcpy avoids an unaligned
            // read. Fewer than eight bytes left are checked one at a time.
            if ((eight & 0x8080808080808080ULL) == 0) {
                pos += 8;
                continue;
            }
        }
        // After a word that held a non-ASCII byte, the ASCII bytes before it are stepped over here
        // one by one.
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t n = valid_sequence_length(text, pos);
        if (n == 0) return false;
        pos += n;
    }
    return true;
}

std::string sanitize_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t at = pos;
        const char32_t c = next_code_point(text, pos);
        // A real U+FFFD in the input is rewritten with its own three bytes, so well-formed text
        // comes back unchanged.
        if (c == REPLACEMENT_CHARACTER)
            out += "\xEF\xBF\xBD";
        else
            out.append(text.substr(at, pos - at));
    }
    return out;
}

namespace {
// Bytes of the next counted character: a well-formed sequence, or one byte.
std::size_t counted_char_length(std::string_view s, std::size_t pos) {
    const std::size_t n = valid_sequence_length(s, pos);
    // A malformed byte counts as one here, while next_code_point may fold a truncated sequence
    // into one U+FFFD: "\xE2\x82" counts as 2 but decodes to one character.
    return n == 0 ? 1 : n;
}
}  // namespace

std::size_t utf8_char_count(std::string_view text) {
    std::size_t chars = 0;
    for (std::size_t pos = 0; pos < text.size(); ++chars) pos += counted_char_length(text, pos);
    return chars;
}

std::string utf8_prefix(std::string_view text, std::size_t max_chars) {
    std::size_t pos = 0;
    // Stops at `max_chars` or at the end, and never splits a well-formed sequence.
    for (std::size_t chars = 0; chars < max_chars && pos < text.size(); ++chars)
        pos += counted_char_length(text, pos);
    return std::string(text.substr(0, pos));
}

void append_utf8(std::string& out, char32_t c) {
    // Replacing these first means the bytes written are always well-formed.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = REPLACEMENT_CHARACTER;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // For c < 0x800, c >> 6 fits the five payload bits of the lead byte.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string encode_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) append_utf8(out, c);
    return out;
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
    // `end` is the byte after the last character that is not white space, so trailing white space
    // is cut; `begin` is set at the first such character.
    std::size_t begin = 0, end = 0;  // end of the last character that is not white space
    bool seen = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t at = pos;
        const char32_t c = next_code_point(text, pos);
        // A malformed sequence decodes to U+FFFD, which is not white space: it is kept.
        if (!is_white_space(c)) {
            if (!seen) begin = at;
            seen = true;
            end = pos;
        }
    }
    // Empty or all-white text gives an empty view.
    return seen ? text.substr(begin, end - begin) : std::string_view{};
}
