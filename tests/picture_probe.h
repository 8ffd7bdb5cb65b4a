// What the picture checkers share: reading a picture file and comparing a pixel's colour.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
