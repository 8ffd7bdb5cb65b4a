#include "ui/fonts.h"

#include <ft2build.h>
#include <imgui.h>
#include <imgui_freetype.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <type_traits>
#include <utility>

#include "platform/platform.h"
#include "ui/icon_sheet.h"
#include "ui/layout.h"

static_assert(std::is_same_v<ImWchar, std::uint16_t>, "glyph ranges are kept as 16-bit values");

FontFamily font_family(FontStyle style) {
    switch (style) {
        case FontStyle::Regular:
            return FontFamily::Proportional;
        case FontStyle::Semibold:
            return FontFamily::Semi;
        case FontStyle::Bold:
            return FontFamily::Bold;
        case FontStyle::Black:
            return FontFamily::Black;
        case FontStyle::Mono:
            return FontFamily::Monospace;
        case FontStyle::MonoBold:
            return FontFamily::MonoBold;
    }
    return FontFamily::Semi;
}

// ---- Definitions ------------------------------------------------------------------

FontDefinitions FontDefinitions::builtin() {
    FontDefinitions d;
    d.families[static_cast<std::size_t>(FontFamily::Proportional)] =
        std::vector<std::string>{std::string(BUILTIN_FONT_KEY)};
    d.families[static_cast<std::size_t>(FontFamily::Monospace)] =
        std::vector<std::string>{std::string(BUILTIN_FONT_KEY)};
    return d;
}

const FontData* FontDefinitions::find(std::string_view key) const {
    for (const FontData& d : data)
        if (d.key == key) return &d;
    return nullptr;
}

const std::vector<std::string>& FontDefinitions::family(FontFamily f) const {
    const auto& list = families[static_cast<std::size_t>(f)];
    if (list) return *list;
    static const std::vector<std::string> builtin_only{std::string(BUILTIN_FONT_KEY)};
    const auto& proportional = families[static_cast<std::size_t>(FontFamily::Proportional)];
    return proportional ? *proportional : builtin_only;
}

FontDefinitions build_font_definitions(std::span<const FontSource> sources,
                                       const ReadFontFile& read) {
    FontDefinitions defs = FontDefinitions::builtin();
    const auto base_proportional =
        *defs.families[static_cast<std::size_t>(FontFamily::Proportional)];
    const auto base_monospace = *defs.families[static_cast<std::size_t>(FontFamily::Monospace)];
    std::string regular_key;
    for (const FontSource& s : sources)
        if (s.style == FontStyle::Regular) {
            regular_key = s.key;
            break;
        }

    for (const FontSource& source : sources) {
        auto& list = defs.families[static_cast<std::size_t>(font_family(source.style))];
        if (!list) {
            const bool mono =
                source.style == FontStyle::Mono || source.style == FontStyle::MonoBold;
            list = mono ? base_monospace : base_proportional;
        }
        std::optional<std::vector<unsigned char>> bytes = read(source);
        if (!bytes) continue;
        std::erase_if(defs.data, [&](const FontData& d) { return d.key == source.key; });
        defs.data.push_back({source.key, std::move(*bytes), source.face_index, source.y_offset});
        list->insert(list->begin(), source.key);
        const bool weight = source.style == FontStyle::Semibold ||
                            source.style == FontStyle::Bold || source.style == FontStyle::Black;
        if (weight && !regular_key.empty() && defs.find(regular_key))
            list->insert(list->begin() + 1, regular_key);
    }
    return defs;
}

std::optional<std::vector<unsigned char>> read_font_file(const FontSource& source) {
    if (source.path.empty()) return std::nullopt;
    std::ifstream in(source.path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    if (in.bad() || bytes.empty()) return std::nullopt;
    // A file FreeType cannot open would make the whole atlas fail to build.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return std::nullopt;
    FT_Face face = nullptr;
    const bool ok = FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()),
                                       source.face_index, &face) == 0;
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!ok) return std::nullopt;
    return bytes;
}

// ---- Sources ------------------------------------------------------------------------

