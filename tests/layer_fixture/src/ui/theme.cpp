#include "ui/theme.h"

#include <ft2build.h>
#include <imgui.h>
#include FT_FREETYPE_H

#include "ui/layout.h"
