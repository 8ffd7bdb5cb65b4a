// The dialogs that are not about song files or settings: Welcome, Rename section, Help,
// No audio output, Step pictures and the titled message.
// Threads: user-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/dialogs/dialog_column.h"
#include "app/dialogs/dialogs.h"

struct App;

inline constexpr std::size_t SECTION_NAME_LIMIT = 10;

extern const std::array<KeyRow, 9> HELP_MOUSE;
extern const std::array<KeyRow, 13> HELP_KEYS;

void welcome_body(DialogColumn& column);
void rename_body(App& app, DialogColumn& column, Dialog& dialog);
void help_body(DialogColumn& column);
void no_audio_body(DialogColumn& column, const Dialog& dialog);
void step_pictures_body(DialogColumn& column);
void message_body(DialogColumn& column, const Dialog& dialog);

// The name a section gets from the rename field: trimmed, at most ten characters, and
// empty when it is the section's type label (the section then shows that label).
std::string section_name_from_field(std::string_view field, std::string_view type_label);
// "Rename": the section the dialog opened for takes the name, with an undo step when it
// changes.
void apply_rename(App& app, std::uint64_t section, std::string_view field);