namespace {

// The six faces by role; the platform finds each role's file.
struct FaceRow {
    const char* key;
    FontStyle style;
    platform::FaceRole role;
};

const FaceRow FACE_ROWS[] = {
    {"ui", FontStyle::Regular, platform::FaceRole::Regular},
    {"ui_semi", FontStyle::Semibold, platform::FaceRole::Semibold},
    {"ui_bold", FontStyle::Bold, platform::FaceRole::Bold},
    {"ui_black", FontStyle::Black, platform::FaceRole::Black},
    {"mono", FontStyle::Mono, platform::FaceRole::Mono},
    {"mono_bold", FontStyle::MonoBold, platform::FaceRole::MonoBold},
};

}  // namespace

std::vector<FontSource> font_sources(
    const std::function<std::optional<platform::FontFile>(platform::FaceRole)>& find) {
    std::vector<FontSource> sources;
    for (const FaceRow& row : FACE_ROWS) {
        FontSource source{row.key, row.style, {}, 0, 0.0f};
        if (std::optional<platform::FontFile> file = find(row.role)) {
            source.path = std::move(file->path);
            source.face_index = file->face_index;
            source.y_offset = file->y_offset;
        }
        sources.push_back(std::move(source));
    }
    return sources;
}

std::vector<FontSource> system_font_sources() {
    const platform::Environment env = platform::process_environment();
    return font_sources(
        [&](platform::FaceRole role) { return platform::system_font_file(role, env); });
}

// ---- Glyph sets and standard sizes --------------------------------------------------

bool in_base_glyph_set(char32_t c) {
    return (c >= 0x20 && c <= 0x7E) || c == 0xB7 || c == 0x2026 || c == 0x2212 || c == 0xFFFD;
}

bool in_supported_ranges(char32_t c) {
    return (c >= 0xA0 && c <= 0x24F) ||     // Latin-1, Latin Extended-A and -B
           (c >= 0x370 && c <= 0x3FF) ||    // Greek
           (c >= 0x400 && c <= 0x52F) ||    // Cyrillic and its supplement
           (c >= 0x1E00 && c <= 0x1EFF) ||  // Latin Extended Additional
           (c >= 0x2000 && c <= 0x206F) ||  // general punctuation
           (c >= 0x20A0 && c <= 0x20BF) ||  // currency signs
           c == 0x2212 || c == 0xFFFD;
}

namespace {

// Base set plus the extra characters, as the atlas wants them: pairs of first and last
// code point, zero-terminated.
std::vector<std::uint16_t> glyph_ranges(const std::set<char32_t>& extra) {
    std::vector<std::pair<char32_t, char32_t>> spans = {
        {0x20, 0x7E}, {0xB7, 0xB7}, {0x2026, 0x2026}, {0x2212, 0x2212}, {0xFFFD, 0xFFFD}};
    for (char32_t c : extra)
        if (c <= 0xFFFF) spans.emplace_back(c, c);
    std::sort(spans.begin(), spans.end());
    std::vector<std::uint16_t> out;
    for (std::size_t i = 0; i < spans.size();) {
        char32_t first = spans[i].first, last = spans[i].second;
        for (++i; i < spans.size() && spans[i].first <= last + 1; ++i)
            last = std::max(last, spans[i].second);
        out.push_back(static_cast<std::uint16_t>(first));
        out.push_back(static_cast<std::uint16_t>(last));
    }
    out.push_back(0);
    return out;
}

constexpr bool MAIN = true;     // drawn by the main screen
constexpr bool DIALOG = false;  // drawn by dialogs only
constexpr StandardTextSize STANDARD_TEXT_SIZES[] = {
    {FontStyle::Black, 18, 1, MAIN},         {FontStyle::Black, 34, 1, DIALOG},
    {FontStyle::Bold, 10, 1, MAIN},          {FontStyle::Bold, 12, 1, MAIN},
    {FontStyle::Bold, 13, 1, MAIN},          {FontStyle::Bold, 16, 1, DIALOG},
    {FontStyle::Regular, 11.5f, 1, MAIN},    {FontStyle::Regular, 12, 1, MAIN},
    {FontStyle::Regular, 12.5f, 1, DIALOG},  {FontStyle::Regular, 13, 1, DIALOG},
    {FontStyle::Semibold, 11.5f, 1, DIALOG}, {FontStyle::Semibold, 12, 0.75f, MAIN},
    {FontStyle::Semibold, 13, 1, MAIN},      {FontStyle::Mono, 10.5f, 1, MAIN},
    {FontStyle::Mono, 11, 1, MAIN},          {FontStyle::Mono, 11.5f, 1, MAIN},
    {FontStyle::MonoBold, 11, 1, MAIN},      {FontStyle::MonoBold, 11.5f, 1, DIALOG},
    {FontStyle::MonoBold, 12, 1, MAIN},      {FontStyle::MonoBold, 14, 1, MAIN},
    {FontStyle::MonoBold, 15, 1, MAIN},      {FontStyle::MonoBold, 17, 1, MAIN},
};

// Sizes outside this range are drawn scaled from its ends rather than baked.
constexpr float MIN_BAKED_SIZE = 1.0f;
constexpr float MAX_BAKED_SIZE = 400.0f;

}  // namespace

