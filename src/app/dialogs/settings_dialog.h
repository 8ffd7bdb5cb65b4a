// The Settings dialog: the output device (through its popup menu), the buffer size and a
// test sound. Its body acts at once; "Close" only closes it.
// Threads: user-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/dialogs.h"
#include "base/geometry.h"

struct App;
struct DialogColumn;

inline constexpr std::array<std::uint32_t, 4> BUFFER_SIZES = {128, 256, 480, 960};

// The output device menu's items: the system default (with its device's name, or "no
// device"), then every listed device; `selected` is the current setting's item (0 when it
// is absent or no longer listed).
struct DeviceChoices {
    std::vector<std::string> labels;
    std::size_t selected = 0;
};
DeviceChoices device_choices(const std::optional<std::string>& default_device,
                             const std::vector<std::string>& devices,
                             const std::optional<std::string>& setting);

// The delay line under the buffer sizes. `rate` is the open output's rate (none: no output
// open); `fixed` whether it runs with the settings' buffer size.
std::string delay_text(std::optional<std::uint32_t> rate, bool fixed, std::uint32_t buffer);

// The four buffer-size cells across a control area.
std::array<Rect, 4> buffer_cells(Rect control, float scale);

void settings_body(App& app, DialogColumn& column, Dialog& dialog);
