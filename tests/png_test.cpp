/*
 * Tests PNG encoding and decoding against each other, and the built-in window icon. An image is
 * written to a file, read back as raw bytes and decoded, and its pixels are compared byte for
 * byte. Failures come back as values: write_png_file gives an optional message, and encode_png and
 * decode_png give empty results.
 */
#include "window/png.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "test_folders.h"
#include "window/icon.h"

namespace {

// Opens in binary mode so the PNG bytes reach decode_png untranslated.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(Png, WriteAndReadBack) {
    RgbaImage image{3, 2, {}};
    // 3 × 2 pixels × 4 channels make 24 bytes, valued 0, 10, … 230, so every byte is distinct and
    // fits in uint8.
    for (int i = 0; i < 3 * 2 * 4; ++i) image.pixels.push_back(static_cast<std::uint8_t>(i * 10));
    const TempFolder dir;
    const auto path = dir / "picture.png";
    EXPECT_EQ(write_png_file(path, image), std::nullopt);
    const RgbaImage back = decode_png(read_file(path));
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, image.pixels);  // rows from the top, alpha kept
}

TEST(Png, FailuresAreReportedNotFatal) {
    const TempFolder dir;
    const RgbaImage pixel{1, 1, {1, 2, 3, 4}};
    EXPECT_EQ(write_png_file(dir / "missing" / "a.png", pixel),
              "No such file or directory (os error 2)");
    EXPECT_TRUE(write_png_file(dir / "b.png", RgbaImage{}).has_value());
    // The 3 given bytes fall short of the 2 × 2 × 4 = 16 needed, so the write is refused.
    EXPECT_TRUE(write_png_file(dir / "c.png", RgbaImage{2, 2, {1, 2, 3}}).has_value());
    EXPECT_TRUE(encode_png(RgbaImage{}).empty());
    EXPECT_TRUE(decode_png({}).empty());
    const std::vector<std::uint8_t> not_png = {1, 2, 3, 4, 5};
    EXPECT_TRUE(decode_png(not_png).empty());
}

TEST(WindowIcon, IsA256PixelSquareWithTransparentCorners) {
    const auto png = window_icon_png();
    ASSERT_GT(png.size(), 8u);
    // Index 1 is the 'P' of the PNG signature, a cheap check that real PNG bytes are embedded.
    EXPECT_EQ(png[1], 'P');
    const RgbaImage icon = window_icon();
    ASSERT_EQ(icon.width, WINDOW_ICON_SIZE);
    ASSERT_EQ(icon.height, WINDOW_ICON_SIZE);
    const auto alpha = [&](int x, int y) {
        return icon.pixels[static_cast<std::size_t>((y * icon.width + x) * 4 + 3)];
    };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(255, 255), 0);
    EXPECT_EQ(alpha(128, 128), 255);
    // Anti-aliased: the rounded corner's edge has partly covered pixels.
    int partial = 0;
    // Walks the diagonal from the transparent corner inward; each bool adds 0 or 1 to the count.
    for (int i = 0; i < 60; ++i) partial += alpha(i, i) > 0 && alpha(i, i) < 255;
    EXPECT_GT(partial, 0);
}
