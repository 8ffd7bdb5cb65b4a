/*
 * Checks parse_command_line by putting a program name before each argument list and looking at the
 * variant it returns, either Options or CommandLineError. error_of and options_of unwrap that
 * variant for the tests. error_of gives the error's message, and options_of fails the test when an
 * error comes back. The cases cover unknown options, missing values, the WxH size syntax, --shots
 * used with --selftest, repeated options, and how --only is split and trimmed. They also cover the
 * argument cursor helpers and the layout of the error and usage text.
 */
#include "app/cmdline.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The first argument is taken as the program's name, so the name goes in front and the test lists
// hold only what follows it.
std::variant<Options, CommandLineError> parse(std::vector<std::string> args) {
    args.insert(args.begin(), "pulsewick");
    return parse_command_line(args);
}

std::string error_of(std::vector<std::string> args) {
    const auto result = parse(std::move(args));
    const auto* error = std::get_if<CommandLineError>(&result);
    // A parse that wrongly succeeds yields "(no error)", so the failed comparison still shows what
    // was expected.
    return error ? error->message : "(no error)";
}

Options options_of(std::vector<std::string> args) {
    const auto result = parse(std::move(args));
    EXPECT_TRUE(std::holds_alternative<Options>(result));
    // After the failed expectation, default Options come back so the test goes on instead of
    // throwing from std::get.
    return std::holds_alternative<Options>(result) ? std::get<Options>(result) : Options{};
}

}  // namespace

TEST(CommandLine, NoArgumentsGivesDefaults) {
    const Options o = options_of({});
    EXPECT_TRUE(o.only.empty());
    EXPECT_FALSE(o.shots || o.data || o.selftest || o.size);
    EXPECT_FALSE(o.no_focus);
}

TEST(CommandLine, Errors) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // A --size value must be two finite numbers around one x. Leading or trailing blanks, a
    // doubled sign, inf, NaN, a value beyond float range such as 1e39, and hexadecimal notation
    // are all refused.
    const std::vector<Case> cases = {
        {{"--help"}, "unknown option --help"},
        {{"-h"}, "unknown option -h"},
        {{"song.json"}, "unknown option song.json"},
        {{"--Data", "x"}, "unknown option --Data"},
        {{"--data=x"}, "unknown option --data=x"},
        {{"--data"}, "--data needs a value"},
        {{"--shots"}, "--shots needs a value"},
        {{"--selftest"}, "--selftest needs a value"},
        {{"--only"}, "--only needs a value"},
        {{"--size"}, "--size needs a value"},
        {{"--size", "800"}, "--size needs WxH"},
        {{"--size", "800x"}, "--size needs WxH"},
        {{"--size", "x600"}, "--size needs WxH"},
        {{"--size", " 800x600"}, "--size needs WxH"},
        {{"--size", "800x600 "}, "--size needs WxH"},
        {{"--size", "800x600x2"}, "--size needs WxH"},
        {{"--size", "++800x600"}, "--size needs WxH"},
        {{"--size", "infx600"}, "--size needs WxH"},
        {{"--size", "800xNaN"}, "--size needs WxH"},
        {{"--size", "nan(1)x600"}, "--size needs WxH"},
        {{"--size", "1e39x600"}, "--size needs WxH"},
        {{"--size", "0x1p3x600"}, "--size needs WxH"},
        {{"--shots", "pics", "--selftest", "log"},
         "--shots and --selftest cannot be used together"},
        {{"--selftest", "log", "--shots", "pics"},
         "--shots and --selftest cannot be used together"},
        // The first error ends the reading.
        {{"--bogus", "--data"}, "unknown option --bogus"},
        {{"--no-focus", "--size", "1x", "--bogus"}, "--size needs WxH"},
    };
    // Each case has at least one argument, so args[0] can name the case that fails.
    for (const auto& c : cases) EXPECT_EQ(error_of(c.args), c.message) << c.args[0];
}

TEST(CommandLine, Sizes) {
    struct Case {
        std::string value;
        SizeF size;
    };
    // Either x or X separates the two numbers. Exponents, a leading plus and a dot with no digits
    // on one side are all read as numbers.
    const std::vector<Case> cases = {
        {"800x600", {800, 600}},
        {"800X600", {800, 600}},
        {"1e3x6e2", {1000, 600}},
        {"1000.5x700", {1000.5f, 700}},
        {"+800x.5", {800, 0.5f}},
        {"5.x1E+2", {5, 100}},
        // Any finite size is taken as given; the window clamps it to what it can show.
        {"0x0", {0, 0}},
        {"800x0", {800, 0}},
        {"-800x600", {-800, 600}},
        {"-0x600", {-0.0f, 600}},
    };
    for (const auto& c : cases) {
        const Options o = options_of({"--size", c.value});
        ASSERT_TRUE(o.size) << c.value;
        EXPECT_EQ(*o.size, c.size) << c.value;
    }
}