std::span<const StandardTextSize> standard_text_sizes() {
    return STANDARD_TEXT_SIZES;
}

std::vector<float> baked_sizes(const StandardTextSize& text, float scale) {
    const float size = design_text_size(text.design_size, scale);
    std::vector<float> sizes{size};
    const float least = text.min_factor * size;  // the same steps as fit_text takes
    for (float s = size; s > least && sizes.size() < 256;) {
        s = std::max(s - 0.25f, least);
        sizes.push_back(s);
    }
    return sizes;
}

// ---- Baked fonts ----------------------------------------------------------------------

int pen_phases(float size) {
    // A quarter of a pixel up to 16 pixels, half a pixel up to 32, whole pixels above:
    // letters stay within 1/64 of their size of their exact places.
    if (size <= 16.0f) return 4;
    if (size <= 32.0f) return 2;
    return 1;
}

float FontMeasurer::advance(FontStyle style, float size, char32_t c) const {
    const ImFont* font = fonts_->font_for_char(style, size, c);
    if (!font) return size * 0.5f;
    const ImWchar w = c <= 0xFFFF ? static_cast<ImWchar>(c) : static_cast<ImWchar>(0xFFFD);
    return font->GetCharAdvance(w) * (size / font->FontSize);
}

float FontMeasurer::line_height(FontStyle, float size) const {
    return size;
}

Fonts::Fonts() : definitions_(FontDefinitions::builtin()), icons_(std::make_unique<IconSheet>()) {}
Fonts::~Fonts() = default;

bool Fonts::rebuild_pending() const {
    return pending_ || (standard_sizes_due_ && !standard_sizes_held_) || icons_->missing();
}

void Fonts::install(FontDefinitions definitions, ImFontAtlas& atlas, float scale,
                    StandardSizes sizes, const StopBaking& stop) {
    if (atlas.Locked) return;  // the atlas still reads the font data of the current faces
    definitions_ = std::move(definitions);
    atlas_ = &atlas;
    slots_.clear();
    last_slot_ = nullptr;
    scale_ = scale_at_last_update_ = scale;
    ++epoch_;
    request_standard_sizes(sizes);
    standard_sizes_due_ = sizes != StandardSizes::All;
    if (!build(false, stop)) build(true, stop);
}

void Fonts::set_scale(float scale) {
    if (scale == scale_) return;
    scale_ = scale;
    ++epoch_;
    request_standard_sizes();
}

void Fonts::request_standard_sizes(StandardSizes sizes) {
    for (const StandardTextSize& text : standard_text_sizes()) {
        if (sizes == StandardSizes::All) {
            for (float size : baked_sizes(text, scale_)) slot_for(text.style, size);
        } else if (text.main_screen) {
            slot_for(text.style, design_text_size(text.design_size, scale_));
        }
    }
}

Fonts::Slot& Fonts::slot_for(FontStyle style, float size) {
    float baked = size;
    if (!(baked >= MIN_BAKED_SIZE)) baked = MIN_BAKED_SIZE;  // also a size that is not a number
    if (baked > MAX_BAKED_SIZE) baked = MAX_BAKED_SIZE;
    const Key key{font_family(style), static_cast<std::int32_t>(std::lround(baked * 64.0f))};
    if (last_slot_ && key == last_key_) {
        last_slot_->epoch = epoch_;
        return *last_slot_;
    }
    auto [it, inserted] = slots_.try_emplace(key);
    Slot& slot = it->second;
    if (inserted) {
        slot.size = static_cast<float>(key.size64) / 64.0f;
        pending_ = true;
    }
    slot.epoch = epoch_;
    last_key_ = key;
    last_slot_ = &slot;
    return slot;
}

