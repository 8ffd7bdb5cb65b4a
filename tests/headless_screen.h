// A test App drawn in headless frames of the real frame driver: pointer, wheel and key
// input by frame, at a chosen window size, on a fresh settings path.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "model/model.h"
#include "test_folders.h"
#include "window/frame_driver.h"

struct HeadlessScreenTest : ::testing::Test {
    TempFolder folder;  // the settings file goes here
    App app;
    FrameDriver driver;
    double time = 10.0;
    WindowSize size{1366.0f, 680.0f};

    HeadlessScreenTest() {
        app.song = demo_song();
        app.selected = 1;
        // The toolkit's own font: the test needs no system faces.
        app.fonts->install(FontDefinitions::builtin(), *ImGui::GetIO().Fonts, 1.0f);
        app.fonts_installed = true;
        app.settings_path = folder.path() / "settings.json";
    }

    void frame(std::vector<InputEvent> events = {}, double step = 1.0 / 60.0) {
        time += step;
        FrameFacts facts;
        facts.time = time;
        facts.dt = static_cast<float>(step);
        facts.inner_size = size;
        driver.run_frame(app, std::move(events), facts);
    }

    static InputEvent move_to(float x, float y) { return PointerMovedEvent{InputPoint{x, y}}; }
    static InputEvent button(float x, float y, bool pressed,
                             PointerButton b = PointerButton::Primary) {
        PointerButtonEvent e;
        e.position = InputPoint{x, y};
        e.pressed = pressed;
        e.button = b;
        return e;
    }
    static InputEvent key(Key k, bool pressed = true) {
        KeyEvent e;
        e.key = k;
        e.pressed = pressed;
        return e;
    }
    static InputEvent text(std::string s) { return TextEvent{std::move(s)}; }
    static InputEvent wheel(float dy) { return WheelEvent{0.0f, dy}; }

    void click(Point p, PointerButton b = PointerButton::Primary) {
        frame({move_to(p.x, p.y), button(p.x, p.y, true, b)});
        frame({button(p.x, p.y, false, b)});
    }
    void double_click(Point p) {
        click(p);
        click(p);
    }
    void press_key(Key k) {
        frame({key(k, true)});
        frame({key(k, false)});
    }
};
