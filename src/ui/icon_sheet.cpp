/*
 * Turns drum picture looks into rectangles of the toolkit's atlas and keeps track of which looks
 * frames ask for. icon_triangles tessellates a look with a draw list of its own, and paint_icon
 * rasterizes those triangles into an image with whole-pixel margins. In a frame, find and want
 * collect the frame's looks; between frames, end_frame compares them with the frame before. Around
 * an atlas Build, add_rects paints the last frame's looks and reserves their rectangles, then
 * paint copies the pixels in, or build_failed drops them. Looks that cannot be painted or placed
 * go to refused_, which add_rects always skips afterwards.
 */
#include "ui/icon_sheet.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/text.h"

// Sizes and pixel scales are compared exactly, so a look whose size differs by any amount is a
// separate picture on the sheet.
bool operator==(const IconLook& a, const IconLook& b) {
    return a.track == b.track && a.size == b.size && a.pixel_scale == b.pixel_scale &&
           same_ring(a.ring, b.ring) && a.palette == b.palette;
}

IconTriangles icon_triangles(const IconLook& look, Point centre) {
    // A draw list of its own, set up as the window's lists are at the start of a frame
    // (anti-aliased lines and fills, the toolkit's default curve precision), except that
    // thick lines are geometry rather than samples of the font texture.
    const ImGuiStyle style;
    ImDrawListSharedData shared;
    shared.SetCircleTessellationMaxError(style.CircleTessellationMaxError);
    shared.CurveTessellationTol = style.CurveTessellationTol;
    // A clip rectangle far larger than any picture, so nothing is clipped even though paint_icon
    // tessellates around a centre at the origin, with negative coordinates.
    shared.ClipRectFullscreen = ImVec4(-16384.0f, -16384.0f, 16384.0f, 16384.0f);
    shared.InitialFlags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill |
                          ImDrawListFlags_AllowVtxOffset;
    ImDrawList list(&shared);
    // Resets the list as at the start of a frame, which applies InitialFlags; the clip rectangle
    // is pushed only after the reset.
    list._ResetForNewFrame();
    list.PushClipRectFullScreen();

    const float ps = look.pixel_scale;
    IconRing ring = look.ring;
    // The glow is a length in points like the size, so it is scaled by the same pixels per point.
    ring.glow *= ps;
    draw_drum_icon(Painter{&list, nullptr}, centre.x, centre.y, look.size * ps, look.track,
                   look.palette, ring);

    IconTriangles out;
    out.vertices.reserve(static_cast<std::size_t>(list.VtxBuffer.Size));
    for (const ImDrawVert& v : list.VtxBuffer) out.vertices.push_back({{v.pos.x, v.pos.y}, v.col});
    // With AllowVtxOffset, a command may index from a later vertex range; adding its VtxOffset
    // makes each index absolute into out.vertices.
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        for (unsigned int i = 0; i < cmd.ElemCount; ++i)
            out.indices.push_back(list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i)] +
                                  cmd.VtxOffset);
    }
    return out;
}

std::optional<IconImage> paint_icon(const IconLook& look) {
    const float pixels = look.size * look.pixel_scale;
    // The negated test also rejects NaN and zero sizes. For example, size 40 at scale 1.5 gives 60
    // pixels and is painted, while size 400 at 1.5 gives 600, above the 512 limit.
    if (!(pixels > 0.0f) || pixels > ICON_SHEET_MAX_PIXELS || !std::isfinite(look.pixel_scale))
        return std::nullopt;
    IconTriangles t = icon_triangles(look, Point{0.0f, 0.0f});
    if (t.indices.empty()) return std::nullopt;
    Rect box = Rect::nothing();
    for (const ColourVertex& v : t.vertices) {
        box.min_x = std::min(box.min_x, v.pos.x);
        box.min_y = std::min(box.min_y, v.pos.y);
        box.max_x = std::max(box.max_x, v.pos.x);
        box.max_y = std::max(box.max_y, v.pos.y);
    }
    // A glow wider than the picture itself is still far inside this bound.
    if (!(box.width() <= 4.0f * ICON_SHEET_MAX_PIXELS) ||
        !(box.height() <= 4.0f * ICON_SHEET_MAX_PIXELS))
        return std::nullopt;
    // Whole pixels around the shapes, with the centre on a pixel corner: moving by whole
    // pixels changes no coverage.
    const float left = std::floor(box.min_x) - 1.0f, top = std::floor(box.min_y) - 1.0f;
    IconImage image;
    // Example: shapes spanning x from -20.3 to 20.3 give left = -22 and width = 21 + 1 + 22 = 44,
    // with the centre at 22, one pixel clear of the fringe on each side.
    image.width = static_cast<int>(std::ceil(box.max_x) + 1.0f - left);
    image.height = static_cast<int>(std::ceil(box.max_y) + 1.0f - top);
    image.centre = {-left, -top};
    for (ColourVertex& v : t.vertices) {
        v.pos.x -= left;
        v.pos.y -= top;
    }
    BlendImage blend(image.width, image.height);
    blend_triangles(blend, t.vertices, t.indices);
    image.pixels = to_colours(blend);
    return image;
}