ImFont* Fonts::usable_font(const Slot& slot, FontFamily family) const {
    if (slot.font) return slot.font;
    // Not baked yet: the nearest baked size of the family, else any baked font.
    ImFont* best = nullptr;
    float best_distance = 0.0f;
    for (const auto& [key, other] : slots_) {
        if (!other.font) continue;
        float distance = std::fabs(other.size - slot.size);
        if (key.family != family) distance += 1e6f;
        if (!best || distance < best_distance) {
            best = other.font;
            best_distance = distance;
        }
    }
    if (!best && atlas_ && !atlas_->Fonts.empty()) best = atlas_->Fonts[0];
    return best;
}

ImFont* Fonts::lookup(const Slot& slot, FontFamily family) {
    if (!slot.font) ++stand_ins_;
    return usable_font(slot, family);
}

ImFont* Fonts::font(FontStyle style, float size) {
    return lookup(slot_for(style, size), font_family(style));
}

DrawFont Fonts::draw_font(FontStyle style, float size) {
    Slot& slot = slot_for(style, size);
    ImFont* font = lookup(slot, font_family(style));
    if (!font || font != slot.font) return {font, 0, {}};
    return {font, slot.phases, slot.phased};
}

ImFont* Fonts::font_for_char(FontStyle style, float size, char32_t c) {
    Slot& slot = slot_for(style, size);
    if (!in_base_glyph_set(c) && in_supported_ranges(c) && slot.extra.insert(c).second)
        pending_ = true;
    return lookup(slot, font_family(style));
}

std::size_t Fonts::baked_count() const {
    return static_cast<std::size_t>(
        std::count_if(slots_.begin(), slots_.end(), [](const auto& s) { return s.second.font; }));
}

bool Fonts::update_atlas() {
    if (!atlas_ || atlas_->Locked) return false;
    const bool steady = scale_ == scale_at_last_update_;
    scale_at_last_update_ = scale_;
    const bool icons_due = icons_->end_frame();
    if (standard_sizes_due_ && !standard_sizes_held_ && steady) {
        standard_sizes_due_ = false;
        request_standard_sizes();
    }
    if (!(pending_ && steady) && !icons_due) return false;
    // Keep what was asked for at this scale; sizes of earlier scales go.
    std::erase_if(slots_, [&](const auto& s) { return s.second.epoch != epoch_; });
    return build(false) || build(true);
}

struct RasterizedGlyphs {
    struct Phase {
        ImVec2 offset;  // the rectangle's corner from the whole pen, clear border included
        int cols = 1, rows = 1;
        std::size_t start = 0;  // its first pixel in `pixels`, row by row
    };
    struct Glyph {
        float advance = 0.0f;
        std::size_t first = 0;  // its phases in `phases`; none when no face has the character
        std::size_t count = 0;
    };
    std::map<unsigned, Glyph> glyphs;
    std::vector<Phase> phases;
    std::vector<unsigned char> pixels;
};

namespace {

// The fonts of the font files are baked here rather than by the toolkit's FreeType
// builder, which rasterizes at whole pixel sizes only (it truncated 12.5 to 12) and rounds
// each advance to a whole pixel (small headings got uneven letter gaps). FreeType renders
// each glyph at the exact size with the same light hinting, once for each pen phase of the
// size, and the glyphs go into the atlas as custom rectangles, the first phase as the
// custom glyph, with its exact advance, of an otherwise empty font.
class ExactSizeGlyphs {
  public:
    ExactSizeGlyphs() {
        if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    }
    ~ExactSizeGlyphs() {
        for (auto& [data, face] : faces_) FT_Done_Face(face);
        if (library_) FT_Done_FreeType(library_);
    }
    ExactSizeGlyphs(const ExactSizeGlyphs&) = delete;
    ExactSizeGlyphs& operator=(const ExactSizeGlyphs&) = delete;

