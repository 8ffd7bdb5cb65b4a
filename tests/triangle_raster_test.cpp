#include "ui/triangle_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

const BlendedPixel& at(const BlendImage& image, int x, int y) {
    return image.pixels[static_cast<std::size_t>(y) * image.width + x];
}

// A convex polygon as a fan of triangles from its first corner.
void fan(BlendImage& image, const std::vector<Point>& corners, Colour colour, bool reversed) {
    std::vector<ColourVertex> v;
    for (Point p : corners) v.push_back({p, colour});
    std::vector<std::uint32_t> idx;
    for (std::uint32_t i = 1; i + 1 < corners.size(); ++i) {
        if (reversed)
            idx.insert(idx.end(), {0, i + 1, i});
        else
            idx.insert(idx.end(), {0, i, i + 1});
    }
    blend_triangles(image, v, idx);
}

// A half-transparent shape split into triangles whose shared edges run through pixel
// centres: every covered pixel is painted once (alpha 0.5, never 0.75), and a pixel is
// covered exactly when its centre lies in the shape (edges counted by the shared rule).
TEST(TriangleRaster, SharedEdgesPaintEachPixelOnce) {
    struct Case {
        const char* name;
        std::vector<Point> corners;
        int covered;  // pixels of a 6 x 6 image
    };
    const Case cases[] = {
        // The diagonal passes through the centres (k + 0.5, k + 0.5).
        {"square on pixel edges", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 16},
        // Every edge runs through a row or column of centres: the left and top ones count.
        {"square through centres", {{0.5f, 0.5f}, {3.5f, 0.5f}, {3.5f, 3.5f}, {0.5f, 3.5f}}, 9},
        // A fan whose inner edges run through centres from corner to corner.
        {"hexagon fan",
         {{3.5f, 0.5f}, {5.5f, 1.5f}, {5.5f, 4.5f}, {3.5f, 5.5f}, {1.5f, 4.5f}, {1.5f, 1.5f}},
         -1},
    };
    for (const Case& c : cases) {
        for (const bool reversed : {false, true}) {
            BlendImage image(6, 6);
            fan(image, c.corners, rgba(0xffffff, 128), reversed);
            int covered = 0;
            for (const BlendedPixel& p : image.pixels) {
                if (p.a == 0.0f) continue;
                ++covered;
                EXPECT_NEAR(p.a, 128.0f / 255.0f, 1e-6f) << c.name;
            }
            if (c.covered >= 0) {
                EXPECT_EQ(covered, c.covered) << c.name << " reversed " << reversed;
            }
            EXPECT_GT(at(image, 2, 2).a, 0.0f) << c.name;
        }
    }
}

TEST(TriangleRaster, ColourIsInterpolatedAtPixelCentres) {
    BlendImage image(10, 10);
    const ColourVertex v[] = {
        {{0, 0}, rgb(0xff0000)}, {{10, 0}, rgb(0x00ff00)}, {{0, 10}, rgb(0x0000ff)}};
    const std::uint32_t idx[] = {0, 1, 2};
    blend_triangles(image, v, idx);
    // Pixel (2, 5) has its centre at (2.5, 5.5): green weighs x / 10, blue y / 10, red the rest.
    const BlendedPixel& p = at(image, 2, 5);
    EXPECT_NEAR(p.g, 0.25f, 1e-5f);
    EXPECT_NEAR(p.b, 0.55f, 1e-5f);
    EXPECT_NEAR(p.r, 0.20f, 1e-5f);
    EXPECT_FLOAT_EQ(p.a, 1.0f);
    // (5, 5) has its centre (5.5, 5.5) past the long edge.
    EXPECT_EQ(at(image, 5, 5).a, 0.0f);
}

// Straight-alpha "over", as the renderer blends a texel or a triangle over the screen.
Colour over(Colour src, Colour dst) {
    const float a = alpha(src) / 255.0f;
    const auto mix = [&](std::uint8_t s, std::uint8_t d) {
        return static_cast<std::uint8_t>(std::lround(s * a + d * (1.0f - a)));
    };
    return from_channels(mix(red(src), red(dst)), mix(green(src), green(dst)),
                         mix(blue(src), blue(dst)));
}

// Painting layers into the image and then drawing the image over a background gives what
// drawing the layers one by one over that background gives.
TEST(TriangleRaster, TheImageOverABackgroundEqualsItsLayersOverIt) {
    const Colour layers[] = {rgba(0xd9b44c, 200), rgba(0x2a63d6, 97), rgba(0xffffff, 26),
                             rgb(0x25252a), rgba(0xb4d0ff, 51)};
    const Colour backgrounds[] = {rgb(0x000000), rgb(0x2b2516), rgb(0xffffff), rgb(0x3a3b42)};
    for (std::size_t first = 0; first < std::size(layers); ++first) {
        const Colour a = layers[first], b = layers[(first + 2) % std::size(layers)];
        BlendImage image(2, 2);
        fan(image, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, a, false);
        fan(image, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, b, false);
        const Colour baked = to_colours(image)[0];
        for (const Colour bg : backgrounds) {
            const Colour direct = over(b, over(a, bg));
            const Colour stamped = over(baked, bg);
            for (const auto channel : {red, green, blue})
                EXPECT_NEAR(channel(stamped), channel(direct), 2) << first << " on " << bg;
        }
    }
}

TEST(TriangleRaster, BrokenInputPaintsNothing) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ColourVertex v[] = {{{1, 1}, rgb(0xffffff)},           {{3, 3}, rgb(0xffffff)},
                              {{5, 5}, rgb(0xffffff)},           {{nan, 2}, rgb(0xffffff)},
                              {{-inf, 0}, rgb(0xffffff)},        {{-1e30f, -1e30f}, rgb(0xffffff)},
                              {{-1e30f, -2e30f}, rgb(0xffffff)}, {{-20, -20}, rgb(0xffffff)}};
    const std::vector<std::vector<std::uint32_t>> cases = {
        {0, 1, 2},   // no area
        {0, 1, 3},   // not a number
        {0, 4, 1},   // infinite
        {5, 6, 7},   // far outside
        {0, 1, 99},  // an index past the vertices
        {0, 7},      // an incomplete triangle
    };
    for (const auto& idx : cases) {
        BlendImage image(6, 6);
        blend_triangles(image, v, idx);
        for (const BlendedPixel& p : image.pixels) ASSERT_EQ(p.a, 0.0f) << idx.size();
    }
    BlendImage empty(0, -3);
    EXPECT_TRUE(empty.pixels.empty());
    const std::uint32_t idx[] = {0, 1, 7};
    blend_triangles(empty, v, idx);
}

}  // namespace
