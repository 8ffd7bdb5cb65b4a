// The shared App harness: an App built through App::create (the program's own creation
// path) with a fake audio backend and a fresh data folder, drawn by a headless toolkit
// frame, with helpers for keys, text and the pointer. Time passes by frames, never by
// sleeping.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/cmdline.h"
#include "base/utf8.h"
#include "fake_audio_backend.h"
#include "model/library.h"
#include "test_folders.h"
#include "ui/fonts.h"
#include "window/frame_driver.h"
#include "window/runner.h"

// An output with no stream: the test takes the engine's place at the other end of the
// rings (`rings.engine_commands`).
inline AudioOutput test_audio_output(EngineRings& rings) {
    AudioOutput o;
    o.device_name = "Test device";
    o.commands = std::move(rings.commands);
    o.retired = std::move(rings.retired);
    o.status = std::make_shared<EngineStatus>();
    o.stream_errors = std::make_shared<std::atomic<std::uint32_t>>(0);
    o.channels = 2;
    o.sample_rate = 48000;
    o.fixed_buffer = true;
    return o;
}

struct HarnessOptions {
    bool first_start = false;  // true: no settings file yet, so the Welcome dialog opens
    bool audio = true;         // false: the fake backend has no device (no output opens)
    WindowSize size{1366.0f, 768.0f};
    std::optional<std::filesystem::path> selftest{};  // a self-test run with this log file
    std::optional<std::filesystem::path> shots{};     // picture mode into this folder
    std::vector<std::string> only{};                  // with `shots`: these scenes only
    std::optional<SizeF> shots_size{};                // with `shots`: the size it asks for
    // Makes the unattended modes the options ask for, as the program does
    // (make_unattended_modes, for a test that links the unattended library).
    AppServices (*unattended)(const Options&) = nullptr;
};

struct AppHarness {
    TempFolder folder;
    FakeAudioBackend backend;  // outlives the App, which holds streams of it
    FrameDriver driver;        // the headless toolkit context, made current
    std::unique_ptr<App> app;
    WindowSize size;
    std::optional<float> native_scale;  // the display's scale as the window reports it
    double time = 0.0;
    WindowRequests last;  // what the last frame asked of the window

    explicit AppHarness(HarnessOptions options = {}) : size(options.size) {
        if (options.audio) {
            backend.devices = {fake_device("Speakers"), fake_device("Headphones")};
            backend.default_device = 0;
        }
        if (!options.first_start) {
            Settings seen;
            seen.welcome_seen = true;
            save_settings(seen, settings_path_from_option(data()));
        }
        Options opts;
        opts.data = data();
        opts.selftest = std::move(options.selftest);
        opts.shots = std::move(options.shots);
        opts.only = std::move(options.only);
        opts.size = options.shots_size;
        AppServices services = options.unattended ? options.unattended(opts) : AppServices{};
        services.audio_backend = &backend;
        app = App::create(CreationContext{}, std::move(opts), std::move(services));
        // The toolkit's own font: the tests need no system faces.
        app->fonts->install(FontDefinitions::builtin(), *ImGui::GetIO().Fonts, 1.0f);
        app->fonts_installed = true;
    }

    std::filesystem::path data() const { return folder.path() / "data"; }

    // One frame with these events; seconds of App time pass before it.
    void frame(std::vector<InputEvent> events = {}, double seconds = 1.0 / 60.0) {
        time += seconds;
        FrameFacts facts;
        facts.time = time;
        facts.dt = static_cast<float>(seconds);
        facts.inner_size = size;
        facts.native_scale = native_scale;
        last = driver.run_frame(*app, std::move(events), facts);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // One frame in which the user asks to close the window; what the App asked of it.
    WindowRequests close_request() {
        time += 1.0 / 60.0;
        FrameFacts facts;
        facts.time = time;
        facts.inner_size = size;
        facts.native_scale = native_scale;
        facts.close_requested = true;
        last = driver.run_frame(*app, {}, facts);
        return last;
    }

    // ---- Keys and text
    static InputEvent key_event(Key key, Modifiers mods = {}, bool pressed = true) {
        return ::key_event(key, mods, pressed);
    }
    // A press and its release in one frame, modifiers announced first.
    void key(Key key, Modifiers mods = {}) {
        frame({ModifiersEvent{mods}, key_event(key, mods), key_event(key, mods, false),
               ModifiersEvent{}});
    }
    void type(std::string text) { frame({TextEvent{std::move(text)}}); }

    // The letters the last frame drew, in drawing order, without the blanks (which draw
    // nothing): each glyph quad read back by its corners in the font atlas.
    std::string drawn_letters() const {
        std::map<std::pair<float, float>, const ImFontGlyph*> by_corner;
        for (const ImFont* font : ImGui::GetIO().Fonts->Fonts)
            for (const ImFontGlyph& g : font->Glyphs)
                if (g.Visible) by_corner.emplace(std::pair{g.U0, g.V0}, &g);
        std::string out;
        const ImDrawData* data = driver.draw_data();
        for (int l = 0; data && l < data->CmdListsCount; ++l) {
            const ImVector<ImDrawVert>& v = data->CmdLists[l]->VtxBuffer;
            for (int i = 0; i + 2 < v.Size; ++i) {
                const auto it = by_corner.find({v[i].uv.x, v[i].uv.y});
                if (it == by_corner.end() || v[i + 2].uv.x != it->second->U1 ||
                    v[i + 2].uv.y != it->second->V1)
                    continue;
                append_utf8(out, it->second->Codepoint);
                i += 3;
            }
        }
        return out;
    }
    // The text as drawn_letters reads it: without its blanks.
    static std::string letters(std::string_view text) {
        std::string out;
        for (const char c : text)
            if (c != ' ') out += c;
        return out;
    }

    // ---- Dialogs
    // Where the top dialog's button with this id was drawn; nothing (and a test failure)
    // when it has no such button.
    Rect dialog_button(std::uint8_t id) const {
        for (const auto& [b, r] : app->dialog_button_rects)
            if (b == id) return r;
        ADD_FAILURE() << "no button " << int(id);
        return Rect::nothing();
    }
    void click_dialog_button(std::uint8_t id) { click(dialog_button(id).centre()); }

    // ---- Pointer
    static InputEvent moved(Point p) { return pointer_moved_event(p); }
    static InputEvent button(Point p, bool pressed, PointerButton which = PointerButton::Primary,
                             Modifiers mods = {}) {
        return pointer_button_event(p, pressed, which, mods);
    }
    void move_to(Point p) { frame({moved(p)}); }
    void press(Point p, PointerButton which = PointerButton::Primary, Modifiers mods = {}) {
        frame({moved(p), button(p, true, which, mods)});
    }
    void release(Point p, PointerButton which = PointerButton::Primary) {
        frame({moved(p), button(p, false, which)});
    }
    void click(Point p, PointerButton which = PointerButton::Primary, Modifiers mods = {}) {
        press(p, which, mods);
        release(p, which);
    }
    void wheel(Point p, float lines) { frame({moved(p), WheelEvent{0.0f, lines}}); }
    // Press at `from`, move through `to` one frame a point, release at the last one.
    void drag(Point from, const std::vector<Point>& to) {
        press(from);
        for (Point p : to) move_to(p);
        release(to.empty() ? from : to.back());
    }
};
