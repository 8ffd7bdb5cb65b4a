#include "window/placement.h"

namespace {

// The start of the inner span along one axis: the outer span (inner plus both borders)
// centred in the usable span when it fits, else at the usable span's start.
int place_span(int start, int usable, int inner, int before, int after) {
    const long long outer = static_cast<long long>(inner) + before + after;
    const long long spare = static_cast<long long>(usable) - outer;
    return start + static_cast<int>(spare >= 0 ? spare / 2 : 0) + before;
}

}  // namespace

ScreenPoint place_window(ScreenRect usable, int width, int height, FrameBorders borders) {
    return {place_span(usable.x, usable.width, width, borders.left, borders.right),
            place_span(usable.y, usable.height, height, borders.top, borders.bottom)};
}
