// The broker's answer to a connection, as the MQTT library hands it on.
#include "mqtt_connection.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "loopback_listener.h"

namespace halvenmark {
namespace {

// Stands in for a broker on 127.0.0.1: answers every CONNECT with a CONNACK of `code` (MQTT
// 3.1.1), as no broker the tests can start does for each code.
class connack_answerer {
public:
    explicit connack_answerer(uint8_t code) : code_(code), thread_([this] { serve(); }) {}
    ~connack_answerer() {
        ::shutdown(listener_.fd(), SHUT_RDWR);  // ends the accept
        thread_.join();
    }
    std::string url() const { return listener_.url(); }

private:
    void serve() {
        for (;;) {
            const int client = ::accept(listener_.fd(), nullptr, nullptr);
            if (client < 0) return;
            char packet[1024];
            if (::recv(client, packet, sizeof packet, 0) > 0) {
                const unsigned char connack[] = {0x20, 0x02, 0x00, code_};
                ::send(client, connack, sizeof connack, MSG_NOSIGNAL);
                while (::recv(client, packet, sizeof packet, 0) > 0) {
                }
            }
            ::close(client);
        }
    }

    uint8_t code_;
    testing::loopback_listener listener_;
    std::thread thread_;
};

struct connack_case {
    uint8_t code;
    broker_connection::outcome result;
};

TEST(mqtt_connection, a_refusal_of_the_credentials_is_told_from_a_broker_that_may_take_the_next_attempt) {
    using outcome = broker_connection::outcome;
    const connack_case cases[] = {
        {3, outcome::failed},   // server unavailable
        {4, outcome::refused},  // bad user name or password
        {5, outcome::refused},  // not authorised
    };
    for (const connack_case& c : cases) {
        const connack_answerer broker(c.code);
        const publish_settings settings{parse_broker_address(broker.url())};
        interruption stop;
        mqtt_connection connection(settings, "halvenmark-connack-test", {[](uint64_t) {}, [](std::string) {}},
                                   stop);
        const broker_connection::attempt attempt = connection.connect("site/S1/status");
        EXPECT_EQ(attempt.result, c.result) << int(c.code) << ": " << attempt.reason;
        if (c.result == outcome::refused) {
            EXPECT_NE(attempt.reason.find("refused the user name and password"), std::string::npos)
                << attempt.reason;
        }
    }
}

}  // namespace
}  // namespace halvenmark
