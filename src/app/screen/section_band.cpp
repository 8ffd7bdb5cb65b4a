#include "app/screen/section_band.h"

#include "app/app.h"
#include "app/screen/screen.h"

void draw_section_panel(App& app, ScreenFrame& f) {
    // Not drawn yet.
    (void)app;
    (void)f;
}

void draw_section_strip(App& app, ScreenFrame& f) {
    // Not drawn yet.
    (void)app;
    (void)f;
}
