// Fonts and painting on a headless toolkit context; text_layout_test.cpp tests the
// text layout alone.
#include "ui/text.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/fonts.h"

namespace {

class HeadlessFrame : public testing::Test {
  protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1366, 768);
        io.DeltaTime = 1.0f / 60.0f;
        io.IniFilename = nullptr;
    }
    void TearDown() override { ImGui::DestroyContext(); }

    ImFontAtlas& atlas() { return *ImGui::GetIO().Fonts; }

    Painter begin_frame() {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("main", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
        return {ImGui::GetWindowDrawList(), &fonts};
    }
    void end_frame() {
        ImGui::End();
        ImGui::Render();
    }

    Fonts fonts;
};

// Whether every face the screens draw with is on this system (Linux: Inter and a
// monospaced face through fontconfig; Windows: Segoe UI and Consolas, which Wine lacks).
// Without them the screens draw with the toolkit's built-in font: a monospaced face of
// the Latin-1 letters alone.
bool system_faces_present() {
    for (const FontSource& s : system_font_sources())
        if (!read_font_file(s)) return false;
    return true;
}

std::optional<std::vector<unsigned char>> fake_read(const FontSource& s) {
    if (s.path.empty()) return std::nullopt;
    return std::vector<unsigned char>{1, 2, 3};
}

std::vector<FontSource> named_sources(std::initializer_list<const char*> present) {
    std::vector<FontSource> sources;
    const std::pair<const char*, FontStyle> rows[] = {
        {"ui", FontStyle::Regular},   {"ui_semi", FontStyle::Semibold},
        {"ui_bold", FontStyle::Bold}, {"ui_black", FontStyle::Black},
        {"mono", FontStyle::Mono},    {"mono_bold", FontStyle::MonoBold}};
    for (auto [key, style] : rows) {
        FontSource s{key, style, {}, 0, 0.0f};
        for (const char* p : present)
            if (std::string_view(p) == key) s.path = std::string("/fonts/") + key;
        sources.push_back(s);
    }
    return sources;
}

using Keys = std::vector<std::string>;

TEST(FontDefinitions, AllFacesPresent) {
    const auto sources =
        named_sources({"ui", "ui_semi", "ui_bold", "ui_black", "mono", "mono_bold"});
    const FontDefinitions d = build_font_definitions(sources, fake_read);
    EXPECT_EQ(d.family(FontFamily::Proportional), (Keys{"ui", "builtin"}));
    EXPECT_EQ(d.family(FontFamily::Semi), (Keys{"ui_semi", "ui", "builtin"}));
    EXPECT_EQ(d.family(FontFamily::Bold), (Keys{"ui_bold", "ui", "builtin"}));
    EXPECT_EQ(d.family(FontFamily::Black), (Keys{"ui_black", "ui", "builtin"}));
    EXPECT_EQ(d.family(FontFamily::Monospace), (Keys{"mono", "builtin"}));
    EXPECT_EQ(d.family(FontFamily::MonoBold), (Keys{"mono_bold", "builtin"}));
    EXPECT_EQ(d.data.size(), 6u);
}

TEST(FontDefinitions, MissingFilesLeaveTheDefaultLists) {
    // Only the regular face: the weights fall back to the built-in list, without it.
    FontDefinitions d = build_font_definitions(named_sources({"ui"}), fake_read);
    EXPECT_EQ(d.family(FontFamily::Proportional), (Keys{"ui", "builtin"}));
    EXPECT_EQ(d.family(FontFamily::Semi), (Keys{"builtin"}));
    EXPECT_EQ(d.family(FontFamily::Black), (Keys{"builtin"}));
    EXPECT_EQ(d.family(FontFamily::MonoBold), (Keys{"builtin"}));
    // Without the regular face the weights have no second fallback.
    d = build_font_definitions(named_sources({"ui_bold"}), fake_read);
    EXPECT_EQ(d.family(FontFamily::Bold), (Keys{"ui_bold", "builtin"}));
    EXPECT_EQ(d.family(FontFamily::Proportional), (Keys{"builtin"}));
    // Nothing at all: every family is the built-in font.
    d = build_font_definitions(named_sources({}), fake_read);
    for (std::size_t f = 0; f < FONT_FAMILY_COUNT; ++f)
        EXPECT_EQ(d.family(static_cast<FontFamily>(f)), (Keys{"builtin"}));
    EXPECT_TRUE(d.data.empty());
}

