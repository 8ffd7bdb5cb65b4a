#include "base/utf8.h"

#include <gtest/gtest.h>

TEST(Utf8, TrimWhiteSpaceAtBothEndsOnly) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {" \t\n", ""},
        {"main", "main"},
        {"  main  ", "main"},
        {"\u00A0\u3000main\u2003", "main"},    // no-break, ideographic and em spaces
        {" count-in 2 ", "count-in 2"},        // inner blanks stay
        {"\xC3 main \xA9", "\xC3 main \xA9"},  // malformed bytes are not white space
        {"\u200Bmain", "\u200Bmain"},          // zero-width space has no White_Space property
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(trim_white_space(in), out) << in;
}

TEST(Utf8, AppendWritesReplacementForNonCharacters) {
    std::string out;
    append_utf8(out, 0xD800);
    append_utf8(out, 0x110000);
    append_utf8(out, U'\u00E9');
    EXPECT_EQ(out, "\uFFFD\uFFFD\u00E9");
}

// One U+FFFD per maximal ill-formed subsequence: the longest start of a well-formed
// sequence, or one byte that starts none.
TEST(Utf8, SanitizeReplacesEachMaximalSubpartOnce) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"plain \xC3\xA9\xF0\x9F\x8E\xB5", "plain \xC3\xA9\xF0\x9F\x8E\xB5"},
        {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},                  // a real U+FFFD stays one
        {"Card \xFF\xFE", "Card \uFFFD\uFFFD"},            // bytes that start nothing
        {"Cut \xE2\x82", "Cut \uFFFD"},                    // a cut three-byte sequence
        {"\xF0\x9F\x8E!", "\uFFFD!"},                      // a cut four-byte sequence
        {"\xE0\x80\x80", "\uFFFD\uFFFD\uFFFD"},            // overlong: E0 takes no 80
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // a surrogate
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xC3\xC3\xA9", "\uFFFD\u00E9"},                  // a lead byte ends the subpart
        {"\x80\xBF", "\uFFFD\uFFFD"},                      // stray continuation bytes
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(sanitize_utf8(in), out) << in;
        EXPECT_EQ(decode_utf8(in), decode_utf8(out)) << in;
        EXPECT_TRUE(is_valid_utf8(sanitize_utf8(in))) << in;
        EXPECT_EQ(is_valid_utf8(in), in == out) << in;
    }
}

TEST(Utf8, ValidSequenceLength) {
    const std::pair<std::string_view, std::size_t> cases[] = {
        {"a", 1},
        {"\xC3\xA9", 2},
        {"\xE2\x82\xAC", 3},
        {"\xF0\x9F\x8E\xB5", 4},
        {"\xE2\x82", 0},
        {"\xC0\xAF", 0},
        {"\xED\xA0\x80", 0},
        {"\x80", 0},
        {"\xEF\xBF\xBD", 3},
    };
    for (const auto& [in, n] : cases) EXPECT_EQ(valid_sequence_length(in, 0), n) << in;
}

// A malformed byte counts as one character, each well-formed sequence as one.
TEST(Utf8, PrefixAndCountCountAMalformedByteAsOneCharacter) {
    struct Case {
        std::string_view text;
        std::size_t count;
        std::string_view first_two;
    };
    const Case cases[] = {
        {"", 0, ""},
        {"abc", 3, "ab"},
        {"\xC3\xA9\xF0\x9F\x8E\xB5z", 3, "\xC3\xA9\xF0\x9F\x8E\xB5"},
        {"\xE0\x80\x80x", 4, "\xE0\x80"},  // overlong: three malformed bytes
        {"\xED\xA0\x80x", 4, "\xED\xA0"},  // surrogate
        {"\xE2\x82x", 3, "\xE2\x82"},      // a cut sequence: two malformed bytes
        {"\xFFx\xC3\xA9", 3, "\xFFx"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8_char_count(c.text), c.count) << c.text;
        EXPECT_EQ(utf8_prefix(c.text, 2), c.first_two) << c.text;
        EXPECT_EQ(utf8_prefix(c.text, 99), c.text) << c.text;
    }
}
