// Paints coloured triangles into an image on the CPU the way the window's renderer paints
// them on screen: a pixel belongs to a triangle when its centre lies inside (an edge that
// two triangles share belongs to exactly one of them), takes the colour interpolated
// across the triangle at its centre, and is blended over what lies below it.
// The drum pictures are painted once this way and then stamped from the atlas, so that
// the grid sends the renderer one quad per picture instead of hundreds of triangles.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/colour.h"
#include "base/geometry.h"

struct ColourVertex {
    Point pos;
    Colour colour = 0;
};

// Premultiplied red, green, blue and alpha, 0..1: blending stays exact until the end.
struct BlendedPixel {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

// An image being painted, `width` x `height` pixels, row by row from the top; pixel (x, y)
// covers [x, x + 1] x [y, y + 1] in the triangles' coordinates. Starts transparent.
struct BlendImage {
    int width = 0;
    int height = 0;
    std::vector<BlendedPixel> pixels;

    BlendImage(int w, int h);
};

// Blends the triangles (three indices each; a last incomplete triple and indices past the
// vertices are ignored) over the image in order. Triangles of zero area paint nothing.
void blend_triangles(BlendImage& image, std::span<const ColourVertex> vertices,
                     std::span<const std::uint32_t> indices);

// The image in the renderer's colour format (straight alpha), so that drawing it over a
// background gives what drawing the triangles there would have given.
std::vector<Colour> to_colours(const BlendImage& image);
