// What the picture checkers share: reading a scene's picture, comparing pixels with probes,
// and the run over the scenes named on the command line.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/app.h"
#include "base/colour.h"
#include "unattended/shots.h"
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
        std::printf("%s: not a %s picture\n", path.string().c_str(), size.c_str());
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

// The probes of scene `name` in a width x height picture, from an App the scene has set
// up; none, with the reason printed, when the scene cannot be checked.
using SceneProbes = std::function<std::optional<std::vector<Probe>>(
    App& app, const std::string& name, int width, int height)>;

// A checker's run over FOLDER WIDTH HEIGHT NAME...: each scene set up on a fresh App and
// its picture compared with its probes. Prints one line per failure and a summary headed
// `label`; returns the exit code: 0 when everything matched, 1 otherwise, 2 for a wrong
// command line.
inline int check_scene_pictures(int argc, char** argv, const char* label,
                                const SceneProbes& probes_of) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s FOLDER WIDTH HEIGHT NAME...\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    int failures = 0, checked = 0;
    for (int a = 4; a < argc; ++a) {
        const std::string name = argv[a];
        const std::optional<RgbaImage> image = load_scene_picture(folder, width, height, name);
        App app;
        Shots::reset_scene(app);
        Shots::set_up_scene(app, name);
        const std::optional<std::vector<Probe>> probes =
            image ? probes_of(app, name, width, height) : std::nullopt;
        if (!probes) {
            ++failures;
            continue;
        }
        checked += static_cast<int>(probes->size());
        failures += check_probes(*image, name, *probes);
    }
    std::printf("%s: %d probes, %d failed\n", label, checked, failures);
    return failures == 0 ? 0 : 1;
}
