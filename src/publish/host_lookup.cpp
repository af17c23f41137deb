/*
 * Runs a getaddrinfo-style lookup on a detached thread and waits for it with a deadline and an
 * interruption check. The lookup record is shared through a shared_ptr between the waiter and the
 * thread. The thread fills it in under its mutex and notifies, while the waiter wakes every 100 ms
 * to check. On success the returned list shares ownership of that record, so freeaddrinfo runs
 * only when the last holder lets go.
 */
#include "host_lookup.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace halvenmark {

namespace {

// interruption does not notify the condition variable, so this step bounds how late a stop or the
// deadline is noticed.
constexpr auto wait_step = std::chrono::milliseconds(100);

// Shared by the one who waits and the lookup's thread: whoever lets go last frees it.
struct lookup {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    int code = 0;
    addrinfo* found = nullptr;

    lookup() = default;
    lookup(const lookup&) = delete;
    lookup& operator=(const lookup&) = delete;
    ~lookup() {
        if (found != nullptr) ::freeaddrinfo(found);
    }
};

}  // namespace

int resolve_with_system(const std::string& host, const std::string& service, addrinfo** found) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    return ::getaddrinfo(host.c_str(), service.c_str(), &hints, found);
}

host_addresses look_up_host(const std::string& host, uint16_t port, std::chrono::seconds timeout,
                            const interruption& stop, const address_resolver& resolve) {
    const auto pending = std::make_shared<lookup>();
    // Everything is captured by value, since the thread may outlive this call and the caller's
    // arguments.
    std::thread([pending, resolve, host, service = std::to_string(port)] {
        addrinfo* found = nullptr;
        const int code = resolve(host, service, &found);
        // The lock is taken only after resolve returns, so the waiter never blocks on the mutex
        // while the lookup runs.
        std::lock_guard lock(pending->mutex);
        pending->code = code;
        pending->found = found;
        pending->done = true;
        pending->answered.notify_all();
    }).detach();

    const std::string cannot_find = "cannot find " + host + ": ";
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(pending->mutex);
    while (!pending->done) {
        if (stop.interrupted()) return {nullptr, cannot_find + "the lookup was given up"};
        if (std::chrono::steady_clock::now() > deadline)
            return {nullptr, cannot_find + "no answer within " + std::to_string(timeout.count()) + " s"};
        // A wakeup may be spurious or only the step's timeout, so the loop checks `done` again.
        pending->answered.wait_for(lock, wait_step);
    }
    if (pending->code != 0) return {nullptr, cannot_find + ::gai_strerror(pending->code)};
    // Aliasing constructor: it points at the address list but owns `pending`, whose destructor
    // frees the list.
    return {std::shared_ptr<const addrinfo>(pending, pending->found), {}};
}

}  // namespace halvenmark
