// PNG pictures in and out: 8-bit RGBA images, decoded with stb_image and written with
// stb_image_write. Used for the window icon, screenshots and the picture mode's files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Rows from the top, four bytes a pixel (red, green, blue, alpha).
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    bool empty() const { return width <= 0 || height <= 0; }
};

// Decodes PNG bytes into RGBA; an empty image (0 x 0) when they cannot be decoded.
RgbaImage decode_png(std::span<const std::uint8_t> bytes);

// The PNG file of an image; empty when the image has no pixels or the wrong pixel count.
std::vector<std::uint8_t> encode_png(const RgbaImage& image);

// Writes the image as a PNG file, creating or replacing it. Returns the error text on
// failure: the system's message followed by " (os error N)", or a short text when the
// image itself cannot be encoded.
std::optional<std::string> write_png_file(const std::filesystem::path& path,
                                          const RgbaImage& image);
