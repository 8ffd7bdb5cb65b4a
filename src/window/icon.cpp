/*
 * Gives the PNG bytes placed between two linked-in symbols as a span, and decodes them into the
 * RGBA window icon.
 */
#include "window/icon.h"

extern "C" {
// Defined in icon_png.S.
extern const std::uint8_t pulsewick_icon_png[];
extern const std::uint8_t pulsewick_icon_png_end[];
}

std::span<const std::uint8_t> window_icon_png() {
    return {pulsewick_icon_png,
            static_cast<std::size_t>(pulsewick_icon_png_end - pulsewick_icon_png)};
}

RgbaImage window_icon() {
    return decode_png(window_icon_png());
}
