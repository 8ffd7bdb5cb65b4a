// Checks a picture of the picture mode: exit 0 when the PNG file has the given size and
// is not blank (its pixels are not all one colour), and every probe finds its colour, else
// a message and exit 1.
// Usage: png_check FILE WIDTH HEIGHT [PROBE ...]
// A probe X,Y,#RRGGBB[,TOLERANCE] compares the pixel at (X, Y) with the colour, each channel
// within the tolerance (default 0); X1-X2,Y,#RRGGBB[,TOLERANCE] wants some pixel of row Y
// from X1 to X2 (both included) in that colour, for a mark whose place depends on a text.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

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
    for (int i = 4; i < argc; ++i) {
        int x0 = 0, x1 = 0, y = 0, tolerance = 0;
        unsigned colour = 0;
        int n = std::sscanf(argv[i], "%d-%d,%d,#%6x,%d", &x0, &x1, &y, &colour, &tolerance);
        if (n < 4) {
            tolerance = 0;
            n = std::sscanf(argv[i], "%d,%d,#%6x,%d", &x0, &y, &colour, &tolerance);
            x1 = x0;
            if (n < 3) {
                std::fprintf(stderr, "%s: bad probe\n", argv[i]);
                result = 1;
                continue;
            }
        }
        if (x0 < 0 || y < 0 || x1 >= w || y >= h || x1 < x0) {
            std::fprintf(stderr, "%s: probe %s lies outside the picture\n", argv[1], argv[i]);
            result = 1;
            continue;
        }
        const int want[3] = {static_cast<int>(colour >> 16), static_cast<int>((colour >> 8) & 255),
                             static_cast<int>(colour & 255)};
        bool found = false;
        const unsigned char* p = nullptr;
        for (int x = x0; x <= x1 && !found; ++x) {
            p = pixels + 4 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x);
            bool ok = true;
            for (int c = 0; c < 3; ++c) ok = ok && std::abs(p[c] - want[c]) <= tolerance;
            found = ok;
        }
        if (!found) {
            if (x0 == x1) {
                std::fprintf(stderr, "%s: pixel %d,%d is #%02x%02x%02x, wanted %s\n", argv[1], x0,
                             y, p[0], p[1], p[2], argv[i]);
            } else {
                std::fprintf(stderr, "%s: no pixel of row %d from %d to %d matches %s\n", argv[1],
                             y, x0, x1, argv[i]);
            }
            result = 1;
        }
    }
    stbi_image_free(pixels);
    return result;
}
