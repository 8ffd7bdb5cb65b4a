// Real-time scheduling of the calling thread, on threads of this test. Where the system
// allows no real-time policy (no CAP_SYS_NICE, no real-time priority limit) the call must
// say so and change nothing. Windows has no such policy: there the call changes nothing
// at all, and the process's priority class and the thread's priority stand in for the
// policy and the priority.
#include "audio/realtime_thread.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

#include <thread>

namespace {

struct Scheduling {
    int policy = -1;  // without the reset-on-fork bit
    bool reset_on_fork = false;
    int priority = -1;
};

#ifdef _WIN32
Scheduling this_thread_scheduling() {
    Scheduling s;
    s.policy = static_cast<int>(GetPriorityClass(GetCurrentProcess()));
    s.priority = GetThreadPriority(GetCurrentThread());
    return s;
}

// A thread made real-time by hand, as the user's own setup might have done it.
bool make_realtime_by_hand() {
    return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL) != 0;
}
#else
constexpr int RESET_ON_FORK = 0x40000000;

Scheduling this_thread_scheduling() {
    Scheduling s;
    const int policy = sched_getscheduler(0);
    s.policy = policy & ~RESET_ON_FORK;
    s.reset_on_fork = (policy & RESET_ON_FORK) != 0;
    sched_param param{};
    sched_getparam(0, &param);
    s.priority = param.sched_priority;
    return s;
}

// A thread made real-time by hand, as rtkit or the user's setup might have done it.
bool make_realtime_by_hand() {
    sched_param param{};
    param.sched_priority = 2;
    return sched_setscheduler(0, SCHED_RR, &param) == 0;
}
#endif

template <class Work>
void on_new_thread(Work work) {
    std::thread thread(work);
    thread.join();
}

TEST(RealtimeThread, TheThreadBecomesFirstInFirstOutWhereAllowedAndSaysWhetherItDid) {
    const Scheduling main_before = this_thread_scheduling();
    bool made = false;
    Scheduling before, after;
    on_new_thread([&] {
        before = this_thread_scheduling();
        made = make_this_thread_realtime();
        after = this_thread_scheduling();
    });
#ifdef _WIN32
    EXPECT_FALSE(made);
    EXPECT_EQ(after.policy, before.policy);
    EXPECT_EQ(after.priority, before.priority);
#else
    if (made) {
        EXPECT_EQ(after.policy, SCHED_FIFO);
        EXPECT_TRUE(after.reset_on_fork);
        EXPECT_GE(after.priority, 1);
        EXPECT_LE(after.priority, AUDIO_THREAD_PRIORITY);
    } else {
        EXPECT_EQ(after.policy, SCHED_OTHER);
    }
#endif
    // Only the calling thread changes.
    const Scheduling main_after = this_thread_scheduling();
    EXPECT_EQ(main_after.policy, main_before.policy);
    EXPECT_EQ(main_after.priority, main_before.priority);
}

TEST(RealtimeThread, AThreadThatIsRealTimeAlreadyKeepsItsPolicyAndPriority) {
    bool set = false;
    bool made = false;
    Scheduling before, after;
    on_new_thread([&] {
        set = make_realtime_by_hand();
        if (!set) return;
        before = this_thread_scheduling();
        made = make_this_thread_realtime();
        after = this_thread_scheduling();
    });
    if (!set) GTEST_SKIP() << "no real-time policy is allowed here";
#ifdef _WIN32
    EXPECT_FALSE(made);
    EXPECT_EQ(after.priority, THREAD_PRIORITY_TIME_CRITICAL);
#else
    EXPECT_TRUE(made);
    EXPECT_EQ(after.policy, SCHED_RR);
    EXPECT_EQ(after.priority, 2);
#endif
    EXPECT_EQ(after.policy, before.policy);
}

}  // namespace
