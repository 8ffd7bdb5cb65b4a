// Feeds arbitrary bytes to the settings reader: every input gives settings or
// an error, never a crash; settings that were read write out and read back equal.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto read = settings_from_json(text);
    if (read) {
        const auto again = settings_from_json(settings_to_json(*read));
        if (!again || !(*again == *read)) __builtin_trap();
    }
    return 0;
}
