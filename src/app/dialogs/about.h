// The About page: the product word, the version and a small table of facts about the
// kit, the tracks, the tools the program is made with and its authors.
// Threads: user-interface thread only.
#pragma once

#include <array>

#include "app/dialogs/dialog_column.h"

// The rows of the About page's table, key then value.
extern const std::array<KeyRow, 4> ABOUT_FACTS;

void about_body(DialogColumn& column);
