/*
 * Paints triangles into a premultiplied float image on the CPU and then converts it to
 * straight-alpha colours. blend_triangles walks the indices in triples and hands each valid one to
 * blend_triangle, which turns the winding clockwise, clamps the bounding box to the image, tests
 * each pixel centre against the three edge functions (a tie rule decides centres exactly on an
 * edge), interpolates the vertex colours by barycentric weights and blends over the pixel.
 * to_colours runs afterwards and divides the colour back out by alpha.
 */
#include "ui/triangle_raster.h"

#include <algorithm>
#include <cmath>

BlendImage::BlendImage(int w, int h)
    : width(std::max(w, 0)),
      height(std::max(h, 0)),
      pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

namespace {

// Twice the signed area of (a, b, p): positive when p lies to the right of a -> b in
// window coordinates (y down) for a clockwise-on-screen triangle.
double edge(Point a, Point b, double px, double py) {
    // The differences are taken in double, so the products keep the precision that the exact
    // on-edge test depends on.
    return (static_cast<double>(b.x) - a.x) * (py - a.y) -
           (static_cast<double>(b.y) - a.y) * (px - a.x);
}

// Whether a centre exactly on the edge a -> b belongs to the triangle. Two triangles
// that share an edge run along it in opposite directions, and exactly one of each pair
// of opposite directions is chosen here.
bool owns_edge(Point a, Point b) {
    // A shared edge a -> b in one triangle is b -> a in the other, so exactly one of the two
    // passes: edges going up, or horizontal edges going right.
    return b.y < a.y || (b.y == a.y && b.x > a.x);
}

struct Channels {
    float r, g, b, a;
};

Channels channels(Colour c) {
    return {red(c) / 255.0f, green(c) / 255.0f, blue(c) / 255.0f, alpha(c) / 255.0f};
}

void blend_triangle(BlendImage& image, ColourVertex v0, ColourVertex v1, ColourVertex v2) {
    double area = edge(v0.pos, v1.pos, v2.pos.x, v2.pos.y);
    // Degenerate or non-finite triangles stop here, which also keeps the later divisions by area
    // safe.
    if (area == 0.0 || !std::isfinite(area)) return;
    // A counter-clockwise triangle is made clockwise so that the inside gives three non-negative
    // edge values.
    if (area < 0.0) {
        std::swap(v1, v2);
        area = -area;
    }
    const float min_x = std::min({v0.pos.x, v1.pos.x, v2.pos.x});
    const float max_x = std::max({v0.pos.x, v1.pos.x, v2.pos.x});
    const float min_y = std::min({v0.pos.y, v1.pos.y, v2.pos.y});
    const float max_y = std::max({v0.pos.y, v1.pos.y, v2.pos.y});
    // Pixels whose centres (x + 0.5) may lie inside, clamped before any conversion.
    const auto first = [](float lo, int size) {
        return static_cast<int>(std::clamp(std::ceil(lo - 0.5f), 0.0f, static_cast<float>(size)));
    };
    const auto last = [](float hi, int size) {
        return static_cast<int>(
            std::clamp(std::floor(hi - 0.5f), -1.0f, static_cast<float>(size - 1)));
    };
    const int x0 = first(min_x, image.width), x1 = last(max_x, image.width);
    const int y0 = first(min_y, image.height), y1 = last(max_y, image.height);
    // A triangle wholly off the image or between two pixel centres reaches this with an empty
    // range.
    if (x0 > x1 || y0 > y1) return;

    const Channels c0 = channels(v0.colour), c1 = channels(v1.colour), c2 = channels(v2.colour);
    const bool own0 = owns_edge(v1.pos, v2.pos), own1 = owns_edge(v2.pos, v0.pos),
               own2 = owns_edge(v0.pos, v1.pos);
    for (int y = y0; y <= y1; ++y) {
        const double py = y + 0.5;
        for (int x = x0; x <= x1; ++x) {
            const double px = x + 0.5;
            const double w0 = edge(v1.pos, v2.pos, px, py);
            const double w1 = edge(v2.pos, v0.pos, px, py);
            const double w2 = edge(v0.pos, v1.pos, px, py);
            if (w0 < 0.0 || w1 < 0.0 || w2 < 0.0) continue;
            // A weight of exactly zero puts the centre on that edge; it is kept only if the
            // triangle owns the edge.
            if ((w0 == 0.0 && !own0) || (w1 == 0.0 && !own1) || (w2 == 0.0 && !own2)) continue;
            const float b0 = static_cast<float>(w0 / area), b1 = static_cast<float>(w1 / area),
                        b2 = static_cast<float>(w2 / area);
            const float a = std::clamp(b0 * c0.a + b1 * c1.a + b2 * c2.a, 0.0f, 1.0f);
            // The colour sums are not clamped here; to_byte clamps them at the end.
            if (a <= 0.0f) continue;
            const float r = b0 * c0.r + b1 * c1.r + b2 * c2.r;
            const float g = b0 * c0.g + b1 * c1.g + b2 * c2.g;
            const float b = b0 * c0.b + b1 * c1.b + b2 * c2.b;
            BlendedPixel& d = image.pixels[static_cast<std::size_t>(y) * image.width + x];
            // Premultiplied over: the destination keeps 1 - a of itself, so alpha accumulates
            // towards 1 and never exceeds it.
            const float keep = 1.0f - a;
            d.r = r * a + d.r * keep;
            d.g = g * a + d.g * keep;
            d.b = b * a + d.b * keep;
            d.a = a + d.a * keep;
        }
    }
}

std::uint8_t to_byte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

void blend_triangles(BlendImage& image, std::span<const ColourVertex> vertices,
                     std::span<const std::uint32_t> indices) {
    // Testing i + 2 < size rather than i + 3 <= size avoids overflow; one or two trailing indices
    // are skipped.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        blend_triangle(image, vertices[a], vertices[b], vertices[c]);
    }
}

std::vector<Colour> to_colours(const BlendImage& image) {
    std::vector<Colour> out(image.pixels.size(), 0);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const BlendedPixel& p = image.pixels[i];
        // Fully transparent pixels stay 0, which also avoids dividing by a zero alpha.
        if (p.a <= 0.0f) continue;
        // Example: premultiplied (0.25, 0, 0, 0.5) becomes red 0.5 -> 128 with alpha 128, since
        // lround rounds 127.5 up.
        out[i] =
            from_channels(to_byte(p.r / p.a), to_byte(p.g / p.a), to_byte(p.b / p.a), to_byte(p.a));
    }
    return out;
}
