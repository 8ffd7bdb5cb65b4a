// The section band: the section panel over the controls column (type, bars, the section
// buttons, the summary line) and the section strip of tiles over the step columns.
// Threads: user-interface thread only.
#pragma once

struct App;
struct ScreenFrame;

void draw_section_panel(App& app, ScreenFrame& f);
void draw_section_strip(App& app, ScreenFrame& f);
