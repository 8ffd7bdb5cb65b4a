// The faces of the window: which font files serve the six styles, with fallback lists
// per family, and the baked fonts of the toolkit's atlas, one per (family, size).
//
// Text is crisp only at sizes baked into the atlas, so every size the screens ask for
// is baked: the standard sizes of the current layout scale up front, any other size
// and any character beyond the base set as soon as a frame asks for it. A frame that
// asks for something new draws it with the nearest baked font (or the fallback glyph);
// `Fonts::update_atlas`, between frames, bakes it for the next frame. The same atlas
// holds the drum pictures of the grid (`IconSheet`, ui/icon_sheet.h), baked with it.
//
// UI thread only. Never keep an ImFont pointer across frames: after a rebuild the old
// fonts are gone. Look fonts up by (style, size) every frame.
//
// How the window uses it:
//   start, before the first frame:  install_fonts(fonts, *io.Fonts, layout.scale,
//                                    StandardSizes::MainScreen), so that the first
//                                    frame waits for no more than it draws; the other
//                                    standard sizes are baked at the next update (or
//                                    later: hold_standard_sizes)
//   every frame, after the layout:   fonts.set_scale(layout.scale)
//   after rendering, between frames: if (fonts.update_atlas()) upload the font texture
//                                    again; if (fonts.rebuild_pending()) draw another
//                                    frame soon, so that the new sizes show.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "ui/text_layout.h"

struct ImFont;
struct ImFontAtlas;
class IconSheet;
struct RasterizedGlyphs;

// ---- Families and their fallback lists ---------------------------------------------

enum class FontFamily : std::uint8_t {
    Proportional = 0,  // the toolkit's standard proportional family
    Semi,
    Bold,
    Black,
    Monospace,  // the toolkit's standard monospace family
    MonoBold,
};
inline constexpr std::size_t FONT_FAMILY_COUNT = 6;

// The family of a style byte; any unknown style draws like semibold.
FontFamily font_family(FontStyle style);

// The key of the toolkit's built-in font, the whole default list of both standard families.
inline constexpr std::string_view BUILTIN_FONT_KEY = "builtin";

// One row of the font table: a face file for one style.
struct FontSource {
    std::string key;
    FontStyle style = FontStyle::Regular;
    std::string path;       // empty: no file
    int face_index = 0;     // face within a font collection
    float y_offset = 0.0f;  // glyphs drawn lower by this factor x size; the layout is unchanged
};

struct FontData {
    std::string key;
    std::vector<unsigned char> bytes;
    int face_index = 0;
    float y_offset = 0.0f;
};

struct FontDefinitions {
    std::vector<FontData> data;  // registered font data, by key
    // Each family's keys in fallback order; an absent list serves as the proportional one.
    std::array<std::optional<std::vector<std::string>>, FONT_FAMILY_COUNT> families;

    // The toolkit's own definitions: the built-in font in both standard families.
    static FontDefinitions builtin();
    const FontData* find(std::string_view key) const;
    const std::vector<std::string>& family(FontFamily f) const;
};

using ReadFontFile = std::function<std::optional<std::vector<unsigned char>>(const FontSource&)>;

// Registers the sources in order over the built-in definitions. A named family takes a
// copy of its base list (standard proportional or monospace) when first met; a readable
// file is registered under its key and put at the front of its family's list; for the
// semibold, bold and black rows the regular face (the first row's key) follows as the
// second fallback when it was registered. A file that cannot be read is skipped.
FontDefinitions build_font_definitions(std::span<const FontSource> sources,
                                       const ReadFontFile& read);

// Reads a font file and keeps it only when FreeType can open the face.
std::optional<std::vector<unsigned char>> read_font_file(const FontSource& source);

// The six faces' rows (keys "ui", "ui_semi", "ui_bold", "ui_black", "mono", "mono_bold"),
// each with the file `find` gives for its role (no file when it gives none).
std::vector<FontSource> font_sources(
    const std::function<std::optional<platform::FontFile>(platform::FaceRole)>& find);
