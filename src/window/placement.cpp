#include "window/placement.h"

#include <algorithm>

namespace {

// The start of the inner span along one axis: the outer span (inner plus both borders)
// centred in the usable span when it fits, else at the usable span's start.
int place_span(int start, int usable, int inner, int before, int after) {
    const long long outer = static_cast<long long>(inner) + before + after;
    const long long spare = static_cast<long long>(usable) - outer;
    return start + static_cast<int>(spare >= 0 ? spare / 2 : 0) + before;
}

}  // namespace

ScreenSize fit_window(ScreenRect usable, int width, int height, FrameBorders borders) {
    const long long room_w = static_cast<long long>(usable.width) - borders.left - borders.right;
    const long long room_h = static_cast<long long>(usable.height) - borders.top - borders.bottom;
    if (room_w <= 0 || room_h <= 0 || width <= 0 || height <= 0) return {width, height};
    if (width <= room_w && height <= room_h) return {width, height};
    // The scale is the smaller of room_w / width and room_h / height; compared without
    // division, so that the limiting side fills its room exactly.
    long long w = room_w, h = room_h;
    if (room_w * height <= room_h * width) {
        h = static_cast<long long>(height) * room_w / width;
    } else {
        w = static_cast<long long>(width) * room_h / height;
    }
    return {static_cast<int>(std::max(w, 1LL)), static_cast<int>(std::max(h, 1LL))};
}

ScreenPoint place_window(ScreenRect usable, int width, int height, FrameBorders borders) {
    return {place_span(usable.x, usable.width, width, borders.left, borders.right),
            place_span(usable.y, usable.height, height, borders.top, borders.bottom)};
}
