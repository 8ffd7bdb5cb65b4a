// Text layout over glyph advances, free of the toolkit (also run under Wine by the cross
// build); text_test.cpp paints with the fonts on a headless toolkit context.
#include "ui/text_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr float NO_WRAP = std::numeric_limits<float>::infinity();

// Widths in eighths of the size, so every sum is exact: 'i' and blanks 2, 'm' 7, the
// ellipsis 5, everything else 4; bold faces are one eighth wider. Lines are 1.25 x size.
class FakeMeasurer : public TextMeasurer {
  public:
    float advance(FontStyle style, float size, char32_t c) const override {
        ++calls;
        float units = 4;
        if (c == U'i' || c == U' ') units = 2;
        if (c == U'm') units = 7;
        if (c == ELLIPSIS) units = 5;
        if (style == FontStyle::Bold) units += 1;
        return units * size / 8;
    }
    float line_height(FontStyle, float size) const override { return size * 1.25f; }
    mutable long calls = 0;
};

std::string line_text(const TextBlock& b, std::size_t line) {
    std::u32string s;
    for (std::size_t g = b.lines[line].first; g < b.lines[line].first + b.lines[line].count; ++g)
        s.push_back(b.glyphs[g].c);
    return encode_utf8(s);
}

TEST(Utf8, DecodesAndReplacesInvalidSequences) {
    EXPECT_EQ(decode_utf8("a\xC3\xA9\xE2\x80\xA6\xF0\x9F\x8E\xB5"), U"a\u00E9\u2026\U0001F3B5");
    // Each invalid sequence (the longest valid start, or one stray byte) is one U+FFFD.
    EXPECT_EQ(decode_utf8("\xE2\x80"
                          "A"),
              U"\uFFFDA");
    EXPECT_EQ(decode_utf8("\xC0\xAF"), U"\uFFFD\uFFFD");            // overlong
    EXPECT_EQ(decode_utf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");  // surrogate
    EXPECT_EQ(decode_utf8("\xF4\x90\x80\x80"), U"\uFFFD\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(decode_utf8("x\xC3"), U"x\uFFFD");
    const std::u32string all = U"Ab \u00B7 \u2212 \u0416 \u03A9 \uFFFD \U0010FFFF";
    EXPECT_EQ(decode_utf8(encode_utf8(all)), all);
    EXPECT_TRUE(is_white_space(U'\u00A0'));
    EXPECT_TRUE(is_white_space(U'\u3000'));
    EXPECT_FALSE(is_white_space(U'\u200B'));  // zero width space has no White_Space property
}

TEST(TextLayout, OneLineWithLetterSpacingAfterEveryCharacter) {
    FakeMeasurer m;
    const TextRun runs[] = {{"mi", FontStyle::Regular, rgb(0x111111)},
                            {"a", FontStyle::Bold, rgb(0x222222)}};
    const TextBlock b = layout_text_runs(m, runs, 16, NO_WRAP, std::nullopt, 0.125f);
    ASSERT_EQ(b.lines.size(), 1u);
    ASSERT_EQ(b.glyphs.size(), 3u);
    // advances 14, 4, 10 plus 2 of spacing each
    EXPECT_EQ(b.glyphs[0].x, 0.0f);
    EXPECT_EQ(b.glyphs[1].x, 16.0f);
    EXPECT_EQ(b.glyphs[2].x, 22.0f);
    EXPECT_EQ(b.width, 34.0f);
    EXPECT_EQ(b.height, 20.0f);
    EXPECT_EQ(b.glyphs[2].style, FontStyle::Bold);
    EXPECT_EQ(b.glyphs[2].colour, rgb(0x222222));
    EXPECT_EQ(b.glyphs[0].colour, rgb(0x111111));
}

TEST(TextLayout, EmptyTextIsOneEmptyLine) {
    FakeMeasurer m;
    const TextBlock b = layout_line(m, "", FontStyle::Regular, 8, 0);
    EXPECT_EQ(b.width, 0.0f);
    EXPECT_EQ(b.height, 10.0f);
    EXPECT_TRUE(b.glyphs.empty());
}

TEST(TextLayout, LineBreaksAndLineHeight) {
    FakeMeasurer m;
    const TextRun runs[] = {{"ab\n\nc", FontStyle::Regular, 0}};
    const TextBlock b = layout_text_runs(m, runs, 8, NO_WRAP, 20.0f, 0.0f);
    ASSERT_EQ(b.lines.size(), 3u);
    EXPECT_EQ(line_text(b, 0), "ab");
    EXPECT_EQ(line_text(b, 1), "");
    EXPECT_EQ(line_text(b, 2), "c");
    EXPECT_EQ(b.height, 60.0f);
    EXPECT_EQ(b.width, 8.0f);
    EXPECT_EQ(b.lines[2].top, 40.0f);
    EXPECT_EQ(b.glyphs[2].y, 45.0f);  // the 10 high face centred in the 20 high line
    EXPECT_EQ(b.glyphs[2].x, 0.0f);
}

TEST(TextLayout, WrapsAtBlanksAndBreaksLongWords) {
    FakeMeasurer m;
    // At size 8 letters are 4 wide and blanks 2: "abc de" is 22 wide.
    const TextRun runs[] = {{"abc de fgh", FontStyle::Regular, 0}};
    TextBlock b = layout_text_runs(m, runs, 8, 22, std::nullopt, 0.0f);
    ASSERT_EQ(b.lines.size(), 2u);
    EXPECT_EQ(line_text(b, 0), "abc de ");
    EXPECT_EQ(line_text(b, 1), "fgh");
    EXPECT_EQ(b.lines[0].width, 22.0f);  // the blank at the wrap does not count
    EXPECT_EQ(b.glyphs[b.lines[1].first].x, 0.0f);
    EXPECT_EQ(b.width, 22.0f);

    const TextRun word[] = {{"abcdefg", FontStyle::Regular, 0}};
    b = layout_text_runs(m, word, 8, 12, std::nullopt, 0.0f);
    ASSERT_EQ(b.lines.size(), 3u);
    EXPECT_EQ(line_text(b, 0), "abc");
    EXPECT_EQ(line_text(b, 2), "g");

    // A long word after a short one moves to its own line, then breaks.
    const TextRun mixed[] = {{"a bcdefgh", FontStyle::Regular, 0}};
    b = layout_text_runs(m, mixed, 8, 12, std::nullopt, 0.0f);
    ASSERT_EQ(b.lines.size(), 4u);
    EXPECT_EQ(line_text(b, 0), "a ");
    EXPECT_EQ(line_text(b, 1), "bcd");

    // Runs of different faces wrap as one text.
    const TextRun two[] = {{"The song ", FontStyle::Regular, 0},
                           {"Name", FontStyle::Bold, 1},
                           {" goes.", FontStyle::Regular, 0}};
    b = layout_text_runs(m, two, 8, 60, 12.0f, 0.0f);
    ASSERT_EQ(b.lines.size(), 2u);
    EXPECT_EQ(line_text(b, 0), "The song Name ");
    EXPECT_EQ(b.height, 24.0f);
    EXPECT_EQ(b.lines[0].width, 55.0f);  // "The song " 32, bold "Name" 23
    EXPECT_EQ(line_text(b, 1), "goes.");
}

TEST(TextLayout, WithoutWrapEverythingStaysOnALine) {
    FakeMeasurer m;
    const TextBlock b = layout_line(m, "a b c d e f g h", FontStyle::Regular, 8, 0);
    EXPECT_EQ(b.lines.size(), 1u);
    EXPECT_EQ(b.width, 8 * 4 + 7 * 2.0f);
}

struct FitCase {
    const char* name;
    const char* text;
    float size, max_width, factor;
    float want_size;
    const char* want_text;
};

// Letters are size / 2 wide, blanks and 'i' size / 4, the ellipsis 5/8 x size.
const FitCase FIT_CASES[] = {
    {"fits as it is", "abcd", 12, 24, 1.0f, 12, "abcd"},
    {"shrinks to the first size that fits", "abcd", 12, 22, 0.75f, 11, "abcd"},
    {"shrinks by quarters", "abcd", 12, 23, 0.75f, 11.5f, "abcd"},
    {"never below the minimum, then cuts", "abcdefgh", 12, 30, 0.75f, 9, "abcde\u2026"},
    {"factor one cuts at once", "abcd", 12, 23, 1.0f, 12, "ab\u2026"},
    {"a cut keeps what fits with the ellipsis", "ab cdef", 8, 19, 1.0f, 8, "ab c\u2026"},
    {"blanks before the cut are dropped", "ab cdef", 8, 18, 1.0f, 8, "ab\u2026"},
    {"two characters keep the first", "ab", 8, 4, 1.0f, 8, "a\u2026"},
    {"nothing fits: one character and the ellipsis", "abcdef", 8, 1, 1.0f, 8, "a\u2026"},
    {"a leading blank may leave the ellipsis alone", " abcdef", 8, 6, 1.0f, 8, "\u2026"},
    {"one character is never cut", "m", 8, 1, 1.0f, 8, "m"},
    {"empty text stays empty", "", 8, -1, 0.75f, 6, ""},
    {"counts characters, not bytes", "\u00E9\u00E9\u00E9\u00E9", 8, 14, 1.0f, 8,
     "\u00E9\u00E9\u2026"},
};

TEST(FitText, Cases) {
    FakeMeasurer m;
    for (const FitCase& c : FIT_CASES) {
        SCOPED_TRACE(c.name);
        const FittedText fit =
            fit_text(m, c.text, FontStyle::Regular, c.size, c.max_width, c.factor);
        EXPECT_EQ(fit.size, c.want_size);
        EXPECT_EQ(fitted_string(c.text, fit), c.want_text);
    }
}

TEST(FitText, ShrinksInQuarterSteps) {
    FakeMeasurer m;
    // 12 letters at size s are 6 s wide: 66.5 fits from size 11 on (11.0833 at most).
    const FittedText fit = fit_text(m, "abcdefghjkln", FontStyle::Regular, 12, 66.5f, 0.75f);
    EXPECT_EQ(fit.size, 11.0f);
    EXPECT_FALSE(fit.ellipsis);
}

TEST(FitText, EqualWidthFits) {
    FakeMeasurer m;
    const FittedText fit = fit_text(m, "abcd", FontStyle::Regular, 12, 24, 1.0f);
    EXPECT_FALSE(fit.ellipsis);
    EXPECT_EQ(fit.kept_bytes, 4u);
}

TEST(FitText, LongTextCostsOnlyWhatFits) {
    FakeMeasurer m;
    const std::string name(200000, 'a');
    const FittedText fit = fit_text(m, name, FontStyle::Regular, 12, 120, 0.75f);
    EXPECT_EQ(fit.size, 9.0f);
    EXPECT_TRUE(fit.ellipsis);
    // 120 = 25 letters of 4.5 plus the ellipsis (5.625) is too wide; 25 letters fit.
    EXPECT_EQ(fit.kept_bytes, 25u);
    // Thirteen size steps and one cut, each stopping after about thirty characters.
    EXPECT_LT(m.calls, 1000);
}

TEST(FitText, InvalidUtf8IsCutAtCharacterBoundaries) {
    FakeMeasurer m;
    const std::string text = "ab\xE2\x80zz";  // a, b, U+FFFD, z, z
    const FittedText fit = fit_text(m, text, FontStyle::Regular, 8, 17, 1.0f);
    EXPECT_EQ(fitted_string(text, fit), "ab\xE2\x80\u2026");
}

}  // namespace