TEST(FontDefinitions, StyleBytes) {
    EXPECT_EQ(font_family(FontStyle::Regular), FontFamily::Proportional);
    EXPECT_EQ(font_family(FontStyle::Black), FontFamily::Black);
    EXPECT_EQ(font_family(FontStyle::MonoBold), FontFamily::MonoBold);
    EXPECT_EQ(font_family(FontStyle{7}), FontFamily::Semi);
}

TEST(FontSources, EachRowTakesTheFileOfItsRole) {
    using platform::FaceRole;
    const auto sources = font_sources([](FaceRole role) -> std::optional<platform::FontFile> {
        if (role == FaceRole::Bold) return std::nullopt;
        if (role == FaceRole::Mono) return platform::FontFile{"/f/mono.ttc", 2, 0.14f};
        return platform::FontFile{"/f/" + std::to_string(static_cast<int>(role)), 0, 0.0f};
    });
    ASSERT_EQ(sources.size(), 6u);
    const char* keys[] = {"ui", "ui_semi", "ui_bold", "ui_black", "mono", "mono_bold"};
    const FontStyle styles[] = {FontStyle::Regular, FontStyle::Semibold, FontStyle::Bold,
                                FontStyle::Black,   FontStyle::Mono,     FontStyle::MonoBold};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(sources[i].key, keys[i]);
        EXPECT_EQ(sources[i].style, styles[i]);
    }
    EXPECT_EQ(sources[0].path, "/f/0");
    EXPECT_EQ(sources[2].path, "");  // no file: the row stays, and is skipped when read
    EXPECT_EQ(sources[4].path, "/f/mono.ttc");
    EXPECT_EQ(sources[4].face_index, 2);
    EXPECT_EQ(sources[4].y_offset, 0.14f);
    EXPECT_EQ(sources[5].path, "/f/5");
}

TEST(FontSources, UnreadableFilesAreSkipped) {
    EXPECT_FALSE(read_font_file({"ui", FontStyle::Regular, "/nonexistent/font.otf", 0, 0}));
    const std::string source_dir =
        std::getenv("PULSEWICK_TEST_SOURCE") ? std::getenv("PULSEWICK_TEST_SOURCE") : ".";
    // A file that is not a font is refused, so that it cannot break the atlas.
    EXPECT_FALSE(read_font_file({"ui", FontStyle::Regular, source_dir + "/CMakeLists.txt", 0, 0}));
}

TEST(StandardSizes, FittedTextsBakeEveryStep) {
    const StandardTextSize tile{FontStyle::Semibold, 12, 0.75f, true};
    const std::vector<float> sizes = baked_sizes(tile, 1.0f);
    ASSERT_EQ(sizes.size(), 13u);
    EXPECT_EQ(sizes.front(), 12.0f);
    EXPECT_EQ(sizes[1], 11.75f);
    EXPECT_EQ(sizes.back(), 9.0f);
    EXPECT_EQ(baked_sizes({FontStyle::Regular, 12, 1.0f, true}, 1.5f), std::vector<float>{18.0f});
}

