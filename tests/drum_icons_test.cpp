/*
 * Tests drum icon drawing in three ways: a Recorder canvas keeps every shape a picture sends, in
 * call order, so tests can check scale, bounds, colours, rings and glow by shape. A ring is also
 * painted into pixels to find where it really lands. Then pictures go through an ImGui draw list
 * to check that DrumIconStamps repeats a picture by copying its vertices and indices, and that it
 * splits commands past the 16-bit index limit. Any test that touches a draw list must first build
 * an ImGuiFrame, which creates the context and begins a frame.
 */
#include "ui/drum_icons.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "ui/icon_sheet.h"

namespace {

// Records what a picture draws, with the reach of each shape from the centre.
struct Shape {
    // Kind names the canvas call that made the shape, so a filled circle and a stroked one with
    // the same radius stay apart.
    enum Kind { FillCircle, StrokeCircle, Polyline, Polygon, RoundedRect, RoundedRectStroke };
    Kind kind;
    std::vector<Point> points;  // centre for circles, corners for rectangles
    float radius = 0.0f;
    float width = 0.0f;
    // Fields with no value for a call stay zero: no radius for polylines and polygons, no width
    // for fills, so reach adds no stroke for fills.
    Colour colour = 0;
};

struct Recorder final : IconCanvas {
    std::vector<Shape> shapes;
    void fill_circle(Point c, float r, Colour colour) override {
        shapes.push_back({Shape::FillCircle, {c}, r, 0.0f, colour});
    }
    void stroke_circle(Point c, float r, float w, Colour colour) override {
        shapes.push_back({Shape::StrokeCircle, {c}, r, w, colour});
    }
    // The closed flag is dropped; only the points, width and colour are kept.
    void stroke_polyline(std::span<const Point> pts, bool, float w, Colour colour) override {
        shapes.push_back({Shape::Polyline, {pts.begin(), pts.end()}, 0.0f, w, colour});
    }
    void fill_polygon(std::span<const Point> pts, Colour colour) override {
        shapes.push_back({Shape::Polygon, {pts.begin(), pts.end()}, 0.0f, 0.0f, colour});
    }
    void fill_rounded_rect(Rect r, float radius, Colour colour) override {
        shapes.push_back(
            {Shape::RoundedRect, {{r.min_x, r.min_y}, {r.max_x, r.max_y}}, radius, 0.0f, colour});
    }
    void stroke_rounded_rect(Rect r, float radius, float w, Colour colour) override {
        shapes.push_back({Shape::RoundedRectStroke,
                          {{r.min_x, r.min_y}, {r.max_x, r.max_y}},
                          radius,
                          w,
                          colour});
    }
};

// The centre (100, 100) here must match the one that reach measures from.
std::vector<Shape> draw(std::uint64_t track, float size, const Palette& palette = ICON_PALETTE,
                        IconRing ring = {}) {
    Recorder r;
    build_drum_icon(r, Point{100.0f, 100.0f}, size, track, palette, ring);
    return r.shapes;
}

// How far a shape reaches from the centre (100, 100) along x or y, its stroke included.
float reach(const Shape& s) {
    // The larger of the x and y distances from the centre: a point at (112, 95) gives max(12, 5) =
    // 12.
    const auto extent = [](Point p) {
        return std::fmax(std::fabs(p.x - 100.0f), std::fabs(p.y - 100.0f));
    };
    // For a circle, centre distance plus radius plus half the stroke: the kick's shell at size 48,
    // centred with radius 20.4 and no stroke, reaches 20.4 of the 24 allowed.
    if (s.kind == Shape::FillCircle || s.kind == Shape::StrokeCircle)
        return extent(s.points[0]) + s.radius + s.width / 2.0f;
    // Other shapes are judged by their farthest point plus half the stroke; for rectangles these
    // are the two recorded corners.
    float far = 0.0f;
    for (const Point& p : s.points) far = std::fmax(far, extent(p) + s.width / 2.0f);
    return far;
}

}  // namespace

