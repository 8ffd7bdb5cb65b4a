/*
 * Lays out the settings dialog's audio rows: the output device button, the four buffer sizes, the
 * delay line and the test sound button, then a note. The rows sense input only while painting,
 * interactive and with a ui, so a measuring pass only moves c.y. The device button opens an
 * OutputDevice popup menu, whose rows follow device_choices' order: the default first, then each
 * device. A buffer click saves the setting, opens the audio again and syncs the engine at once.
 */
#include "app/dialogs/settings_dialog.h"

#include <cmath>

#include "app/app.h"
#include "app/dialogs/dialog_column.h"
#include "app/dialogs/dialog_window.h"
#include "base/text_fill.h"
#include "platform/platform.h"
#include "ui/widgets.h"

namespace {

// The flat button of the device choice and the test sound: an enabled key cell.
void paint_settings_button(const DialogColumn& c, Rect r, const Response& flags) {
    // Drawn never selected and always enabled.
    paint_key_cell(c.painter, r, c.scale, flags, false, true);
}

Response sense(DialogColumn& c, WidgetId id, Rect r) {
    // Measuring or non-interactive passes get an empty Response, so nothing is hovered or clicked.
    if (!c.paint || !c.interactive || !c.ui) return {};
    return widget_response(*c.ui, id, r, true);
}

void device_row(App& app, DialogColumn& c, Dialog& dialog) {
    const Rect r = column_label_row(c, "Output device");
    if (!c.paint) return;  // the menu is anchored at the drawn button, never the measured one
    // Worked out again on every painted frame from the current device list and setting.
    const DeviceChoices choices = device_choices(default_output_device_name(app.audio()),
                                                 app.device_names, app.settings.device);
    const Response flags = sense(c, text_id("set-dev"), r);
    paint_settings_button(c, r, flags);
    const float cy = r.centre().y;
    paint_fitted_text(c.painter, r.min_x + c.u(7), cy, ALIGN_LEFT_CENTRE,
                      choices.labels[choices.selected], FontStyle::Regular, c.t(12),
                      r.width() - c.u(34), 1.0f, TEXT_BRIGHT);
    const float ax = r.max_x - c.u(7) - c.u(5);
    // d is one design unit at this scale.
    const float d = c.u(10) / 10.0f;
    // An open, downward chevron six units wide, centred 12 units from the button's right edge.
    const Point arrow[] = {
        {ax - 3 * d, cy - 1.5f * d}, {ax, cy + 1.5f * d}, {ax + 3 * d, cy - 1.5f * d}};
    stroke_path(c.painter, arrow, false, 1.6f * d, TEXT_BRIGHT);
    if (flags.clicked || dialog.open_device_menu) {
        // The request flag is cleared so the menu opens only once.
        dialog.open_device_menu = false;
        std::vector<MenuItem> items;
        for (std::size_t i = 0; i < choices.labels.size(); ++i)
            items.push_back(MenuItem{choices.labels[i], {}, std::nullopt, i == choices.selected});
        // Anchored at the drawn button; the section argument plays no part in an OutputDevice
        // choice.
        app.open_menu(MenuKind::OutputDevice, 0, std::move(items), r);
    }
}

void buffer_row(App& app, DialogColumn& c) {
    const Rect control = column_label_row(c, "Buffer size");
    if (!c.paint) return;
    const std::array<Rect, 4> cells = buffer_cells(control, c.scale);
    // cells holds four rectangles, so BUFFER_SIZES may have at most four entries.
    for (std::size_t k = 0; k < BUFFER_SIZES.size(); ++k) {
        const std::uint32_t size = BUFFER_SIZES[k];
        const Response flags = sense(c, indexed_id("set-buf", k), cells[k]);
        const bool selected = app.settings.buffer == size;
        const Colour text = paint_key_cell(c.painter, cells[k], c.scale, flags, selected, true);
        const Point centre = cells[k].centre();
        paint_text(c.painter, centre.x, centre.y, ALIGN_CENTRE, std::to_string(size),
                   selected ? FontStyle::Bold : FontStyle::Regular, c.t(12), text);
        // Clicking the size already chosen does nothing.
        if (flags.clicked && !selected) {
            app.settings.buffer = size;
            app.persist_settings();
            app.open_audio();  // a failure pushes No audio output over this dialog
            app.sync_engine();
        }
    }
}

void delay_row(const App& app, DialogColumn& c) {
    c.begin_item();
    const float h = c.u(18);
    if (c.paint) {
        const std::optional<std::uint32_t> rate =
            app.output ? std::optional(app.output->sample_rate) : std::nullopt;
        // With no output open the rate is unknown and the buffer is treated as fixed, so the delay
        // is worked out at 48000 Hz.
        const bool fixed = app.output ? app.output->fixed_buffer : true;
        paint_text(c.painter, c.x + c.u(110) + c.u(10), c.y + h / 2.0f, ALIGN_LEFT_CENTRE,
                   delay_text(rate, fixed, app.settings.buffer), FontStyle::Regular, c.t(12),
                   TEXT_SOFT);
    }
    c.y += h;
}

void test_sound_row(App& app, DialogColumn& c) {
    const Rect r = column_label_row(c, "Check");
    if (!c.paint) return;
    const Response flags = sense(c, text_id("set-test"), r);
    paint_settings_button(c, r, flags);
    const Point centre = r.centre();
    paint_text(c.painter, centre.x, centre.y, ALIGN_CENTRE, "Play a test sound", FontStyle::Regular,
               c.t(12), TEXT_BRIGHT);
    if (flags.clicked) {
        app.send_audition(1, true, true);  // the snare, dropped when no output is open
        // Flashes track 1 for FLASH_SECONDS.
        app.flash_until[1] = app.now + FLASH_SECONDS;
    }
}

}  // namespace

