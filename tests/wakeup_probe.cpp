// Tells the machine's holds from the program's own for the dropout test. A process of its
// own, whose real-time threads run above the audio thread's priority, one pinned on each
// processor the run may use (its affinity mask): nothing the program under test does, not
// a callback that computes for long nor a stop of the whole process, can hold them back. What
// does hold them back holds every real-time thread of the program and of the sound server on
// that processor too: the machine itself (a virtual machine whose processors the host takes
// away) or a thread of a still higher priority.
//
//   wakeup_probe watch LOG
//       until SIGTERM or SIGINT, each thread waits for a 1 ms timer over and over and notes
//       each wake-up 2 ms late or more (two such waits with no more than two ticks between
//       them as one). Then writes LOG: "probe: real-time (fifo P) on N processors" or
//       "probe: not real-time", the longest delay, and each hold as "hold: FROM TO CPU"
//       (seconds on the monotonic clock, as the recorder's stamps, and the processor).
//   wakeup_probe hold MS
//       holds every processor of the affinity mask for MS ms with a first-in-first-out
//       thread at the highest priority, above the probe: a machine hold made to order.
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/realtime_thread.h"
#include "dropout_judge.h"

namespace {

using dropouts::Span;

// Above the program's audio thread, so that it cannot hold the probe back, and no higher:
// a real-time thread of the machine between the two would hold the audio thread back
// unseen.
constexpr int PROBE_PRIORITY = AUDIO_THREAD_PRIORITY + 1;
constexpr long long HOLD_US = 2000;

double seconds_of(const timespec& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void add_ns(timespec& t, long long ns) {
    t.tv_nsec += ns % 1'000'000'000;
    t.tv_sec += ns / 1'000'000'000;
    if (t.tv_nsec >= 1'000'000'000) {
        t.tv_nsec -= 1'000'000'000;
        t.tv_sec += 1;
    }
}

// The processors of this process's affinity mask, in order.
std::vector<int> allowed_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE && static_cast<int>(cpus.size()) < CPU_COUNT(&set); ++cpu) {
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    }
    return cpus;
}

bool pin_and_make_fifo(int cpu, int priority) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) return false;
    sched_param param{};
    param.sched_priority = priority;
    return sched_setscheduler(0, SCHED_FIFO, &param) == 0;
}

class Probe {
  public:
    struct Hold {
        Span span;
        int cpu = 0;
    };

    explicit Probe(const std::vector<int>& cpus) : cpus_(cpus), holds_(cpus.size()) {
        for (std::vector<Span>& h : holds_) h.reserve(4096);
        for (std::size_t k = 0; k < cpus.size(); ++k)
            threads_.emplace_back([this, k, cpu = cpus[k]] { run(k, cpu); });
    }
    void stop() {
        running_ = false;
        for (std::thread& t : threads_) t.join();
    }
    bool realtime() const { return realtime_; }
    double worst_ms() const { return static_cast<double>(worst_us_.load()) / 1000.0; }
    // Every wait of HOLD_US or more, in time order; after stop().
    std::vector<Hold> holds() const {
        std::vector<Hold> all;
        for (std::size_t k = 0; k < holds_.size(); ++k) {
            for (const Span& h : holds_[k]) all.push_back({h, cpus_[k]});
        }
        std::sort(all.begin(), all.end(),
                  [](const Hold& a, const Hold& b) { return a.span.from < b.span.from; });
        return all;
    }

  private:
    void run(std::size_t k, int cpu) {
        if (!pin_and_make_fifo(cpu, PROBE_PRIORITY)) {
            realtime_ = false;
            return;
        }
        std::vector<Span>& holds = holds_[k];
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        while (running_) {
            add_ns(next, 1'000'000);
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const long long late_us =
                (now.tv_sec - next.tv_sec) * 1'000'000LL + (now.tv_nsec - next.tv_nsec) / 1000;
            long long worst = worst_us_.load();
            while (late_us > worst && !worst_us_.compare_exchange_weak(worst, late_us)) {
            }
            if (late_us >= HOLD_US) {
                const Span hold{seconds_of(next), seconds_of(now)};
                // Held again within two ticks of the last hold: the thread ran too little in
                // between to count, so the two are one hold.
                if (!holds.empty() && hold.from - holds.back().to <= 0.002) {
                    holds.back().to = hold.to;
                } else if (holds.size() < holds.capacity()) {
                    holds.push_back(hold);
                }
            }
            if (late_us > 1000) next = now;  // a stall is counted once, not as a backlog
        }
    }

    std::atomic<bool> running_{true};
    std::atomic<bool> realtime_{true};
    std::atomic<long long> worst_us_{0};
    std::vector<int> cpus_;
    std::vector<std::vector<Span>> holds_;  // one for each processor's thread
    std::vector<std::thread> threads_;
};

int watch(const char* log_path) {
    // The stop signals are taken by sigwait below, not by a handler; the threads inherit the
    // mask.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    const std::vector<int> cpus = allowed_processors();
    if (cpus.empty()) {
        std::fprintf(stderr, "wakeup_probe: no processor in the affinity mask\n");
        return 2;
    }
    Probe probe(cpus);
    int signal = 0;
    sigwait(&stop_signals, &signal);
    probe.stop();
    std::FILE* log = std::fopen(log_path, "w");
    if (!log) return 2;
    if (!probe.realtime()) {
        std::fprintf(log, "probe: not real-time\n");
    } else {
        std::fprintf(log, "probe: real-time (fifo %d) on %zu processors\n", PROBE_PRIORITY,
                     cpus.size());
        std::fprintf(log, "real-time wake-up delay: at most %.1f ms\n", probe.worst_ms());
        for (const Probe::Hold& h : probe.holds()) {
            std::fprintf(log, "hold: %.6f %.6f %d\n", h.span.from, h.span.to, h.cpu);
        }
    }
    return std::fclose(log) == 0 ? 0 : 2;
}

// Every thread waits for one start time and spins until one end time, so that the
// processors are held together, as when the host takes the whole machine away.
int hold(double ms) {
    const std::vector<int> cpus = allowed_processors();
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    add_ns(start, 50'000'000);  // time for every thread to start and pin itself
    timespec end = start;
    add_ns(end, static_cast<long long>(ms * 1e6));
    std::atomic<bool> all_realtime{true};
    std::vector<std::thread> threads;
    for (const int cpu : cpus) {
        threads.emplace_back([&, cpu] {
            if (!pin_and_make_fifo(cpu, sched_get_priority_max(SCHED_FIFO))) all_realtime = false;
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &start, nullptr);
            for (timespec now{}; clock_gettime(CLOCK_MONOTONIC, &now) == 0 &&
                                 (now.tv_sec < end.tv_sec ||
                                  (now.tv_sec == end.tv_sec && now.tv_nsec < end.tv_nsec));) {
            }
        });
    }
    for (std::thread& t : threads) t.join();
    std::printf("held %zu processors for %.0f ms from %.6f%s\n", cpus.size(), ms, seconds_of(start),
                all_realtime ? "" : " (not real-time: not a hold)");
    return all_realtime ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "watch" && argc == 3) return watch(argv[2]);
    if (mode == "hold" && argc == 3) return hold(std::atof(argv[2]));
    std::fprintf(stderr,
                 "usage: wakeup_probe watch LOG\n"
                 "       wakeup_probe hold MS\n");
    return 2;
}
