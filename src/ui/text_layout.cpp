#include "ui/text_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Characters decoded only as far as they are read: fitting a long text looks at the
// characters that fit, not at the whole text.
class LazyChars {
  public:
    explicit LazyChars(std::string_view text) : text_(text) {}
    // Whether character i exists.
    bool has(std::size_t i) {
        while (chars_.size() <= i && pos_ < text_.size()) {
            chars_.push_back(next_code_point(text_, pos_));
            ends_.push_back(pos_);
        }
        return i < chars_.size();
    }
    char32_t operator[](std::size_t i) const { return chars_[i]; }
    std::size_t end_byte(std::size_t i) const { return ends_[i]; }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::u32string chars_;
    std::vector<std::size_t> ends_;  // byte offset after each character
};

// Whether the text laid out on one line at `size` is wider than max_width; stops as
// soon as one line is.
bool wider_than(const TextMeasurer& m, LazyChars& chars, FontStyle style, float size,
                float max_width) {
    float done = 0.0f, current = 0.0f;
    for (std::size_t i = 0; chars.has(i); ++i) {
        const char32_t c = chars[i];
        if (c == U'\n') {
            done = std::max(done, current);
            current = 0.0f;
            continue;
        }
        current += m.advance(style, size, c);
        if (current > max_width) return true;
    }
    return std::max(done, current) > max_width;
}

// Number of characters to keep before "…" when a text of two or more characters must be
// cut at `size`: the longest prefix of at most n - 1 characters, blanks at its end
// removed, that fits with the ellipsis; the first character (trimmed) when none does.
std::size_t cut_length(const TextMeasurer& m, LazyChars& chars, bool one_line, FontStyle style,
                       float size, float max_width) {
    const float ellipsis = m.advance(style, size, ELLIPSIS);
    // Prefix widths only grow along one line, so the scan stops at the first prefix
    // that no longer fits. A text with line breaks is scanned to its end.
    std::size_t best = 0;
    bool found = false;
    float done = 0.0f, current = 0.0f;
    for (std::size_t k = 1; chars.has(k); ++k) {  // prefixes of k <= n - 1 characters
        const char32_t c = chars[k - 1];
        if (c == U'\n') {
            done = std::max(done, current);
            current = 0.0f;
        } else {
            current += m.advance(style, size, c);
        }
        if (is_white_space(c)) continue;  // same candidate as the prefix before the blanks
        if (std::max(done, current + ellipsis) <= max_width) {
            best = k;
            found = true;
        } else if (one_line) {
            break;
        }
    }
    if (found) return best;
    return is_white_space(chars[0]) ? 0 : 1;
}

}  // namespace

