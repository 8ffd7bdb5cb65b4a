// Text layout over glyph advances: runs of several faces and colours, letter spacing,
// word wrapping with a line height, and fitting a line into a width (shrinking, then
// cutting with an ellipsis). Pure: the font comes in through a TextMeasurer, so the
// rules are tested with a fake one; the window's measurer reads the baked fonts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/colour.h"
#include "base/utf8.h"

// The font style byte: which face a text is drawn in.
enum class FontStyle : std::uint8_t {
    Regular = 0,
    Semibold = 1,
    Bold = 2,
    Black = 3,
    Mono = 4,
    MonoBold = 5,
};

inline constexpr char32_t ELLIPSIS = U'\u2026';

// Glyph metrics of the faces, in pixels.
class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    // Horizontal advance of one character at a size (the face's fallback glyph when the
    // character is missing).
    virtual float advance(FontStyle style, float size, char32_t c) const = 0;
    // Height of one line of the face at a size.
    virtual float line_height(FontStyle style, float size) const = 0;
};

// ---- Laid-out text -------------------------------------------------------------

struct TextRun {
    std::string_view text;  // borrowed for the call
    FontStyle style = FontStyle::Regular;
    Colour colour = WHITE;
};

struct PlacedGlyph {
    char32_t c = 0;
    float x = 0.0f;        // left end of its advance, from the block's left edge
    float y = 0.0f;        // top of the face's line box, from the block's top
    float advance = 0.0f;  // letter spacing included
    FontStyle style = FontStyle::Regular;
    Colour colour = 0;
    std::size_t run = 0;  // index of its run
};

struct TextLine {
    float top = 0.0f;
    float height = 0.0f;
    float width = 0.0f;     // blanks at a wrap do not count
    std::size_t first = 0;  // index of the line's first glyph
    std::size_t count = 0;
};

struct TextBlock {
    float size = 0.0f;
    float width = 0.0f;  // of the widest line, letter spacing after every character included
    float height = 0.0f;
    std::vector<PlacedGlyph> glyphs;  // line breaks are not placed
    std::vector<TextLine> lines;
};

// Lays the runs out in order at one size. Lines break at "\n" and, when wrap_width is
// finite, at blanks (a word longer than a line is broken between characters). Every
// character is followed by letter_spacing x size of extra space. Without a line height
// a line is as high as its face; with one, glyphs are centred in it.
TextBlock layout_text_runs(const TextMeasurer& measurer, std::span<const TextRun> runs, float size,
                           float wrap_width, std::optional<float> line_height,
                           float letter_spacing);
// One run, no wrapping, no letter spacing.
TextBlock layout_line(const TextMeasurer& measurer, std::string_view text, FontStyle style,
                      float size, Colour colour);

// ---- Fitting one line into a width ---------------------------------------------

struct FittedText {
    float size = 0.0f;
    std::size_t kept_bytes = 0;  // the text's first bytes that stay
    bool ellipsis = false;       // "…" follows them
};

// Makes `text` fit max_width (a width equal to the maximum fits): first it shrinks in
// steps of 0.25 down to min_size_factor x size, then cuts at the size reached: the
// longest prefix (blanks at its end removed) that fits with "…" after it; when none
// fits, the first character and "…". A text of one character or none is never cut.
// Cost: one pass over the characters that fit per size step, not a layout per cut.
FittedText fit_text(const TextMeasurer& measurer, std::string_view text, FontStyle style,
                    float size, float max_width, float min_size_factor);
// The text that fit_text chose for `text`.
std::string fitted_string(std::string_view text, const FittedText& fit);
