// The song dialogs. A first cut: the buttons act; the bodies, the list and the name check
// are still plain.
#include "app/dialogs/song_dialogs.h"

#include "app/app.h"
#include "app/dialogs/dialog_column.h"
#include "app/dialogs/dialog_window.h"
#include "base/utf8.h"

bool song_dialog_body(App& app, DialogColumn& column, Dialog& dialog) {
    (void)app;
    (void)column;
    (void)dialog;
    return false;
}

bool save_as_can_save(App& app, const Dialog& dialog) {
    (void)app;
    return !trim_white_space(dialog.name).empty();
}

void apply_song_dialog_result(App& app, Dialog dialog, std::uint8_t button) {
    switch (dialog.kind) {
        case DialogKind::OpenSong:
            if (button == 3 && dialog.selected < dialog.entries.size()) {
                LibraryEntry& entry = dialog.entries[dialog.selected];
                app.load_song(std::move(entry.song), !entry.path.has_value());
            }
            break;
        case DialogKind::SaveSongAs:
            if (button == 1 && app.write_song(std::string(trim_white_space(dialog.name))))
                app.follow_up(dialog.follow_up);
            break;
        case DialogKind::UnsavedChanges:
            if (button == 0) {
                app.dirty = false;
                app.follow_up(dialog.follow_up);
            } else if (button == 2) {
                app.save(dialog.follow_up);
            }
            break;
        default:
            break;
    }
}
