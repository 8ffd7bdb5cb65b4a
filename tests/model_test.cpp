#include "model.h"

#include <gtest/gtest.h>

TEST(KitTracks, DefaultsAndGroups) {
    for (std::size_t k = 0; k < TRACK_COUNT; ++k) {
        EXPECT_EQ(KIT_TRACKS[k].default_sound, k == 1 ? 1u : 0u) << k;
        EXPECT_EQ(KIT_TRACKS[k].choke, (k >= 3 && k <= 5) ? 1 : 0) << k;
        EXPECT_EQ(track_index(KIT_TRACKS[k].id), k);
    }
    EXPECT_EQ(KIT_TRACKS[7].sounds.size(), 1u);
    EXPECT_EQ(KIT_TRACKS[7].sounds[0].samples.size(), 1u);
    EXPECT_EQ(KIT_TRACKS[2].sounds[3].samples[0], "snare roll 3");
}
