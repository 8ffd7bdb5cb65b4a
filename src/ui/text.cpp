#include "ui/text.h"

#include <imgui.h>

#include <cmath>
#include <string>

namespace {

float aligned(float p, std::uint8_t align, float extent) {
    if (align == 1) return p - extent * 0.5f;
    if (align == 2) return p - extent;
    return p;
}

// Glyph quads are added in small batches, one reservation each, so that the draw list
// can start a new vertex range between batches of a long text.
constexpr int GLYPH_BATCH = 64;

}  // namespace

Point aligned_top_left(float x, float y, Alignment align, float w, float h) {
    return {aligned(x, align.horizontal, w), aligned(y, align.vertical, h)};
}

TextBlock layout_text_runs(Fonts& fonts, std::span<const TextRun> runs, float size,
                           float wrap_width, std::optional<float> line_height,
                           float letter_spacing) {
    return layout_text_runs(fonts.measurer(), runs, size, wrap_width, line_height, letter_spacing);
}

void paint_text_block(const Painter& painter, const TextBlock& block, Point top_left) {
    if (!painter.list || !painter.fonts || block.glyphs.empty()) return;
    ImDrawList& list = *painter.list;
    const ImVec2 clip_min = list.GetClipRectMin();
    const ImVec2 clip_max = list.GetClipRectMax();

    struct Quad {
        ImVec2 a, b, uv_a, uv_b;
        ImU32 colour;
    };
    Quad batch[GLYPH_BATCH];
    int batch_size = 0;
    const auto flush = [&]() {
        if (batch_size == 0) return;
        list.PrimReserve(batch_size * 6, batch_size * 4);
        for (int i = 0; i < batch_size; ++i)
            list.PrimRectUV(batch[i].a, batch[i].b, batch[i].uv_a, batch[i].uv_b, batch[i].colour);
        batch_size = 0;
    };

    // Letters sit at their exact advances from the start of their run, which alone is
    // moved onto a whole pixel: rounding each letter on its own made the gaps between
    // letters uneven (a heading in small capitals read "TEM PO"). Each letter is drawn on
    // whole pixels from the phase of its glyph nearest to its pen, so it stays sharp.
    float shift = 0.0f;
    std::size_t run = 0, line = 0, line_end = 0;
    for (std::size_t i = 0; i < block.glyphs.size(); ++i) {
        const PlacedGlyph& g = block.glyphs[i];
        const bool line_starts = i >= line_end;
        while (i >= line_end && line < block.lines.size()) {
            line_end = block.lines[line].first + block.lines[line].count;
            ++line;
        }
        if (i == 0 || line_starts || g.run != run) {
            run = g.run;
            shift = std::round(top_left.x + g.x) - (top_left.x + g.x);
        }
        if (g.c == U' ' || g.c == U'\t') continue;
        const DrawFont font = painter.fonts->draw_font(g.style, block.size);
        if (!font.font) return;
        const ImWchar w = g.c <= 0xFFFF ? static_cast<ImWchar>(g.c) : static_cast<ImWchar>(0xFFFD);
        const ImFontGlyph* glyph = font.font->FindGlyph(w);
        if (!glyph || !glyph->Visible) continue;
        const float pen = top_left.x + g.x + shift;
        const float y = std::round(top_left.y + g.y);
        Quad q{{}, {}, {glyph->U0, glyph->V0}, {glyph->U1, glyph->V1}, g.colour};
        if (font.phases == 0) {
            // A stand-in of another size until the next bake, scaled.
            const float scale = block.size / font.font->FontSize;
            q.a = {pen + glyph->X0 * scale, y + glyph->Y0 * scale};
            q.b = {pen + glyph->X1 * scale, y + glyph->Y1 * scale};
        } else if (font.glyphs.size() !=
                   static_cast<std::size_t>(font.font->Glyphs.Size) * font.phases) {
            // The toolkit's own glyphs.
            const float x = std::round(pen);
            q.a = {x + glyph->X0, y + glyph->Y0};
            q.b = {x + glyph->X1, y + glyph->Y1};
        } else {
            const float steps = std::round(pen * static_cast<float>(font.phases));
            const float whole = std::floor(steps / static_cast<float>(font.phases));
            const auto phase = static_cast<std::size_t>(steps - whole * font.phases);
            const auto index = static_cast<std::size_t>(glyph - font.font->Glyphs.Data);
            const PhasedGlyph& p = font.glyphs[index * font.phases + phase];
            q = {{whole + p.x0, y + p.y0},
                 {whole + p.x1, y + p.y1},
                 {p.u0, p.v0},
                 {p.u1, p.v1},
                 g.colour};
        }
        if (q.b.x <= clip_min.x || q.a.x >= clip_max.x || q.b.y <= clip_min.y ||
            q.a.y >= clip_max.y)
            continue;
        batch[batch_size++] = q;
        if (batch_size == GLYPH_BATCH) flush();
    }
    flush();
}

Rect paint_text(const Painter& painter, float x, float y, Alignment align, std::string_view text,
                FontStyle style, float size, Colour colour) {
    const TextBlock block = layout_line(painter.fonts->measurer(), text, style, size, colour);
    const Point p = aligned_top_left(x, y, align, block.width, block.height);
    paint_text_block(painter, block, p);
    return {p.x, p.y, p.x + block.width, p.y + block.height};
}

float text_width(Fonts& fonts, std::string_view text, FontStyle style, float size) {
    return layout_line(fonts.measurer(), text, style, size, 0).width;
}

Rect paint_fitted_text(const Painter& painter, float x, float y, Alignment align,
                       std::string_view text, FontStyle style, float size, float max_width,
                       float min_size_factor, Colour colour) {
    const FittedText fit =
        fit_text(painter.fonts->measurer(), text, style, size, max_width, min_size_factor);
    if (!fit.ellipsis) return paint_text(painter, x, y, align, text, style, fit.size, colour);
    const std::string cut = fitted_string(text, fit);
    return paint_text(painter, x, y, align, cut, style, fit.size, colour);
}
