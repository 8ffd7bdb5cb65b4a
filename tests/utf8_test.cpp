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