// The six faces of this system, as the platform finds them.
std::vector<FontSource> system_font_sources();

// ---- Baked fonts --------------------------------------------------------------------

class Fonts;

// A glyph as drawn from a pen at a whole pixel plus `pen`, one of its font's phases: each
// phase is rasterized with the outline moved right by that fraction of a pixel, so letters
// keep their exact advances (within half a phase) and are still drawn texel for pixel,
// sharp and the same whatever else the atlas holds.
struct PhasedGlyph {
    float pen = 0.0f;                      // the phase: a fraction of a pixel, 0 <= pen < 1
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the quad, in whole pixels from the whole pen
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // its texture corners
};

// A font as text draws it in this frame.
struct DrawFont {
    ImFont* font = nullptr;  // null only before anything is installed
    // Pen phases per pixel: 0 for a stand-in of another size, drawn scaled at the exact
    // pen; else the glyphs land on whole pixels, each pen rounded to the nearest phase.
    int phases = 0;
    // `phases` entries for each glyph of the font, in the order of its glyphs; empty for
    // a font baked by the toolkit, whose glyphs are drawn at the pen rounded to a pixel.
    std::span<const PhasedGlyph> glyphs;
};

// The pen phases per pixel of glyphs baked at `size`: enough that letters stay within a
// small part of their size of their exact places, few enough for the atlas.
int pen_phases(float size);

// Which standard sizes an installation bakes up front: all of them, or only those the
// main screen draws, each at its own size (the main screen's first frame).
enum class StandardSizes : std::uint8_t { All, MainScreen };

// Measures text with the baked fonts, noting sizes and characters still to bake.
class FontMeasurer final : public TextMeasurer {
  public:
    explicit FontMeasurer(Fonts& fonts) : fonts_(&fonts) {}
    float advance(FontStyle style, float size, char32_t c) const override;
    float line_height(FontStyle style, float size) const override;

  private:
    Fonts* fonts_;
};

class Fonts {
  public:
    Fonts();
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // Whether a bake that may be called off (fonts baked ahead that the window stopped
    // waiting for) is to end now.
    using StopBaking = std::function<bool()>;

    // Replaces the atlas's fonts with the definitions' faces, baked at the standard
    // sizes of `scale` (`StandardSizes::MainScreen`: only the main screen's, each at its
    // own size; the rest are baked at the next update). Before any frame, or between
    // frames; inside a frame (the atlas is locked) it does nothing. Once `stop` says so,
    // it ends early and leaves nothing baked (the fonts are then to be dropped).
    void install(FontDefinitions definitions, ImFontAtlas& atlas, float scale,
                 StandardSizes sizes = StandardSizes::All, const StopBaking& stop = {});

    // The layout scale of the frame; its standard sizes are baked at the next update.
    void set_scale(float scale);
    float scale() const { return scale_; }
    // While held, the standard sizes that an installation with the main screen's only
    // left for later wait (the window is about to take another scale, whose sizes its
    // frames will ask for).
    void hold_standard_sizes(bool hold) { standard_sizes_held_ = hold; }

    // The font to draw (style, size) with in this frame: the baked one, else the nearest
    // baked size of the family (drawn scaled until the next update). Null only before
    // anything is installed.
    ImFont* font(FontStyle style, float size);
    // Notes one character; returns the font as `font` does.
    ImFont* font_for_char(FontStyle style, float size, char32_t c);
    // The font to draw (style, size) with and how its glyphs are placed.
    DrawFont draw_font(FontStyle style, float size);

    // The drum pictures baked into the same atlas.
    IconSheet& icons() { return *icons_; }

