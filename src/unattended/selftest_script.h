// The self-test's script as data: named steps in run order (selftest_script.cpp).
// Threads: user-interface thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

struct App;
struct SelfTest;

struct ScriptStep {
    std::string_view name;
    // Checks what the previous step's input did, then queues this step's input.
    void (*run)(SelfTest& test, App& app);
    std::uint32_t wait_frames;  // frames to skip, once the input is in, before the next step
    double pause_seconds;       // when above 0: the next step waits this long on the App clock
};

// Every step, in the order in which they run.
extern const std::array<ScriptStep, 48> SELFTEST_SCRIPT;

// The position of a named step in the script; none for an unknown name.
std::optional<std::size_t> find_script_step(std::string_view name);
