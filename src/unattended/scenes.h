// The picture scenes: each picture name with the state it shows, set up on the App after
// Shots::reset_scene has put it back into the base scene (the Demo song, nothing open).
// Threads: user-interface thread only.
#pragma once

#include <array>
#include <optional>
#include <string_view>

struct App;
struct Song;

struct Scene {
    std::string_view name;
    void (*set_up)(App& app);
    // A live scene really plays: its picture is taken this many seconds after the set-up
    // instead of after a few settling frames.
    std::optional<double> live_capture_seconds;
};

// Every scene, in the order in which the pictures are taken.
extern const std::array<Scene, 39> SCENES;

// The scene of a picture name; none for an unknown name.
const Scene* find_scene(std::string_view name);

// The 24-section song of the "sections-max" scene, grown from the demo song.
Song sections_max_song();
