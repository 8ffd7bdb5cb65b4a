// The App's status message and selection helpers.
#include <algorithm>

#include "app/app.h"

// Only the fields of the playing moment are set, and the count-in fields stay zero; while kind is
// not Live, read_engine_status copies this meter into the App instead of reading the engine.
DisplayState DisplayState::fixed_playing(std::uint64_t section, std::uint64_t bar,
                                         std::uint64_t step, std::array<float, 2> meter) {
    DisplayState d;
    d.kind = DisplayKind::FixedPlaying;
    d.section = section;
    d.bar = bar;
    d.step = step;
    d.meter = meter;
    return d;
}

DisplayState DisplayState::fixed_count_in(std::uint64_t done, std::uint64_t total,
                                          std::array<float, 2> meter) {
    DisplayState d;
    d.kind = DisplayKind::FixedCountIn;
    d.clicks_done = done;
    d.clicks_total = total;
    d.meter = meter;
    return d;
}

// update clears the message in the first frame whose time passes now plus STATUS_SECONDS: a
// message set at 10.0 s is still shown at 13.5 s and gone after it.
void App::set_status(std::string text) {
    status = std::move(text);
    status_until = now + STATUS_SECONDS;
}

// No frame time passes infinity, so the message stays until another set_status or
// set_sticky_status replaces it.
void App::set_sticky_status(std::string text) {
    status = std::move(text);
    status_until = std::numeric_limits<double>::infinity();
}

// A selection past the end reads as the last section: with three sections, a selected of 7 gives
// index 2.
std::size_t App::selected_index() const {
    // A song always holds at least one section; the clamp keeps readers safe anyway.
    return std::min<std::size_t>(selected, song.sections.size() - 1);
}

const Section& App::selected_section() const {
    return song.sections[selected_index()];
}
Section& App::selected_section_mut() {
    return song.sections[selected_index()];
}
