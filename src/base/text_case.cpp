/*
 * Lowers or uppers UTF-8 text by decoding it to code points, looking each one up in a mapping
 * table and writing the one to three mapped characters back as UTF-8; a character with no entry is
 * copied unchanged. Lowering also looks at each capital sigma's neighbours, skipping
 * case-ignorable characters, to pick the final form at a word's end. The binary searches need the
 * included tables sorted ascending, by `from` and by range.
 */
#include "base/text_case.h"

#include <algorithm>
#include <span>

#include "base/utf8.h"

namespace {

// One character's mapping: up to three characters, unused places zero.
struct CaseMapping {
    char32_t from;
    char32_t to[3];
};
struct CodeRange {
    char32_t first, last;
};

#include "case_tables.inc"

// Binary search by `from`; returns null when the character has no entry.
const CaseMapping* find_mapping(std::span<const CaseMapping> table, char32_t c) {
    const auto it = std::lower_bound(table.begin(), table.end(), c,
                                     [](const CaseMapping& m, char32_t v) { return m.from < v; });
    return it != table.end() && it->from == c ? &*it : nullptr;
}

// lower_bound finds the first range whose `last` is at least c, and c is inside only if that range
// also starts at or before c: with ranges {65,90},{97,122} and c = 95 it finds {97,122}, and 97 >
// 95 gives false.
bool in_ranges(std::span<const CodeRange> ranges, char32_t c) {
    const auto it = std::lower_bound(ranges.begin(), ranges.end(), c,
                                     [](const CodeRange& r, char32_t v) { return r.last < v; });
    return it != ranges.end() && it->first <= c;
}

void append_mapped(std::string& out, std::span<const CaseMapping> table, char32_t c) {
    const CaseMapping* m = find_mapping(table, c);
    if (!m) {
        append_utf8(out, c);
        return;
    }
    // Zero places are skipped, so a one-character mapping writes one character.
    for (const char32_t t : m->to)
        if (t != 0) append_utf8(out, t);
}

// Whether, skipping case-ignorable characters (apostrophes, combining marks) from `it`
// on, the next character is a cased letter.
template <typename It>
bool cased_after_ignorables(It it, It end) {
    while (it != end && in_ranges(CASE_IGNORABLE_RANGES, *it)) ++it;
    return it != end && in_ranges(CASED_RANGES, *it);
}

constexpr char32_t CAPITAL_SIGMA = U'\u03A3';
constexpr char32_t FINAL_SIGMA = U'\u03C2';

}  // namespace

std::string unicode_lower(std::string_view text) {
    const std::u32string cs = decode_utf8(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < cs.size(); ++i) {
        if (cs[i] == CAPITAL_SIGMA) {
            // The final form ends a word: a cased letter before it, none after it.
            const bool word_end =
                cased_after_ignorables(cs.rbegin() + (cs.size() - i), cs.rend()) &&
                !cased_after_ignorables(cs.begin() + i + 1, cs.end());
            // rbegin() + (size - i) points at cs[i - 1], so the backward scan starts just before
            // the sigma: for "ΑΣ", i = 1 and the scan begins at Α.
            if (word_end) {
                append_utf8(out, FINAL_SIGMA);
                continue;
            }
        }
        // A sigma that does not end a word takes the table's mapping like any other character.
        append_mapped(out, LOWER_MAPPINGS, cs[i]);
    }
    return out;
}

std::string unicode_upper(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Uppering has no context rule: each character is mapped on its own.
    for (const char32_t c : decode_utf8(text)) append_mapped(out, UPPER_MAPPINGS, c);
    return out;
}
