/*
 * Fills in only those members of a default AppServices whose mode the options name, each created
 * on the heap; an absent option leaves its pointer empty.
 */
#include "unattended/modes.h"

#include <memory>
#include <utility>

#include "base/geometry.h"
#include "unattended/selftest.h"
#include "unattended/shots.h"

AppServices make_unattended_modes(const Options& options) {
    AppServices modes;
    if (options.shots) {
        // The default window size applies only when no --size was given.
        const std::pair<float, float> wanted =
            options.size ? std::pair{options.size->width, options.size->height}
                         : std::pair{DEFAULT_WINDOW_WIDTH, DEFAULT_WINDOW_HEIGHT};
        modes.shots = std::make_unique<Shots>(Shots::create(*options.shots, wanted, options.only));
    }
    if (options.selftest) modes.selftest = std::make_unique<SelfTest>(*options.selftest);
    return modes;
}