    // A font of `size` holding the characters of `ranges` from the first face of `faces`
    // that has each; null when none of the faces can be opened (the caller then bakes as
    // usual). `phased` receives the font's phased glyphs when the atlas is painted;
    // `rasterized` holds the font's glyphs rendered by earlier builds and takes the new ones.
    ImFont* add_font(ImFontAtlas& atlas, const std::vector<const FontData*>& faces, float size,
                     const ImWchar* ranges, std::vector<PhasedGlyph>& phased,
                     RasterizedGlyphs& rasterized) {
        std::vector<std::pair<FT_Face, float>> sized;
        for (const FontData* data : faces) {
            if (FT_Face face = sized_face(*data, size)) sized.emplace_back(face, data->y_offset);
        }
        if (sized.empty()) return nullptr;
        static const ImWchar SPACE_ONLY[] = {0x20, 0x20, 0};
        ImFontConfig cfg;
        cfg.SizePixels = size;
        cfg.GlyphRanges = SPACE_ONLY;  // a container: every glyph is a custom one
        std::snprintf(cfg.Name, sizeof cfg.Name, "exact %.2f", size);
        ImFont* font = atlas.AddFontDefault(&cfg);
        if (!font) return nullptr;
        fonts_.push_back({font, pen_phases(size), &phased});
        // Glyph tops are placed from the ascender, as the toolkit's builder does.
        const float ascent =
            std::ceil(static_cast<float>(sized[0].first->size->metrics.ascender) / 64.0f);
        for (const ImWchar* r = ranges; r[0] != 0; r += 2) {
            for (unsigned c = r[0]; c <= r[1]; ++c) {
                auto it = rasterized.glyphs.find(c);
                if (it == rasterized.glyphs.end())
                    it = rasterized.glyphs
                             .emplace(c, rasterize(rasterized, sized, size, ascent,
                                                   fonts_.back().phases, c))
                             .first;
                add_glyph(atlas, fonts_.back(), c, rasterized, it->second);
            }
        }
        return font;
    }

    // After the atlas is built: the glyphs' pixels into their places, inside their clear
    // borders, and each font's phased glyphs.
    void paint(ImFontAtlas& atlas) {
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
        if (!pixels) return;
        for (const Pending& g : pending_) {
            const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(g.rect);
            if (!r || r->X == 0xFFFF) continue;
            for (int y = 0; y < r->Height; ++y)
                std::memset(pixels + (r->Y + y) * width + r->X, 0, r->Width);
            const RasterizedGlyphs::Phase& b = g.source->phases[g.bitmap];
            for (int y = 0; y < b.rows; ++y) {
                std::memcpy(
                    pixels + (r->Y + GLYPH_BORDER + y) * width + r->X + GLYPH_BORDER,
                    g.source->pixels.data() + b.start + static_cast<std::size_t>(y) * b.cols,
                    static_cast<std::size_t>(b.cols));
            }
        }
        for (const BakedFont& f : fonts_) phase_table(atlas, f);
        for (const Pending& g : pending_) {
            const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(g.rect);
            if (g.phase == 0 && r && r->X != 0xFFFF) inset_quad(atlas, *g.font, g.c, *r);
        }
    }

  private:
    struct BakedFont {
        ImFont* font = nullptr;
        int phases = 1;
        std::vector<PhasedGlyph>* phased = nullptr;
    };
    // One phase of one glyph, waiting for its place in the atlas.
    struct Pending {
        int rect = -1;
        ImFont* font = nullptr;
        ImWchar c = 0;
        int phase = 0;
        const RasterizedGlyphs* source = nullptr;
        std::size_t bitmap = 0;  // its phase in `source`
    };

    // The toolkit packs its custom rectangles edge to edge. A stand-in of another size is
    // drawn scaled at a fraction of a pixel, where the texture's filtering reads half a
    // texel past a quad's edge: so each glyph's rectangle holds a clear texel around its
    // pixels and its quads cover the pixels only, and the filtering reads that clear
    // border, never a neighbour's ink (which showed as a thin bar beside a letter).
    static constexpr int GLYPH_BORDER = 1;

