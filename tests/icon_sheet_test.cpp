// The drum pictures baked into the atlas: what is baked when, and that a baked look
// draws as one quad showing the painted pixels.
#include "ui/icon_sheet.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ui/fonts.h"

namespace {

constexpr IconRing HIT_RING{true, rgb(0xe9a93b), 1.9f, 3.0f};

class IconSheetTest : public testing::Test {
  protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800.0f, 600.0f);
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        fonts.install(FontDefinitions::builtin(), *io.Fonts, 1.0f);
    }
    void TearDown() override { ImGui::DestroyContext(); }

    struct Drawn {
        int vertices;  // added to the list by the picture
        Point first;   // the first vertex added
    };
    // One frame drawing the pictures (size, track, ring) at (40 + 60 i, 50.3); returns
    // what each added, then lets the atlas update as the window does between frames.
    std::vector<Drawn> frame(const std::vector<std::pair<float, IconRing>>& looks,
                             bool* rebuilt = nullptr) {
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetForegroundDrawList();
        const Painter painter{list, &fonts};
        DrumIconStamps stamps;
        std::vector<Drawn> drawn;
        for (std::size_t i = 0; i < looks.size(); ++i) {
            const int before = list->VtxBuffer.Size;
            stamps.draw(painter, 40.0f + 60.0f * static_cast<float>(i), 50.3f, looks[i].first, 0,
                        ICON_PALETTE, looks[i].second);
            const ImVec2 p = list->VtxBuffer.Size > before ? list->VtxBuffer[before].pos : ImVec2{};
            drawn.push_back({list->VtxBuffer.Size - before, {p.x, p.y}});
        }
        ImGui::EndFrame();
        const bool r = fonts.update_atlas();
        if (rebuilt) *rebuilt = r;
        return drawn;
    }

    // Pixels of the placement in the atlas that differ from the image.
    static int atlas_differences(const IconPlacement& placed, const IconImage& image) {
        unsigned char* bytes = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&bytes, &w, &h);
        const int x0 = static_cast<int>(std::lround(placed.uv_min.x * static_cast<float>(w)));
        const int y0 = static_cast<int>(std::lround(placed.uv_min.y * static_cast<float>(h)));
        EXPECT_NEAR(placed.uv_max.x * static_cast<float>(w), x0 + placed.width, 1e-2f);
        int differ = 0;
        for (int y = 0; y < placed.height; ++y)
            for (int x = 0; x < placed.width; ++x) {
                Colour c;
                std::memcpy(&c, bytes + (static_cast<std::size_t>(y0 + y) * w + x0 + x) * 4, 4);
                differ += c != image.pixels[static_cast<std::size_t>(y) * image.width + x];
            }
        return differ;
    }

    Fonts fonts;
};

TEST_F(IconSheetTest, ASteadyFrameBakesItsLooksAndLaterFramesDrawOneQuadEach) {
    const std::vector<std::pair<float, IconRing>> looks = {{39.0f, {}}, {39.0f, HIT_RING}};
    bool rebuilt = true;
    for (const Drawn& d : frame(looks, &rebuilt)) EXPECT_GT(d.vertices, 100);  // from shapes
    EXPECT_FALSE(rebuilt);  // the first frame with these looks: maybe a window being resized
    EXPECT_TRUE(fonts.rebuild_pending());
    frame(looks, &rebuilt);
    EXPECT_TRUE(rebuilt);
    EXPECT_EQ(fonts.icons().placed_count(), 2u);
    EXPECT_FALSE(fonts.rebuild_pending());

    const std::vector<Drawn> drawn = frame(looks, &rebuilt);
    EXPECT_FALSE(rebuilt);
    for (const Drawn& d : drawn) {
        EXPECT_EQ(d.vertices, 4);
        // On whole pixels, whatever the centre's fraction.
        EXPECT_EQ(d.first.x, std::round(d.first.x));
        EXPECT_EQ(d.first.y, std::round(d.first.y));
    }
}

