// The footer: the status message, hint or default text, the samples text and the audio
// status.
// Threads: user-interface thread only.
#pragma once

struct App;
struct ScreenFrame;

void draw_footer(App& app, ScreenFrame& f);
