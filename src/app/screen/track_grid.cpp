#include "app/screen/track_grid.h"

#include "app/app.h"
#include "app/screen/screen.h"

void draw_track_grid(App& app, ScreenFrame& f) {
    // Not drawn yet.
    (void)app;
    (void)f;
}
