#include "app/screen/transport.h"

#include "app/app.h"
#include "app/screen/screen.h"

void draw_transport(App& app, ScreenFrame& f) {
    // Not drawn yet.
    (void)app;
    (void)f;
}
