// The table of the built-in kit's WAV files. The files are synthesized at build time by
// tools/kitsynth and embedded by the assembler file it writes (src/audio/CMakeLists.txt):
// each file lies between the symbols pulsewick_kit_<name>_start and _end, with the spaces of
// the name written as underscores. A name missing on either side fails the link.
#include "audio/kitdata.h"

// Every sample, sorted by name: X(name, symbol part).
#define PULSEWICK_KIT_FILES(X)                              \
    X("crash ride", crash_ride)                             \
    X("floor tom hi 1", floor_tom_hi_1)                     \
    X("floor tom hi 2", floor_tom_hi_2)                     \
    X("floor tom low 1", floor_tom_low_1)                   \
    X("floor tom low 2", floor_tom_low_2)                   \
    X("floor tom med 1", floor_tom_med_1)                   \
    X("floor tom med 2", floor_tom_med_2)                   \
    X("hihat closed 1", hihat_closed_1)                     \
    X("hihat closed 2", hihat_closed_2)                     \
    X("hihat closed 3", hihat_closed_3)                     \
    X("hihat closed 4", hihat_closed_4)                     \
    X("hihat foot 1", hihat_foot_1)                         \
    X("hihat foot 2", hihat_foot_2)                         \
    X("hihat med 1", hihat_med_1)                           \
    X("hihat med 2", hihat_med_2)                           \
    X("hihat open 1", hihat_open_1)                         \
    X("hihat open 2", hihat_open_2)                         \
    X("hihat open all the way 1", hihat_open_all_the_way_1) \
    X("hihat open all the way 2", hihat_open_all_the_way_2) \
    X("kick hi 1", kick_hi_1)                               \
    X("kick high 2", kick_high_2)                           \
    X("kick loud 1", kick_loud_1)                           \
    X("kick loud 2", kick_loud_2)                           \
    X("kick low 1", kick_low_1)                             \
    X("kick low 2", kick_low_2)                             \
    X("kick med 1", kick_med_1)                             \
    X("kick med 2", kick_med_2)                             \
    X("ride 1", ride_1)                                     \
    X("ride 2", ride_2)                                     \
    X("snare high 1", snare_high_1)                         \
    X("snare high 2", snare_high_2)                         \
    X("snare low 1", snare_low_1)                           \
    X("snare low 2", snare_low_2)                           \
    X("snare med 1", snare_med_1)                           \
    X("snare med 2", snare_med_2)                           \
    X("snare roll 1", snare_roll_1)                         \
    X("snare roll 2", snare_roll_2)                         \
    X("snare roll 3", snare_roll_3)                         \
    X("snare roll 4", snare_roll_4)                         \
    X("tom high 1", tom_high_1)                             \
    X("tom high 2", tom_high_2)                             \
    X("tom low 1", tom_low_1)                               \
    X("tom low 2", tom_low_2)                               \
    X("tom med 1", tom_med_1)                               \
    X("tom med 2", tom_med_2)

// For each table row, declares the two byte arrays that bound one embedded file, for example
// pulsewick_kit_floor_tom_hi_1_start and pulsewick_kit_floor_tom_hi_1_end from the row X("floor
// tom hi 1", floor_tom_hi_1). The name argument is unused here. The C linkage keeps the symbols
// unmangled, so they match the names the assembler file defines. The arrays have no bound: only
// their addresses are used, and the span built from the start and end pointers gets its length as
// end minus start.
#define PULSEWICK_KIT_DECLARE(name, symbol)                         \
    extern "C" const std::uint8_t pulsewick_kit_##symbol##_start[]; \
    extern "C" const std::uint8_t pulsewick_kit_##symbol##_end[];
// Expands to two declarations per row, 90 for the 45 rows. They must come before KIT_SAMPLES,
// whose initializer takes these addresses. The row count has to match KIT_SAMPLE_COUNT. More rows
// than that fail to compile. Fewer rows leave the last entries value-initialized, with an empty
// name and an empty span, and no error is reported. Adding a sample therefore means adding a row
// here, raising KIT_SAMPLE_COUNT, and giving the assembler file a matching pair of symbols.
PULSEWICK_KIT_FILES(PULSEWICK_KIT_DECLARE)

#define PULSEWICK_KIT_ENTRY(name, symbol)                                         \
    KitSample{name, std::span<const std::uint8_t>(pulsewick_kit_##symbol##_start, \
                                                  pulsewick_kit_##symbol##_end)},

const std::array<KitSample, KIT_SAMPLE_COUNT> KIT_SAMPLES = {
    {PULSEWICK_KIT_FILES(PULSEWICK_KIT_ENTRY)}};

#undef PULSEWICK_KIT_ENTRY
#undef PULSEWICK_KIT_DECLARE
#undef PULSEWICK_KIT_FILES