DeviceChoices device_choices(const std::optional<std::string>& default_device,
                             const std::vector<std::string>& devices,
                             const std::optional<std::string>& setting) {
    DeviceChoices c;
    // Entry 0 is always the default device line, or "no device" when there is none.
    c.labels.push_back(fill_text(platform::platform_text("Windows default: {}"),
                                 default_device.value_or("no device")));
    for (std::size_t i = 0; i < devices.size(); ++i) {
        c.labels.push_back(devices[i]);
        // selected stays 0, the default, when the setting is empty or names no listed device; with
        // duplicates the first match wins. Example: devices {A, B} with setting B give 2.
        if (setting && c.selected == 0 && devices[i] == *setting) c.selected = i + 1;
    }
    return c;
}

std::string delay_text(std::optional<std::uint32_t> rate, bool fixed, std::uint32_t buffer) {
    // A device with a rate that sets its own buffer has no delay to show.
    if (rate && !fixed) return "This device uses its own buffer size.";
    const std::uint32_t r = rate.value_or(48000);
    // Example: buffer 256 at 44100 Hz gives 5.8, rounded to 6 ms, and "44 kHz" by integer
    // division; with no rate, 256 gives 5 ms at 48 kHz.
    const auto ms = static_cast<long long>(std::round(static_cast<double>(buffer) * 1000.0 / r));
    return fill_text("Delay of the sound: about {} ms ({} samples at {} kHz).", ms, buffer,
                     r / 1000);
}

std::array<Rect, 4> buffer_cells(Rect control, float scale) {
    const float gap = design_length(4, scale);
    // Four cells with three 4-unit gaps, floored; a 300-wide control at scale 1 gives cells 72
    // wide at x offsets 0, 76, 152 and 228.
    const float w = std::floor((control.width() - 3 * gap) / 4);
    std::array<Rect, 4> cells;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const float x = control.min_x + static_cast<float>(k) * (w + gap);
        cells[k] = Rect{x, control.min_y, x + w, control.max_y};
    }
    return cells;
}

void settings_body(App& app, DialogColumn& c, Dialog& dialog) {
    // The rows are laid out in this order, top to bottom.
    column_heading(c, "AUDIO OUTPUT");
    device_row(app, c, dialog);
    buffer_row(app, c);
    delay_row(app, c);
    test_sound_row(app, c);
    column_paragraph(c,
                     "The samples play at 48 000 Hz. When the device uses another rate, Pulsewick "
                     "converts the sound. A small buffer gives a fast answer to a click. Use a "
                     "larger buffer when the sound has clicks or gaps.",
                     false);
}
