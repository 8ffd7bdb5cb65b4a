// Checks a picture of the picture mode: exit 0 when the PNG file has the given size and
// is not blank (its pixels are not all one colour), else a message and exit 1.
// Usage: png_check FILE WIDTH HEIGHT
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: png_check FILE WIDTH HEIGHT\n");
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
    stbi_image_free(pixels);
    return result;
}
