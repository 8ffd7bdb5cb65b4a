#include "window/runner.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>

#include "window/placement.h"
#include "window/shown_size.h"
#include "window/window_system_events.h"

#ifdef __linux__
#include <time.h>
#include <unistd.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PULSEWICK_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PULSEWICK_LEAK_CHECKED 1
#endif
#if defined(__linux__) && defined(PULSEWICK_LEAK_CHECKED)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

int window_length(float points) {
    if (!(points >= 1.0f)) return 1;  // also a value that is not a number
    if (points >= static_cast<float>(WINDOW_MAX_LENGTH)) return WINDOW_MAX_LENGTH;
    return static_cast<int>(std::lround(points));
}

namespace {

volatile std::sig_atomic_t g_stop_signal = 0;

extern "C" void on_stop_signal(int) {
    g_stop_signal = 1;
}

// SIGINT and SIGTERM end the frame loop; the previous handlers come back afterwards.
class StopSignals {
  public:
    StopSignals() {
        g_stop_signal = 0;
        previous_int_ = std::signal(SIGINT, on_stop_signal);
        previous_term_ = std::signal(SIGTERM, on_stop_signal);
    }
    ~StopSignals() {
        std::signal(SIGINT, previous_int_);
        std::signal(SIGTERM, previous_term_);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    static bool raised() { return g_stop_signal != 0; }

  private:
    void (*previous_int_)(int) = SIG_DFL;
    void (*previous_term_)(int) = SIG_DFL;
};

// Leak-checked builds only: SDL_Quit unloads Mesa's DRI driver before the leak check at
// exit, and the blocks its globals still refer to then look leaked. Keeping the driver
// loaded lets LeakSanitizer see those references.
void keep_gl_driver_loaded() {
#if defined(__linux__) && defined(PULSEWICK_LEAK_CHECKED)
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const char* name = info->dlpi_name;
            const std::size_t length = name ? std::strlen(name) : 0;
            if (length > 7 && std::strcmp(name + length - 7, "_dri.so") == 0)
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

// Seconds since the process started (exec, before the program's libraries were loaded), or
// none where the system does not tell. Linux counts in clock ticks of 10 ms.
std::optional<double> seconds_since_process_start() {
#ifdef __linux__
    std::ifstream stat("/proc/self/stat");
    std::string text;
    if (!std::getline(stat, text)) return std::nullopt;
    // The fields after the command name, which is in parentheses and may hold blanks.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int k = 3; k < 22 && fields >> field; ++k) {
    }
    unsigned long long start_ticks = 0;
    const long ticks_per_second = sysconf(_SC_CLK_TCK);
    timespec boot{};
    if (!(fields >> start_ticks) || ticks_per_second <= 0 ||
        clock_gettime(CLOCK_BOOTTIME, &boot) != 0)
        return std::nullopt;
    const double now = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) * 1e-9;
    return now - static_cast<double>(start_ticks) / static_cast<double>(ticks_per_second);
#else
    return std::nullopt;
#endif
}

std::string sdl_error(const char* what) {
    return std::string(what) + ": " + SDL_GetError();
}

// Everything SDL and OpenGL hand out, released in the reverse order.
struct SdlWindow {
    bool sdl_started = false;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    std::array<SDL_Cursor*, ImGuiMouseCursor_COUNT> cursors{};
    std::string clipboard;

