/*
 * Tests that a broker name lookup can be abandoned. A fake resolver blocks until released, and
 * check_broker_certificate and look_up_host must still return on a stop or a timeout without
 * waiting for it. silent_name_server keeps its flags, mutex and condition variable behind a
 * shared_ptr that the resolver lambda also holds. A lookup still blocked on another thread
 * therefore keeps live state after the caller has returned. Its destructor releases any blocked
 * lookup and waits up to 20 s for it to finish.
 */
#include "host_lookup.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "tls_check.h"

namespace halvenmark {
namespace {

using namespace std::chrono_literals;

// A name server that does not answer: its lookups wait until the test lets them go.
class silent_name_server {
public:
    address_resolver resolver() {
        // The lambda signals that it was asked, then blocks until released or until 20 s pass. It
        // then answers EAI_AGAIN, a temporary failure, so a caller that did wait would get no
        // address.
        return [state = state_](const std::string&, const std::string&, addrinfo**) {
            std::unique_lock lock(state->mutex);
            state->asked = true;
            state->changed.notify_all();
            state->changed.wait_for(lock, 20s, [&] { return state->released; });
            state->answered = true;
            state->changed.notify_all();
            return EAI_AGAIN;
        };
    }
    void wait_until_asked() {
        wait_for([this] { return state_->asked; });
    }
    // Whether a lookup has come back (the caller may have left long before).
    bool answered() {
        std::lock_guard lock(state_->mutex);
        return state_->answered;
    }
    ~silent_name_server() {
        {
            std::lock_guard lock(state_->mutex);
            state_->released = true;
            state_->changed.notify_all();
        }
        // Waits only if a lookup began; otherwise answered is never set and the destructor would
        // sit out the full 20 s.
        wait_for([this] { return !state_->asked || state_->answered; });
    }

private:
    struct shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool asked = false;
        bool released = false;
        bool answered = false;
    };
    void wait_for(const std::function<bool()>& condition) {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait_for(lock, 20s, condition);
    }
    std::shared_ptr<shared> state_ = std::make_shared<shared>();
};

const broker_address tls_broker = parse_broker_address("mqtts://broker.example");

TEST(broker_name_lookup, a_stop_ends_the_certificate_check_while_the_name_server_does_not_answer) {
    silent_name_server dns;
    interruption stop;
    // Interrupts only once the resolver is blocked, so the stop lands in the middle of the lookup.
    std::thread stopper([&] {
        dns.wait_until_asked();
        stop.interrupt();
    });
    const tls_check check = check_broker_certificate(tls_broker, "", 10s, stop, dns.resolver());
    stopper.join();
    // answered is still false because dns has not released the resolver yet; the check returned
    // while the lookup was still blocked.
    EXPECT_FALSE(dns.answered());  // it did not wait for the lookup
    EXPECT_EQ(check.result, tls_check::verdict::unreachable);
    EXPECT_EQ(check.reason, "cannot find broker.example: the lookup was given up");
}

TEST(broker_name_lookup, a_name_server_that_does_not_answer_is_given_up_after_the_timeout) {
    silent_name_server dns;
    interruption stop;
    // A 1 s timeout against a resolver that blocks for up to 20 s, with no stop.
    const tls_check check = check_broker_certificate(tls_broker, "", 1s, stop, dns.resolver());
    EXPECT_FALSE(dns.answered());
    EXPECT_EQ(check.reason, "cannot find broker.example: no answer within 1 s");
}

TEST(broker_name_lookup, finds_an_address_and_tells_a_name_that_is_not_there) {
    interruption stop;
    // A numeric address goes through the system resolver and needs no name server.
    const host_addresses local = look_up_host("127.0.0.1", 8883, 10s, stop, resolve_with_system);
    ASSERT_NE(local.list, nullptr) << local.error;
    EXPECT_EQ(local.list->ai_family, AF_INET);
    const host_addresses none = look_up_host(
        "x", 8883, 10s, stop, [](const std::string&, const std::string&, addrinfo**) { return EAI_NONAME; });
    EXPECT_EQ(none.list, nullptr);
    EXPECT_EQ(none.error, std::string("cannot find x: ") + ::gai_strerror(EAI_NONAME));
}

}  // namespace
}  // namespace halvenmark
