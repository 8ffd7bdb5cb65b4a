// Prints the pixel probes (for png_check) of one picture scene of the transport band and
// the footer at one window size, computed from the layout: the Play key's fill, the level
// meter's fill and track, the footer's band, line and separator, and what the scene adds
// (the open tempo field, the amber status message).
// Usage: transport_probes SCENE WIDTH HEIGHT
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/screen/footer.h"
#include "app/screen/transport.h"
#include "ui/layout.h"

namespace {

void probe(float x, float y, const char* colour, int tolerance) {
    std::printf("%d,%d,%s,%d\n", static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)),
                colour, tolerance);
}

void probe_row(float x0, float x1, float y, const char* colour, int tolerance) {
    std::printf("%d-%d,%d,%s,%d\n", static_cast<int>(std::floor(x0)),
                static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(y)), colour,
                tolerance);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: transport_probes SCENE WIDTH HEIGHT\n");
        return 2;
    }
    const std::string_view scene = argv[1];
    const float w = static_cast<float>(std::atof(argv[2]));
    const float h = static_cast<float>(std::atof(argv[3]));
    // Every scene probed here shows the demo song's eight sections.
    const Layout l = Layout::compute(w, h, 8);
    const TransportGeometry g = transport_geometry(l);

    // The Play key shows Stop (amber) in the playing and count-in scenes.
    const bool stop = scene != "main" && scene != "tempo-edit" && scene != "loading-kit";
    probe(g.play.min_x + 3, g.key_centre_y, stop ? "#e9a93b" : "#1d1d20", 2);

    // The meter: the fixed levels of the scene fill the left bar so far, the track beyond.
    float left = 0.0f;
    if (scene == "count-in") left = 0.03f;
    if (scene == "count-in-2-bars") left = 0.06f;
    if (scene.starts_with("playing-") || scene == "section-cued") left = 0.1764f;
    if (scene != "live-playing-section") {
        const Rect bar = g.meter_bars[0];
        const float y = bar.min_y + std::floor(bar.height() / 2);
        const MeterFill fill = meter_fill(bar, left);
        if (fill.amber) {
            probe((fill.amber->min_x + fill.amber->max_x) / 2, y, "#e9a93b", 2);
            probe(fill.amber->max_x + 2, y, "#121214", 2);
        } else {
            probe(bar.min_x + 3, y, "#121214", 2);
        }
    }

    // The footer: band, top line, and the separator between the samples text and the audio
    // status (where exactly depends on the status's width, at most u(430)).
    const FooterGeometry f = footer_geometry(l);
    probe(l.margin / 2, f.band.max_y - 2, "#17181b", 2);
    probe(l.margin / 2, f.line_y, "#0c0c0e", 4);
    const float sep_min = f.audio_right - f.audio_max_width - l.u(10) - 1;
    const float sep_max = f.audio_right - l.u(10);
    for (float dy : {-l.u(6) + 1, 0.0f, l.u(6) - 1})
        probe_row(sep_min, sep_max, f.centre_y + dy, "#3d3f46", 8);

    if (scene == "tempo-edit") {
        // The open field: its amber frame, the selection over the typed digits and the
        // light amber text cursor.
        const Rect field = g.tempo_field;
        probe(field.centre().x, field.min_y, "#e9a93b", 12);
        probe_row(field.min_x + 2, field.max_x - 2, g.key_centre_y, "#7a5413", 4);
        probe_row(field.min_x + 2, field.max_x - 2, g.key_centre_y, "#f4bd5a", 12);
    }
    if (scene == "section-cued") {
        // The sticky status message in amber on the left.
        // (Small text reaches its full colour only in the cores of its strokes.)
        probe_row(l.margin, l.margin + l.u(200), f.centre_y, "#f4bd5a", 70);
    }
    return 0;
}