    // The glyph the atlas made from rectangle `r`: its quad and texture corners moved in
    // by the border, so it is drawn where and as large as its pixels.
    static void inset_quad(const ImFontAtlas& atlas, ImFont& font, ImWchar c,
                           const ImFontAtlasCustomRect& r) {
        ImVec2 uv0, uv1;
        atlas.CalcCustomRectUV(&r, &uv0, &uv1);
        const float border = static_cast<float>(GLYPH_BORDER);
        for (ImFontGlyph& glyph : font.Glyphs) {
            if (glyph.Codepoint != c || glyph.U0 != uv0.x || glyph.V0 != uv0.y) continue;
            glyph.X0 += border;
            glyph.Y0 += border;
            glyph.X1 -= border;
            glyph.Y1 -= border;
            glyph.U0 += border * atlas.TexUvScale.x;
            glyph.V0 += border * atlas.TexUvScale.y;
            glyph.U1 -= border * atlas.TexUvScale.x;
            glyph.V1 -= border * atlas.TexUvScale.y;
            return;
        }
    }

    // Every glyph of the font gets its phases: those rasterized for it, and for any other
    // (the container's own, a face's bitmap glyph) its one quad with the pen rounded.
    void phase_table(ImFontAtlas& atlas, const BakedFont& f) const {
        const ImFont& font = *f.font;
        std::vector<PhasedGlyph>& table = *f.phased;
        table.assign(static_cast<std::size_t>(font.Glyphs.Size) * f.phases, PhasedGlyph{});
        std::vector<bool> rasterized(table.size(), false);
        const auto glyph_index = [&](ImWchar c, const ImVec2& uv0) -> int {
            for (int i = 0; i < font.Glyphs.Size; ++i) {
                const ImFontGlyph& g = font.Glyphs[i];
                if (g.Codepoint == c && g.U0 == uv0.x && g.V0 == uv0.y) return i;
            }
            return -1;
        };
        int last_index = -1;
        for (const Pending& g : pending_) {
            if (g.font != f.font) continue;
            const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(g.rect);
            const bool placed = r && r->X != 0xFFFF;
            ImVec2 uv0, uv1;
            if (placed) atlas.CalcCustomRectUV(r, &uv0, &uv1);
            // The later phases of a glyph follow its first.
            if (g.phase == 0) last_index = placed ? glyph_index(g.c, uv0) : -1;
            if (!placed || last_index < 0) continue;
            const std::size_t at = static_cast<std::size_t>(last_index) * f.phases + g.phase;
            const float border = static_cast<float>(GLYPH_BORDER);
            const ImVec2 texel = atlas.TexUvScale;
            const ImVec2 offset = g.source->phases[g.bitmap].offset;
            table[at] = {static_cast<float>(g.phase) / static_cast<float>(f.phases),
                         offset.x + border,
                         offset.y + border,
                         offset.x + r->Width - border,
                         offset.y + r->Height - border,
                         uv0.x + border * texel.x,
                         uv0.y + border * texel.y,
                         uv1.x - border * texel.x,
                         uv1.y - border * texel.y};
            rasterized[at] = true;
        }
        for (int i = 0; i < font.Glyphs.Size; ++i) {
            const std::size_t first = static_cast<std::size_t>(i) * f.phases;
            if (!rasterized[first]) {
                const ImFontGlyph& g = font.Glyphs[i];
                table[first] = {0.0f, g.X0, g.Y0, g.X1, g.Y1, g.U0, g.V0, g.U1, g.V1};
            }
            for (int k = 1; k < f.phases; ++k) {
                if (rasterized[first + k]) continue;
                PhasedGlyph& p = table[first + k];
                p = table[first];
                p.pen = static_cast<float>(k) / static_cast<float>(f.phases);
                const float whole = std::round(p.pen);
                p.x0 += whole;
                p.x1 += whole;
            }
        }
    }

    FT_Face sized_face(const FontData& data, float size) {
        if (!library_) return nullptr;
        auto it = faces_.find(&data);
        if (it == faces_.end()) {
            FT_Face face = nullptr;
            if (FT_New_Memory_Face(library_, data.bytes.data(),
                                   static_cast<FT_Long>(data.bytes.size()), data.face_index,
                                   &face) != 0)
                face = nullptr;
            it = faces_.emplace(&data, face).first;
        }
        FT_Face face = it->second;
        if (!face) return nullptr;
        // The real height (ascender to descender) at the size, as the toolkit's builder asks.
        FT_Size_RequestRec request{};
        request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
        request.height = static_cast<FT_Long>(std::lround(size * 64.0f));
        if (FT_Request_Size(face, &request) != 0) return nullptr;
        return face;
    }