    ~SdlWindow() {
        for (SDL_Cursor* c : cursors) {
            if (c) SDL_FreeCursor(c);
        }
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        if (sdl_started) SDL_Quit();
    }
};

void set_icon(SDL_Window* window, const RgbaImage& icon) {
    if (icon.empty() || icon.pixels.size() != static_cast<std::size_t>(icon.width) *
                                                  static_cast<std::size_t>(icon.height) * 4)
        return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(icon.pixels.data()), icon.width, icon.height, 32, icon.width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

void create_cursors(SdlWindow& w) {
    const std::array<std::pair<ImGuiMouseCursor, SDL_SystemCursor>, 9> table = {{
        {ImGuiMouseCursor_Arrow, SDL_SYSTEM_CURSOR_ARROW},
        {ImGuiMouseCursor_TextInput, SDL_SYSTEM_CURSOR_IBEAM},
        {ImGuiMouseCursor_ResizeAll, SDL_SYSTEM_CURSOR_SIZEALL},
        {ImGuiMouseCursor_ResizeNS, SDL_SYSTEM_CURSOR_SIZENS},
        {ImGuiMouseCursor_ResizeEW, SDL_SYSTEM_CURSOR_SIZEWE},
        {ImGuiMouseCursor_ResizeNESW, SDL_SYSTEM_CURSOR_SIZENESW},
        {ImGuiMouseCursor_ResizeNWSE, SDL_SYSTEM_CURSOR_SIZENWSE},
        {ImGuiMouseCursor_Hand, SDL_SYSTEM_CURSOR_HAND},
        {ImGuiMouseCursor_NotAllowed, SDL_SYSTEM_CURSOR_NO},
    }};
    for (const auto& [imgui_cursor, sdl_cursor] : table)
        w.cursors[static_cast<std::size_t>(imgui_cursor)] = SDL_CreateSystemCursor(sdl_cursor);
}

void update_cursor(SdlWindow& w) {
    const ImGuiMouseCursor cursor = ImGui::GetMouseCursor();
    if (cursor == ImGuiMouseCursor_None || ImGui::GetIO().MouseDrawCursor) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_Cursor* c = w.cursors[static_cast<std::size_t>(cursor)];
    if (!c) c = w.cursors[ImGuiMouseCursor_Arrow];
    if (c) SDL_SetCursor(c);
    SDL_ShowCursor(SDL_ENABLE);
}

// The back buffer after the frame was drawn, rows from the top; the window is opaque, so
// is its picture.
RgbaImage read_back_buffer(int width, int height) {
    RgbaImage image;
    if (width <= 0 || height <= 0) return image;
    image.width = width;
    image.height = height;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> bottom_up(row * static_cast<std::size_t>(height));
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    image.pixels.resize(bottom_up.size());
    for (int y = 0; y < height; ++y) {
        std::copy_n(bottom_up.data() + row * static_cast<std::size_t>(height - 1 - y), row,
                    image.pixels.data() + row * static_cast<std::size_t>(y));
    }
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return image;
}

// Pointer positions arrive in the window's own coordinates; the program works in points.
void scale_positions(std::vector<InputEvent>& events, float factor) {
    if (factor == 1.0f) return;
    for (InputEvent& e : events) {
        if (auto* moved = std::get_if<PointerMovedEvent>(&e)) {
            moved->position = {moved->position.x * factor, moved->position.y * factor};
        } else if (auto* button = std::get_if<PointerButtonEvent>(&e)) {
            button->position = {button->position.x * factor, button->position.y * factor};
        }
    }
}

class Clock {
  public:
    Clock() : start_(SDL_GetPerformanceCounter()), frequency_(SDL_GetPerformanceFrequency()) {}
    double now() const {
        return static_cast<double>(SDL_GetPerformanceCounter() - start_) /
               static_cast<double>(frequency_);
    }

  private:
    std::uint64_t start_;
    std::uint64_t frequency_;
};

std::optional<std::string> open_window(SdlWindow& w, const WindowOptions& options) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // our own handlers end the program
    SDL_SetHint(SDL_HINT_APP_NAME, options.app_name.c_str());
    // Windows: the program is aware of each monitor's DPI and its window coordinates are
    // pixels, so that a size asked for in pixels is kept exactly (one pixel per point; the
    // layout does the scaling). The display's scale comes from its DPI (read_window).
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, options.focus_on_start ? "0" : "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return sdl_error("could not start SDL video");
    w.sdl_started = true;
    // Without a display SDL falls back to drivers that show nothing; a window nobody can
    // see is an error unless such a driver was asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(wanted && driver == wanted))
        return std::string("could not create the window: no display found");

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    w.window = SDL_CreateWindow(
        options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
        window_length(options.inner_size.width), window_length(options.inner_size.height),
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!w.window) return sdl_error("could not create the window");
    set_icon(w.window, options.icon);

    w.gl = SDL_GL_CreateContext(w.window);
    if (!w.gl) return sdl_error("could not create an OpenGL 3.2 core context");
    if (SDL_GL_MakeCurrent(w.window, w.gl) != 0)
        return sdl_error("could not use the OpenGL context");
    keep_gl_driver_loaded();
    SDL_GL_SetSwapInterval(1);  // where there is no vsync the loop's own cap holds
    return std::nullopt;
}

std::optional<std::string> start_renderer() {
    if (!ImGui_ImplOpenGL3_Init("#version 150"))
        return std::string("could not start the OpenGL renderer");
    // The grid can exceed 65,535 vertices in one draw list; with 16-bit indices that
    // needs the renderer to honour each command's vertex offset.
    if (!(ImGui::GetIO().BackendFlags & ImGuiBackendFlags_RendererHasVtxOffset)) {
        ImGui_ImplOpenGL3_Shutdown();
        return std::string(
            "the OpenGL renderer cannot draw large meshes (vertex offsets need OpenGL 3.2)");
    }
    return std::nullopt;
}

void set_clipboard_functions(SdlWindow& w) {
    ImGuiIO& io = ImGui::GetIO();
    io.ClipboardUserData = &w;
    io.SetClipboardTextFn = [](void*, const char* text) { SDL_SetClipboardText(text); };
    io.GetClipboardTextFn = [](void* data) -> const char* {
        auto* window = static_cast<SdlWindow*>(data);
        char* text = SDL_GetClipboardText();
        window->clipboard = text ? text : "";
        SDL_free(text);
        return window->clipboard.c_str();
    };
}

struct WindowFacts {
    WindowSize inner_size;
    int drawable_width = 0;
    int drawable_height = 0;
    float native_ratio = 1.0f;   // drawable pixels per window coordinate
    float display_scale = 1.0f;  // the display's pixels per point
};

WindowFacts read_window(SDL_Window* window) {
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    // Where SDL may report the size last asked for, the size shown (there, window
    // coordinates are pixels).
    if (const auto shown = shown_size(window)) {
        w = dw = shown->width;
        h = dh = shown->height;
    }
    WindowFacts f;
    f.drawable_width = dw;
    f.drawable_height = dh;
    f.native_ratio = w > 0 && dw > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.0f;
    f.inner_size = {static_cast<float>(w), static_cast<float>(h)};
    f.display_scale = f.native_ratio;
#ifdef _WIN32
    // Window coordinates are pixels there: the scale is the display's DPI over 96.
    float dpi = 0.0f;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0 && dpi > 0.0f)
        f.display_scale = dpi / 96.0f;
#endif
    return f;
}

