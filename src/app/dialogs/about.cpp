/*
 * Builds the About dialog's body from top to bottom: the product word, a version paragraph that
 * ends with a phrase from the platform layer, and a four-row table of facts.
 */
#include "app/dialogs/about.h"

#include <string>

#include "base/text_fill.h"
#include "model/model.h"
#include "platform/platform.h"

namespace {
// This is defined above ABOUT_FACTS in the same file, so the string already exists when the
// table's view of it is initialised.
const std::string DRUMS_FACT = fill_text("{}: 45 samples, 48 kHz, 24 bit, stereo", KIT_NAME);
}  // namespace

const std::array<KeyRow, 4> ABOUT_FACTS = {{
    {"DRUMS", DRUMS_FACT},
    {"TRACKS", "10 tracks, 16 steps, 24 sections for each song"},
    {"MADE WITH", "C++20, SDL2, Dear ImGui, FreeType, nlohmann/json"},
    {"FROM", "Tremel21 (BrassMarten)"},
}};

void about_body(DialogColumn& column) {
    column_product_word(column);
    const std::string version = std::string("Version 0.2.1\n") + "A step drum machine " +
                                std::string(platform::platform_text("for Windows."));
    const TextRun runs[] = {{version, FontStyle::Regular, TEXT_BODY}};
    column_text(column, runs, 13.0f);
    // The keys are small headings (no key caps), and each value starts u(150) + u(12) right of the
    // column's left edge.
    column_key_table(column, ABOUT_FACTS, false, column.u(150));
}
