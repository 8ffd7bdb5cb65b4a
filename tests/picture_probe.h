// What the picture checkers share: reading a picture file and comparing a pixel's colour.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/colour.h"
#include "window/png.h"

inline RgbaImage load_picture(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    return decode_png(bytes);
}

// The largest difference of the three colour channels.
inline int channel_difference(Colour a, Colour b) {
    const int d[] = {std::abs(int{red(a)} - int{red(b)}), std::abs(int{green(a)} - int{green(b)}),
                     std::abs(int{blue(a)} - int{blue(b)})};
    return std::max({d[0], d[1], d[2]});
}

// A pixel a picture must show: what it is, where (pixels from the top left), the colour
// wanted and the largest difference allowed in any channel.
struct Probe {
    std::string what;
    float x = 0, y = 0;
    Colour want = 0;
    int tolerance = 3;
};

// The picture FOLDER/WxH/NAME.png of a scene; none, with the reason printed, when it is
// missing or not of that size.
inline std::optional<RgbaImage> load_scene_picture(const std::filesystem::path& folder, int width,
                                                   int height, const std::string& name) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::filesystem::path path = folder / size / (name + ".png");
    RgbaImage image = load_picture(path);
    if (image.width != width || image.height != height) {
        std::printf("%s: not a %s picture\n", path.c_str(), size.c_str());
        return std::nullopt;
    }
    return image;
}

// Compares the probes with the picture of scene `name`, printing each mismatch and each
// probe outside the picture; returns how many failed.
inline int check_probes(const RgbaImage& image, const std::string& name,
                        std::span<const Probe> probes) {
    int failed = 0;
    for (const Probe& p : probes) {
        const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
            std::printf("%s: %s at %d,%d lies outside the picture\n", name.c_str(), p.what.c_str(),
                        x, y);
            ++failed;
            continue;
        }
        const std::size_t o = 4 * (static_cast<std::size_t>(y) * image.width + x);
        const Colour got = from_channels(image.pixels[o], image.pixels[o + 1], image.pixels[o + 2]);
        if (channel_difference(got, p.want) > p.tolerance) {
            std::printf("%s: %s at %d,%d is #%06x, wanted #%06x (tolerance %d)\n", name.c_str(),
                        p.what.c_str(), x, y, hex_rgb(got), hex_rgb(p.want), p.tolerance);
            ++failed;
        }
    }
    return failed;
}
