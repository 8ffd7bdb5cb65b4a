// App::update: the one periodic entry of the program, run once per frame by the
// window runner on the user-interface thread.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "base/text_fill.h"
#include "ui/fonts.h"

namespace {
constexpr double REPAINT_WITH_STATUS = 0.1;
constexpr double REPAINT_IDLE = 0.25;
// A cue that the engine dropped (the ring was full, or the output closed) stops being marked
// this long after it was set.
constexpr double CUE_TIMEOUT_SECONDS = 0.3;
// The meter falls to 0.9 of its level every 1/60 s.
constexpr float METER_DECAY_PER_60TH = 0.9f;
// Below this level the meter counts as still: no frame is drawn for it.
constexpr float METER_STILL_LEVEL = 0.001f;
// The window's inner size from the second frame on, times the display scale.
constexpr float WORKING_WIDTH = 1024.0f;
constexpr float WORKING_HEIGHT = 640.0f;

enum class ShortcutRun : std::uint8_t { Space, Tab, Previous, Next, First, Dispatch };

struct Shortcut {
    Key key;
    Modifiers mods;
    ShortcutRun run;
    Action action;
};

constexpr Modifiers NONE{};
constexpr Modifiers CTRL{.ctrl = true, .command = true};
constexpr Modifiers SHIFT{.shift = true};
constexpr Modifiers CTRL_SHIFT{.ctrl = true, .shift = true, .command = true};

// In test order: Shift+Up before Up and Ctrl+Shift+S before Ctrl+S, because a held
// Shift that a row does not name still matches it.
const Shortcut SHORTCUTS[] = {
    {Key::Space, NONE, ShortcutRun::Space, {}},
    {Key::Tab, NONE, ShortcutRun::Tab, {}},
    {Key::ArrowLeft, CTRL, ShortcutRun::Dispatch, Action::of(ActionKind::MoveSectionEarlier)},
    {Key::ArrowRight, CTRL, ShortcutRun::Dispatch, Action::of(ActionKind::MoveSectionLater)},
    {Key::ArrowLeft, NONE, ShortcutRun::Previous, {}},
    {Key::ArrowRight, NONE, ShortcutRun::Next, {}},
    {Key::Home, NONE, ShortcutRun::First, {}},
    {Key::ArrowUp, SHIFT, ShortcutRun::Dispatch, Action::nudge_tempo(10)},
    {Key::ArrowDown, SHIFT, ShortcutRun::Dispatch, Action::nudge_tempo(-10)},
    {Key::ArrowUp, NONE, ShortcutRun::Dispatch, Action::nudge_tempo(1)},
    {Key::ArrowDown, NONE, ShortcutRun::Dispatch, Action::nudge_tempo(-1)},
    {Key::T, NONE, ShortcutRun::Dispatch, Action::of(ActionKind::TapTempo)},
    {Key::F1, NONE, ShortcutRun::Dispatch, Action::of(ActionKind::ShowHelp)},
    {Key::F2, NONE, ShortcutRun::Dispatch, Action::of(ActionKind::RenameSection)},
    {Key::D, CTRL, ShortcutRun::Dispatch, Action::of(ActionKind::DuplicateSection)},
    {Key::N, CTRL, ShortcutRun::Dispatch, Action::of(ActionKind::NewSong)},
    {Key::O, CTRL, ShortcutRun::Dispatch, Action::of(ActionKind::OpenSong)},
    {Key::S, CTRL_SHIFT, ShortcutRun::Dispatch, Action::of(ActionKind::SaveSongAs)},
    {Key::S, CTRL, ShortcutRun::Dispatch, Action::of(ActionKind::SaveSong)},
    {Key::Z, CTRL, ShortcutRun::Dispatch, Action::of(ActionKind::Undo)},
    {Key::Y, CTRL, ShortcutRun::Dispatch, Action::of(ActionKind::Redo)},
};

// An unattended mode's step: the mode is lent the whole App, out of its field meanwhile.
void step_unattended(App& app, std::unique_ptr<UnattendedMode>& field, FrameContext& ctx) {
    if (!field) return;
    std::unique_ptr<UnattendedMode> mode = std::move(field);
    mode->on_frame(app, ctx);
    field = std::move(mode);
}
}  // namespace

std::array<float, 4> App::clear_color() const {
    return {8 / 255.0f, 8 / 255.0f, 8 / 255.0f, 180 / 255.0f};
}

void App::raw_input(std::vector<InputEvent>& events) {
    // The self-test moves its scripted input into the frame; picture mode takes the
    // desktop's pointer out of it.
    if (selftest) selftest->raw_input(events);
    if (shots) shots->raw_input(events);
}

void App::read_engine_status(float dt) {
    if (!display.is_live()) {
        meter = display.meter;
        return;
    }
    const float f = std::pow(METER_DECAY_PER_60TH, dt * 60.0f);
    if (!output) {
        meter[0] *= f;
        meter[1] *= f;
        return;
    }
    EngineStatus& status = *output->status;
    const float peaks[2] = {status.take_peak_left(), status.take_peak_right()};
    for (int c = 0; c < 2; ++c) {
        const float decayed = meter[c] * f;
        meter[c] = std::isnan(decayed) ? peaks[c] : std::max(decayed, peaks[c]);
    }
    const std::uint32_t hits = status.take_hits();
    for (std::size_t k = 0; k < TRACK_COUNT; ++k) {
        if (hits & (1u << k)) flash_until[k] = now + FLASH_SECONDS;
    }
    if (!playing) return;
    if (status.take_song_ended()) {
        playing = false;
        cue.reset();
        selected = 0;
        set_status("The song ended. Play starts it again from the first section.");
        return;
    }
    const PlayPosition pos = status.play_position();
    if (pos.is_steps()) {
        const std::uint64_t s = pos.section;
        if (s < song.sections.size()) selected = s;
        if (cue == s) {
            cue.reset();
        } else if (cue && status.queued_section.load() < 0 &&
                   now - cue_time > CUE_TIMEOUT_SECONDS) {
            cue.reset();
        }
    }
}

