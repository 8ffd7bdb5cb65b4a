// Upper and lower case of UTF-8 text by the full Unicode mappings, from tables that
// tools/casegen writes from the Unicode Character Database at build time: one letter may
// become several ("ß" becomes "SS"), and a capital sigma at the end of a word becomes the
// final small sigma. Mappings that hold only in some languages (Turkish dotted and
// dotless i, Lithuanian) are not applied. Invalid UTF-8 comes back as U+FFFD, as
// decode_utf8 reads it. Pure.
#pragma once

#include <string>
#include <string_view>

// The name that "Save as" proposes for a built-in song.
std::string unicode_lower(std::string_view text);
// The section headings.
std::string unicode_upper(std::string_view text);
