#pragma once

#include <pthread.h>

namespace halvenmark {

// Wakes a thread that sleeps until its device has bytes or someone has a message for it.
//
// Three kinds of sleeper share it: one that waits on the condition (the D2XX library signals
// the same condition when a byte arrives, which is why the record below has the layout that
// library expects on Linux: condition, mutex, int), one that waits on a file descriptor
// (the kernel serial port, polled together with `event_fd`), and one on a simulated clock.
// A signal given while nobody sleeps is kept until the next `clear`, so a wake-up can never
// be lost between "is there anything to do?" and "sleep".
class wake_signal {
public:
    wake_signal();
    ~wake_signal();
    wake_signal(const wake_signal&) = delete;
    wake_signal& operator=(const wake_signal&) = delete;

    // From any thread.
    void signal();
    // Whether a signal is pending.
    bool signalled();
    // Forgets a pending signal; the sleeper calls it once it is awake.
    void clear();

    // Sleeps on the condition until a signal, `ready()` (asked under the mutex, before each
    // sleep and after each wake-up) or `seconds` pass. True when something other than the
    // time ran out.
    template <class Ready>
    bool wait_for(double seconds, Ready ready);

    // Readable while a signal is pending.
    int event_fd() const { return event_fd_; }
    // For the D2XX library's event notification.
    void* d2xx_event_record() { return &record_; }

private:
    struct d2xx_record {
        pthread_cond_t condition;
        pthread_mutex_t mutex;
        int value;
    };
    struct timespec deadline_after(double seconds) const;

    d2xx_record record_;
    bool pending_ = false;  // guarded by record_.mutex
    int event_fd_ = -1;
};

template <class Ready>
bool wake_signal::wait_for(double seconds, Ready ready) {
    const timespec deadline = deadline_after(seconds);
    pthread_mutex_lock(&record_.mutex);
    bool woken = pending_ || ready();
    while (!woken) {
        if (pthread_cond_timedwait(&record_.condition, &record_.mutex, &deadline) != 0) break;
        woken = pending_ || ready();
    }
    pthread_mutex_unlock(&record_.mutex);
    return woken;
}

}  // namespace halvenmark