void App::run_shortcuts(FrameContext& ctx, bool tab_pressed) {
    for (const Shortcut& row : SHORTCUTS) {
        const bool matched =
            row.run == ShortcutRun::Tab ? tab_pressed : ctx_consume_key(ctx, row.mods, row.key);
        if (!matched) continue;
        switch (row.run) {
            case ShortcutRun::Space:
                if (playing || !display.is_live()) {
                    stop_playing();
                } else {
                    start_playing();
                }
                break;
            case ShortcutRun::Tab:
                play_mode = play_mode == PlayMode::Section ? PlayMode::Song : PlayMode::Section;
                send_set_mode(play_mode);
                break;
            case ShortcutRun::Previous:
                if (selected > 0) select_section(selected - 1);
                break;
            case ShortcutRun::Next:
                select_section(selected + 1);
                break;
            case ShortcutRun::First:
                select_section(0);
                break;
            case ShortcutRun::Dispatch:
                dispatch(row.action);
                break;
        }
        return;
    }
}

WindowSize second_frame_inner_size(std::optional<float> native_scale) {
    const float s = std::max(native_scale.value_or(1.0f), 1.0f);
    return {WORKING_WIDTH * s, WORKING_HEIGHT * s};
}

void App::update(FrameContext& ctx) {
    if (ctx.previous_frame_cpu) {
        const float c = *ctx.previous_frame_cpu;
        cpu_sum += c;
        if (c > cpu_max) cpu_max = c;  // a NaN leaves the maximum
        cpu_frames += 1;
    }
    // The interface is drawn at one pixel per point; Layout does the scaling. The window
    // takes the new value from the next frame on.
    if (std::abs(ctx_pixels_per_point(ctx) - 1.0f) > 0.001f) ctx_set_pixels_per_point(ctx, 1.0f);
    frame_count += 1;
    // The window swaps each frame after drawing it: from the second on, the first is shown.
    if (frame_count >= 2) release_kit_start();
    const auto [time, dt] = ctx_frame_time(ctx);
    now = time;
    if (status && now > status_until) status.reset();
    drop_failed_output();
    read_engine_status(dt);

    // The program's own fields keep the keyboard in App.text_edit; the tempo field about to
    // open counts as having it already.
    const auto own_field = static_cast<std::uint32_t>(text_edit.focused);
    bool text_field_focused =
        tempo_field_opening() ||
        (text_edit.focused != 0 && std::find(text_input_ids.begin(), text_input_ids.end(),
                                             own_field) != text_input_ids.end());
    if (auto id = ctx_focused_id(ctx)) {
        if (std::find(text_input_ids.begin(), text_input_ids.end(), *id) != text_input_ids.end()) {
            text_field_focused = true;
        } else {
            ctx_clear_focus(ctx);
        }
    }
    const bool tab_pressed = ctx_consume_tab(ctx);
    const bool menu_was_open = menu.kind.has_value();
    if (menu_was_open && ctx_consume_escape(ctx)) menu = PopupMenu{};
    if (!text_field_focused && dialogs.empty() && !menu_was_open) run_shortcuts(ctx, tab_pressed);

    if (ctx.toolkit != nullptr) draw_central_panel(ctx);

    std::vector<Action> queued = std::move(actions);
    actions.clear();
    for (const Action& action : queued) dispatch(action);

    sync_engine();

    std::string t = fill_text("{}{} - Pulsewick", dirty ? "* " : "", song.name);
    if (t != title) {
        ctx_set_title(ctx, t);
        title = std::move(t);
    }

    // The fonts of that size were made ready before this frame (prepare_fonts).
    if (frame_count == 2 && !shots)
        ctx_set_inner_size(ctx, resize_target(ctx_native_scale(ctx)));

    if (ctx_close_requested(ctx) && !close_confirmed && !unattended() && dirty) {
        ctx_cancel_close(ctx);
        // One close question at a time: the question itself, or the Save song as dialog
        // that its "Save" opened, still carries the close.
        const bool asking = std::any_of(dialogs.begin(), dialogs.end(), [](const Dialog& d) {
            return (d.kind == DialogKind::UnsavedChanges || d.kind == DialogKind::SaveSongAs) &&
                   d.follow_up == FollowUp::CloseWindow;
        });
        if (!asking) {
            menu = PopupMenu{};
            push_unsaved_changes(FollowUp::CloseWindow);
        }
    }
    if (close_confirmed) ctx_close(ctx);

    step_unattended(*this, shots, ctx);
    step_unattended(*this, selftest, ctx);

    const bool moving =
        std::any_of(flash_until.begin(), flash_until.end(), [this](double t) { return t > now; }) ||
        meter[0] > METER_STILL_LEVEL || meter[1] > METER_STILL_LEVEL || playing ||
        kit_channel.has_value() || drag_paint.painting || unattended() ||
        fonts->rebuild_pending() || tempo_field_opening();
    if (moving) {
        ctx_request_repaint(ctx);
    } else {
        ctx_request_repaint_after(ctx, status ? REPAINT_WITH_STATUS : REPAINT_IDLE);
    }
}