TEST_F(HeadlessFrame, SystemFacesLoadThroughTheSystem) {
    const auto sources = system_font_sources();
    ASSERT_EQ(sources.size(), 6u);
    for (const FontSource& s : sources) EXPECT_FALSE(s.path.empty()) << s.key;
    const bool faces = system_faces_present();
    install_fonts(fonts, atlas(), 1.0f);
    const FontDefinitions& d = fonts.definitions();
    if (faces) {
        EXPECT_EQ(d.family(FontFamily::Semi), (Keys{"ui_semi", "ui", "builtin"}));
        EXPECT_EQ(d.family(FontFamily::Monospace), (Keys{"mono", "builtin"}));
    } else {
        for (std::size_t f = 0; f < FONT_FAMILY_COUNT; ++f)
            EXPECT_EQ(d.family(static_cast<FontFamily>(f)), (Keys{"builtin"}));
    }
    ASSERT_TRUE(atlas().IsBuilt());
    EXPECT_FALSE(fonts.rebuild_pending());

    const Painter p = begin_frame();
    // The standard sizes are baked exactly, with the punctuation the screens use (the
    // built-in font has that of Latin-1 alone).
    std::vector<ImWchar> punctuation = {ImWchar('A'), ImWchar(0x00B7)};
    if (faces) punctuation.insert(punctuation.end(), {ImWchar(0x2026), ImWchar(0x2212)});
    for (float size : {12.0f, 9.0f, 11.5f}) {
        const ImFont* f = fonts.font(FontStyle::Semibold, size);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->FontSize, size);
        for (ImWchar c : punctuation)
            EXPECT_NE(f->FindGlyphNoFallback(c), nullptr) << size << " " << c;
    }
    // Our measurement agrees with the toolkit's for plain text.
    const ImFont* regular = fonts.font(FontStyle::Regular, 12);
    EXPECT_EQ(text_width(fonts, "Save as", FontStyle::Regular, 12),
              regular->CalcTextSizeA(12, FLT_MAX, 0, "Save as").x);
    if (faces) {
        EXPECT_GT(text_width(fonts, "Save as", FontStyle::Bold, 12),
                  text_width(fonts, "Save as", FontStyle::Regular, 12));
    }
    (void)p;
    end_frame();
}

// A size with a fraction is baked at that size: the toolkit's builder alone would render
// 12.5 at 12, and its text would measure (and draw) as wide as at 12.
TEST_F(HeadlessFrame, SizesWithAFractionAreBakedAtTheirSize) {
    const bool faces = system_faces_present();
    install_fonts(fonts, atlas(), 1.0f);
    const std::string_view text = "Click a step to add a hit. Space plays and stops.";
    const FontStyle styles[] = {FontStyle::Regular, FontStyle::Bold, FontStyle::Mono};
    for (FontStyle style : styles)
        for (float size : {10.0f, 10.5f, 11.0f, 11.5f, 12.0f, 12.5f, 13.0f})
            text_width(fonts, text, style, size);  // asks for every size
    fonts.update_atlas();
    for (FontStyle style : styles) {
        for (float size : {10.5f, 11.5f, 12.5f}) {
            const ImFont* f = fonts.font(style, size);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->FontSize, size);
            const float below = text_width(fonts, text, style, size - 0.5f);
            const float at = text_width(fonts, text, style, size);
            const float above = text_width(fonts, text, style, size + 0.5f);
            // Widths never shrink with the size; proportional text grows with each half pixel
            // (a monospaced face's whole-pixel advance may stay the same, and the built-in
            // font is one).
            EXPECT_GE(at, below) << static_cast<int>(style) << " " << size;
            EXPECT_LE(at, above) << static_cast<int>(style) << " " << size;
            if (faces && style != FontStyle::Mono) {
                EXPECT_GT(at, below) << static_cast<int>(style) << " " << size;
            }
            const ImFontGlyph* h = f->FindGlyphNoFallback('H');
            ASSERT_NE(h, nullptr);
            EXPECT_GT(h->X1 - h->X0, 0.0f);
            EXPECT_GT(h->Y1, h->Y0);
        }
    }
    // The atlas holds the glyphs' pixels: some texel of the H of 12.5 is inked.
    const ImFontGlyph* h = fonts.font(FontStyle::Regular, 12.5f)->FindGlyphNoFallback('H');
    unsigned char* pixels = nullptr;
    int w = 0, hgt = 0;
    atlas().GetTexDataAsAlpha8(&pixels, &w, &hgt);
    int inked = 0;
    for (int y = static_cast<int>(h->V0 * hgt); y < static_cast<int>(h->V1 * hgt); ++y)
        for (int x = static_cast<int>(h->U0 * w); x < static_cast<int>(h->U1 * w); ++x)
            inked += pixels[y * w + x] > 128;
    EXPECT_GT(inked, 10);
}

