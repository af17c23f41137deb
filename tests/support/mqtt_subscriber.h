/*
 * Pairs one MQTT client with a list of what it has received: the client library appends each
 * delivery on its own thread, and test code reads copies of the list or blocks until a predicate
 * over it holds. One mutex guards the list, and a condition variable is signalled after every
 * append. wait_for_on and wait_for_last_on are both built on wait_for. The constructor returns
 * only after connecting and subscribing, and the destructor disconnects.
 */
#pragma once

#include <mqtt/async_client.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace halvenmark::testing {

// One delivery as the client library handed it over; retained is the flag the broker set on that
// delivery.
struct received_message {
    std::string topic;
    std::string payload;
    bool retained = false;
};

// The test's own client of the broker: subscribes to a topic filter at QoS 1 and keeps what
// arrives. A persistent one keeps its session at the broker, so what is published while it
// is away (the broker restarting) reaches it when it is back; it reconnects by itself.
class mqtt_subscriber final : public mqtt::callback {
public:
    struct options {
        // Turns off clean session, so the broker keeps this client ID's subscription and queues
        // QoS 1 messages for it while it is away.
        bool persistent = false;
        std::string ca_file;
        std::string user_name;
        std::string password;
    };

    // The client ID joins the process ID and a per-process counter, e.g. test-subscriber-4242-3
    // for the third instance, so no two subscribers share a broker session. The cast selects the
    // constructor overload that takes a persistence pointer.
    mqtt_subscriber(const std::string& server_uri, std::string filter, options settings)
        : client_(server_uri,
                  "test-subscriber-" + std::to_string(::getpid()) + "-" + std::to_string(++count()),
                  static_cast<mqtt::iclient_persistence*>(nullptr)),
          filter_(std::move(filter)) {
        auto connect =
            mqtt::connect_options_builder()
                .clean_session(!settings.persistent)
                .automatic_reconnect(std::chrono::milliseconds(100), std::chrono::milliseconds(500));
        if (!settings.user_name.empty()) connect.user_name(settings.user_name).password(settings.password);
        if (!settings.ca_file.empty())
            connect.ssl(mqtt::ssl_options_builder().trust_store(settings.ca_file).verify(true).finalize());
        // Set before connecting, so messages a kept session delivers right on connect are not
        // missed.
        client_.set_callback(*this);
        client_.connect(connect.finalize())->wait_for(std::chrono::seconds(10));
        client_.subscribe(filter_, 1)->wait_for(std::chrono::seconds(10));
    }
    mqtt_subscriber(const std::string& server_uri, std::string filter)
        : mqtt_subscriber(server_uri, std::move(filter), options{}) {}
    ~mqtt_subscriber() override {
        // Errors from disconnecting are swallowed because a destructor must not throw, and the
        // broker may already be gone when a test ends.
        try {
            client_.disconnect()->wait_for(std::chrono::seconds(2));
        } catch (const mqtt::exception&) {
        }
    }

    // Returns a copy taken under the lock, so the caller can iterate while the client thread keeps
    // appending.
    std::vector<received_message> messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    // Matches by exact string equality, not by MQTT wildcard rules, and keeps arrival order.
    std::vector<received_message> on(const std::string& topic) {
        std::vector<received_message> out;
        for (auto& m : messages())
            if (m.topic == topic) out.push_back(m);
        return out;
    }
    // Waits until `ready` holds for what arrived, or `seconds` pass.
    bool wait_for(const std::function<bool(const std::vector<received_message>&)>& ready, double seconds) {
        // The predicate runs with mutex_ held and reads messages_ directly, so it must not call
        // messages() or on(), which lock the same non-recursive mutex. It is checked before any
        // wait and after each wakeup, and false is returned on timeout.
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [&] { return ready(messages_); });
    }
    bool wait_for_on(const std::string& topic, size_t count, double seconds) {
        return wait_for(
            [&](const std::vector<received_message>& all) {
                // Counts every message on the topic since construction, not since this call: with
                // one already received, a count of 2 needs just one more.
                size_t n = 0;
                for (const auto& m : all) n += m.topic == topic;
                return n >= count;
            },
            seconds);
    }

    // Waits until the last message on `topic` carries `payload`.
    bool wait_for_last_on(const std::string& topic, const std::string& payload, double seconds) {
        return wait_for(
            [&](const std::vector<received_message>& all) {
                // Searches from the newest message backwards, so only the latest on the topic
                // counts: after payloads a then b, b matches and a does not.
                const auto last = std::find_if(all.rbegin(), all.rend(),
                                               [&](const received_message& m) { return m.topic == topic; });
                return last != all.rend() && last->payload == payload;
            },
            seconds);
    }

    void message_arrived(mqtt::const_message_ptr message) override {
        {
            std::lock_guard lock(mutex_);
            messages_.push_back({message->get_topic(), message->to_string(), message->is_retained()});
        }
        // Notifying after the lock is released lets a woken waiter take the mutex at once.
        arrived_.notify_all();
    }

private:
    // A function-local static, so one counter is shared by every instance.
    static int& count() {
        static int n = 0;
        return n;
    }

    mqtt::async_client client_;
    std::string filter_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<received_message> messages_;
};

}  // namespace halvenmark::testing
