// App start-up: the order in which the App is built.
#include "app/app.h"

#include "app/cmdline.h"
#include "ui/fonts.h"
#include "window/runner.h"

App::App() : fonts(std::make_unique<Fonts>()) {}
App::~App() = default;

bool App::unattended() const {
    return unattended_run || shots != nullptr || selftest != nullptr;
}

WindowSize App::resize_target(std::optional<float> native_scale) const {
    const WindowSize asked = second_frame_inner_size(native_scale);
    return fitted_size ? fitted_size(asked) : asked;
}

std::unique_ptr<App> App::create(const CreationContext& window, Options options,
                                 AppServices services) {
    auto app = std::make_unique<App>();
    app->audio_backend = services.audio_backend;
    app->folder_opener = services.folder_opener;
    app->kit_thread_starter = services.kit_thread_starter;
    // Visuals and fonts are installed by prepare_fonts before the first frame.
    app->fitted_size = window.fitted_size;

    if (options.data) {
        app->data_folder = data_folder_from_option(*options.data);
        app->settings_path = settings_path_from_option(*options.data);
    } else {
        app->data_folder = default_data_folder();
        app->settings_path = ::settings_path();
    }
    app->settings = load_settings(app->settings_path);

    app->shots = std::move(services.shots);

    app->song = demo_song();
    app->builtin = true;
    app->selected = 1;
    app->layout =
        Layout::compute(DEFAULT_WINDOW_WIDTH, DEFAULT_WINDOW_HEIGHT, app->song.sections.size());
    app->selftest = std::move(services.selftest);
    app->unattended_run = app->shots != nullptr || app->selftest != nullptr;
    app->display = DisplayState::live();
    app->device_names = output_device_names(app->audio());

    // The kit's conversion starts once the first frame is on screen (App::update).
    app->open_audio(true);

    if (app->unattended()) {
        app->dialogs.clear();  // a No audio output dialog never shows in unattended runs
    } else if (!app->settings.welcome_seen) {
        app->dialogs.insert(app->dialogs.begin(), Dialog::of(DialogKind::Welcome));
        app->settings.welcome_seen = true;
        save_settings(app->settings, app->settings_path);
    }
    return app;
}
