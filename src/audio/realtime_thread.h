// Real-time scheduling for the thread that feeds the audio device. A callback that waits
// behind the busy threads of a loaded machine is heard as a gap; a thread under the
// kernel's real-time policy runs before all of them as soon as it wakes.
//
// Threads: `make_this_thread_realtime` runs on the thread it changes (the audio thread, at
// its first callback); it makes system calls only: no lock, no allocation.
#pragma once

// The first-in-first-out real-time priority asked for: above the sound server's own
// threads (PulseAudio takes 5) and within the 20 that rtkit grants a desktop.
inline constexpr int AUDIO_THREAD_PRIORITY = 10;

// Moves the calling thread to the first-in-first-out real-time policy at
// AUDIO_THREAD_PRIORITY, or at the RLIMIT_RTPRIO limit when that is lower, where the
// system allows it (the CAP_SYS_NICE capability or a real-time priority limit). A thread
// that is real-time already keeps its policy. Children made by fork do not inherit it.
// Returns whether the thread is real-time afterwards; elsewhere it changes nothing.
bool make_this_thread_realtime() noexcept;  // audio thread

// Whether the calling thread runs under a real-time policy (first-in-first-out or round
// robin).
bool this_thread_is_realtime() noexcept;
