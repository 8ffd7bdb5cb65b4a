// Writes the case tables of src/base/text_case.cpp from the Unicode Character Database:
// the full upper- and lower-case mappings (UnicodeData.txt, with the unconditional
// mappings of SpecialCasing.txt over them) and the Cased and Case_Ignorable properties
// (DerivedCoreProperties.txt) that decide where a capital sigma takes its final form.
// Mappings that hold only in some languages or contexts are left out; the final sigma is
// the one context the code applies itself.
//
// Usage: casegen UNICODE_FOLDER OUTPUT_FILE. Runs at build time on the build machine, so
// that every build of the program, the Windows one too, carries the same tables.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Mapping = std::vector<char32_t>;  // one to three characters

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "casegen: %s\n", message.c_str());
    std::exit(1);
}

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The fields of a data line, separated by ";", with the comment after "#" removed.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line.substr(0, line.find('#')));
    std::string field;
    while (std::getline(in, field, ';')) out.push_back(trim(field));
    return out;
}

char32_t code_point(const std::string& hex) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(hex.c_str(), &end, 16);
    if (hex.empty() || *end != '\0' || v > 0x10FFFF) fail("bad code point \"" + hex + "\"");
    return static_cast<char32_t>(v);
}

Mapping code_points(const std::string& list) {
    Mapping out;
    std::stringstream in(list);
    std::string hex;
    while (in >> hex) out.push_back(code_point(hex));
    if (out.size() > 3) fail("a mapping longer than three characters: " + list);
    return out;
}

std::ifstream open(const std::string& folder, const char* name) {
    std::ifstream in(folder + "/" + name);
    if (!in) fail("cannot read " + folder + "/" + name);
    return in;
}

struct Tables {
    std::map<char32_t, Mapping> upper, lower;
    std::vector<std::pair<char32_t, char32_t>> cased, case_ignorable;
};

void read_unicode_data(const std::string& folder, Tables& t) {
    std::ifstream in = open(folder, "UnicodeData.txt");
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = fields(line);
        if (f.size() < 14) continue;
        const char32_t c = code_point(f[0]);
        if (!f[12].empty()) t.upper[c] = {code_point(f[12])};
        if (!f[13].empty()) t.lower[c] = {code_point(f[13])};
    }
}

void read_special_casing(const std::string& folder, Tables& t) {
    std::ifstream in = open(folder, "SpecialCasing.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f = fields(line);
        // code; lower; title; upper; [conditions;] and an empty field after the last ";"
        while (!f.empty() && f.back().empty()) f.pop_back();
        if (f.size() < 4) continue;
        if (f.size() > 4) continue;  // language or context conditions
        const char32_t c = code_point(f[0]);
        const Mapping lower = code_points(f[1]), upper = code_points(f[3]);
        t.lower[c] = lower;  // the full mapping replaces the simple one
        t.upper[c] = upper;
    }
}

void read_properties(const std::string& folder, Tables& t) {
    std::ifstream in = open(folder, "DerivedCoreProperties.txt");
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = fields(line);
        if (f.size() < 2) continue;
        auto* ranges = f[1] == "Cased"            ? &t.cased
                       : f[1] == "Case_Ignorable" ? &t.case_ignorable
                                                  : nullptr;
        if (!ranges) continue;
        const auto dots = f[0].find("..");
        const char32_t first = code_point(f[0].substr(0, dots));
        const char32_t last = dots == std::string::npos ? first : code_point(f[0].substr(dots + 2));
        if (!ranges->empty() && ranges->back().second + 1 == first)
            ranges->back().second = last;
        else
            ranges->emplace_back(first, last);
    }
}

void write_mappings(std::ofstream& out, const char* name, const std::map<char32_t, Mapping>& m) {
    out << "constexpr CaseMapping " << name << "[] = {\n";
    for (const auto& [from, to] : m) {
        if (to == Mapping{from}) continue;
        out << "    {0x" << std::hex << static_cast<unsigned long>(from) << ", {";
        for (std::size_t i = 0; i < to.size(); ++i)
            out << (i ? ", " : "") << "0x" << static_cast<unsigned long>(to[i]);
        out << std::dec << "}},\n";
    }
    out << "};\n";
}

void write_ranges(std::ofstream& out, const char* name,
                  const std::vector<std::pair<char32_t, char32_t>>& ranges) {
    out << "constexpr CodeRange " << name << "[] = {\n" << std::hex;
    for (const auto& [first, last] : ranges)
        out << "    {0x" << static_cast<unsigned long>(first) << ", 0x"
            << static_cast<unsigned long>(last) << "},\n";
    out << std::dec << "};\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) fail("usage: casegen UNICODE_FOLDER OUTPUT_FILE");
    const std::string folder = argv[1];
    Tables t;
    read_unicode_data(folder, t);
    read_special_casing(folder, t);
    read_properties(folder, t);
    if (t.upper.size() < 1000 || t.lower.size() < 1000 || t.cased.empty() ||
        t.case_ignorable.empty())
        fail("the Unicode data in " + folder + " looks incomplete");

    std::ofstream out(argv[2], std::ios::trunc);
    out << "// Generated by tools/casegen from the Unicode Character Database. Do not edit.\n";
    write_mappings(out, "UPPER_MAPPINGS", t.upper);
    write_mappings(out, "LOWER_MAPPINGS", t.lower);
    write_ranges(out, "CASED_RANGES", t.cased);
    write_ranges(out, "CASE_IGNORABLE_RANGES", t.case_ignorable);
    out.close();
    if (!out) fail(std::string("cannot write ") + argv[2]);
    return 0;
}
