/*
 * Implements the wake signal over a pthread condition and mutex laid out for the D2XX library,
 * plus a nonblocking eventfd. Under that one mutex, pending_, the readability of the descriptor
 * and the broadcast on the condition are kept in step.
 */
#include "wake_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <stdexcept>

namespace halvenmark {

wake_signal::wake_signal() {
    // The D2XX library times its own waits on the realtime clock, so the condition does too.
    pthread_cond_init(&record_.condition, nullptr);
    pthread_mutex_init(&record_.mutex, nullptr);
    record_.value = 0;
    // Nonblocking, so a read on the descriptor never stalls while the mutex is held.
    event_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (event_fd_ < 0) throw std::runtime_error("cannot create the wake-up descriptor");
}

wake_signal::~wake_signal() {
    close(event_fd_);
    pthread_mutex_destroy(&record_.mutex);
    pthread_cond_destroy(&record_.condition);
}

void wake_signal::signal() {
    pthread_mutex_lock(&record_.mutex);
    // Writing only on the first signal keeps the counter at 1, so the single read in clear drains
    // it.
    if (!pending_) {
        // Under the mutex, so the descriptor is readable exactly while a signal is pending.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(event_fd_, &one, sizeof one);
    }
    pending_ = true;
    pthread_cond_broadcast(&record_.condition);
    pthread_mutex_unlock(&record_.mutex);
}

bool wake_signal::signalled() {
    pthread_mutex_lock(&record_.mutex);
    const bool pending = pending_;
    pthread_mutex_unlock(&record_.mutex);
    return pending;
}

void wake_signal::clear() {
    pthread_mutex_lock(&record_.mutex);
    // Reading only while a signal is pending means the descriptor is never read when it is empty.
    if (pending_) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = read(event_fd_, &count, sizeof count);
    }
    pending_ = false;
    pthread_mutex_unlock(&record_.mutex);
}

timespec wake_signal::deadline_after(double seconds) const {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const double whole = std::floor(seconds);
    timespec deadline{};
    deadline.tv_sec = now.tv_sec + static_cast<time_t>(whole);
    deadline.tv_nsec = now.tv_nsec + static_cast<long>((seconds - whole) * 1e9);
    // With 0.25 s and tv_nsec at 900000000, the sum is 1150000000, which carries into one more
    // second and leaves 150000000.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}

}  // namespace halvenmark
