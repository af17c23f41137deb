#include "receive_notifier.h"

#include <pthread.h>

#include <chrono>

namespace halvenmark::sim {

namespace {

// The layout the host hands over on Linux.
struct event_record {
    pthread_cond_t condition;
    pthread_mutex_t mutex;
    int value;
};

// Looks ahead at most this far, so a device that starts talking later is still noticed.
constexpr double look_ahead = 1.0;

}  // namespace

receive_notifier::receive_notifier(sim_handle& handle, clock& time, void* record)
    : handle_(handle), time_(time), record_(record), thread_([this] { run(); }) {}

receive_notifier::~receive_notifier() {
    {
        std::lock_guard hold(mutex_);
        stopping_ = true;
    }
    stop_requested_.notify_all();
    thread_.join();
}

void receive_notifier::run() {
    // Named apart, so a measurement of the program can leave out what stands for the chip.
    pthread_setname_np(pthread_self(), "sim-d2xx");
    std::unique_lock hold(mutex_);
    while (!stopping_) {
        const double now = time_.steady();
        double next = now + look_ahead;
        try {
            next = handle_.next_delivery(now + look_ahead);
        } catch (const d2xx_error&) {
            // Unplugged: the host finds out at its next call; keep looking in case it replugs.
        }
        const auto delay = std::chrono::duration<double>(std::max(0.0, next - now));
        if (stop_requested_.wait_for(hold, delay, [this] { return stopping_; })) break;
        try {
            if (handle_.queue_status() > 0) signal_host();
        } catch (const d2xx_error&) {
        }
    }
}

void receive_notifier::signal_host() {
    auto* record = static_cast<event_record*>(record_);
    pthread_mutex_lock(&record->mutex);
    pthread_cond_signal(&record->condition);
    pthread_mutex_unlock(&record->mutex);
}

}  // namespace halvenmark::sim