TEST(CommandLine, ValuesAreTakenUnchanged) {
    // An option takes the next argument as its value even when it looks like an option. Here
    // "--size" becomes the data path, so size stays unset. An empty --only value gives one empty
    // name.
    const Options o = options_of({"--data", "--size", "--only", "", "--selftest", "log file.txt"});
    EXPECT_EQ(o.data, std::filesystem::path("--size"));
    EXPECT_EQ(o.only, std::vector<std::string>{""});
    EXPECT_EQ(o.selftest, std::filesystem::path("log file.txt"));
    EXPECT_FALSE(o.size);
}

TEST(CommandLine, RepeatedOptionKeepsTheLastValue) {
    // A repeated --only replaces the earlier list instead of adding to it, so "x,y" and then "z"
    // give just {"z"}.
    const Options o = options_of({"--data", "a", "--data", "b", "--only", "x,y", "--only", "z",
                                  "--size", "1x2", "--size", "3x4"});
    EXPECT_EQ(o.data, std::filesystem::path("b"));
    EXPECT_EQ(o.only, std::vector<std::string>{"z"});
    EXPECT_EQ(o.size, (SizeF{3, 4}));
}

TEST(CommandLine, OnlyNamesAreSplitAndTrimmed) {
    struct Case {
        std::string value;
        std::vector<std::string> names;
    };
    // Every comma splits, so empty names are kept: "," gives two of them.
    const std::vector<Case> cases = {
        {"main,help", {"main", "help"}},
        {"main, help", {"main", "help"}},
        {"", {""}},
        {",", {"", ""}},
        {" a ,, b", {"a", "", "b"}},
        // Unicode white space (no-break space, ideographic space) is trimmed too; other
        // multi-byte letters stay.
        {"\xc2\xa0main\xe3\x80\x80,h\xc3\xa9lp\t", {"main", "h\xc3\xa9lp"}},
        // A broken UTF-8 byte is kept as it is.
        {"\xff,a\xe3\x80", {"\xff", "a\xe3\x80"}},
    };
    for (const auto& c : cases) EXPECT_EQ(options_of({"--only", c.value}).only, c.names) << c.value;
}

TEST(CommandLine, FlagsAndPaths) {
    const Options o = options_of({"--shots", "pics", "--no-focus", "--only", "main"});
    EXPECT_TRUE(o.no_focus);
    EXPECT_EQ(o.shots, std::filesystem::path("pics"));
    // UTF-8 values become the same path on every platform.
    EXPECT_EQ(options_of({"--data", "Mus\xc3\xafk"}).data, path_from_utf8("Mus\xc3\xafk"));
}

TEST(CommandLine, ArgumentHelpers) {
    const std::vector<std::string> args = {"a", "b"};
    // Over the two arguments "a" and "b", asking to skip more than remain leaves the cursor at the
    // list's end, index 2.
    ArgCursor cursor{args, 0};
    EXPECT_EQ(skip_args(cursor, 1), 0u);
    EXPECT_EQ(skip_args(cursor, 3), 2u);
    EXPECT_EQ(cursor.next, 2u);
    // At the end of the list, option_value reports that the named option needs a value.
    const auto missing = option_value(cursor, "--x");
    ASSERT_TRUE(std::holds_alternative<CommandLineError>(missing));
    EXPECT_EQ(std::get<CommandLineError>(missing).message, "--x needs a value");
}

TEST(CommandLine, ErrorTextIsMessageBlankLineAndUsage) {
    const std::string text = command_line_error_text({"unknown option --help"});
    // The first 23 characters are the 21-character message and then two newlines. Everything after
    // them except the final newline must be the usage text.
    EXPECT_EQ(text.substr(0, 23), "unknown option --help\n\n");
    EXPECT_EQ(text.back(), '\n');
    const std::string usage = usage_text();
    EXPECT_EQ(text.substr(23, text.size() - 24), usage);
    // The settings folder is named as this platform names it.
#ifdef _WIN32
    EXPECT_EQ(usage, USAGE_TEXT);
#else
    EXPECT_NE(usage.find("(not in Documents and ~/.config)"), std::string::npos);
#endif
    // Seven lines; every description starts at the twentieth character.
    std::vector<std::string_view> lines;
    std::string_view rest = usage;
    // Splits the text on newlines; the piece after the last newline is added after the loop.
    for (std::size_t nl; (nl = rest.find('\n')) != std::string_view::npos;
         rest.remove_prefix(nl + 1))
        lines.push_back(rest.substr(0, nl));
    lines.push_back(rest);
    ASSERT_EQ(lines.size(), 7u);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].substr(0, 4), "  --") << i;
        EXPECT_NE(lines[i][19], ' ') << i;
        EXPECT_EQ(lines[i][18], ' ') << i;
    }
}
