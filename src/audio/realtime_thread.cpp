// Real-time scheduling of the audio thread through the kernel's scheduler calls.
//
// Threads: the audio thread, at its first callback.
#include "audio/realtime_thread.h"

#include <algorithm>

#ifdef __linux__
#include <sched.h>
#include <sys/resource.h>
#endif

#ifdef __linux__

namespace {

// Not in every libc's headers: the policy bit that keeps a child of fork from inheriting it.
constexpr int RESET_ON_FORK = 0x40000000;

// sched_setscheduler with pid 0 changes the calling thread alone on Linux (not pthread's
// call, which takes a lock).
bool set_fifo(int priority) noexcept {
    sched_param param{};
    param.sched_priority = priority;
    return sched_setscheduler(0, SCHED_FIFO | RESET_ON_FORK, &param) == 0;
}

}  // namespace

bool this_thread_is_realtime() noexcept {
    const int policy = sched_getscheduler(0) & ~RESET_ON_FORK;
    return policy == SCHED_FIFO || policy == SCHED_RR;
}

bool make_this_thread_realtime() noexcept {
    if (this_thread_is_realtime()) return true;  // rtkit or the user's setup did it already
    if (set_fifo(AUDIO_THREAD_PRIORITY)) return true;
    // Without CAP_SYS_NICE a real-time priority limit (limits.conf for the audio group)
    // still allows priorities up to it.
    rlimit limit{};
    if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == 0) return false;
    const auto ceiling = static_cast<int>(
        std::min<rlim_t>(limit.rlim_cur, static_cast<rlim_t>(AUDIO_THREAD_PRIORITY)));
    return set_fifo(ceiling);
}

#else

// SDL raises its audio thread's priority itself where no such policy exists.
bool this_thread_is_realtime() noexcept {
    return false;
}

bool make_this_thread_realtime() noexcept {
    return false;
}

#endif
