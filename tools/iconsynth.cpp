// Draws the program's icon: a dark rounded square holding a 4 x 4 step grid with some
// steps lit in amber, in the colours of the program's theme. Writes the 256 x 256 RGBA PNG
// file of the window icon to the first path and, when a second path is given, a Windows
// .ico file with the icon drawn at 16, 24, 32, 48, 64, 128 and 256 pixels (32-bit colour;
// each size is drawn, not scaled down). Runs at build time.
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The drawing's own size; other sizes scale its coordinates.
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
    explicit Canvas(int size_) : size(size_), px(static_cast<std::size_t>(size_ * size_)) {}
    int size;
    std::vector<std::array<float, 4>> px;

    void blend(int x, int y, Colour c, float coverage) {
        if (coverage <= 0.0f) return;
        auto& p = px[static_cast<std::size_t>(y * size + x)];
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
    for (int y = 0; y < canvas.size; ++y) {
        for (int x = 0; x < canvas.size; ++x) {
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

// The icon drawn on a canvas of `size` pixels: every length of the 256-pixel drawing
// times size / 256 (exactly the 256-pixel drawing at 256).
std::vector<std::uint8_t> draw_icon(int size) {
    const float k = static_cast<float>(size) / static_cast<float>(SIZE);
    Canvas canvas(size);
    rounded_rect(canvas, 10.0f * k, 10.0f * k, 246.0f * k, 246.0f * k, 52.0f * k, BODY, OUTLINE,
                 std::max(5.0f * k, 1.0f));

    // 0 off, 1 hit, 2 accent: a small beat, hi-hat on top and kick at the bottom.
    constexpr std::array<std::array<int, 4>, 4> steps = {{
        {2, 0, 1, 0},
        {0, 1, 0, 1},
        {0, 0, 1, 0},
        {1, 0, 0, 1},
    }};
    const float cell = 41.0f * k, gap = 10.0f * k;
    const float origin = (static_cast<float>(size) - (4 * cell + 3 * gap)) / 2.0f;
    const float stroke = std::max(2.5f * k, 0.75f);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const float x0 = origin + static_cast<float>(col) * (cell + gap);
            const float y0 = origin + static_cast<float>(row) * (cell + gap);
            const int value = steps[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
            if (value == 0) {
                rounded_rect(canvas, x0, y0, x0 + cell, y0 + cell, 9.0f * k, CELL_OFF, OUTLINE,
                             stroke);
                continue;
            }
            rounded_rect(canvas, x0, y0, x0 + cell, y0 + cell, 9.0f * k,
                         value == 2 ? LIGHT_AMBER : AMBER, DEEP_AMBER, stroke);
            highlight(canvas, x0 + stroke, y0 + stroke, x0 + cell - stroke, y0 + cell - stroke,
                      6.5f * k);
        }
    }

    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size * size * 4));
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
    return rgba;
}

void put16(std::string& out, unsigned v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

void append_png(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// One image of an .ico file: a PNG at 256 pixels (as Windows keeps large icons), below
// that a 32-bit BGRA bitmap, bottom row first, with an all-clear AND mask after it.
std::string icon_image(int size, const std::vector<std::uint8_t>& rgba) {
    std::string out;
    if (size == 256) {
        stbi_write_png_to_func(append_png, &out, size, size, 4, rgba.data(), size * 4);
        return out;
    }
    const auto n = static_cast<std::uint32_t>(size);
    const std::uint32_t mask_row = (n + 31) / 32 * 4;
    put32(out, 40);     // BITMAPINFOHEADER size
    put32(out, n);      // width
    put32(out, n * 2);  // height of colour and mask together
    put16(out, 1);      // planes
    put16(out, 32);     // bits per pixel
    put32(out, 0);      // BI_RGB
    put32(out, n * n * 4 + mask_row * n);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            const std::uint8_t* p = &rgba[static_cast<std::size_t>((y * size + x) * 4)];
            out.push_back(static_cast<char>(p[2]));
            out.push_back(static_cast<char>(p[1]));
            out.push_back(static_cast<char>(p[0]));
            out.push_back(static_cast<char>(p[3]));
        }
    }
    out.append(mask_row * n, '\0');
    return out;
}

bool write_ico(const char* path) {
    constexpr std::array<int, 7> sizes = {16, 24, 32, 48, 64, 128, 256};
    std::vector<std::string> images;
    for (int size : sizes) images.push_back(icon_image(size, draw_icon(size)));
    std::string out;
    put16(out, 0);  // reserved
    put16(out, 1);  // an icon
    put16(out, sizes.size());
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        out.push_back(static_cast<char>(sizes[i] & 0xff));  // 256 is written as 0
        out.push_back(static_cast<char>(sizes[i] & 0xff));
        out.push_back(0);  // no palette
        out.push_back(0);
        put16(out, 1);   // planes
        put16(out, 32);  // bits per pixel
        put32(out, static_cast<std::uint32_t>(images[i].size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images) out += image;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: iconsynth OUT.png [OUT.ico]\n");
        return 2;
    }
    const std::vector<std::uint8_t> rgba = draw_icon(SIZE);
    if (!stbi_write_png(argv[1], SIZE, SIZE, 4, rgba.data(), SIZE * 4)) {
        std::fprintf(stderr, "iconsynth: cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc == 3 && !write_ico(argv[2])) {
        std::fprintf(stderr, "iconsynth: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
