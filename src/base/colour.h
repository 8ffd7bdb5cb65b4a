// Colours packed the way the renderer takes them: red in the low byte, then green,
// blue and alpha (straight alpha, blended over what lies below).
#pragma once

#include <cstdint>

using Colour = std::uint32_t;

// An opaque colour from its #rrggbb value.
constexpr Colour rgb(std::uint32_t hex) {
    return ((hex >> 16) & 0xffu) | (hex & 0xff00u) | ((hex & 0xffu) << 16) | 0xff000000u;
}
constexpr Colour rgba(std::uint32_t hex, std::uint8_t alpha) {
    return (rgb(hex) & 0x00ffffffu) | (std::uint32_t{alpha} << 24);
}
constexpr Colour from_channels(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                               std::uint8_t a = 255) {
    return std::uint32_t{r} | (std::uint32_t{g} << 8) | (std::uint32_t{b} << 16) |
           (std::uint32_t{a} << 24);
}
inline constexpr Colour WHITE = rgb(0xffffff);
// White with opacity a / 255.
constexpr Colour white_alpha(std::uint8_t a) {
    return rgba(0xffffff, a);
}

constexpr std::uint8_t red(Colour c) {
    return c & 0xffu;
}
constexpr std::uint8_t green(Colour c) {
    return (c >> 8) & 0xffu;
}
constexpr std::uint8_t blue(Colour c) {
    return (c >> 16) & 0xffu;
}
constexpr std::uint8_t alpha(Colour c) {
    return c >> 24;
}
constexpr Colour with_alpha(Colour c, std::uint8_t a) {
    return (c & 0x00ffffffu) | (std::uint32_t{a} << 24);
}
// The #rrggbb value of a colour, alpha dropped.
constexpr std::uint32_t hex_rgb(Colour c) {
    return (std::uint32_t{red(c)} << 16) | (std::uint32_t{green(c)} << 8) | blue(c);
}
