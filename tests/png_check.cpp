// Checks a picture of the picture mode: exit 0 when the PNG file has the given size, is not
// blank (its pixels are not all one colour) and every probe matches, else a message for
// each fault and exit 1.
// Usage: png_check FILE WIDTH HEIGHT [X,Y,#RRGGBB[,TOLERANCE] ...]
// A probe compares the pixel at (X, Y) with the colour, each channel within the tolerance
// (default 2).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

namespace {

struct Probe {
    int x = 0, y = 0;
    unsigned colour = 0;
    int tolerance = 2;
};

bool parse_probe(const char* text, Probe& p) {
    char hex[8] = {};
    int n = std::sscanf(text, "%d,%d,#%6[0-9a-fA-F],%d", &p.x, &p.y, hex, &p.tolerance);
    if (n < 3 || std::strlen(hex) != 6) return false;
    p.colour = static_cast<unsigned>(std::strtoul(hex, nullptr, 16));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: png_check FILE WIDTH HEIGHT [X,Y,#RRGGBB[,TOLERANCE] ...]\n");
        return 2;
    }
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(argv[1], &w, &h, &channels, 4);
    if (pixels == nullptr) {
        std::fprintf(stderr, "%s: not a readable PNG file\n", argv[1]);
        return 1;
    }
    const int want_w = std::atoi(argv[2]);
    const int want_h = std::atoi(argv[3]);
    int result = 0;
    if (w != want_w || h != want_h) {
        std::fprintf(stderr, "%s: %dx%d, wanted %dx%d\n", argv[1], w, h, want_w, want_h);
        result = 1;
    }
    // Count the pixels that differ from the first one: a blank frame has none.
    std::size_t differing = 0;
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    for (std::size_t i = 1; i < count; ++i) {
        if (std::memcmp(pixels + 4 * i, pixels, 3) != 0) ++differing;
    }
    if (differing < count / 100) {
        std::fprintf(stderr, "%s: blank (%zu of %zu pixels differ)\n", argv[1], differing, count);
        result = 1;
    }
    for (int a = 4; a < argc; ++a) {
        Probe p;
        if (!parse_probe(argv[a], p)) {
            std::fprintf(stderr, "bad probe %s\n", argv[a]);
            result = 2;
            continue;
        }
        if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) {
            std::fprintf(stderr, "%s: probe %s lies outside the picture\n", argv[1], argv[a]);
            result = 1;
            continue;
        }
        const unsigned char* px = pixels + 4 * (static_cast<std::size_t>(p.y) * w + p.x);
        const int want[3] = {static_cast<int>(p.colour >> 16) & 255,
                             static_cast<int>(p.colour >> 8) & 255,
                             static_cast<int>(p.colour) & 255};
        bool ok = true;
        for (int c = 0; c < 3; ++c) ok = ok && std::abs(px[c] - want[c]) <= p.tolerance;
        if (!ok) {
            std::fprintf(stderr, "%s: pixel (%d, %d) is #%02x%02x%02x, wanted %s\n", argv[1], p.x,
                         p.y, px[0], px[1], px[2], argv[a]);
            result = 1;
        }
    }
    stbi_image_free(pixels);
    return result;
}