    // Character `c` from the first of the faces that has it, at each pen phase, into
    // `out`; no phases when none has it. The faces are sized for this font (add_font asked
    // them).
    static RasterizedGlyphs::Glyph rasterize(RasterizedGlyphs& out,
                                             const std::vector<std::pair<FT_Face, float>>& faces,
                                             float size, float ascent, int phases, unsigned c) {
        RasterizedGlyphs::Glyph glyph;
        glyph.first = out.phases.size();
        for (const auto& [face, y_offset] : faces) {
            const FT_UInt index = FT_Get_Char_Index(face, c);
            if (index == 0) continue;
            if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) != 0) return glyph;
            // The exact advance (the hinted one is a whole pixel): letters keep the face's
            // spacing at small sizes, and widths grow in step with the size.
            glyph.advance = static_cast<float>(face->glyph->linearHoriAdvance) / 65536.0f;
            // A face that sits high is lowered by whole pixels, so that its hinted rows stay
            // on the pixel rows.
            const float top = ascent + std::round(y_offset * size);
            FT_Glyph outline = nullptr;
            if (FT_Get_Glyph(face->glyph, &outline) != 0) return glyph;
            // A face's own bitmap glyph cannot move by a fraction: its first phase serves.
            const int count = outline->format == FT_GLYPH_FORMAT_OUTLINE ? phases : 1;
            for (int k = 0; k < count; ++k) {
                FT_Glyph image = nullptr;
                if (FT_Glyph_Copy(outline, &image) != 0) break;
                FT_Vector origin{static_cast<FT_Pos>(k * 64 / phases), 0};
                if (FT_Glyph_To_Bitmap(&image, FT_RENDER_MODE_NORMAL, &origin, 1) != 0) {
                    FT_Done_Glyph(image);
                    break;
                }
                add_pixels(out, *reinterpret_cast<const FT_BitmapGlyphRec*>(image), top);
                ++glyph.count;
                FT_Done_Glyph(image);
            }
            FT_Done_Glyph(outline);
            return glyph;
        }
        return glyph;
    }

    static void add_pixels(RasterizedGlyphs& out, const FT_BitmapGlyphRec& glyph, float top) {
        const FT_Bitmap& bm = glyph.bitmap;
        RasterizedGlyphs::Phase p;
        p.cols = std::max<int>(static_cast<int>(bm.width), 1);
        p.rows = std::max<int>(static_cast<int>(bm.rows), 1);
        p.start = out.pixels.size();
        out.pixels.resize(p.start + static_cast<std::size_t>(p.cols) * p.rows, 0);
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.buffer) {
            for (unsigned y = 0; y < bm.rows; ++y)
                std::memcpy(out.pixels.data() + p.start + static_cast<std::size_t>(y) * p.cols,
                            bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch, bm.width);
        }
        const float border = static_cast<float>(GLYPH_BORDER);
        p.offset = {static_cast<float>(glyph.left) - border,
                    top - static_cast<float>(glyph.top) - border};
        out.phases.push_back(p);
    }

    // A rectangle for each phase of the glyph; the first is the font's glyph.
    void add_glyph(ImFontAtlas& atlas, const BakedFont& font, unsigned c,
                   const RasterizedGlyphs& source, const RasterizedGlyphs::Glyph& glyph) {
        for (std::size_t k = 0; k < glyph.count; ++k) {
            const RasterizedGlyphs::Phase& p = source.phases[glyph.first + k];
            Pending g;
            g.font = font.font;
            g.c = static_cast<ImWchar>(c);
            g.phase = static_cast<int>(k);
            g.source = &source;
            g.bitmap = glyph.first + k;
            const int w = p.cols + 2 * GLYPH_BORDER, h = p.rows + 2 * GLYPH_BORDER;
            g.rect =
                k == 0 ? atlas.AddCustomRectFontGlyph(font.font, g.c, w, h, glyph.advance, p.offset)
                       : atlas.AddCustomRectRegular(w, h);
            pending_.push_back(g);
        }
    }

    FT_Library library_ = nullptr;
    std::map<const FontData*, FT_Face> faces_;
    std::vector<BakedFont> fonts_;
    std::vector<Pending> pending_;
};

