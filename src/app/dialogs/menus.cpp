// The popup menus: their items, their geometry, the open menu and what a choice does.
#include "app/dialogs/menus.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/screen_frame.h"
#include "base/text_fill.h"
#include "ui/layout.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/widgets.h"
#include "window/window_context.h"

namespace {
// Label colour of a checked item; unchecked labels use TEXT_BRIGHT.
constexpr Colour CHECKED_TEXT = AMBER_LIGHT;
constexpr Colour DETAIL_TEXT = TEXT_DIM;

// The shadow's three layers, outermost first: (grown by u(e), alpha).
struct ShadowLayer {
    // Growth in design units, passed through layout.u when drawn.
    float e;
    std::uint8_t alpha;
};
// Each layer is the menu rectangle grown by u(e) and shifted down by u(6), drawn with corner
// radius u(e + 5) capped at 255, so the outer layers are wider, softer and fainter.
constexpr ShadowLayer MENU_SHADOW[] = {{14.0f, 15}, {7.0f, 26}, {3.0f, 36}};
}  // namespace

// ---- Items ---------------------------------------------------------------------------

std::vector<MenuItem> sound_menu_items(std::size_t track, std::uint64_t current) {
    // One item per sound of the track, in kit order, so item index i is the sound index that
    // apply_menu_choice stores.
    std::vector<MenuItem> items;
    const auto& sounds = KIT_TRACKS[track].sounds;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const std::size_t n = sounds[i].samples.size();
        // The detail counts samples with the right word, for example "1 sample" or "3 samples";
        // when current matches no index, no item is checked.
        items.push_back(MenuItem{std::string(sounds[i].label),
                                 fill_text("{} {}", n, n == 1 ? "sample" : "samples"), std::nullopt,
                                 i == current});
    }
    return items;
}

std::vector<MenuItem> section_type_menu_items(SectionType current) {
    // Item t is section type t, so the enum value of current indexes its own item.
    std::vector<MenuItem> items = add_section_menu_items();
    items[static_cast<std::size_t>(current)].checked = true;
    return items;
}

std::vector<MenuItem> add_section_menu_items() {
    std::vector<MenuItem> items;
    for (std::size_t t = 0; t < SECTION_TYPE_COUNT; ++t) {
        const auto type = static_cast<SectionType>(t);
        // No detail, the type's colour as a swatch, never checked here.
        items.push_back(MenuItem{std::string(section_type_name(type)), std::string(),
                                 section_type_colour(type), false});
    }
    return items;
}

// ---- Geometry ------------------------------------------------------------------------

MenuMetrics menu_metrics(float scale) {
    const auto u = [scale](float k) { return design_length(k, scale); };
    // Fields in declaration order: corner 4, row height 28, row gap 2, margin 8, swatch 10, anchor
    // gap 3, minimum width 150, detail gap 12, each scaled by design_length.
    return MenuMetrics{u(4), u(28), u(2), u(8), u(10), u(3), u(150), u(12)};
}

float menu_item_width(const MenuMetrics& m, bool swatch, float label_width, float detail_width) {
    const float lead = swatch ? m.swatch : m.margin;
    // Example at a scale where u(k) is k: no swatch, a 60 wide label and no detail ask for 8 + 8 +
    // 24 + 60 = 100; a 40 wide detail adds 40 + 12 + 8, giving 160.
    float w = lead + 2.0f * m.corner + 3.0f * m.margin + label_width;
    if (detail_width > 0.0f) w += detail_width + m.detail_gap + m.margin;
    return w;
}

float menu_width(const MenuMetrics& m, float anchor_width, const std::vector<float>& item_widths,
                 float window_width) {
    // Example: anchor 120 and items of 100 and 160.3 give max(120, 150) = 150, then 160.3, rounded
    // up to 161.
    float w = std::max(anchor_width, m.min_width);
    for (float iw : item_widths) w = std::max(w, iw);
    w = std::ceil(w);
    // A menu wider than the window (long device names) is cut to it; its labels are fitted.
    const float room = std::floor(window_width - 2.0f * m.corner);
    // In a window 100 wide with c = 4 the room is 92, so 161 becomes 92; the floor of 1 keeps the
    // width positive in a very small window.
    return std::max(std::min(w, room), 1.0f);
}

