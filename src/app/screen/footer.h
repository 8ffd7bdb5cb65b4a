// The footer: the status message, hint or default text on the left; the samples text and
// the audio status on the right, laid out from the right edge. Which texts show and where
// they go are pure and tested without a window.
// Threads: user-interface thread only.
#pragma once

#include <string>
#include <string_view>

#include "base/colour.h"
#include "base/geometry.h"

struct App;
struct Layout;
struct ScreenFrame;

inline constexpr std::string_view FOOTER_DEFAULT_TEXT =
    "Click a step to add a hit. Right-click a step for an accent. Space plays and stops.";

struct FooterText {
    std::string text;
    Colour colour = 0;
};

// The message on the left: the status message, else the hint, else the default text.
FooterText footer_message(const App& app);
// The samples text: the picture mode's text, else the kit error, else the kit's name and
// file count once it is ready (or when no conversion runs), else the conversion's progress.
FooterText footer_samples_text(const App& app);

struct FooterGeometry {
    Rect band;
    float line_y = 0.0f;     // the dark line along the band's top
    float centre_y = 0.0f;   // every text is centred on it
    float text_size = 0.0f;  // the right-hand texts
    float audio_right = 0.0f;
    float audio_max_width = 0.0f;
};
FooterGeometry footer_geometry(const Layout& layout);

// From the left edge of the drawn audio status: the separator's x, the right edge of the
// samples text.
struct FooterSeparator {
    float x = 0.0f;
    float samples_right = 0.0f;
};
FooterSeparator footer_separator(const Layout& layout, float audio_left);
// The message's width limit, from the left edge of the drawn samples text.
float footer_message_width(const Layout& layout, float samples_left);

void draw_footer(App& app, ScreenFrame& f);