// At size 48 the scale is 48 / 48 = 1, so the shell keeps its radius of 20.4; at size 24 every
// length is multiplied by 0.5, giving 10.2.
TEST(DrumIcons, SizeFortyEightMapsDesignUnitsOneToOne) {
    const auto kick = draw(0, 48.0f);
    ASSERT_FALSE(kick.empty());
    EXPECT_EQ(kick[0].kind, Shape::FillCircle);  // the shell
    EXPECT_FLOAT_EQ(kick[0].radius, 20.4f);
    EXPECT_EQ(kick[0].points[0], (Point{100.0f, 100.0f}));
    EXPECT_EQ(kick[0].colour, ICON_PALETTE[0]);
    const auto half = draw(0, 24.0f);
    ASSERT_EQ(half.size(), kick.size());
    EXPECT_FLOAT_EQ(half[0].radius, 10.2f);
    // Every radius and width halves, except the outline, which never drops below 0.5.
    for (std::size_t i = 0; i < kick.size(); ++i) {
        EXPECT_NEAR(half[i].radius, kick[i].radius / 2.0f, 1e-4f) << i;
        // A width held at 0.5 is skipped: an outline of 0.8 at size 48 would halve to 0.4 at size
        // 24 but is drawn at 0.5.
        if (half[i].width != 0.5f) {
            EXPECT_NEAR(half[i].width, kick[i].width / 2.0f, 1e-4f) << i;
        }
    }
}

TEST(DrumIcons, OutlinesNeverThinnerThanHalfAPixel) {
    for (std::uint64_t t = 0; t < 10; ++t) {
        for (const Shape& s : draw(t, 12.0f)) {
            // Here a polyline in the palette's sixth colour counts as an outline; at size 12 the
            // scale is 0.25, the smallest tested.
            if (s.colour == ICON_PALETTE[5] && s.kind == Shape::Polyline) {
                EXPECT_GE(s.width, 0.5f) << "track " << t;
            }
        }
    }
}

// Size 39 gives a scale that is not a round number, and size 8 is where the half-pixel floor
// matters most: there a shape may reach 4 + 0.25 = 4.25 from the centre.
TEST(DrumIcons, EveryPictureStaysInsideItsBoxAtEverySize) {
    // The grid relies on this: only a ring's glow needs the cell's clip.
    for (const float size : {8.0f, 24.0f, 39.0f, 96.0f}) {
        for (std::uint64_t t = 0; t < 10; ++t) {
            for (const Shape& s : draw(t, size)) {
                // The half-pixel outline of a small picture may stick out by its half width.
                EXPECT_LE(reach(s), size / 2.0f + 0.25f) << "track " << t << " size " << size;
            }
        }
    }
}

// Only the shape count is compared: tracks 10 and the largest 64-bit value must match track 9,
// while track 8 must differ so that the count can tell the pictures apart.
TEST(DrumIcons, TracksPastNineDrawTheFloorTom) {
    const auto floor_tom = draw(9, 30.0f);
    EXPECT_EQ(draw(10, 30.0f).size(), floor_tom.size());
    EXPECT_EQ(draw(~std::uint64_t{0}, 30.0f).size(), floor_tom.size());
    EXPECT_NE(draw(8, 30.0f).size(), floor_tom.size());
}

// dim_palette fills dim from ICON_PALETTE with factor 0.4; shapes must keep the same points and
// radii, and no colour's red, green and blue together may grow.
TEST(DrumIcons, DimmedPaletteKeepsTheShapes) {
    Palette dim;
    dim_palette(dim, ICON_PALETTE, 0.4f);
    for (std::uint64_t t = 0; t < 10; ++t) {
        const auto normal = draw(t, 39.0f);
        const auto dimmed = draw(t, 39.0f, dim);
        ASSERT_EQ(normal.size(), dimmed.size());
        for (std::size_t i = 0; i < normal.size(); ++i) {
            EXPECT_EQ(normal[i].points, dimmed[i].points);
            EXPECT_EQ(normal[i].radius, dimmed[i].radius);
            EXPECT_LE(red(dimmed[i].colour) + green(dimmed[i].colour) + blue(dimmed[i].colour),
                      red(normal[i].colour) + green(normal[i].colour) + blue(normal[i].colour));
        }
    }
}

// A ring with no glow adds exactly one shape, drawn first: a stroked circle of radius 22.6 and
// width 1.9, unscaled at size 48.
TEST(DrumIcons, RingWithoutGlowIsOneOutline) {
    const std::size_t bare = draw(1, 48.0f).size();
    const auto ringed = draw(1, 48.0f, ICON_PALETTE, IconRing{true, rgb(0xe9a93b), 1.9f, 0.0f});
    ASSERT_EQ(ringed.size(), bare + 1);
    EXPECT_EQ(ringed[0].kind, Shape::StrokeCircle);
    EXPECT_FLOAT_EQ(ringed[0].radius, 22.6f);
    EXPECT_FLOAT_EQ(ringed[0].width, 1.9f);
}

