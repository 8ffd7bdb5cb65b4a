// UTF-8 text as the program reads and writes it: decoding with U+FFFD for every
// malformed sequence, encoding, and Unicode white space. Pure; used by the file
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

// The Unicode White_Space property.
bool is_white_space(char32_t c);
// The text without the Unicode white space at both ends (malformed bytes are kept).
std::string_view trim_white_space(std::string_view text);
