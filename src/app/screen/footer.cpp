// The footer band at the bottom of the main screen.
#include "app/screen/footer.h"

#include <cmath>

#include "app/app.h"
#include "app/screen_frame.h"
#include "audio/kitdata.h"
#include "base/text_fill.h"
#include "ui/layout.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace {
constexpr Colour STATUS_TEXT = AMBER_LIGHT;
constexpr Colour HINT_TEXT = rgb(0xa7aab3);
constexpr Colour ERROR_TEXT = rgb(0xe0595d);
constexpr Colour SEPARATOR = rgb(0x3d3f46);
}  // namespace

// The status message outranks the hint, and the hint outranks the default text.
FooterText footer_message(const App& app) {
    if (app.status) return {*app.status, STATUS_TEXT};
    if (app.hint) return {*app.hint, HINT_TEXT};
    return {std::string(FOOTER_DEFAULT_TEXT), HINT_TEXT};
}

FooterText footer_samples_text(const App& app) {
    if (app.samples_text) return {*app.samples_text, TEXT_DIM};
    if (app.kit_error) return {"Samples: error", ERROR_TEXT};
    const std::size_t files = KIT_SAMPLES.size();
    // With the bank ready, or with no channel left to wait on, the kit's name shows. A kit error
    // was already caught above, so a failed conversion never reaches this line.
    if (app.bank || !app.kit_channel)
        return {fill_text("Samples: {}, {} files", KIT_NAME, files), TEXT_DIM};
    // The loading thread advances the progress count. A missing counter reads as 0 done.
    const auto done = app.kit_progress ? app.kit_progress->load() : 0;
    return {fill_text("Samples: loading {} of {}", done, files), TEXT_DIM};
}

FooterGeometry footer_geometry(const Layout& layout) {
    FooterGeometry g;
    g.band = {0.0f, layout.footer_top, layout.width, layout.height};
    // The half pixel puts the one-pixel line on a pixel row rather than between two rows.
    g.line_y = layout.footer_top + 0.5f;
    g.centre_y = layout.footer_top + 0.5f + (layout.height - layout.footer_top) / 2.0f;
    g.text_size = layout.t(11.5f);
    g.audio_right = layout.width - layout.margin;
    g.audio_max_width = layout.u(430);
    return g;
}

FooterSeparator footer_separator(const Layout& layout, float audio_left) {
    FooterSeparator s;
    // The separator sits 10 units left of the audio text. It is rounded to a whole pixel and then
    // offset by half, so the line is one pixel sharp. The samples text ends another 10 units left,
    // and the +0.5 cancels that half offset.
    s.x = std::round(audio_left - layout.u(10)) - 0.5f;
    s.samples_right = s.x - layout.u(10) + 0.5f;
    return s;
}

// This leaves a 16-unit gap before the samples text.
float footer_message_width(const Layout& layout, float samples_left) {
    return samples_left - layout.u(16) - layout.margin;
}

void draw_footer(App& app, ScreenFrame& f) {
    const Layout& layout = app.layout;
    const Painter& painter = f.painter;
    const FooterGeometry g = footer_geometry(layout);
    fill_rect(painter, g.band, 0.0f, TOP_BAR_FILL);
    line(painter, Point{0.0f, g.line_y}, Point{layout.width, g.line_y}, 1.0f, OUTLINE);

    // The texts are laid out right to left. The drawn audio status fixes the separator, the
    // separator fixes the samples text, and the samples text's left edge limits the message, so
    // this order of steps is needed.
    const auto [audio, error] = app.audio_status();
    const Rect audio_rect = paint_fitted_text(
        painter, g.audio_right, g.centre_y, ALIGN_RIGHT_CENTRE, audio, FontStyle::Mono, g.text_size,
        g.audio_max_width, 1.0f, error ? ERROR_TEXT : TEXT_DIM);
    const FooterSeparator sep = footer_separator(layout, audio_rect.min_x);
    line(painter, Point{sep.x, g.centre_y - layout.u(6)}, Point{sep.x, g.centre_y + layout.u(6)},
         1.0f, SEPARATOR);

    const FooterText samples = footer_samples_text(app);
    const Rect samples_rect =
        paint_text(painter, sep.samples_right, g.centre_y, ALIGN_RIGHT_CENTRE, samples.text,
                   FontStyle::Mono, g.text_size, samples.colour);

    const FooterText message = footer_message(app);
    // The message is fitted to whatever width the right-hand texts leave.
    paint_fitted_text(painter, layout.margin, g.centre_y, ALIGN_LEFT_CENTRE, message.text,
                      FontStyle::Regular, layout.t(12),
                      footer_message_width(layout, samples_rect.min_x), 1.0f, message.colour);
}