// At size 24 the ring's radius is 22.6 / 2 = 11.3; the glow comes first as three rings of the same
// radius, wider by 6, 3.6 and 1.8 pixels, at alpha 26, 38 and 51, then the ring at full alpha.
TEST(DrumIcons, GlowIsThreeFainterWiderRingsUnderTheRing) {
    const auto shapes = draw(0, 24.0f, ICON_PALETTE, IconRing{true, rgb(0xffffff), 2.4f, 3.0f});
    const float x = 1.2f;  // 2.4 design units at half size
    const float widths[] = {6.0f + x, 3.6f + x, 1.8f + x, x};
    const std::uint8_t alphas[] = {26, 38, 51, 255};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(shapes[i].kind, Shape::StrokeCircle);
        EXPECT_FLOAT_EQ(shapes[i].radius, 11.3f);
        EXPECT_NEAR(shapes[i].width, widths[i], 1e-5f) << i;
        EXPECT_EQ(alpha(shapes[i].colour), alphas[i]) << i;
    }
}

// A size of zero, below zero, NaN or infinite must produce no shapes at all.
TEST(DrumIcons, NoSizeDrawsNothing) {
    for (const float size : {0.0f, -5.0f, NAN, INFINITY}) EXPECT_TRUE(draw(0, size).empty());
}

// Angles are in degrees: 90 from centre (24, 24) at radius 10 lands at (24, 34), on the plus-y
// side.
TEST(DrumIcons, ArcPointsRunFromPlusXTowardsPlusY) {
    const Point p = icon_arc_point({24.0f, 24.0f}, 10.0f, 90.0f);
    EXPECT_NEAR(p.x, 24.0f, 1e-5f);
    EXPECT_NEAR(p.y, 34.0f, 1e-5f);
}

// The ring as painted: where its pixels lie, found from their coverage along the four
// axes (where the toolkit's circle has its points), is the ring's radius.
TEST(DrumIcons, AStrokedCircleIsPaintedAtItsRadius) {
    const Palette invisible{};  // only the ring shows
    struct Case {
        float size, width;
    };
    // Three sizes with their ring widths, one of them the non-round size 39.
    for (const Case c : {Case{96.0f, 3.0f}, Case{39.0f, 1.9f}, Case{48.0f, 2.4f}}) {
        const IconLook look{0, c.size, invisible, IconRing{true, rgb(0xe9a93b), c.width, 0.0f},
                            1.0f};
        const std::optional<IconImage> image = paint_icon(look);
        ASSERT_TRUE(image);
        const int cx = static_cast<int>(image->centre.x), cy = static_cast<int>(image->centre.y);
        ASSERT_EQ(static_cast<float>(cx), image->centre.x);  // the centre is a pixel corner
        const auto coverage = [&](int x, int y) {
            return static_cast<float>(
                alpha(image->pixels[static_cast<std::size_t>(y) * image->width + x]));
        };
        // Pixel k from the centre along an axis has its centre k + 0.5 away.
        const int reach = std::min(cx, cy) - 1;
        // One walk outward along each of the four axes; each must find the ring at the same
        // radius.
        const std::pair<int, int> axes[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& [dx, dy] : axes) {
            float sum = 0.0f, weighted = 0.0f;
            for (int k = 0; k < reach; ++k) {
                // The pixel beside the axis on the positive side.
                const int x = dx > 0 ? cx + k : dx < 0 ? cx - 1 - k : cx;
                const int y = dy > 0 ? cy + k : dy < 0 ? cy - 1 - k : cy;
                const float a = coverage(x, y);
                sum += a;
                // The coverage-weighted mean distance is where the ring is painted: coverage 100
                // at k = 11 and 100 at k = 12 gives (11.5 + 12.5) / 2 = 12.
                weighted += a * (static_cast<float>(k) + 0.5f);
            }
            ASSERT_GT(sum, 0.0f);
            // The expected radius is the ring's design radius scaled by size over design size; it
            // must lie within 0.15 pixel.
            const float radius = ICON_RING_RADIUS * c.size / ICON_DESIGN_SIZE;
            EXPECT_NEAR(weighted / sum, radius, 0.15f)
                << "size " << c.size << " axis " << dx << "," << dy;
        }
    }
}

// ---- Stamps: a repeated picture is the first one's vertices, moved ----------------------

namespace {
// RendererHasVtxOffset lets ImGui draw lists pass 65536 vertices with 16-bit indices by starting
// commands at a vertex offset; the font atlas is built before NewFrame, and the destructor ends
// the frame before destroying the context.
struct ImGuiFrame {
    ImGuiFrame() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800.0f, 600.0f);
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        io.Fonts->Build();
        ImGui::NewFrame();
    }
    ~ImGuiFrame() {
        ImGui::EndFrame();
        ImGui::DestroyContext();
    }
};

