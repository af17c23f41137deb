#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "clock.h"
#include "sim_handle.h"

namespace halvenmark::sim {

// Event notification for received bytes, as the chip's library gives it: whenever a new byte
// becomes readable on the handle, the host's record (a pthread condition, its mutex and an
// int) is signalled under its mutex. A thread of its own sleeps until the next delivery, so
// a silent device costs nothing. The handle must outlive the notifier.
class receive_notifier {
public:
    receive_notifier(sim_handle& handle, clock& time, void* record);
    ~receive_notifier();
    receive_notifier(const receive_notifier&) = delete;
    receive_notifier& operator=(const receive_notifier&) = delete;

private:
    void run();
    void signal_host();

    sim_handle& handle_;
    clock& time_;
    void* record_;
    std::mutex mutex_;
    std::condition_variable stop_requested_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace halvenmark::sim