// Letters are drawn at fractions of a pixel, where the texture's filtering reads half a
// texel past a glyph's quad: every glyph of the atlas has a clear texel all round its
// quad, or a neighbour's ink shows as a thin bar beside the letter.
TEST_F(HeadlessFrame, EveryGlyphHasAClearTexelAllRound) {
    install_fonts(fonts, atlas(), 1.0f);
    for (const float size : {7.5f, 12.5f, 15.0f}) text_width(fonts, "Snare", FontStyle::Bold, size);
    fonts.update_atlas();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    atlas().GetTexDataAsRGBA32(&pixels, &w, &h);
    ASSERT_NE(pixels, nullptr);
    const auto alpha = [&](int x, int y) -> int {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return 0;  // the texture's edge repeats a clear texel
        return pixels[(static_cast<std::size_t>(y) * w + x) * 4 + 3];
    };
    int glyphs = 0, touching = 0;
    std::string examples;
    for (const ImFont* font : atlas().Fonts) {
        for (const ImFontGlyph& g : font->Glyphs) {
            if (!g.Visible) continue;
            const int x0 = static_cast<int>(std::lround(g.U0 * w));
            const int x1 = static_cast<int>(std::lround(g.U1 * w));
            const int y0 = static_cast<int>(std::lround(g.V0 * h));
            const int y1 = static_cast<int>(std::lround(g.V1 * h));
            int inked = 0;
            for (int x = x0 - 1; x <= x1; ++x)
                inked += (alpha(x, y0 - 1) != 0) + (alpha(x, y1) != 0);
            for (int y = y0; y < y1; ++y) inked += (alpha(x0 - 1, y) != 0) + (alpha(x1, y) != 0);
            ++glyphs;
            if (inked != 0 && ++touching <= 5)
                examples += " '" + std::string(1, static_cast<char>(g.Codepoint & 0x7f)) + "' at " +
                            std::to_string(font->FontSize);
        }
    }
    EXPECT_GT(glyphs, 500);
    EXPECT_EQ(touching, 0) << "glyphs with ink beside them, for example" << examples;
}

TEST_F(HeadlessFrame, PaintTextEmitsOneQuadPerVisibleGlyph) {
    install_fonts(fonts, atlas(), 1.0f);
    const Painter p = begin_frame();
    const int before = p.list->VtxBuffer.Size;
    const Rect r =
        paint_text(p, 100, 50, ALIGN_CENTRE, "Play it", FontStyle::Bold, 13, rgb(0xe7e8ec));
    EXPECT_EQ(p.list->VtxBuffer.Size - before, 6 * 4);  // the blank draws nothing
    EXPECT_FLOAT_EQ(r.centre().x, 100.0f);
    EXPECT_FLOAT_EQ(r.centre().y, 50.0f);
    EXPECT_EQ(r.height(), 13.0f);
    EXPECT_EQ(r.width(), text_width(fonts, "Play it", FontStyle::Bold, 13));
    // Glyph quads land on whole pixels and carry the colour.
    const ImDrawVert& v = p.list->VtxBuffer[before];
    EXPECT_EQ(v.pos.x, std::round(v.pos.x));
    EXPECT_EQ(v.pos.y, std::round(v.pos.y));
    EXPECT_EQ(v.col, rgb(0xe7e8ec));
    end_frame();
}