TextBlock layout_text_runs(const TextMeasurer& measurer, std::span<const TextRun> runs, float size,
                           float wrap_width, std::optional<float> line_height,
                           float letter_spacing) {
    TextBlock block;
    block.size = size;
    const bool wrap = std::isfinite(wrap_width);
    const float extra = letter_spacing * size;
    constexpr std::size_t NONE = static_cast<std::size_t>(-1);

    std::vector<FontStyle> empty_line_style;  // face of each line, for lines without glyphs
    std::vector<PlacedGlyph>& glyphs = block.glyphs;
    std::size_t line_first = 0;
    std::size_t break_at = NONE;  // where the next line may start: after a blank
    float pen = 0.0f;
    FontStyle style_now = runs.empty() ? FontStyle::Regular : runs.front().style;

    const auto finish_line = [&](std::size_t end, bool wrapped) {
        TextLine line;
        line.first = line_first;
        line.count = end - line_first;
        std::size_t last = end;
        if (wrapped)  // blanks at a wrap hang past the line's end
            while (last > line_first && is_white_space(glyphs[last - 1].c)) --last;
        if (last > line_first) line.width = glyphs[last - 1].x + glyphs[last - 1].advance;
        block.lines.push_back(line);
        empty_line_style.push_back(style_now);
    };

    for (std::size_t r = 0; r < runs.size(); ++r) {
        const TextRun& run = runs[r];
        style_now = run.style;
        for (std::size_t pos = 0; pos < run.text.size();) {
            const char32_t c = next_code_point(run.text, pos);
            if (c == U'\n') {
                finish_line(glyphs.size(), false);
                line_first = glyphs.size();
                break_at = NONE;
                pen = 0.0f;
                continue;
            }
            const float advance = measurer.advance(run.style, size, c) + extra;
            const bool blank = is_white_space(c);
            if (wrap && !blank && glyphs.size() > line_first && pen + advance > wrap_width) {
                if (break_at != NONE && break_at > line_first && break_at < glyphs.size()) {
                    // Carry the word begun after the last blank onto a new line.
                    finish_line(break_at, true);
                    const float shift = glyphs[break_at].x;
                    for (std::size_t i = break_at; i < glyphs.size(); ++i) glyphs[i].x -= shift;
                    pen -= shift;
                    line_first = break_at;
                }
                if (glyphs.size() > line_first && pen + advance > wrap_width) {
                    // No blank to break at, or the word alone is too long: break here.
                    finish_line(glyphs.size(), true);
                    line_first = glyphs.size();
                    pen = 0.0f;
                }
                break_at = NONE;
            }
            glyphs.push_back({c, pen, 0.0f, advance, run.style, run.colour, r});
            pen += advance;
            if (blank) break_at = glyphs.size();
        }
    }
    finish_line(glyphs.size(), false);

    float top = 0.0f;
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
        TextLine& line = block.lines[i];
        float face_height = 0.0f;
        if (line.count == 0) face_height = measurer.line_height(empty_line_style[i], size);
        for (std::size_t g = line.first; g < line.first + line.count; ++g)
            face_height = std::max(face_height, measurer.line_height(glyphs[g].style, size));
        line.top = top;
        line.height = line_height.value_or(face_height);
        for (std::size_t g = line.first; g < line.first + line.count; ++g)
            glyphs[g].y = top + (line.height - measurer.line_height(glyphs[g].style, size)) * 0.5f;
        top += line.height;
        block.width = std::max(block.width, line.width);
    }
    block.height = top;
    return block;
}

TextBlock layout_line(const TextMeasurer& measurer, std::string_view text, FontStyle style,
                      float size, Colour colour) {
    const TextRun run{text, style, colour};
    return layout_text_runs(measurer, std::span(&run, 1), size,
                            std::numeric_limits<float>::infinity(), std::nullopt, 0.0f);
}

FittedText fit_text(const TextMeasurer& measurer, std::string_view text, FontStyle style,
                    float size, float max_width, float min_size_factor) {
    LazyChars chars(text);
    FittedText fit{size, text.size(), false};
    const float min_size = min_size_factor * size;
    // Enough steps for any sensible size; a size too large to step by 0.25 goes
    // straight to the minimum.
    constexpr int MAX_STEPS = 4096;
    float s = size;
    for (int step = 0; wider_than(measurer, chars, style, s, max_width); ++step) {
        if (s > min_size) {
            const float next = std::max(s - 0.25f, min_size);
            s = (next == s || step >= MAX_STEPS) ? min_size : next;
            continue;
        }
        if (!chars.has(1)) break;  // one character or none is never cut
        const bool one_line = text.find('\n') == std::string_view::npos;
        const std::size_t keep = cut_length(measurer, chars, one_line, style, s, max_width);
        fit.kept_bytes = keep == 0 ? 0 : chars.end_byte(keep - 1);
        fit.ellipsis = true;
        break;
    }
    fit.size = s;
    return fit;
}

std::string fitted_string(std::string_view text, const FittedText& fit) {
    std::string out(text.substr(0, std::min(fit.kept_bytes, text.size())));
    if (fit.ellipsis) append_utf8(out, ELLIPSIS);
    return out;
}
