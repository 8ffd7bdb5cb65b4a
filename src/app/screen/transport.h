// The transport band: play and stop, play mode, count-in, tempo (keys, the typed field, tap
// tempo), swing and master sliders, the count-in header and the level meter.
// Threads: user-interface thread only.
#pragma once

struct App;
struct ScreenFrame;

void draw_transport(App& app, ScreenFrame& f);
