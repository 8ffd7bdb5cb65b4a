// The program's entry: reads the command line, opens the window and runs the app in it.
// Exit codes: 0 after the window closed, 2 after a wrong command line, 1 when the window
// or its renderer cannot be created.

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/app.h"
#include "app/cmdline.h"
#include "platform/platform.h"
#include "ui/fonts.h"
#include "ui/theme.h"
#include "unattended/modes.h"
#include "window/icon.h"
#include "window/runner.h"

int main(int argc, char** argv) {
    platform::attach_parent_console();
    const std::vector<std::string> args = platform::process_arguments(argc, argv);
    auto parsed = parse_command_line(args);
    if (const auto* error = std::get_if<CommandLineError>(&parsed)) {
        std::fputs(command_line_error_text(*error).c_str(), stderr);
        return 2;
    }
    Options options = std::move(std::get<Options>(parsed));

    WindowOptions window;
    window.title = "Pulsewick";
    window.app_name = "Pulsewick";
    const SizeF size = options.size.value_or(SizeF{DEFAULT_WINDOW_WIDTH, DEFAULT_WINDOW_HEIGHT});
    window.inner_size = {size.width, size.height};
    window.icon = window_icon();
    window.focus_on_start = !options.no_focus && !options.shots && !options.selftest;
    window.fit_to_screen = !options.shots;  // pictures have the size asked for
    window.background = {red(PANEL_FILL) / 255.0f, green(PANEL_FILL) / 255.0f,
                         blue(PANEL_FILL) / 255.0f, 1.0f};  // the main screen's own

    // The fonts and drum pictures of the first frame are baked while SDL and the OpenGL
    // driver start, at one pixel per point (the window is made in pixels), and then those
    // of the first frame after the second frame's resize, unless the window is ready
    // first (the display's scale is not known yet: the resize is taken to be the one at
    // scale 1). The toolkit's context waits for the bake. (Held by shared handles: the app
    // creator must be copyable.)
    auto faces = std::make_shared<std::future<StartFonts>>();
    // Set once the window waits for the bake: the resized window's fonts not begun by
    // then are left out (the app bakes them before the second frame).
    auto window_waits = std::make_shared<std::atomic<bool>>(false);
    try {
        const WindowSize inner{static_cast<float>(window_length(window.inner_size.width)),
                               static_cast<float>(window_length(window.inner_size.height))};
        std::optional<WindowSize> resized = second_frame_inner_size(std::nullopt);
        if (options.shots || *resized == inner) resized.reset();  // the window keeps its size
        *faces = std::async(std::launch::async, [inner, resized, window_waits] {
            return App::bake_start_fonts(system_font_definitions(), inner, resized, *window_waits);
        });
    } catch (const std::system_error&) {
        // No thread: the app bakes them itself before its first frame.
    }
    window.before_toolkit = [faces, window_waits] {
        window_waits->store(true);
        if (faces->valid()) faces->wait();
    };

    // The app creator owns the options until the app takes them, with the unattended
    // mode they ask for.
    auto creator = [options = std::move(options),
                    faces](const CreationContext& context) mutable -> std::unique_ptr<WindowApp> {
        AppServices services = make_unattended_modes(options);
        std::unique_ptr<App> app = App::create(context, std::move(options), std::move(services));
        app->start_fonts = faces;
        return app;
    };
    if (auto error = run_window(window, creator)) {
        std::fprintf(stderr, "Error: %s\n", error->c_str());
        return 1;
    }
    return 0;
}
