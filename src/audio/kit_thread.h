// Starting the kit-loading thread (run_kit_loader) for an output that just opened.
// Threads: called on the user-interface thread; the thread it starts is detached.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "audio/kitdata.h"

// Starts the kit-loading thread, detached; the error text when the thread cannot start
// (the sender is then dropped unused).
std::optional<std::string> start_kit_thread(KitSender sender, std::shared_ptr<KitProgress> progress,
                                            std::uint32_t device_rate);
// The App's way of starting it (tests put one that fails).
using KitThreadStarter = std::optional<std::string> (*)(KitSender, std::shared_ptr<KitProgress>,
                                                        std::uint32_t);
