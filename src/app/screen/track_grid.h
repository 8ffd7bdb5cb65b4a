// The track grid: the header row and ten track rows with their controls and step cells,
// the playhead, step presses and paint strokes.
// Threads: user-interface thread only.
#pragma once

struct App;
struct ScreenFrame;

void draw_track_grid(App& app, ScreenFrame& f);
