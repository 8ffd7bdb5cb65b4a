// Upper and lower case by the full Unicode mappings, from the generated tables.
#include "base/text_case.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct CaseRow {
    std::string_view in, out;
};

TEST(TextCase, UpperCase) {
    const CaseRow rows[] = {
        {"Verse 2", "VERSE 2"},
        {"ß", "SS"},                     // no one-letter capital
        {"ﬀ ﬁ", "FF FI"},                // ligatures split
        {"ı i", "I I"},                  // dotless i, and i without a dot
        {"ǅ ǆ ǈ", "Ǆ Ǆ Ǉ"},              // title-case digraphs
        {"ǎ ÿ ł", "Ǎ Ÿ Ł"},              // Latin beyond Latin-1
        {"աբգ և", "ԱԲԳ ԵՒ"},             // Armenian, its ligature in two
        {"σοφός ς", "ΣΟΦΌΣ Σ"},          // both small sigmas
        {"ΐ", "\u0399\u0308\u0301"},     // no precomposed capital
        {"ŉ", "\u02bcN"},                // apostrophe n
        {"жё ЖЁ 12 ・", "ЖЁ ЖЁ 12 ・"},  // capitals and the uncased stay
        {"a\xff"
         "b\xe2\x82",
         "A\uFFFDB\uFFFD"},  // invalid UTF-8: U+FFFD
        {"", ""},
    };
    for (const CaseRow& r : rows) EXPECT_EQ(unicode_upper(r.in), r.out) << r.in;
}

TEST(TextCase, LowerCase) {
    const CaseRow rows[] = {
        {"Demo Song", "demo song"},
        {"İ", "i\u0307"},  // capital I with dot: i and a combining dot
        {"ǅ Ǆ", "ǆ ǆ"},
        {"ԱԲԳ", "աբգ"},
        {"\u212a", "k"},           // Kelvin sign
        {"ΟΔΟΣ ΣΑ", "οδος σα"},    // final sigma ends a word only
        {"Σ", "σ"},                // alone it is no word's end
        {"ΑΣ.", "ας."},            // punctuation ends the word
        {"Α'Σ", "α'ς"},            // an apostrophe is skipped looking back
        {"ΑΣ\u0301", "ας\u0301"},  // so is a combining accent after it
        {"ΑΣ'Α", "ασ'α"},          // a letter after the apostrophe: not final
        {"1Σ", "1σ"},              // a digit is not cased
        {"\xc3", "\uFFFD"},
    };
    for (const CaseRow& r : rows) EXPECT_EQ(unicode_lower(r.in), r.out) << r.in;
}

}  // namespace