// Small capital headings: each letter follows the one before at its exact advance and
// the letter spacing, and only the start of the run is moved onto a whole pixel. Rounding
// every letter on its own, or whole-pixel advances, made the gaps uneven ("TEM PO"). Each
// letter is drawn on whole pixels from the glyph rasterized at the phase nearest to its
// pen, so its place is exact to half a phase.
TEST_F(HeadlessFrame, LettersOfARunKeepTheirExactGaps) {
    install_fonts(fonts, atlas(), 1.0f);
    const std::string_view heading = "TEMPO COUNT-IN PLAY MODE";
    for (const float size : {7.5f, 10.0f, 15.0f}) text_width(fonts, heading, FontStyle::Bold, size);
    fonts.update_atlas();
    // Advances are the face's own, so widths grow in proportion to the size.
    EXPECT_NEAR(text_width(fonts, heading, FontStyle::Bold, 15.0f),
                2.0f * text_width(fonts, heading, FontStyle::Bold, 7.5f), 0.05f);

    for (const float size : {7.5f, 10.0f}) {
        const Painter p = begin_frame();
        const TextRun run{heading, FontStyle::Bold, rgb(0x767882)};
        const TextBlock block =
            layout_text_runs(fonts, std::span(&run, 1), size,
                             std::numeric_limits<float>::infinity(), std::nullopt, 0.08f);
        const int before = p.list->VtxBuffer.Size;
        const Point at{20.3f, 40.6f};
        paint_text_block(p, block, at);
        const DrawFont font = fonts.draw_font(FontStyle::Bold, size);
        ASSERT_EQ(font.font->FontSize, size);
        // The toolkit's built-in font (no system faces, as under Wine) has one phase and
        // draws its own glyphs at whole pens.
        const bool faces = system_faces_present();
        const int phases = faces ? 4 : 1;
        ASSERT_EQ(font.phases, phases);
        ASSERT_EQ(font.glyphs.empty(), !faces);
        int quad = 0;
        float first_pen = 0.0f, first_x = 0.0f;
        for (const PlacedGlyph& g : block.glyphs) {
            if (g.c == U' ') continue;
            const ImDrawVert& v = p.list->VtxBuffer[before + 4 * quad];
            float pen = 0.0f;
            if (faces) {
                EXPECT_EQ(v.pos.x, std::round(v.pos.x)) << size << " " << quad;
                // The phase of the glyph this quad was drawn from, and so its pen.
                const PhasedGlyph* drawn = nullptr;
                for (const PhasedGlyph& phased : font.glyphs)
                    if (phased.u0 == v.uv.x && phased.v0 == v.uv.y) drawn = &phased;
                ASSERT_NE(drawn, nullptr) << size << " " << quad;
                pen = v.pos.x - drawn->x0 + drawn->pen;
            } else {
                pen = v.pos.x - font.font->FindGlyph(static_cast<ImWchar>(g.c))->X0;
                EXPECT_NEAR(pen, std::round(pen), 1e-3f) << size << " " << quad;
                pen = std::round(pen);
            }
            if (quad == 0) {
                first_pen = pen;
                first_x = g.x;
                EXPECT_EQ(pen, std::round(at.x + g.x)) << size;
            }
            EXPECT_NEAR(pen - first_pen, g.x - first_x, 0.5f / static_cast<float>(phases) + 1e-3f)
                << size << " " << quad;
            ++quad;
        }
        EXPECT_EQ(quad, 21);
        end_frame();
    }
}

