#include "app/dialogs/dialog_stack.h"

#include "app/app.h"
#include "app/screen/screen.h"

void draw_dialog_stack(App& app, ScreenFrame& f) {
    // Not drawn yet.
    (void)app;
    (void)f;
}