// The toolkit sizes its texture by the glyphs its own builder renders, so an atlas of
// custom rectangles alone would be 512 texels wide and very tall. A power of two wide
// enough for the atlas to be at most about four times as tall as wide: a narrower one packs
// faster, a taller one would pass the texture sizes drivers take.
int texture_width(const ImFontAtlas& atlas) {
    double area = 0.0;
    for (const ImFontAtlasCustomRect& r : atlas.CustomRects)
        area += static_cast<double>(r.Width + 1) * (r.Height + 1);
    int width = 512;
    while (width < 4096 && 4.0 * width * width < area) width *= 2;
    return width;
}

}  // namespace

bool Fonts::build(bool builtin_only, const StopBaking& stop) {
    ImFontAtlas& atlas = *atlas_;
    atlas.Clear();
    ranges_.clear();
    last_slot_ = nullptr;
    atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    static const std::vector<std::string> builtin_list{std::string(BUILTIN_FONT_KEY)};

    ExactSizeGlyphs exact;
    bool stopped = false;
    for (auto& [key, slot] : slots_) {
        if (stop && stop()) {
            stopped = true;
            break;
        }
        ranges_.push_back(glyph_ranges(slot.extra));
        const ImWchar* ranges = ranges_.back().data();
        const auto& family = builtin_only ? builtin_list : definitions_.family(key.family);
        const float bake = slot.size;
        ImFont* first = nullptr;
        // The toolkit's own font has no data of ours to render from: a family without
        // font files is baked by the toolkit's builder, at a whole-pixel size.
        std::vector<const FontData*> faces;
        for (const std::string& name : family) {
            if (name == BUILTIN_FONT_KEY) continue;
            if (const FontData* data = definitions_.find(name)) faces.push_back(data);
        }
        slot.phases = 1;
        slot.phased.clear();
        if (!slot.rasterized) slot.rasterized = std::make_unique<RasterizedGlyphs>();
        if (!faces.empty())
            first = exact.add_font(atlas, faces, slot.size, ranges, slot.phased, *slot.rasterized);
        if (first) {
            slot.font = first;
            slot.phases = pen_phases(slot.size);
            continue;
        }
        for (const std::string& name : family) {
            ImFontConfig cfg;
            cfg.SizePixels = bake;
            cfg.GlyphRanges = ranges;
            cfg.MergeMode = first != nullptr;  // later faces only fill in missing glyphs
            cfg.OversampleH = cfg.OversampleV = 1;
            std::snprintf(cfg.Name, sizeof cfg.Name, "%s %.2f", name.c_str(), slot.size);
            ImFont* font = nullptr;
            if (name == BUILTIN_FONT_KEY) {
                font = atlas.AddFontDefault(&cfg);
            } else if (const FontData* data = definitions_.find(name)) {
                // The atlas only reads the bytes, which stay alive in the definitions.
                cfg.FontData = const_cast<unsigned char*>(data->bytes.data());
                cfg.FontDataSize = static_cast<int>(data->bytes.size());
                cfg.FontDataOwnedByAtlas = false;
                cfg.FontNo = data->face_index;
                cfg.GlyphOffset.y = data->y_offset * bake;
                font = atlas.AddFont(&cfg);
            }
            if (!first) first = font;
        }
        if (!first) {
            ImFontConfig cfg;
            cfg.SizePixels = bake;
            cfg.GlyphRanges = ranges;
            first = atlas.AddFontDefault(&cfg);
        }
        slot.font = first;
    }
    if (!stopped) icons_->add_rects(atlas, stop);
    stopped = stopped || (stop && stop());
    atlas.TexDesiredWidth = texture_width(atlas);
    const bool built = !stopped && atlas.Build();
    if (built) {
        exact.paint(atlas);
        icons_->paint(atlas);  // after the glyphs: it takes the atlas's colour pixels
    } else {
        for (auto& [key, slot] : slots_) {
            slot.font = nullptr;
            slot.phased.clear();
        }
        icons_->build_failed();
    }
    pending_ = !built;
    return built;
}

FontDefinitions system_font_definitions() {
    const std::vector<FontSource> sources = system_font_sources();
    return build_font_definitions(sources, read_font_file);
}

void install_fonts(Fonts& fonts, ImFontAtlas& atlas, float scale, StandardSizes sizes) {
    fonts.install(system_font_definitions(), atlas, scale, sizes);
}
