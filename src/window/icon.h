// The window icon: a 256 x 256 PNG drawn at build time and built into the program.
#pragma once

#include <cstdint>
#include <span>

#include "window/png.h"

inline constexpr int WINDOW_ICON_SIZE = 256;

// The embedded PNG file.
std::span<const std::uint8_t> window_icon_png();

// The icon as RGBA pixels; an empty image when it cannot be decoded.
RgbaImage window_icon();