float menu_height(const MenuMetrics& m, std::size_t items) {
    const auto n = static_cast<float>(items);
    // n rows with n - 1 gaps, the corner inset top and bottom and one pixel of outline each side;
    // three rows give 84 + 4 + 8 + 2 = 98, and no rows give 10.
    return n * m.row_height + std::max(n - 1.0f, 0.0f) * m.row_gap + 2.0f * m.corner + 2.0f;
}

std::size_t menu_shown_rows(const MenuMetrics& m, std::size_t items, float window_height) {
    // Takes away c from each window edge, the inset c top and bottom and the 2 pixels of outline,
    // then adds one row gap because n rows need only n - 1 gaps. Example: height 300 gives 284,
    // and 284 / 30 floors to 9 rows.
    const float room = window_height - 2.0f * m.corner - 2.0f * m.corner - 2.0f + m.row_gap;
    const float fit = std::floor(room / (m.row_height + m.row_gap));
    // Also catches a NaN or negative fit; the result is then 1 row, or 0 when there are no items.
    if (!(fit >= 1.0f)) return std::min<std::size_t>(items, 1);
    return std::min(items, static_cast<std::size_t>(fit));
}

Rect place_menu(const MenuMetrics& m, Rect anchor, float width, float height, float window_width,
                float window_height) {
    const float c = m.corner;
    // Starts at the anchor's left edge, moves left until the right edge ends c before the
    // window's, then never left of c, rounded to a whole pixel.
    const float x = std::max(std::round(std::min(anchor.min_x, window_width - c - width)), c);
    float y = anchor.max_y + m.anchor_gap;
    // Example with c = 4 in a window 600 high: an anchor from y 500 to 520 and a menu 200 high
    // would end at 723 below, past 596, so it goes above at 500 - 3 - 200 = 297.
    if (y + height > window_height - c) {
        y = anchor.min_y - m.anchor_gap - height;
        // Neither below nor above: as low as the window lets it, its top never above c.
        if (y < c) y = std::max(window_height - c - height, c);
    }
    y = std::round(y);
    return Rect{x, y, x + width, y + height};
}

Rect menu_row_rect(const MenuMetrics& m, Rect menu, std::size_t row) {
    // Rows start inside the one-pixel outline and the corner inset; row is the shown position, not
    // the item index.
    const float top =
        menu.min_y + 1.0f + m.corner + static_cast<float>(row) * (m.row_height + m.row_gap);
    return Rect{menu.min_x + 1.0f + m.corner, top, menu.max_x - 1.0f - m.corner,
                top + m.row_height};
}

// ---- Choice --------------------------------------------------------------------------

