#include "app/screen/footer.h"

#include "app/app.h"
#include "app/screen/screen.h"

void draw_footer(App& app, ScreenFrame& f) {
    // Not drawn yet.
    (void)app;
    (void)f;
}