// Small text lands texel for pixel: each glyph quad on whole pixels, as large as its
// texels, so that the texture's filtering shows those texels unchanged and no ink is cut at
// an edge. The texels are the glyph's own wherever the atlas packed it, so the same text
// draws the same whatever else the atlas holds (the "4" of a time once lost its crossbar's
// end in one scene and not in another).
TEST_F(HeadlessFrame, AGlyphDrawsTheSameWhateverElseTheAtlasHolds) {
    install_fonts(fonts, atlas(), 1.0f);
    struct Line {
        FontStyle style;
        float size;
        float x, y;
    };
    // The footer's text, a heading and the summary line's time as at 2560x1440.
    const Line lines[] = {{FontStyle::Regular, 12.0f, 16.3f, 40.45f},
                          {FontStyle::Bold, 10.0f, 30.7f, 80.2f},
                          {FontStyle::Semibold, 22.5f, 100.55f, 120.9f}};
    const std::string_view text = "Click a step 0:54";
    for (const Line& l : lines) text_width(fonts, text, l.style, l.size);
    fonts.update_atlas();

    // Each quad drawn: its corners and the alpha of the texels it covers, row by row.
    using Drawn = std::vector<std::pair<std::vector<float>, std::vector<int>>>;
    const auto draw = [&]() {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        atlas().GetTexDataAsRGBA32(&pixels, &w, &h);
        Drawn drawn;
        const Painter p = begin_frame();
        const int before = p.list->VtxBuffer.Size;
        for (const Line& l : lines)
            paint_text(p, l.x, l.y, ALIGN_LEFT_TOP, text, l.style, l.size, rgb(0xffffff));
        for (int v = before; v + 3 < p.list->VtxBuffer.Size; v += 4) {
            const ImDrawVert& a = p.list->VtxBuffer[v];
            const ImDrawVert& b = p.list->VtxBuffer[v + 2];
            EXPECT_EQ(a.pos.x, std::round(a.pos.x)) << v;
            EXPECT_EQ(a.pos.y, std::round(a.pos.y)) << v;
            const float tx = a.uv.x * w, ty = a.uv.y * h;
            EXPECT_NEAR(tx, std::round(tx), 1e-3f) << v;
            EXPECT_NEAR(ty, std::round(ty), 1e-3f) << v;
            EXPECT_NEAR(b.pos.x - a.pos.x, (b.uv.x - a.uv.x) * w, 1e-3f) << v;
            EXPECT_NEAR(b.pos.y - a.pos.y, (b.uv.y - a.uv.y) * h, 1e-3f) << v;
            std::vector<int> texels;
            const int x0 = static_cast<int>(std::lround(tx)),
                      y0 = static_cast<int>(std::lround(ty));
            const int x1 = static_cast<int>(std::lround(b.uv.x * w));
            const int y1 = static_cast<int>(std::lround(b.uv.y * h));
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    texels.push_back(pixels[(static_cast<std::size_t>(y) * w + x) * 4 + 3]);
            drawn.push_back({{a.pos.x, a.pos.y, b.pos.x, b.pos.y}, std::move(texels)});
        }
        end_frame();
        return drawn;
    };
    const Drawn alone = draw();
    EXPECT_EQ(alone.size(), 3u * 14u);  // the three blanks draw nothing
    const ImVec2 uv_alone = {fonts.font(FontStyle::Semibold, 22.5f)->FindGlyph('4')->U0,
                             fonts.font(FontStyle::Semibold, 22.5f)->FindGlyph('4')->V0};

    // Many more sizes and characters: the atlas is packed anew around them.
    for (float size = 7.0f; size <= 40.0f; size += 0.75f)
        for (FontStyle style : {FontStyle::Regular, FontStyle::Semibold, FontStyle::Mono})
            text_width(fonts, "Ab 0:54 \xD0\x96\xC3\xA9", style, size);
    fonts.update_atlas();
    const ImFontGlyph* four = fonts.font(FontStyle::Semibold, 22.5f)->FindGlyph('4');
    EXPECT_TRUE(four->U0 != uv_alone.x || four->V0 != uv_alone.y);  // moved in the atlas
    const Drawn among_others = draw();
    ASSERT_EQ(among_others.size(), alone.size());
    for (std::size_t i = 0; i < alone.size(); ++i) {
        EXPECT_EQ(among_others[i].first, alone[i].first) << i;
        EXPECT_EQ(among_others[i].second, alone[i].second) << i;
    }
}

TEST_F(HeadlessFrame, FittedTextThatFitsPaintsAsPlainText) {
    install_fonts(fonts, atlas(), 1.0f);
    const Painter p = begin_frame();
    const Rect plain =
        paint_text(p, 10, 20, ALIGN_LEFT_CENTRE, "Verse", FontStyle::Regular, 12, rgb(0xffffff));
    const Rect fitted = paint_fitted_text(p, 10, 20, ALIGN_LEFT_CENTRE, "Verse", FontStyle::Regular,
                                          12, plain.width(), 1.0f, rgb(0xffffff));
    EXPECT_EQ(plain, fitted);
    // A long name is cut with an ellipsis inside the width.
    const std::string name(5000, 'W');
    const Rect cut = paint_fitted_text(p, 10, 40, ALIGN_LEFT_TOP, name, FontStyle::Regular, 12, 200,
                                       1.0f, rgb(0xffffff));
    EXPECT_LE(cut.width(), 200.0f);
    EXPECT_GT(cut.width(), 150.0f);
    end_frame();
}

TEST_F(HeadlessFrame, LongTextIsClippedToTheWindow) {
    install_fonts(fonts, atlas(), 1.0f);
    const Painter p = begin_frame();
    const int before = p.list->VtxBuffer.Size;
    const std::string text(100000, 'x');
    const Rect r = paint_text(p, 0, 10, ALIGN_LEFT_TOP, text, FontStyle::Mono, 12, rgb(0xffffff));
    EXPECT_GT(r.width(), 100000.0f);
    const int quads = (p.list->VtxBuffer.Size - before) / 4;
    EXPECT_GT(quads, 100);
    EXPECT_LT(quads, 400);  // only what lies inside the 1366 pixel wide window
    end_frame();
}

