#include "audio/kit_thread.h"

#include <span>
#include <system_error>
#include <thread>
#include <utility>

#include "base/text_fill.h"

std::optional<std::string> start_kit_thread(KitSender sender, std::shared_ptr<KitProgress> progress,
                                            std::uint32_t device_rate) {
    try {
        // Detached: the App never waits for it; a result for a released channel is dropped.
        std::thread(run_kit_loader, std::move(sender), std::move(progress), device_rate,
                    std::span<const KitSample>(KIT_SAMPLES))
            .detach();
    } catch (const std::system_error& e) {
        return fill_text("the kit-loading thread could not start: {}", e.what());
    }
    return std::nullopt;
}
