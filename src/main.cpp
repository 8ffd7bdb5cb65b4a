// The program's entry: reads the command line, opens the window and runs the app in it.
// Exit codes: 0 after the window closed, 2 after a wrong command line, 1 when the window
// or its renderer cannot be created.

#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "cmdline.h"
#include "icon.h"
#include "runner.h"

#ifdef _WIN32
#include <shellapi.h>
#include <windows.h>
#endif

namespace {

// A float in its shortest decimal form (1366.0 as 1366).
std::string shortest(float value) {
    std::array<char, 32> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return ec == std::errc() ? std::string(buffer.data(), end) : std::string("0");
}

// Stands in for the App until it exists: clears the window in the central panel's colour
// and closes when asked. With "--shots" it takes one picture of the window, "main.png" in
// the folder named after the size, and closes; the full picture mode comes with the App.
struct EmptyApp final : WindowApp {
    explicit EmptyApp(Options options) : options_(std::move(options)) {}

    std::array<float, 4> clear_color() const override {
        return {0x2a / 255.0f, 0x2a / 255.0f, 0x2e / 255.0f, 1.0f};  // #2a2a2e
    }

    void update(FrameContext& ctx) override {
        ++frames_;
        ctx_begin_drawing(ctx);
        if (!options_.shots) {
            ctx_request_repaint_after(ctx, 0.25);
            return;
        }
        ctx_request_repaint(ctx);
        if (frames_ == 3 && wants_main_picture()) take_picture(ctx);
        if (frames_ >= 3 && (*done_ || !wants_main_picture() || frames_ > 600)) ctx_close(ctx);
    }

  private:
    bool wants_main_picture() const {
        if (options_.only.empty()) return true;
        for (const std::string& name : options_.only) {
            if (name == "main") return true;
        }
        return false;
    }

    void take_picture(FrameContext& ctx) {
        const SizeF wanted = options_.size.value_or(SizeF{1366.0f, 768.0f});
        const std::filesystem::path folder =
            *options_.shots / (shortest(wanted.width) + "x" + shortest(wanted.height));
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        const std::filesystem::path path = folder / "main.png";
        auto done = done_;
        ctx_request_screenshot(ctx, [path, done](const RgbaImage& image) {
            if (auto error = write_png_file(path, image)) {
                std::fprintf(stderr, "%s: %s\n",
                             reinterpret_cast<const char*>(path.u8string().c_str()),
                             error->c_str());
            }
            *done = true;
        });
    }

    Options options_;
    int frames_ = 0;
    std::shared_ptr<bool> done_ = std::make_shared<bool>(false);
};

std::vector<std::string> process_arguments(int argc, char** argv) {
    std::vector<std::string> args;
#ifdef _WIN32
    // The wide command line, as UTF-8 text.
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide && i < count; ++i) {
        const int bytes =
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string text(bytes > 0 ? static_cast<std::size_t>(bytes - 1) : 0, '\0');
        if (bytes > 1)
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), bytes, nullptr, nullptr);
        args.push_back(std::move(text));
    }
    if (wide) LocalFree(wide);
    if (!args.empty()) return args;
#endif
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = process_arguments(argc, argv);
    auto parsed = parse_command_line(args);
    if (const auto* error = std::get_if<CommandLineError>(&parsed)) {
        std::fputs(command_line_error_text(*error).c_str(), stderr);
        return 2;
    }
    Options options = std::move(std::get<Options>(parsed));

    WindowOptions window;
    window.title = "Pulsewick";
    window.app_name = "Pulsewick";
    const SizeF size = options.size.value_or(SizeF{1366.0f, 768.0f});
    window.inner_size = {size.width, size.height};
    window.icon = window_icon();
    window.focus_on_start = !options.no_focus && !options.shots && !options.selftest;

    // The app creator owns the options until the app takes them.
    auto creator = [options = std::move(options)](
                       const CreationContext&) mutable -> std::unique_ptr<WindowApp> {
        return std::make_unique<EmptyApp>(std::move(options));
    };
    if (auto error = run_window(window, creator)) {
        std::fprintf(stderr, "Error: %s\n", error->c_str());
        return 1;
    }
    return 0;
}
