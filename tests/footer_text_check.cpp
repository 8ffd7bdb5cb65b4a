// How sharp the footer's small text is in the main scene's picture: the pixels of the left
// half of the footer band (where its default text stands) that lie at least 0.8 of the way
// from the band's fill to the text's colour. Letters drawn at a fraction of a pixel and
// smeared over two columns by the texture's filtering have few; letters drawn texel for
// pixel have many. Prints the count; exit 1 when it is below MINIMUM.
// Usage: footer_text_check FOLDER WIDTH HEIGHT MINIMUM
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/screen/footer.h"
#include "picture_probe.h"
#include "ui/layout.h"
#include "ui/theme.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: footer_text_check FOLDER WIDTH HEIGHT MINIMUM\n");
        return 2;
    }
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    const int minimum = std::atoi(argv[4]);
    const std::optional<RgbaImage> image = load_scene_picture(argv[1], width, height, "main");
    if (!image) return 1;
    // The main scene shows the demo song's eight sections.
    const Layout layout = Layout::compute(static_cast<float>(width), static_cast<float>(height), 8);
    const Rect band = footer_geometry(layout).band;
    const Colour fill = TOP_BAR_FILL, text = TEXT_SOFT;
    const int channels_fill[] = {red(fill), green(fill), blue(fill)};
    const int channels_text[] = {red(text), green(text), blue(text)};

    int sharp = 0;
    float brightest = 0.0f;
    const int x1 = static_cast<int>(band.min_x + band.width() / 2);
    for (int y = static_cast<int>(std::ceil(band.min_y)); y < static_cast<int>(band.max_y); ++y) {
        for (int x = static_cast<int>(band.min_x); x < x1; ++x) {
            const std::size_t o = 4 * (static_cast<std::size_t>(y) * image->width + x);
            float way = 0.0f;
            for (int c = 0; c < 3; ++c)
                way += static_cast<float>(image->pixels[o + c] - channels_fill[c]) /
                       static_cast<float>(channels_text[c] - channels_fill[c]);
            way /= 3.0f;
            brightest = std::max(brightest, way);
            if (way >= 0.8f) ++sharp;
        }
    }
    std::printf(
        "footer text at %dx%d: %d pixels at 0.8 or more of the way from the band to the "
        "text colour (the brightest at %.2f)\n",
        width, height, sharp, brightest);
    if (sharp < minimum) {
        std::printf("FAIL: fewer than %d\n", minimum);
        return 1;
    }
    return 0;
}