TEST_F(HeadlessFrame, NewSizesAndCharactersAreBakedBetweenFrames) {
    const bool faces = system_faces_present();
    install_fonts(fonts, atlas(), 1.0f);
    const std::size_t standard = fonts.baked_count();
    Painter p = begin_frame();
    EXPECT_NE(fonts.font(FontStyle::Regular, 21.25f)->FontSize, 21.25f);  // nearest for now
    const ImFont* f = fonts.font(FontStyle::Regular, 12);
    EXPECT_EQ(f->FindGlyphNoFallback(0x0416), nullptr);
    paint_text(p, 0, 0, ALIGN_LEFT_TOP, "\xD0\x96\xD1\x83\xD0\xBA", FontStyle::Regular, 12,
               rgb(0xffffff));  // Cyrillic
    paint_text(p, 0, 0, ALIGN_LEFT_TOP, "\xE4\xB8\xAD", FontStyle::Regular, 12,
               rgb(0xffffff));  // outside the baked ranges: the fallback glyph
    EXPECT_TRUE(fonts.rebuild_pending());
    EXPECT_FALSE(fonts.update_atlas());  // refused inside a frame
    end_frame();

    EXPECT_TRUE(fonts.update_atlas());
    EXPECT_FALSE(fonts.rebuild_pending());
    EXPECT_EQ(fonts.baked_count(), standard + 1);
    p = begin_frame();
    EXPECT_EQ(fonts.font(FontStyle::Regular, 21.25f)->FontSize, 21.25f);
    f = fonts.font(FontStyle::Regular, 12);
    if (faces) {
        EXPECT_NE(f->FindGlyphNoFallback(0x0416), nullptr);
        EXPECT_NE(f->FindGlyphNoFallback(0x0443), nullptr);
    } else {
        EXPECT_EQ(f->FindGlyphNoFallback(0x0416), nullptr);  // the built-in font has none
    }
    EXPECT_EQ(f->FindGlyphNoFallback(0x0418), nullptr);  // only what was asked for
    paint_text(p, 0, 0, ALIGN_LEFT_TOP, "\xE4\xB8\xAD", FontStyle::Regular, 12, rgb(0xffffff));
    EXPECT_FALSE(fonts.rebuild_pending());  // no rebuild for characters that are never baked
    end_frame();
    EXPECT_FALSE(fonts.update_atlas());
}

TEST_F(HeadlessFrame, ScaleChangeRebakesAfterOneSteadyFrame) {
    install_fonts(fonts, atlas(), 1.0f);
    const std::size_t standard = fonts.baked_count();
    fonts.set_scale(1.9f);  // a resize in progress
    EXPECT_FALSE(fonts.update_atlas());
    fonts.set_scale(2.0f);
    EXPECT_FALSE(fonts.update_atlas());
    EXPECT_TRUE(fonts.rebuild_pending());
    EXPECT_TRUE(fonts.update_atlas());  // the scale held for a frame
    begin_frame();
    EXPECT_EQ(fonts.font(FontStyle::Regular, 24)->FontSize, 24.0f);
    EXPECT_EQ(fonts.font(FontStyle::Semibold, 18)->FontSize, 18.0f);  // 0.75 x t(12)
    end_frame();
    // Back at the first scale, the sizes of the other scales are gone again.
    fonts.set_scale(1.0f);
    fonts.update_atlas();
    EXPECT_TRUE(fonts.update_atlas());
    EXPECT_EQ(fonts.baked_count(), standard);
}

TEST_F(HeadlessFrame, WithoutFontFilesTheBuiltInFontDraws) {
    fonts.install(build_font_definitions(named_sources({}), read_font_file), atlas(), 1.0f);
    ASSERT_TRUE(atlas().IsBuilt());
    const Painter p = begin_frame();
    const int before = p.list->VtxBuffer.Size;
    const Rect r =
        paint_text(p, 0, 0, ALIGN_LEFT_TOP, "Pulsewick", FontStyle::Black, 18, rgb(0xffffff));
    EXPECT_EQ(p.list->VtxBuffer.Size - before, 9 * 4);
    EXPECT_GT(r.width(), 0.0f);
    EXPECT_EQ(fonts.font(FontStyle::Mono, 11)->FontSize, 11.0f);
    end_frame();
}

}  // namespace
