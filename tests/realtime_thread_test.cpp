// Real-time scheduling of the calling thread, on threads of this test. Where the system
// allows no real-time policy (no CAP_SYS_NICE, no real-time priority limit) the call must
// say so and change nothing.
#include "audio/realtime_thread.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

namespace {

constexpr int RESET_ON_FORK = 0x40000000;

struct Scheduling {
    int policy = -1;  // without the reset-on-fork bit
    bool reset_on_fork = false;
    int priority = -1;
};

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

template <class Work>
void on_new_thread(Work work) {
    std::thread thread(work);
    thread.join();
}

TEST(RealtimeThread, TheThreadBecomesFirstInFirstOutWhereAllowedAndSaysWhetherItDid) {
    const Scheduling main_before = this_thread_scheduling();
    bool made = false;
    Scheduling after;
    on_new_thread([&] {
        made = make_this_thread_realtime();
        after = this_thread_scheduling();
    });
    if (made) {
        EXPECT_EQ(after.policy, SCHED_FIFO);
        EXPECT_TRUE(after.reset_on_fork);
        EXPECT_GE(after.priority, 1);
        EXPECT_LE(after.priority, AUDIO_THREAD_PRIORITY);
    } else {
        EXPECT_EQ(after.policy, SCHED_OTHER);
    }
    // Only the calling thread changes.
    const Scheduling main_after = this_thread_scheduling();
    EXPECT_EQ(main_after.policy, main_before.policy);
    EXPECT_EQ(main_after.priority, main_before.priority);
}

TEST(RealtimeThread, AThreadThatIsRealTimeAlreadyKeepsItsPolicyAndPriority) {
    bool set = false;
    bool made = false;
    Scheduling after;
    on_new_thread([&] {
        sched_param param{};
        param.sched_priority = 2;  // as rtkit or the user's setup might have given it
        set = sched_setscheduler(0, SCHED_RR, &param) == 0;
        if (!set) return;
        made = make_this_thread_realtime();
        after = this_thread_scheduling();
    });
    if (!set) GTEST_SKIP() << "no real-time policy is allowed here";
    EXPECT_TRUE(made);
    EXPECT_EQ(after.policy, SCHED_RR);
    EXPECT_EQ(after.priority, 2);
}

}  // namespace