// The usable area of the window's display and the window's frame, where the system tells.
std::optional<std::pair<ScreenRect, FrameBorders>> window_surroundings(SDL_Window* window) {
    const int display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect usable{};
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return std::nullopt;
    FrameBorders frame;  // stays zero where the system does not tell (before it is shown)
    if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0)
        frame = FrameBorders{};
    return std::pair{ScreenRect{usable.x, usable.y, usable.w, usable.h}, frame};
}

// The inner size the window takes when asked for width x height (fit_window).
ScreenSize fitted_inner_size(SDL_Window* window, bool fit, int width, int height) {
    if (!fit) return {width, height};
    const auto around = window_surroundings(window);
    return around ? fit_window(around->first, width, height, around->second)
                  : ScreenSize{width, height};
}

// Gives the window an inner size of width x height, made to fit when `fit` is set, and puts
// it where the whole of it, frame included, lies in its display's usable area
// (place_window): a window grown from its corner would otherwise reach past the screen's
// edge or under a taskbar. Maximised and full-screen windows stay where they are.
void resize_in_usable_area(SDL_Window* window, bool fit, int width, int height) {
    const ScreenSize size = fitted_inner_size(window, fit, width, height);
    SDL_SetWindowSize(window, size.width, size.height);
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) return;
    if (const auto around = window_surroundings(window)) {
        const ScreenPoint inner =
            place_window(around->first, size.width, size.height, around->second);
        SDL_SetWindowPosition(window, inner.x, inner.y);
    }
}

}  // namespace