void apply_menu_choice(App& app, const PopupMenu& menu, std::size_t row) {
    // An empty kind means no menu is open, so nothing is applied.
    if (!menu.kind) return;
    switch (*menu.kind) {
        case MenuKind::TrackSound: {
            if (menu.track >= app.song.tracks.size()) return;
            if (row >= KIT_TRACKS[menu.track].sounds.size()) return;
            // Choosing the sound already set changes nothing and records no undo step.
            if (app.song.tracks[menu.track].sound == row) return;
            // The undo step is recorded before the change, and only when the value will really
            // change.
            app.record_edit();
            app.song.tracks[menu.track].sound = row;
            return;
        }
        case MenuKind::SectionType: {
            if (row >= SECTION_TYPE_COUNT) return;
            const auto type = static_cast<SectionType>(row);
            // Clamps the menu's section to the last one, so an index beyond the end still names a
            // section.
            const std::size_t i =
                std::min<std::uint64_t>(menu.section, app.song.sections.size() - 1);
            if (app.song.sections[i].kind == type) return;
            app.record_edit();
            app.song.sections[i].kind = type;
            return;
        }
        case MenuKind::AddSection: {
            // A full song (MAX_SECTIONS) takes no new section.
            if (row >= SECTION_TYPE_COUNT || app.song.sections.size() >= MAX_SECTIONS) return;
            app.record_edit();
            Section added;
            added.kind = static_cast<SectionType>(row);
            // The new section has its chosen type, 4 bars and every other field at its default.
            added.bars = 4;
            const std::size_t at =
                std::min<std::uint64_t>(menu.section + 1, app.song.sections.size());
            app.song.sections.insert(app.song.sections.begin() + static_cast<std::ptrdiff_t>(at),
                                     std::move(added));
            // The new section becomes selected only while stopped and with a live display.
            if (!app.playing && app.display.is_live()) app.selected = at;
            return;
        }
        case MenuKind::OutputDevice: {
            std::optional<std::string> device;
            // Row 0 is the system default entry and leaves device empty; row k from 1 names
            // device_names[k - 1], and an out-of-range row also means the default.
            if (row >= 1 && row - 1 < app.device_names.size()) device = app.device_names[row - 1];
            if (device == app.settings.device) return;
            app.settings.device = std::move(device);
            app.persist_settings();
            // Old No audio output dialogs are dropped before the device is opened again, so only a
            // fresh failure from open_audio shows one.
            std::erase_if(app.dialogs,
                          [](const Dialog& d) { return d.kind == DialogKind::NoAudio; });
            app.open_audio();
            app.sync_engine();
            return;
        }
    }
}

// ---- Drawing -------------------------------------------------------------------------

