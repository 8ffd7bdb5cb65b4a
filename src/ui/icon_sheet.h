// The drum pictures baked into the toolkit's atlas beside the fonts. A frame asks for a
// look (track, size, palette, ring, pixel scale); a look already on the sheet is drawn as
// one textured quad, any other is drawn from its shapes and noted. Between frames, once a
// frame asks for the same looks as the one before (no window being resized), the fonts'
// atlas rebuild paints every look the last frame asked for onto the sheet.
// The software renderer of a machine without a graphics card spends most of a frame on
// the triangles of 170 pictures; as quads they cost next to nothing.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/colour.h"
#include "base/geometry.h"
#include "ui/drum_icons.h"
#include "ui/theme.h"
#include "ui/triangle_raster.h"

struct ImFontAtlas;

// One look of a drum picture. `pixel_scale` is the window's pixels per point: the
// picture is painted at its size in pixels so that the quad maps texel to pixel.
struct IconLook {
    std::uint64_t track = 0;
    float size = 0.0f;
    Palette palette{};
    IconRing ring;
    float pixel_scale = 1.0f;

    friend bool operator==(const IconLook& a, const IconLook& b);
};

// Where a look lies in the atlas. The picture's centre is at `centre` pixels from the
// image's top left corner (both whole or both half pixels, so that a quad placed on whole
// pixels keeps texels on pixels).
struct IconPlacement {
    int width = 0;
    int height = 0;
    Point centre;
    Point uv_min, uv_max;
};

// The triangles of a look, tessellated by the toolkit's draw list exactly as the window
// draws them, with the picture's centre at `centre` (pixels).
struct IconTriangles {
    std::vector<ColourVertex> vertices;
    std::vector<std::uint32_t> indices;
};
IconTriangles icon_triangles(const IconLook& look, Point centre);

// A look painted into an image just large enough for it (transparent around it).
struct IconImage {
    int width = 0;
    int height = 0;
    Point centre;
    std::vector<Colour> pixels;
};
// Null when the look draws nothing or is larger than the sheet takes.
std::optional<IconImage> paint_icon(const IconLook& look);

// Looks larger than this many pixels across are drawn from their shapes.
inline constexpr float ICON_SHEET_MAX_PIXELS = 512.0f;

class IconSheet {
  public:
    // In a frame: the look's place in the atlas, or null (the look is then noted, and
    // drawn by the caller from its shapes).
    const IconPlacement* find(const IconLook& look);
    // In a frame: notes a look the next frames may draw, so that it is baked with the rest.
    void want(const IconLook& look);
    // Before the first frame: the looks it will ask for, baked by the next atlas rebuild
    // as if a frame had asked for them.
    void expect(std::vector<IconLook> looks);
    // In a frame: it asked for a look that is not on the sheet (nor refused) so far.
    bool frame_asked_for_more() const;

    // Between frames, once per frame: ends the frame's list of looks. True when looks that
    // the frame asked for are missing and the frame asked for the same looks as the one
    // before it: the atlas should be rebuilt.
    bool end_frame();
    // Looks the last frame asked for are still missing (more frames should follow).
    bool missing() const { return missing_; }

    // Atlas rebuild, before Build: paints the looks the last frame asked for and reserves
    // their rectangles; it ends early once `stop` says so (the rebuild is called off).
    // After a successful Build: copies them into the atlas's pixels. After a failed one:
    // forgets them and the sheet (they are drawn from their shapes).
    void add_rects(ImFontAtlas& atlas, const std::function<bool()>& stop = {});
    void paint(ImFontAtlas& atlas);
    void build_failed();

    std::size_t placed_count() const { return placed_.size(); }
    // The atlas's texture, to draw a placement with.
    void* texture() const;

  private:
    bool known(const IconLook& look) const;

    struct Entry {
        IconLook look;
        IconPlacement placement;
        IconImage image;  // kept for the next rebuild of the atlas
    };
    struct Pending {
        IconLook look;
        IconImage image;
        int rect = -1;
    };

    std::vector<Entry> placed_;
    std::vector<IconLook> refused_;   // looks that draw nothing or are too large
    std::vector<IconLook> frame_;     // looks asked for in the frame being drawn
    std::vector<IconLook> previous_;  // ... in the frame before
    std::vector<Pending> pending_;
    bool missing_ = false;
    ImFontAtlas* atlas_ = nullptr;
};