std::optional<std::string> run_window(const WindowOptions& options, const AppCreator& create_app) {
    StopSignals stop_signals;
    SdlWindow w;
    if (auto error = open_window(w, options)) return error;
    // A start size too large for the screen is made to fit before the window shows, so that
    // its title bar is never above the screen.
    if (options.fit_to_screen) {
        int width = 0, height = 0;
        SDL_GetWindowSize(w.window, &width, &height);
        if (fitted_inner_size(w.window, true, width, height) != ScreenSize{width, height})
            resize_in_usable_area(w.window, true, width, height);
    }

    SDL_ShowWindow(w.window);
    if (options.focus_on_start) SDL_RaiseWindow(w.window);
    SDL_StartTextInput();

    WindowFacts facts = read_window(w.window);
    // Never a black window while the toolkit starts and the app is built: its background
    // at once.
    glViewport(0, 0, facts.drawable_width, facts.drawable_height);
    glClearColor(options.background[0], options.background[1], options.background[2],
                 options.background[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(w.window);

    if (options.before_toolkit) options.before_toolkit();
    FrameDriver driver;
    ImGuiIO& io = ImGui::GetIO();
    io.BackendPlatformName = "pulsewick_sdl2";
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    if (auto error = start_renderer()) return error;
    struct RendererShutdown {
        ~RendererShutdown() { ImGui_ImplOpenGL3_Shutdown(); }
    } renderer_shutdown;
    set_clipboard_functions(w);
    create_cursors(w);
    // The renderer makes its objects, the font texture among them, in its first NewFrame;
    // an atlas rebuilt before that needs no upload of its own.
    bool renderer_objects = false;
    driver.before_new_frame = [&renderer_objects] {
        ImGui_ImplOpenGL3_NewFrame();
        renderer_objects = true;
    };
    driver.on_fonts_changed = [&renderer_objects] {
        if (!renderer_objects) return;
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    };

    const Uint32 wake_event = SDL_RegisterEvents(1);
    if (wake_event != static_cast<Uint32>(-1)) {
        driver.repaint_signal()->set_waker([wake_event] {
            SDL_Event e{};
            e.type = wake_event;
            SDL_PushEvent(&e);
        });
    }
    // The app may hand the signal to threads that outlive the window.
    struct WakerRemoval {
        RepaintSignal& signal;
        ~WakerRemoval() { signal.set_waker({}); }
    } waker_removal{*driver.repaint_signal()};

    std::optional<float> chosen_ppp;  // pixels per point the program set; none: native
    // Dropped first: the app may hold renderer objects.
    const auto fitted_size = [window = w.window, fit = options.fit_to_screen](WindowSize size) {
        const ScreenSize s =
            fitted_inner_size(window, fit, window_length(size.width), window_length(size.height));
        return WindowSize{static_cast<float>(s.width), static_cast<float>(s.height)};
    };
    std::unique_ptr<WindowApp> app =
        create_app({facts.inner_size, facts.native_ratio, facts.display_scale,
                    driver.repaint_signal(), fitted_size});
    if (!app) return std::string("the program could not be created");

    // The window system's own positions and times of pointer events.
    const Uint32 hook_event = SDL_RegisterEvents(1);
    watch_window_system(hook_event);
    struct WatchEnd {
        ~WatchEnd() { stop_watching_window_system(); }
    } watch_end;

    const Clock clock;
    SdlInputCollector collector;
    constexpr double NEVER = std::numeric_limits<double>::infinity();
    double next_frame = 0.0;
    // The earliest start of the next frame under the frame cap. Continuous frames keep to
    // a grid of slots, so that a late wake-up does not lower the rate.
    double earliest_frame = 0.0;
    double previous_time = -MIN_FRAME_SECONDS;
    std::optional<float> previous_cpu;
    std::optional<double> first_frame_seconds;
    bool close_requested = false;
    int frames = 0;

    const auto handle = [&](const SDL_Event& e) {
        collector.clock_at_ticks = clock.now();
        collector.ticks = SDL_GetTicks();
        double before = clock.now();
        if (auto word = window_system_pointer(e, hook_event)) {
            // The word reads the window system's clock: read with the runner's (again, if
            // the thread was held between them), so that the event's age lands right on
            // the runner's clock.
            double now = clock.now();
            for (int again = 0; again < 2 && now - before > 0.002; ++again) {
                before = now;
                word = window_system_pointer(e, hook_event);
                now = clock.now();
            }
            collector.note_window_system(*word, now);
            return;  // the SDL event that follows brings the frame
        }
        bool wants_frame = true;
        if (e.type == SDL_QUIT) {
            close_requested = true;
        } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
            close_requested = true;
        } else if (!collector.add(e) && e.type != wake_event && e.type != SDL_WINDOWEVENT) {
            wants_frame = false;  // events that change nothing on screen
        }
        // Input brings the next frame early, but never faster than the frame cap.
        if (wants_frame) next_frame = std::min(next_frame, earliest_frame);
    };

    while (true) {
        // Wait for the frame's time, collecting events meanwhile. The wait is cut into
        // slices so that a stop signal is seen soon.
        SDL_Event event;
        while (!StopSignals::raised()) {
            while (SDL_PollEvent(&event)) handle(event);
            const double now = clock.now();
            if (now >= next_frame) break;
            const double wait = std::min(next_frame - now, 0.1);
            if (SDL_WaitEventTimeout(&event,
                                     std::max(1, static_cast<int>(std::ceil(wait * 1000.0)))))
                handle(event);
        }
        if (StopSignals::raised()) break;

        const double frame_start = clock.now();
        // On the grid when less than a slot late, else a new grid from now.
        const double slot =
            frame_start - earliest_frame < MIN_FRAME_SECONDS ? earliest_frame : frame_start;
        earliest_frame = slot + MIN_FRAME_SECONDS;
        facts = read_window(w.window);
        const float ppp = chosen_ppp.value_or(facts.native_ratio);
        const float to_points = facts.native_ratio / ppp;  // window coordinates to points

        FrameFacts frame;
        frame.time = frame_start;
        frame.dt = static_cast<float>(std::max(frame_start - previous_time, 1e-4));
        frame.inner_size = {facts.inner_size.width * to_points,
                            facts.inner_size.height * to_points};
        frame.pixels_per_point = ppp;
        frame.native_scale = facts.display_scale;
        frame.close_requested = std::exchange(close_requested, false);
        frame.previous_frame_cpu = previous_cpu;
        frame.first_frame_seconds = first_frame_seconds;
        previous_time = frame_start;

        std::vector<InputEvent> events = collector.take();
        scale_positions(events, to_points);
        WindowRequests requests = driver.run_frame(*app, std::move(events), frame);

        glViewport(0, 0, facts.drawable_width, facts.drawable_height);
        const auto clear = app->clear_color();
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(driver.draw_data());
        if (requests.screenshot) {
            requests.screenshot(read_back_buffer(facts.drawable_width, facts.drawable_height));
        }
        previous_cpu = static_cast<float>(clock.now() - frame_start);
        SDL_GL_SwapWindow(w.window);
        if (frames == 0) first_frame_seconds = seconds_since_process_start();
        update_cursor(w);
        ++frames;

        if (requests.pixels_per_point && *requests.pixels_per_point >= 0.25f &&
            *requests.pixels_per_point <= 8.0f)
            chosen_ppp = *requests.pixels_per_point;
        if (requests.title) SDL_SetWindowTitle(w.window, requests.title->c_str());
        if (requests.inner_size) {
            const int width = window_length(requests.inner_size->width / to_points);
            const int height = window_length(requests.inner_size->height / to_points);
            resize_in_usable_area(w.window, options.fit_to_screen, width, height);
        }
        if (requests.close || (frame.close_requested && !requests.cancel_close)) break;

        // The next frame: at once (within the cap), after a delay, or at the next input.
        // The first frames come back to back so that the toolkit settles its layout.
        double delay = requests.repaint_after.value_or(NEVER);
        if (driver.repaint_signal()->take() || frames < 2) delay = 0.0;
        next_frame = std::max(earliest_frame, clock.now() + delay);
    }
    return std::nullopt;
}