void draw_popup_menu(App& app, ScreenFrame& f) {
    if (!app.menu.kind) return;
    // The menu is taken out of app and app.menu cleared, so returning early closes it and a menu
    // opened during this frame is overwritten at the end.
    PopupMenu menu = std::move(app.menu);
    app.menu = PopupMenu{};

    const Layout& layout = app.layout;
    const Painter& painter = f.painter;
    Fonts& fonts = *app.fonts;
    const MenuMetrics m = menu_metrics(layout.scale);
    // Labels use text size 12 and details size 11.
    const float label_size = layout.t(12);
    const float detail_size = layout.t(11);

    std::vector<float> label_widths;
    std::vector<float> detail_widths;
    std::vector<float> item_widths;
    for (const MenuItem& item : menu.items) {
        label_widths.push_back(text_width(fonts, item.label, FontStyle::Regular, label_size));
        // An empty detail measures 0, the no-detail case of menu_item_width.
        detail_widths.push_back(item.detail.empty()
                                    ? 0.0f
                                    : text_width(fonts, item.detail, FontStyle::Mono, detail_size));
        item_widths.push_back(
            menu_item_width(m, item.colour.has_value(), label_widths.back(), detail_widths.back()));
    }
    const float width = menu_width(m, menu.anchor.width(), item_widths, layout.width);
    const std::size_t shown = menu_shown_rows(m, menu.items.size(), layout.height);
    // The largest first_row that still fills every shown row; it is 0 when all rows are shown.
    const std::size_t last_first = menu.items.size() - shown;
    // Pulls a stored scroll back in range, for example after the window grows taller.
    menu.first_row = std::min(menu.first_row, last_first);
    // The height counts only the shown rows, not all items.
    const float height = menu_height(m, shown);
    const Rect rect = place_menu(m, menu.anchor, width, height, layout.width, layout.height);

    for (const ShadowLayer& s : MENU_SHADOW) {
        const float e = layout.u(s.e);
        Rect r = rect.grown(e);
        r.min_y += layout.u(6);
        r.max_y += layout.u(6);
        fill_rect(painter, r, std::min(layout.u(s.e + 5.0f), 255.0f),
                  with_alpha(SHADOW_BLACK, s.alpha));
    }
    fill_rect(painter, rect, layout.u(5), MENU_FILL);
    // Menu body and its one-pixel outline share radius u(5).
    stroke_rect(painter, rect, layout.u(5), 1.0f, OUTLINE);

    // Rebuilt each frame with one rectangle per shown row, in shown order.
    app.menu_item_rects.clear();
    std::optional<std::size_t> chosen;
    for (std::size_t place = 0; place < shown; ++place) {
        const std::size_t i = menu.first_row + place;
        const MenuItem& item = menu.items[i];
        const Rect row = menu_row_rect(m, rect, place);
        app.menu_item_rects.push_back(row);
        // The widget id comes from the item index, so a row keeps its identity while the menu
        // scrolls.
        const Response r = widget_response(f.ui, indexed_id("menu", i), row, true);
        if (r.hovered) fill_rect(painter, row, layout.u(3), MENU_ROW_HOVERED_FILL);
        if (r.clicked) chosen = i;

        const float mid = (row.min_y + row.max_y) / 2.0f;
        // Without a swatch the label leaves three margins, room for the checked dot.
        float label_x = row.min_x + 3.0f * m.margin;
        if (item.colour) {
            // The swatch is centred on the row's middle, rounded to a whole pixel.
            const float top = std::round(mid - m.swatch / 2.0f);
            const float left = row.min_x + m.margin;
            fill_rect(painter, Rect{left, top, left + m.swatch, top + m.swatch}, layout.u(2),
                      rgb(*item.colour));
            label_x = row.min_x + 2.0f * m.margin + m.swatch;
        } else if (item.checked) {
            // Swatch items show no dot even when checked; their check shows only in the label
            // colour.
            fill_circle(painter, Point{row.min_x + m.margin + m.corner, mid}, m.corner, AMBER);
        }
        // The label keeps to what the row leaves it, so a menu cut to the window's width
        // shows long names with "…".
        float label_room = row.max_x - m.margin - label_x;
        if (!item.detail.empty()) {
            paint_text(painter, row.max_x - m.margin, mid, ALIGN_RIGHT_CENTRE, item.detail,
                       FontStyle::Mono, detail_size, DETAIL_TEXT);
            // A detail is right-aligned, and its width plus the gap is taken from the label's
            // room.
            label_room -= detail_widths[i] + m.detail_gap;
        }
        paint_fitted_text(painter, label_x, mid, ALIGN_LEFT_CENTRE, item.label, FontStyle::Regular,
                          label_size, std::max(label_room, 1.0f), 1.0f,
                          item.checked ? CHECKED_TEXT : TEXT_BRIGHT);
    }

    if (chosen) {
        // The menu is not restored after a choice, so choosing closes it.
        apply_menu_choice(app, menu, *chosen);
        return;
    }
    // A menu taller than the window scrolls its rows with the wheel.
    if (shown < menu.items.size() && f.ui.input.wheel != 0.0f && f.ui.input.pointer &&
        rect.contains(*f.ui.input.pointer)) {
        // Each wheel event scrolls its rounded size in rows, at least one.
        const std::size_t step = std::max<std::size_t>(
            1, static_cast<std::size_t>(std::lround(std::fabs(f.ui.input.wheel))));
        // A positive wheel scrolls toward the first row and stops at 0; a negative one stops at
        // last_first. Example: first_row 1 and wheel 3 give 0.
        menu.first_row = f.ui.input.wheel > 0.0f ? menu.first_row - std::min(menu.first_row, step)
                                                 : std::min(menu.first_row + step, last_first);
    }
    // The press of the click that opened the menu in this very frame (press and release
    // can come in one frame) lies outside it and must not close it.
    const bool opened_now = menu.opened_frame == app.frame_count;
    // A press outside the menu returns without restoring it, which closes it.
    if (!opened_now && ctx_pressed_outside(f.ctx, rect.min_x, rect.min_y, rect.max_x, rect.max_y))
        return;
    // Another menu opened meanwhile is dropped: this one stays.
    app.menu = menu;
}
