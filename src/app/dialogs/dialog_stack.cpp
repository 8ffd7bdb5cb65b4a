/*
 * Runs the stack of open dialogs once per frame. It draws each dialog in order over its own dim
 * overlay, passes only the top one input, and turns a press on that top dialog into the kind's
 * action. dialog_body sends each kind to its body function, and apply_dialog_result holds what
 * each button does. Dialogs pushed during drawing are kept aside and put back on top afterwards;
 * in that case a press in the same frame is dropped, so the new dialog is seen first. Text focus
 * is cleared when its field was not drawn this frame.
 */
#include "app/dialogs/dialog_stack.h"

#include <algorithm>

#include "app/app.h"
#include "app/dialogs/about.h"
#include "app/dialogs/dialog_window.h"
#include "app/dialogs/other_dialogs.h"
#include "app/dialogs/settings_dialog.h"
#include "app/dialogs/song_dialogs.h"
#include "app/screen_frame.h"

bool dialog_body(App& app, DialogColumn& column, Dialog& dialog) {
    switch (dialog.kind) {
        case DialogKind::OpenSong:
        case DialogKind::SaveSongAs:
        case DialogKind::DeleteSong:
        case DialogKind::UnsavedChanges:
            // Only the song families can ask for activation; every other body returns false.
            return song_dialog_body(app, column, dialog);
        case DialogKind::Welcome:
            welcome_body(column);
            break;
        case DialogKind::RenameSection:
            rename_body(app, column, dialog);
            break;
        case DialogKind::Settings:
            settings_body(app, column, dialog);
            break;
        case DialogKind::Help:
            help_body(column);
            break;
        case DialogKind::About:
            about_body(column);
            break;
        case DialogKind::NoAudio:
            no_audio_body(column, dialog);
            break;
        case DialogKind::StepPictures:
            step_pictures_body(column);
            break;
        case DialogKind::Message:
            message_body(column, dialog);
            break;
    }
    return false;
}

void apply_dialog_result(App& app, Dialog dialog, std::uint8_t button) {
    switch (dialog.kind) {
        case DialogKind::OpenSong:
        case DialogKind::SaveSongAs:
        case DialogKind::DeleteSong:
        case DialogKind::UnsavedChanges:
            apply_song_dialog_result(app, std::move(dialog), button);
            break;
        case DialogKind::Welcome:
            if (button == 0) {
                // The empty song with its second section selected; playback, the undo
                // history and the status message stay.
                app.song = new_song();
                app.dirty = false;
                app.builtin = false;
                app.unnamed = true;
                app.selected = 1;
            }
            break;
        case DialogKind::RenameSection:
            if (button == 1) apply_rename(app, dialog.section, dialog.text);
            break;
        case DialogKind::Help:
            if (button == 0) app.ask_to_save_then(FollowUp::DemoSong);
            break;
        case DialogKind::NoAudio:
            if (button == 0) {
                // Settings opens through the normal action path, while Try again asks the App to
                // reopen the audio. Close and Escape only close the dialog.
                app.dispatch(Action::of(ActionKind::ShowSettings));
            } else if (button == 2) {
                app.retry_audio();
            }
            break;
        case DialogKind::Settings:
        case DialogKind::About:
        case DialogKind::StepPictures:
        case DialogKind::Message:
            break;  // closing is all they do
    }
}

void draw_dialog_stack(App& app, ScreenFrame& f) {
    if (app.dialogs.empty()) return;
    // Bodies may push dialogs while the stack is drawn (Settings reopening the output can
    // push No audio output): the stack drawn is a list of its own, and what lands in
    // App.dialogs meanwhile is held aside.
    std::vector<Dialog> stack = std::move(app.dialogs);
    // A moved-from vector is left in a valid but unspecified state, so it is cleared to collect
    // only what bodies push during drawing.
    app.dialogs.clear();
    DialogOutcome top;
    const bool menu_open = app.menu.kind.has_value();
    for (std::size_t i = 0; i < stack.size(); ++i) {
        // The overlay is painted before each window, so each dialog lies under one more dimming
        // layer for every dialog above it.
        fill_rect(f.painter, Rect{0.0f, 0.0f, app.layout.width, app.layout.height}, 0.0f,
                  DIALOG_OVERLAY);
        // While a menu is open, no dialog takes input.
        const bool is_top = i + 1 == stack.size() && !menu_open;
        const DialogOutcome outcome = dialog_window(app, f, stack[i], is_top);
        if (i + 1 == stack.size()) top = outcome;
    }
    std::vector<Dialog> held = std::move(app.dialogs);
    app.dialogs = std::move(stack);

    // The dialog is popped before its result is applied, so pushes made by apply_dialog_result
    // land above what remains. Held dialogs are appended after those pushes.
    if (top.pressed && held.empty()) {
        Dialog closed = std::move(app.dialogs.back());
        app.dialogs.pop_back();
        // Any text editing state belongs to the closing dialog, so it is reset before the result
        // runs.
        app.text_edit = TextEditState{};
        apply_dialog_result(app, std::move(closed), top.button);
    }
    for (Dialog& d : held) app.dialogs.push_back(std::move(d));

    // A text field keeps the keyboard only while it is drawn.
    const auto id = static_cast<std::uint32_t>(app.text_edit.focused);
    // text_input_ids lists the fields drawn this frame. A focused id that is not among them loses
    // the keyboard.
    if (app.text_edit.focused != 0 &&
        std::find(app.text_input_ids.begin(), app.text_input_ids.end(), id) ==
            app.text_input_ids.end()) {
        app.text_edit = TextEditState{};
    }
}
