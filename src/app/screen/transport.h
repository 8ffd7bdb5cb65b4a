// The transport band: play and stop, play mode, count-in, tempo (keys, the typed field, tap
// tempo), swing and master sliders and the level meter. Geometry, the tempo field's typing
// rules, the slider value conversions and the meter fill are pure and tested without a
// window; drawing is thin.
// Threads: user-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/geometry.h"
#include "ui/ui_input.h"

struct App;
struct Layout;
struct ScreenFrame;

// ---- Geometry ------------------------------------------------------------------------

// The keys the self-test finds in `App.test_rects`, written there every frame by
// draw_transport.
enum TestRect : std::size_t {
    TEST_RECT_PLAY = 0,
    TEST_RECT_LOOP_SECTION,
    TEST_RECT_COUNT_OFF,
    TEST_RECT_TEMPO,
    TEST_RECT_TEMPO_UP,
    TEST_RECT_COUNT,
};

struct TransportGeometry {
    float label_y = 0.0f;  // vertical centre of the group labels
    float key_top = 0.0f;  // the key row
    float key_bottom = 0.0f;
    float key_centre_y = 0.0f;
    Rect play;
    Rect mode_section;
    Rect mode_song;
    std::array<Rect, 3> count{};  // "Off", "1 bar", "2 bars"
    Rect tempo_down;
    Rect tempo_field;
    float bpm_x = 0.0f;  // left edge of the "BPM" label
    Rect tempo_up;
    Rect tap;
    Rect swing;
    Rect swing_box;
    Rect master;
    Rect master_box;
    Rect meter;                        // the whole meter, sensed for its hint
    std::array<Rect, 2> meter_bars{};  // left and right channel
};

// Every control of the band for a layout. The swing group keeps the same u(20) gap after
// the tap key as the groups before it keep from their neighbours.
TransportGeometry transport_geometry(const Layout& layout);

// ---- Play key --------------------------------------------------------------------------

// The icon and label of the Play/Stop key, centred together on the key.
struct PlayKeyContent {
    std::array<Point, 3> triangle{};  // the play icon
    Rect square;                      // the stop icon
    float square_radius = 0.0f;
    float text_x = 0.0f;  // left edge of the label
};
PlayKeyContent play_key_content(const Layout& layout, Rect key, float centre_y, float text_width);

// ---- Tempo field typing -----------------------------------------------------------------

inline constexpr std::size_t TEMPO_FIELD_CHARS = 3;

// Only ASCII digits stay, and no more than the field holds.
std::string tempo_digits(std::string_view typed);

// The widget id of the open tempo field (the keyboard's owner in App.text_edit).
WidgetId tempo_field_id();

enum class TempoFieldStep : std::uint8_t { Continue, Cancel, Commit };
// What the open field does this frame: Escape cancels; Enter, or the focus lost outside the
// picture mode, commits; otherwise typing goes on.
TempoFieldStep tempo_field_step(bool escape, bool enter, bool lost_focus, bool picture_mode);

// The tempo a committed text sets: none for an empty text, else the number clamped to
// 40..240 (however many digits it has).
std::optional<std::uint16_t> committed_tempo(std::string_view digits);

// Commits a typed text to the song: one undo step and the song marked changed, only when
// the tempo changes.
void commit_tempo_text(App& app, std::string_view text);

// ---- Sliders and meter -----------------------------------------------------------------

inline constexpr float SWING_UNITS = 25.0f;  // swing percent above 50 across the slider
inline constexpr float MASTER_UNITS = 100.0f;
inline constexpr std::uint8_t MASTER_DEFAULT = 80;  // a double click's master volume

// The two fills of one meter bar: amber up to 88 % of the inner width, red beyond.
struct MeterFill {
    std::optional<Rect> amber;
    std::optional<Rect> red;
};
MeterFill meter_fill(Rect bar, float level);

// ---- Drawing ---------------------------------------------------------------------------

void draw_transport(App& app, ScreenFrame& f);