const IconPlacement* IconSheet::find(const IconLook& look) {
    // Even a look already placed is listed for the frame, because add_rects keeps only the last
    // frame's looks; a placed look left off the list would vanish at the next rebuild.
    want(look);
    for (const Entry& e : placed_)
        if (e.look == look) return &e.placement;
    return nullptr;
}

void IconSheet::want(const IconLook& look) {
    // Each look is listed once per frame, which end_frame's size comparison relies on.
    if (std::find(frame_.begin(), frame_.end(), look) == frame_.end()) frame_.push_back(look);
}

void IconSheet::expect(std::vector<IconLook> looks) {
    // Stands in for the frame before the first, so the first add_rects bakes these looks.
    previous_ = std::move(looks);
}

bool IconSheet::known(const IconLook& look) const {
    return std::any_of(placed_.begin(), placed_.end(),
                       [&](const Entry& e) { return e.look == look; }) ||
           std::find(refused_.begin(), refused_.end(), look) != refused_.end();
}

bool IconSheet::frame_asked_for_more() const {
    // Refused looks count as known, so they never keep asking for more frames.
    return !std::all_of(frame_.begin(), frame_.end(), [&](const IconLook& l) { return known(l); });
}

bool IconSheet::end_frame() {
    missing_ = frame_asked_for_more();
    // Steady means the same looks in any order, as when a window has stopped resizing; while sizes
    // keep changing no rebuild is asked for.
    const bool steady = frame_.size() == previous_.size() &&
                        std::is_permutation(frame_.begin(), frame_.end(), previous_.begin());
    previous_ = std::move(frame_);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
    frame_.clear();
    return missing_ && steady;
}

void IconSheet::add_rects(ImFontAtlas& atlas, const std::function<bool()>& stop) {
    pending_.clear();
    for (const IconLook& look : previous_) {
        // Stopping leaves pending_ partial; the caller is then to drop the fonts.
        if (stop && stop()) break;
        if (std::find(refused_.begin(), refused_.end(), look) != refused_.end()) continue;
        // A look already on the sheet keeps its pixels: a rebuild for new glyphs paints
        // no picture again.
        const auto placed = std::find_if(placed_.begin(), placed_.end(),
                                         [&](const Entry& e) { return e.look == look; });
        std::optional<IconImage> image =
            placed != placed_.end() ? std::optional(std::move(placed->image)) : paint_icon(look);
        if (image) {
            // Only a reservation: the atlas Build packs the rectangle, and paint copies the pixels
            // in afterwards.
            const int rect = atlas.AddCustomRectRegular(image->width, image->height);
            pending_.push_back({look, std::move(*image), rect});
        } else {
            refused_.push_back(look);
        }
    }
    placed_.clear();  // the atlas was cleared: the old places are gone
}

void IconSheet::paint(ImFontAtlas& atlas) {
    unsigned char* bytes = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsRGBA32(&bytes, &width, &height);
    atlas_ = &atlas;
    for (Pending& p : pending_) {
        const ImFontAtlasCustomRect* r = p.rect >= 0 ? atlas.GetCustomRectByIndex(p.rect) : nullptr;
        // A rectangle that was not packed, or that would overflow the texture, is refused for good
        // rather than tried at each rebuild.
        if (!bytes || !r || !r->IsPacked() || r->X + p.image.width > width ||
            r->Y + p.image.height > height) {
            refused_.push_back(p.look);
            continue;
        }
        for (int y = 0; y < p.image.height; ++y) {
            // Copies one image row at four bytes per pixel. For example, in a 1024-wide texture
            // with the rectangle at (100, 40), row 2 starts at byte ((42 × 1024) + 100) × 4.
            std::memcpy(bytes + (static_cast<std::size_t>(r->Y + y) * width + r->X) * 4,
                        p.image.pixels.data() + static_cast<std::size_t>(y) * p.image.width,
                        static_cast<std::size_t>(p.image.width) * 4);
        }
        ImVec2 uv0, uv1;
        atlas.CalcCustomRectUV(r, &uv0, &uv1);
        placed_.push_back(
            {p.look,
             {p.image.width, p.image.height, p.image.centre, {uv0.x, uv0.y}, {uv1.x, uv1.y}},
             std::move(p.image)});
    }
    pending_.clear();
    // Every pending look is now either placed or refused.
    missing_ = false;
}

void IconSheet::build_failed() {
    // The looks are not refused, so frames keep asking for them and the next rebuild paints them
    // again.
    placed_.clear();
    pending_.clear();
}

void* IconSheet::texture() const {
    // Null until paint has run once.
    return atlas_ ? atlas_->TexID : nullptr;
}
