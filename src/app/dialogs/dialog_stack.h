// The dialog stack: every open dialog over a dim overlay, the top one taking the input.
// Threads: user-interface thread only.
#pragma once

struct App;
struct ScreenFrame;

void draw_dialog_stack(App& app, ScreenFrame& f);
