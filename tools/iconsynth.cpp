// Draws the program's window icon: a dark rounded square holding a 4 x 4 step grid with
// some steps lit in amber, in the colours of the program's theme. Writes a 256 x 256 RGBA
// PNG file to the path given as the only argument. Runs at build time.
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int SIZE = 256;

struct Colour {
    float r, g, b;
};

constexpr Colour hex(std::uint32_t rgb) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
            static_cast<float>(rgb & 0xff) / 255.0f};
}

// Theme colours: top bar background, central panel, cell outline, amber accent, light
// amber and deep amber.
constexpr Colour BODY = hex(0x17181b);
constexpr Colour CELL_OFF = hex(0x2a2a2e);
constexpr Colour OUTLINE = hex(0x0c0c0e);
constexpr Colour AMBER = hex(0xe9a93b);
constexpr Colour LIGHT_AMBER = hex(0xf4bd5a);
constexpr Colour DEEP_AMBER = hex(0x7a5413);

// Premultiplied RGBA canvas with "over" compositing.
struct Canvas {
    std::vector<std::array<float, 4>> px = std::vector<std::array<float, 4>>(SIZE * SIZE);

    void blend(int x, int y, Colour c, float coverage) {
        if (coverage <= 0.0f) return;
        auto& p = px[static_cast<std::size_t>(y * SIZE + x)];
        const float a = std::min(coverage, 1.0f);
        p[0] = c.r * a + p[0] * (1.0f - a);
        p[1] = c.g * a + p[1] * (1.0f - a);
        p[2] = c.b * a + p[2] * (1.0f - a);
        p[3] = a + p[3] * (1.0f - a);
    }
};

// Signed distance from (x, y) to a rounded rectangle (negative inside).
float rounded_rect_distance(float x, float y, float x0, float y0, float x1, float y1,
                            float radius) {
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    const float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
    const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Coverage of a pixel by the shape at signed distance d from its centre: a one-pixel ramp
// across the edge gives smooth, even anti-aliasing.
float coverage(float d) {
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// A rounded rectangle filled with `fill` inside an outline of `stroke` pixels.
void rounded_rect(Canvas& canvas, float x0, float y0, float x1, float y1, float radius, Colour fill,
                  Colour outline, float stroke) {
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            const float d = rounded_rect_distance(
                static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, x0, y0, x1, y1, radius);
            canvas.blend(x, y, outline, coverage(d));
            canvas.blend(x, y, fill, coverage(d + stroke));
        }
    }
}

// A soft highlight along the top of a lit cell, as the program paints its cells.
void highlight(Canvas& canvas, float x0, float y0, float x1, float y1, float radius) {
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y) {
        for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) {
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            const float d = rounded_rect_distance(fx, fy, x0, y0, x1, y1, radius);
            const float fade = std::clamp(1.0f - (fy - y0) / ((y1 - y0) * 0.45f), 0.0f, 1.0f);
            canvas.blend(x, y, {1.0f, 1.0f, 1.0f}, coverage(d) * fade * 0.22f);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: iconsynth OUT.png\n");
        return 2;
    }
    Canvas canvas;
    rounded_rect(canvas, 10.0f, 10.0f, 246.0f, 246.0f, 52.0f, BODY, OUTLINE, 5.0f);

    // 0 off, 1 hit, 2 accent: a small beat, hi-hat on top and kick at the bottom.
    constexpr std::array<std::array<int, 4>, 4> steps = {{
        {2, 0, 1, 0},
        {0, 1, 0, 1},
        {0, 0, 1, 0},
        {1, 0, 0, 1},
    }};
    constexpr float cell = 41.0f, gap = 10.0f;
    constexpr float origin = (SIZE - (4 * cell + 3 * gap)) / 2.0f;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const float x0 = origin + static_cast<float>(col) * (cell + gap);
            const float y0 = origin + static_cast<float>(row) * (cell + gap);
            const int value = steps[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
            if (value == 0) {
                rounded_rect(canvas, x0, y0, x0 + cell, y0 + cell, 9.0f, CELL_OFF, OUTLINE, 2.5f);
                continue;
            }
            rounded_rect(canvas, x0, y0, x0 + cell, y0 + cell, 9.0f,
                         value == 2 ? LIGHT_AMBER : AMBER, DEEP_AMBER, 2.5f);
            highlight(canvas, x0 + 2.5f, y0 + 2.5f, x0 + cell - 2.5f, y0 + cell - 2.5f, 6.5f);
        }
    }

    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(SIZE * SIZE * 4));
    for (std::size_t i = 0; i < canvas.px.size(); ++i) {
        const auto& p = canvas.px[i];
        const float a = p[3];
        for (int c = 0; c < 3; ++c) {
            const float straight = a > 0.0f ? p[static_cast<std::size_t>(c)] / a : 0.0f;
            rgba[i * 4 + static_cast<std::size_t>(c)] =
                static_cast<std::uint8_t>(std::lround(std::clamp(straight, 0.0f, 1.0f) * 255.0f));
        }
        rgba[i * 4 + 3] =
            static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
    }
    if (!stbi_write_png(argv[1], SIZE, SIZE, 4, rgba.data(), SIZE * 4)) {
        std::fprintf(stderr, "iconsynth: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
