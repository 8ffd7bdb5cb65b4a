/*
 * Converts between PNG bytes and RgbaImage with stb_image and stb_image_write, and saves images as
 * files. Decoding asks stb for four channels, so every decodable PNG comes out as RGBA; encoding
 * gathers stb's output through a callback into a vector. write_png_file encodes first, then opens,
 * writes and closes the file, turning errno into the reported text.
 */
#include "window/png.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

RgbaImage decode_png(std::span<const std::uint8_t> bytes) {
    RgbaImage image;
    // stb takes the length as an int, so larger inputs are refused rather than cut short.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return image;
    int w = 0, h = 0, channels = 0;
    stbi_uc* data =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) return image;
    image.width = w;
    image.height = h;
    // Four bytes a pixel because four channels were asked for, whatever `channels` reports.
    image.pixels.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(data);
    return image;
}

std::vector<std::uint8_t> encode_png(const RgbaImage& image) {
    std::vector<std::uint8_t> out;
    // The row stride width * 4 is passed as an int; this bound keeps it from overflowing.
    if (image.empty() || image.width > INT_MAX / 4 ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        return out;
    // stb may call this several times; each call appends its chunk after the earlier ones.
    const auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* begin = static_cast<const std::uint8_t*>(data);
        bytes->insert(bytes->end(), begin, begin + size);
    };
    if (!stbi_write_png_to_func(append, &out, image.width, image.height, 4, image.pixels.data(),
                                image.width * 4))
        out.clear();
    return out;
}

namespace {

// The system's message and its code, as the program reports failed file work.
std::string os_error_text(int code) {
    return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

}  // namespace

std::optional<std::string> write_png_file(const std::filesystem::path& path,
                                          const RgbaImage& image) {
    const std::vector<std::uint8_t> bytes = encode_png(image);
    if (bytes.empty()) return std::string("the picture could not be encoded as PNG");
    errno = 0;
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), L"wb");
#else
    std::FILE* file = std::fopen(path.c_str(), "wb");
#endif
    if (!file) return os_error_text(errno);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Saved now because fclose may change errno.
    const int write_error = errno;
    const bool closed = std::fclose(file) == 0;
    // A good write that fails to close reports fclose's errno; a failed write reports its own.
    if (!written || !closed) return os_error_text(written ? errno : write_error);
    return std::nullopt;
}
