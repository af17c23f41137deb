#pragma once

#include <ctime>

// The processor time a benchmark reads beside the wall clock: it holds still while other
// programs share the machine. In seconds.
namespace halvenmark::bench {

inline double cpu_seconds_of(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Of the calling thread alone.
inline double thread_cpu_seconds() { return cpu_seconds_of(CLOCK_THREAD_CPUTIME_ID); }
// Of every thread of the process.
inline double process_cpu_seconds() { return cpu_seconds_of(CLOCK_PROCESS_CPUTIME_ID); }

}  // namespace halvenmark::bench
