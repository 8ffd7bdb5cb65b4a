// Checks the dialogs in the picture mode's pictures: sets each scene up on an App without a
// window, measures the top dialog's body with the system's fonts (as the program does),
// computes the window's geometry from the scene's Layout, and samples the picture there:
// the dim overlay over the main screen, the window's fill, each button's fill, and for
// some kinds a part of the body (the step cells, the focused text field, a key cap).
// Usage: dialog_shots_check PICTURES_FOLDER WIDTH HEIGHT NAME...
// Exit 0 when every probe matches, else one line per mismatch and exit 1.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/dialogs/dialog_window.h"
#include "app/dialogs/menus.h"
#include "app/dialogs/settings_dialog.h"
#include "picture_probe.h"
#include "ui/layout.h"
#include "unattended/shots.h"
#include "window/frame_driver.h"
#include "window/png.h"

namespace {

// `over` seen through the overlay: straight alpha 168 of (11, 11, 12).
Colour under_overlay(Colour over) {
    const auto mix = [](int top, int below) {
        return static_cast<std::uint8_t>(std::lround((top * 168 + below * 87) / 255.0));
    };
    return from_channels(mix(11, red(over)), mix(11, green(over)), mix(12, blue(over)));
}

float body_height(App& app, Dialog& dialog, float width) {
    DialogColumn measure{
        Painter{nullptr, app.fonts.get()}, nullptr, nullptr, app.layout.scale, 0.0f, 0.0f, width};
    dialog_body(app, measure, dialog);
    return measure.y;
}

// The Settings dialog's device menu, open below the device row: its fill beside the first
// row and the checked device's dot (the buffer row lies under it).
void device_menu_probes(App& app, const DialogGeometry& g, std::vector<Probe>& probes) {
    const Layout& l = app.layout;
    const float row_top = g.body_top + l.u(10) + l.u(10);
    const Rect anchor{g.body_x + l.u(110) + l.u(10), row_top, g.body_x + g.body_width,
                      row_top + l.u(32)};
    const DeviceChoices choices = device_choices(default_output_device_name(app.audio()),
                                                 app.device_names, app.settings.device);
    const MenuMetrics m = menu_metrics(l.scale);
    const Rect menu = place_menu(m, anchor, anchor.width(), menu_height(m, choices.labels.size()),
                                 l.width, l.height);
    const Rect first = menu_row_rect(m, menu, 0);
    probes.push_back({"device menu fill", menu.min_x + 3.0f, (first.min_y + first.max_y) / 2.0f,
                      rgb(0x232327), 4});
    const Rect checked = menu_row_rect(m, menu, choices.selected);
    probes.push_back({"checked device", checked.min_x + m.margin + m.corner,
                      (checked.min_y + checked.max_y) / 2.0f, AMBER, 12});
}

std::vector<Probe> probes_for(App& app, Dialog& dialog, bool device_menu) {
    const Layout& l = app.layout;
    DialogLook look = dialog_look(dialog);
    const float width = dialog_geometry(l, look, 0.0f).body_width;
    const DialogGeometry g = dialog_geometry(l, look, body_height(app, dialog, width));
    std::vector<Probe> probes;
    // The overlay over the panel's fill, in the left margin half-way down.
    probes.push_back({"overlay", 2.0f, std::round(l.height * 0.55f), under_overlay(PANEL_FILL)});
    // The window's fill in its left padding, on the button row's level.
    probes.push_back(
        {"window fill", g.window.min_x + l.u(8), g.buttons.back().min_y + l.u(4), rgb(0x2b2c31)});
    for (std::size_t j = 0; j < look.buttons.size(); ++j) {
        const DialogButton& b = look.buttons[j];
        const Rect r = g.buttons[j];
        probes.push_back({"button " + b.label, r.min_x + l.u(6), r.min_y + l.u(6),
                          b.main ? AMBER : rgb(0x38383e)});
    }
    const float x = g.body_x, top = g.body_top;
    const float control_x = x + l.u(110) + l.u(10);  // a label row's control
    switch (dialog.kind) {
        case DialogKind::StepPictures: {
            // Row 0's cells, a few pixels inside their top-left corners (the accent's bottom
            // left: its corner mark is at the top right).
            const float row = top + l.u(15);
            const Colour fills[] = {rgb(0x1b1b1e), rgb(0x2b2516), rgb(0x3d3117), rgb(0x5a4a25)};
            for (int c = 0; c < 4; ++c) {
                const float left = x + l.u(96) + l.u(10) + c * (l.u(84) + l.u(10));
                const float y = c == 2 ? row + l.u(45) - l.u(5) : row + l.u(5);
                probes.push_back({"step cell " + std::to_string(c), left + l.u(4), y, fills[c]});
            }
            break;
        }
        case DialogKind::RenameSection:
            // The focused field: its amber frame and its dark inside at the right end.
            probes.push_back({"field frame", control_x, top + l.u(16), AMBER, 12});
            probes.push_back(
                {"field inside", x + g.body_width - l.u(5), top + l.u(24), rgb(0x08080b)});
            break;
        case DialogKind::Help:
            // The first key cap of the MOUSE table.
            probes.push_back(
                {"key cap", x + l.u(3), top + 2 * l.u(10) + l.u(20) / 2, rgb(0x08080b)});
            break;
        case DialogKind::Settings:
            if (device_menu) {
                device_menu_probes(app, g, probes);
                break;
            }
            // The selected buffer size (480, the third cell) is an amber key cell.
            {
                const float cell = std::floor((x + g.body_width - control_x - 3 * l.u(4)) / 4);
                const float row = top + l.u(10) + l.u(10) + l.u(32) + l.u(10);
                probes.push_back(
                    {"buffer 480", control_x + 2 * (cell + l.u(4)) + l.u(6), row + l.u(26), AMBER});
            }
            break;
        default:
            break;
    }
    return probes;
}

}  // namespace

int main(int argc, char** argv) {
    FrameDriver driver;  // the toolkit context that holds the font atlas
    return check_scene_pictures(
        argc, argv, "dialogs",
        [](App& app, const std::string& name, int width,
           int height) -> std::optional<std::vector<Probe>> {
            if (app.dialogs.empty()) {
                std::printf("%s: the scene opens no dialog\n", name.c_str());
                return std::nullopt;
            }
            app.layout = Layout::compute(static_cast<float>(width), static_cast<float>(height),
                                         app.song.sections.size());
            install_fonts(*app.fonts, *ImGui::GetIO().Fonts, app.layout.scale);
            // Measure once so that every size the body asks for is baked, then for real.
            const bool device_menu = name == "settings-device-menu";
            (void)probes_for(app, app.dialogs.back(), device_menu);
            app.fonts->update_atlas();
            return probes_for(app, app.dialogs.back(), device_menu);
        });
}