// Copies the vertices from index from up to, but not including, to.
std::vector<ImDrawVert> vertices(const ImDrawList& list, int from, int to) {
    return {list.VtxBuffer.Data + from, list.VtxBuffer.Data + to};
}
}  // namespace

TEST(DrumIconStamps, ARepeatedPictureIsTheSameShapesMoved) {
    ImGuiFrame frame;
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const Painter painter{list, nullptr};
    const IconRing ring{true, rgb(0xe9a93b), 1.9f, 3.0f};
    DrumIconStamps stamps;
    stamps.draw(painter, 40.0f, 40.0f, 39.0f, 0, ICON_PALETTE, ring);
    // The ends of the first picture's vertices and indices mark where the copy begins.
    const int first_end = list->VtxBuffer.Size;
    const int first_idx_end = list->IdxBuffer.Size;
    stamps.draw(painter, 140.0f, 90.0f, 39.0f, 0, ICON_PALETTE, ring);  // a copy
    const int copy_end = list->VtxBuffer.Size;
    draw_drum_icon(painter, 140.0f, 90.0f, 39.0f, 0, ICON_PALETTE, ring);  // drawn afresh
    // The copy and the fresh drawing must give the same vertex count so that they can be compared
    // one to one.
    ASSERT_EQ(copy_end - first_end, list->VtxBuffer.Size - copy_end);
    const auto copy = vertices(*list, first_end, copy_end);
    const auto fresh = vertices(*list, copy_end, list->VtxBuffer.Size);
    for (std::size_t i = 0; i < copy.size(); ++i) {
        EXPECT_NEAR(copy[i].pos.x, fresh[i].pos.x, 1e-3f) << i;
        EXPECT_NEAR(copy[i].pos.y, fresh[i].pos.y, 1e-3f) << i;
        EXPECT_EQ(copy[i].col, fresh[i].col) << i;
    }
    // The copy's indices point at its own vertices, in the same pattern.
    const int n = first_idx_end;
    for (int k = 0; k < n; ++k) {
        // Taking the first picture as starting at vertex 0 and index 0, each copied index is its
        // original plus first_end, the copy's first vertex.
        EXPECT_EQ(list->IdxBuffer[n + k] - list->IdxBuffer[k], first_end) << k;
    }
    // Another track, size, palette or ring is drawn, not copied.
    Palette dim;
    dim_palette(dim, ICON_PALETTE, 0.4f);
    const int before = list->VtxBuffer.Size;
    // Same track, size and ring, with only the palette dimmed; at least one of its first first_end
    // vertex colours must differ from the first picture's.
    stamps.draw(painter, 40.0f, 140.0f, 39.0f, 0, dim, ring);
    bool some_colour_differs = false;
    for (int i = 0; i < first_end; ++i)
        some_colour_differs |= list->VtxBuffer[before + i].col != list->VtxBuffer[i].col;
    EXPECT_TRUE(some_colour_differs);
}

TEST(DrumIconStamps, CopiesPastTheSixteenBitIndexLimitStartANewBlock) {
    ImGuiFrame frame;
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const Painter painter{list, nullptr};
    DrumIconStamps stamps;
    const IconRing ring{true, rgb(0xffffff), 2.4f, 3.0f};
    // 200 floor toms with glow, in a grid of 20 columns 40 pixels apart, enough to pass 1 << 16
    // vertices.
    for (int i = 0; i < 200; ++i)
        stamps.draw(painter, 20.0f + i % 20 * 40.0f, 20.0f + i / 20 * 40.0f, 39.0f, 9, ICON_PALETTE,
                    ring);
    ASSERT_GT(list->VtxBuffer.Size, 1 << 16);
    // Every index stays inside the vertices of its command.
    int elements = 0;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
        for (unsigned k = 0; k < cmd.ElemCount; ++k) {
            // Each index is read through its command's vertex offset and must land inside the
            // vertex buffer.
            const unsigned v = cmd.VtxOffset + list->IdxBuffer[static_cast<int>(cmd.IdxOffset + k)];
            ASSERT_LT(v, static_cast<unsigned>(list->VtxBuffer.Size));
        }
        elements += static_cast<int>(cmd.ElemCount);
    }
    // All commands together must cover every index, so none is left outside a command.
    EXPECT_EQ(elements, list->IdxBuffer.Size);
}
