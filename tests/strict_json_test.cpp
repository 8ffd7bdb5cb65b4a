/*
 * Checks the strict JSON reader in two stages. parse turns text into a Value tree or throws an
 * Error whose text ends in a line and column. The accessors (as_uint, as_bool, record_fields,
 * read_map and others) turn that tree into typed data and throw Error on any mismatch.
 * read_document joins the two stages and returns a failure as a value with an error() text instead
 * of throwing.
 */
#include "model/strict_json.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace strict_json;

namespace {

// Turns a thrown Error into its message so table rows can compare it as a string; an empty result
// means the text parsed.
std::string parse_error(std::string_view text) {
    try {
        parse(text);
    } catch (const Error& e) {
        return e.text();
    }
    return "";
}

// Builds arrays nested to the given depth, one bracket pair per level: nested(3) is "[[[]]]".
std::string nested(std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

}  // namespace

TEST(StrictJsonParse, AcceptsWellFormedTexts) {
    // Covers whitespace around the value, every literal, a repeated key, every escape including a
    // surrogate pair, raw multi-byte UTF-8, and a bare number as the whole document.
    const char* cases[] = {
        "{}",
        " \t\r\n[1, -2, 0.5, 1e3, 2E-7, -0, true, false, null, \"\"] \n\r\t ",
        "{\"a\": {\"b\": [[], {}]}, \"a\": 3}",
        "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\"",
        "\"h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"",
        "0",
    };
    for (const char* text : cases) EXPECT_EQ(parse_error(text), "") << text;
}

TEST(StrictJsonParse, RejectsMalformedTextsWithAPosition) {
    struct Case {
        std::string text;
        std::string where;  // " at line L column C"
    };
    const Case cases[] = {
        {"", " at line 1 column 0"},
        {"\xEF\xBB\xBF{}", " at line 1 column 1"},  // byte order mark
        {"{} x", " at line 1 column 4"},
        {"{}\n\n  {}", " at line 3 column 3"},
        {"{\"a\": 1,}", " at line 1 column 9"},
        {"[1 2]", " at line 1 column 4"},
        {"{'a': 1}", " at line 1 column 2"},
        {"{\"a\" 1}", " at line 1 column 6"},
        {"[01]", " at line 1 column 3"},
        {"[1.]", " at line 1 column 4"},
        {"[+1]", " at line 1 column 2"},
        {"[.5]", " at line 1 column 2"},
        {"[1e]", " at line 1 column 4"},
        {"[tru]", " at line 1 column 5"},
        {"[NaN]", " at line 1 column 2"},
        {"\"a\tb\"", " at line 1 column 3"},
        {"\"\\x\"", " at line 1 column 3"},
        {"\"\\u12g4\"", " at line 1 column 6"},
        {"\"\\ud800\"", " at line 1 column 8"},
        {"\"\\udc00\"", " at line 1 column 8"},
        {"\"\\ud800\\u0041\"", " at line 1 column 14"},
        {"\"\xC3\"", " at line 1 column 2"},          // cut sequence
        {"\"\xC0\xAF\"", " at line 1 column 2"},      // overlong
        {"\"\xED\xA0\x80\"", " at line 1 column 2"},  // encoded surrogate
        {"\"\xF4\x90\x80\x80\"", " at line 1 column 2"},
        {"\xC3\xA9", " at line 1 column 1"},
        {"[1,\n 2", " at line 2 column 2"},
        {"\"abc", " at line 1 column 4"},
    };
    for (const Case& c : cases) {
        const std::string error = parse_error(c.text);
        ASSERT_FALSE(error.empty()) << c.text;
        EXPECT_TRUE(error.ends_with(c.where)) << c.text << " -> " << error;
    }
}

// Objects count as levels too: 127 nested arrays pass and 128 fail, while an object around 126
// arrays makes 127 levels and passes.
TEST(StrictJsonParse, NestingLimitIs127Levels) {
    EXPECT_EQ(parse_error(nested(127)), "");
    EXPECT_NE(parse_error(nested(128)), "");
    EXPECT_EQ(parse_error("{\"a\":" + nested(126) + "}"), "");
    EXPECT_NE(parse_error("{\"a\":" + nested(127) + "}"), "");
    // Deep input fails cleanly instead of exhausting the stack.
    EXPECT_NE(parse_error(std::string(100000, '[')), "");
}

TEST(StrictJsonParse, KeepsRepeatedKeysAndDecodesStrings) {
    // Both members named k are kept in order, and the second value's escapes become UTF-8 bytes,
    // with the surrogate pair joined into one character.
    const Value v = parse("{\"k\": 1, \"k\": \"\\u00e9\\ud83d\\ude00\"}");
    ASSERT_EQ(v.members.size(), 2u);
    EXPECT_EQ(v.members[0].value.text, "1");
    EXPECT_EQ(v.members[1].value.text, "\xC3\xA9\xF0\x9F\x98\x80");
    // key_where is the column of the key's opening quote: brace, quote, k, quote, colon, space, 1,
    // comma and space put the second key's quote at column 10.
    EXPECT_EQ(v.members[1].key_where.column, 10u);
    // An escaped NUL becomes a real zero byte in text, so the result has length 3.
    EXPECT_EQ(parse("\"a\\u0000b\"").text, std::string("a\0b", 3));
}

TEST(StrictJsonAccess, IntegersArePlainDigitsWithinRange) {
    struct Case {
        const char* text;
        std::uint64_t max;
        bool ok;
        std::uint64_t value;
    };
    // Only plain unsigned digits up to max pass, and max itself is allowed. A sign (even -0), a
    // fraction, an exponent, a quoted number or a literal is refused, and so is a 23-digit number
    // too large for 64 bits.
    const Case cases[] = {
        {"0", 255, true, 0},
        {"255", 255, true, 255},
        {"256", 255, false, 0},
        {"300", 255, false, 0},
        {"-1", 255, false, 0},
        {"-0", 255, false, 0},
        {"120.0", 65535, false, 0},
        {"1e2", 65535, false, 0},
        {"4294967295", 4294967295u, true, 4294967295u},
        {"4294967296", 4294967295u, false, 0},
        {"99999999999999999999999", 4294967295u, false, 0},
        {"\"12\"", 255, false, 0},
        {"true", 255, false, 0},
        {"null", 255, false, 0},
    };
    for (const Case& c : cases) {
        const Value v = parse(c.text);
        if (c.ok) {
            EXPECT_EQ(as_uint(v, c.max), c.value) << c.text;
        } else {
            EXPECT_THROW(as_uint(v, c.max), Error) << c.text;
        }
    }
}

TEST(StrictJsonAccess, OtherTypesAreExact) {
    // Each accessor takes exactly one JSON type; the only fallback is as_optional_string, which
    // maps null to nullopt.
    EXPECT_TRUE(as_bool(parse("true")));
    EXPECT_THROW(as_bool(parse("1")), Error);
    EXPECT_THROW(as_bool(parse("null")), Error);
    EXPECT_EQ(as_string(parse("\"x\"")), "x");
    EXPECT_THROW(as_string(parse("null")), Error);
    EXPECT_EQ(as_optional_string(parse("null")), std::nullopt);
    EXPECT_EQ(as_optional_string(parse("\"d\"")), "d");
    EXPECT_THROW(as_optional_string(parse("3")), Error);
    EXPECT_THROW(as_array(parse("{}")), Error);
    EXPECT_THROW(as_object(parse("[]")), Error);
}

TEST(StrictJsonAccess, RecordsAsObjectsOrArrays) {
    // Fields a and b must be present, and c may be absent.
    static constexpr std::array<Field, 3> FIELDS = {{{"a"}, {"b"}, {"c", false}}};
    struct Case {
        const char* text;
        const char* a;  // text of field a, or nullptr when the record is rejected
        bool has_c;
    };
    // An object is matched by key in any order; unknown keys are skipped even when repeated, but a
    // listed key given twice throws. An array is matched by position and must hold between 2 (the
    // needed fields) and 3 (all fields) items.
    const Case cases[] = {
        {"{\"b\": 2, \"a\": 1}", "1", false},
        {"{\"a\": 1, \"b\": 2, \"c\": 3, \"x\": [{}], \"x\": 0}", "1", true},
        {"{\"a\": 1, \"b\": 2, \"a\": 1}", nullptr, false},  // own key twice
        {"{\"a\": 1, \"b\": 2, \"c\": 3, \"c\": 3}", nullptr, false},
        {"{\"a\": 1}", nullptr, false},            // "b" missing
        {"{\"A\": 1, \"b\": 2}", nullptr, false},  // keys are case-sensitive
        {"[1, 2]", "1", false},
        {"[1, 2, 3]", "1", true},
        {"[1]", nullptr, false},
        {"[1, 2, 3, 4]", nullptr, false},
        {"\"abc\"", nullptr, false},
        {"null", nullptr, false},
    };
    for (const Case& c : cases) {
        const Value v = parse(c.text);
        if (!c.a) {
            EXPECT_THROW(record_fields(v, FIELDS), Error) << c.text;
            continue;
        }
        // Returns one pointer per field in list order, null for an absent optional field.
        const auto f = record_fields(v, FIELDS);
        ASSERT_EQ(f.size(), 3u);
        ASSERT_NE(f[0], nullptr);
        EXPECT_EQ(f[0]->text, c.a) << c.text;
        EXPECT_EQ(f[2] != nullptr, c.has_c) << c.text;
    }
}

TEST(StrictJsonAccess, MapsKeepTheLaterEntryAfterReadingEvery) {
    // Entries come back sorted by key, and of the two b entries the later value, 3, wins.
    const Value v = parse("{\"b\": 1, \"a\": 2, \"b\": 3}");
    const auto m = read_map<std::uint64_t>(v, [](const Value& e) { return as_uint(e, 9); });
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m.begin()->first, "a");
    EXPECT_EQ(m.at("b"), 3u);
    // An entry that is replaced later is still read.
    const Value bad = parse("{\"b\": 10, \"b\": 3}");
    // Every value goes through the reader before it is replaced, so the first b, 10, exceeds max 9
    // and throws.
    EXPECT_THROW(read_map<std::uint64_t>(bad, [](const Value& e) { return as_uint(e, 9); }), Error);
}

TEST(StrictJsonDocument, ErrorTextCarriesTheValuesPosition) {
    auto read = [](std::string_view text) {
        return read_document(text, [](const Value& root) {
            static constexpr std::array<Field, 1> F = {{{"n"}}};
            return as_uint(*record_fields(root, F)[0], 255);
        });
    };
    const auto ok = read("{\"n\": 7}");
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, 7u);
    const auto big = read("{\n  \"n\": 300\n}");
    ASSERT_FALSE(big);
    EXPECT_TRUE(big.error().ends_with(" at line 2 column 8")) << big.error();
    // A repeated field is reported at the second key's opening quote, column 10.
    const auto dup = read("{\"n\": 1, \"n\": 2}");
    ASSERT_FALSE(dup);
    EXPECT_TRUE(dup.error().ends_with(" at line 1 column 10")) << dup.error();
}