    // Something asked for is not baked yet: the runner should draw another frame.
    bool rebuild_pending() const;
    // The frame being drawn asked for a size or a character that is not baked (it draws
    // with a stand-in until the next update).
    bool frame_asked_for_more() const { return pending_; }
    // Lookups so far that found their size not baked and were served by a stand-in (text
    // drawn or measured with another size's font): a frame that raises it showed text that
    // is not yet its own.
    std::uint64_t stand_in_count() const { return stand_ins_; }
    // Between frames only (the atlas must not be locked by a frame). Bakes what frames
    // asked for; while the scale is still changing from frame to frame (a window being
    // resized) it waits for one steady frame. Returns true when the atlas was rebuilt:
    // the renderer must then upload the new font texture.
    bool update_atlas();

    const FontMeasurer& measurer() const { return measurer_; }
    const FontDefinitions& definitions() const { return definitions_; }
    // Number of baked (family, size) fonts.
    std::size_t baked_count() const;

  private:
    struct Key {
        FontFamily family;
        std::int32_t size64;  // size in 1/64 pixel
        auto operator<=>(const Key&) const = default;
    };
    struct Slot {
        ImFont* font = nullptr;  // in the current atlas; null until baked
        float size = 0.0f;
        std::set<char32_t> extra;  // characters beyond the base set that texts used
        std::uint64_t epoch = 0;   // scale epoch in which it was last asked for
        int phases = 1;
        std::vector<PhasedGlyph> phased;  // `phases` per glyph of `font`; empty: none
        // Its glyphs as FreeType rendered them, kept so that a rebuild of the atlas
        // renders only what is new.
        std::unique_ptr<RasterizedGlyphs> rasterized;
    };

    Slot& slot_for(FontStyle style, float size);
    ImFont* usable_font(const Slot& slot, FontFamily family) const;
    // usable_font for a lookup of the frame, counting a stand-in.
    ImFont* lookup(const Slot& slot, FontFamily family);
    void request_standard_sizes(StandardSizes sizes = StandardSizes::All);
    bool build(bool builtin_only, const StopBaking& stop = {});

    FontDefinitions definitions_;
    ImFontAtlas* atlas_ = nullptr;
    std::map<Key, Slot> slots_;
    std::vector<std::vector<std::uint16_t>> ranges_;  // glyph ranges, alive as long as the atlas
    float scale_ = 1.0f;
    float scale_at_last_update_ = 1.0f;
    std::uint64_t epoch_ = 1;
    bool pending_ = false;
    std::uint64_t stand_ins_ = 0;
    bool standard_sizes_due_ = false;  // installed with the main screen's sizes only
    bool standard_sizes_held_ = false;
    // One-entry cache of the last lookup: text is measured character by character.
    Key last_key_{FontFamily::Proportional, -1};
    Slot* last_slot_ = nullptr;
    FontMeasurer measurer_{*this};
    std::unique_ptr<IconSheet> icons_;
};

// Characters that every baked font holds: printable ASCII, "·", "…", "−" and U+FFFD.
bool in_base_glyph_set(char32_t c);
// Characters that are baked on demand: Latin-1, Latin Extended, Greek, Cyrillic and
// general punctuation. Anything else draws as the fallback glyph.
bool in_supported_ranges(char32_t c);

// (style, design size, least size factor of fitted text) of the texts the screens draw;
// their sizes at the layout scale are baked up front.
struct StandardTextSize {
    FontStyle style;
    float design_size;
    float min_factor;
    bool main_screen;  // the main screen draws it (the other sizes are the dialogs')
};
std::span<const StandardTextSize> standard_text_sizes();

// The sizes of a standard text at a scale: its size, and every 0.25 step down to its
// least size when it may shrink.
std::vector<float> baked_sizes(const StandardTextSize& text, float scale);

// The system's faces (font files found and read), ready to install. Touches no toolkit
// state, so it may run on another thread while the window starts.
FontDefinitions system_font_definitions();

// install_fonts: the system's faces into the atlas, baked for `scale`.
void install_fonts(Fonts& fonts, ImFontAtlas& atlas, float scale,
                   StandardSizes sizes = StandardSizes::All);