TEST_F(IconSheetTest, TheAtlasHoldsThePaintedPixelsOfEachLook) {
    const IconLook look{0, 39.0f, ICON_PALETTE, HIT_RING, 1.0f};
    const std::vector<std::pair<float, IconRing>> looks = {{39.0f, HIT_RING}};
    frame(looks);
    frame(looks);
    ImGui::NewFrame();
    const IconPlacement* placed = fonts.icons().find(look);
    ImGui::EndFrame();
    ASSERT_NE(placed, nullptr);
    const std::optional<IconImage> painted = paint_icon(look);
    ASSERT_TRUE(painted);
    ASSERT_EQ(placed->width, painted->width);
    ASSERT_EQ(placed->height, painted->height);
    EXPECT_EQ(placed->centre, painted->centre);

    EXPECT_EQ(atlas_differences(*placed, *painted), 0);
    // The kick's head at the centre, the ring's colour on the ring, nothing in the corner.
    const auto pixel = [&](float dx, float dy) {
        const int x = static_cast<int>(painted->centre.x + dx),
                  y = static_cast<int>(painted->centre.y + dy);
        return painted->pixels[static_cast<std::size_t>(y) * painted->width + x];
    };
    EXPECT_EQ(hex_rgb(pixel(0.0f, 0.0f)) & 0xf0f0f0, 0xf0f0e0u);
    EXPECT_EQ(alpha(pixel(0.0f, 0.0f)), 255);
    const float ring = ICON_RING_RADIUS * 39.0f / ICON_DESIGN_SIZE;
    EXPECT_EQ(hex_rgb(pixel(0.0f, ring)), 0xe9a93bu);
    EXPECT_EQ(painted->pixels[0], 0u);
}

// A rebuild for glyphs keeps the baked pictures in their new places, pixel for pixel.
TEST_F(IconSheetTest, ARebuildForNewGlyphsKeepsThePictures) {
    const IconLook look{0, 39.0f, ICON_PALETTE, HIT_RING, 1.0f};
    const std::vector<std::pair<float, IconRing>> looks = {{39.0f, HIT_RING}};
    frame(looks);
    frame(looks);
    ImGui::NewFrame();
    fonts.font_for_char(FontStyle::Regular, 13.0f, U'\u0416');  // not baked yet
    ImGui::EndFrame();
    ASSERT_TRUE(fonts.rebuild_pending());
    bool rebuilt = false;
    frame(looks, &rebuilt);
    ASSERT_TRUE(rebuilt);
    ImGui::NewFrame();
    const IconPlacement* placed = fonts.icons().find(look);
    ImGui::EndFrame();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(atlas_differences(*placed, *paint_icon(look)), 0);
    EXPECT_EQ(frame(looks)[0].vertices, 4);
}

TEST_F(IconSheetTest, AWindowBeingResizedWaitsForASteadyFrame) {
    bool rebuilt = false;
    for (const float size : {30.0f, 31.0f, 32.5f, 33.0f}) {
        frame({{size, {}}}, &rebuilt);
        EXPECT_FALSE(rebuilt) << size;
    }
    frame({{33.0f, {}}}, &rebuilt);
    EXPECT_TRUE(rebuilt);
    // Only the steady size is baked.
    EXPECT_EQ(fonts.icons().placed_count(), 1u);
    EXPECT_EQ(frame({{33.0f, {}}})[0].vertices, 4);
}

TEST_F(IconSheetTest, ALookNotPaintableIsDrawnFromShapesWithoutEndlessRebuilds) {
    const float too_large = ICON_SHEET_MAX_PIXELS + 1.0f;
    bool rebuilt = false;
    frame({{too_large, {}}}, &rebuilt);
    frame({{too_large, {}}}, &rebuilt);
    EXPECT_TRUE(rebuilt);  // the atlas learns that it cannot take it
    frame({{too_large, {}}}, &rebuilt);
    EXPECT_FALSE(rebuilt);
    EXPECT_FALSE(fonts.rebuild_pending());
    EXPECT_GT(frame({{too_large, {}}})[0].vertices, 100);
    EXPECT_FALSE(paint_icon({0, 0.0f, ICON_PALETTE, {}, 1.0f}));
    EXPECT_FALSE(paint_icon({0, 20.0f, ICON_PALETTE, {}, std::nanf("")}));
}

TEST_F(IconSheetTest, AtTwoPixelsPerPointTheLookIsPaintedAtTwiceTheSize) {
    ImGui::GetIO().DisplayFramebufferScale = ImVec2(2.0f, 2.0f);
    frame({{30.0f, {}}});
    frame({{30.0f, {}}});
    ImGui::NewFrame();
    ImDrawList* list = ImGui::GetForegroundDrawList();
    DrumIconStamps stamps;
    const int before = list->VtxBuffer.Size;
    stamps.draw({list, &fonts}, 100.25f, 100.0f, 30.0f, 0, ICON_PALETTE, {});
    ASSERT_EQ(list->VtxBuffer.Size - before, 4);
    const ImVec2 a = list->VtxBuffer[before].pos, c = list->VtxBuffer[before + 2].pos;
    const std::optional<IconImage> painted = paint_icon({0, 30.0f, ICON_PALETTE, {}, 2.0f});
    ASSERT_TRUE(painted);
    EXPECT_FLOAT_EQ(c.x - a.x, static_cast<float>(painted->width) / 2.0f);
    EXPECT_FLOAT_EQ(a.x * 2.0f, std::round(a.x * 2.0f));  // on a whole device pixel
    EXPECT_GT(painted->width, 50);                        // 30 points across at two pixels a point
    ImGui::EndFrame();
}

}  // namespace
