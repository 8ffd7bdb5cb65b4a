// UTF-8 text as the program reads and writes it: decoding with U+FFFD for every
// malformed sequence, validation, sanitising, prefixes, encoding, and Unicode white
// space. The one home of UTF-8 handling in the program. Pure; used by the file
// readers, the songs library, the command line and the text layout.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr char32_t REPLACEMENT_CHARACTER = U'\uFFFD';

// Decodes the code point at `pos` and moves `pos` past it. An invalid sequence (the
// longest start of a valid one, or one stray byte) gives U+FFFD. `pos` < size.
char32_t next_code_point(std::string_view s, std::size_t& pos);

// Decodes UTF-8; each invalid sequence becomes one U+FFFD.
std::u32string decode_utf8(std::string_view text);
// Appends one character; a surrogate or a value past U+10FFFF is written as U+FFFD.
void append_utf8(std::string& out, char32_t c);
std::string encode_utf8(std::u32string_view text);

// Byte length (1..4) of the well-formed UTF-8 sequence at `pos`, or 0 when the bytes
// there start none. `pos` < size.
std::size_t valid_sequence_length(std::string_view s, std::size_t pos);
bool is_valid_utf8(std::string_view text);
// The text with each maximal ill-formed subsequence replaced by one U+FFFD (the Unicode
// practice, the same as decode_utf8); well-formed text comes back unchanged.
std::string sanitize_utf8(std::string_view text);

// Characters as counted for lengths and prefixes: each well-formed sequence is one, and
// so is each byte that starts none (a malformed byte counts as one character).
std::size_t utf8_char_count(std::string_view text);
// The first `max_chars` characters of `text`, counted as utf8_char_count does.
std::string utf8_prefix(std::string_view text, std::size_t max_chars);

// The Unicode White_Space property.
bool is_white_space(char32_t c);
// The text without the Unicode white space at both ends (malformed bytes are kept).
std::string_view trim_white_space(std::string_view text);
