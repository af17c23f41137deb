#include "broker_address.h"

#include <gtest/gtest.h>

namespace halvenmark {
namespace {

TEST(broker_address, plain_and_tls_addresses_with_and_without_a_port) {
    struct row {
        const char* url;
        bool tls;
        const char* host;
        uint16_t port;
        const char* server_uri;
    };
    const row rows[] = {
        {"mqtt://broker.example", false, "broker.example", 1883, "tcp://broker.example:1883"},
        {"mqtt://10.0.0.5:1884", false, "10.0.0.5", 1884, "tcp://10.0.0.5:1884"},
        {"mqtts://broker.example", true, "broker.example", 8883, "ssl://broker.example:8883"},
        {"mqtts://broker.example:443/", true, "broker.example", 443, "ssl://broker.example:443"},
        {"mqtt://[::1]:1883", false, "::1", 1883, "tcp://[::1]:1883"},
        {"mqtts://[fd00::7]", true, "fd00::7", 8883, "ssl://[fd00::7]:8883"},
    };
    for (const row& r : rows) {
        const broker_address address = parse_broker_address(r.url);
        EXPECT_EQ(address.tls, r.tls) << r.url;
        EXPECT_EQ(address.host, r.host) << r.url;
        EXPECT_EQ(address.port, r.port) << r.url;
        EXPECT_EQ(address.server_uri(), r.server_uri) << r.url;
    }
}

TEST(broker_address, refuses_what_is_no_broker_address_and_credentials_in_it) {
    struct row {
        const char* url;
        const char* says;
    };
    const row rows[] = {
        {"tcp://broker:1883", "mqtt://host:port"},
        {"broker:1883", "mqtt://host:port"},
        {"mqtt://", "no host"},
        {"mqtt://:1883", "no host"},
        {"mqtt://broker:0", "port"},
        {"mqtt://broker:65536", "port"},
        {"mqtt://broker:18x3", "port"},
        {"mqtt://broker/sensors", "path"},
        {"mqtt://[::1", "unclosed"},
        {"mqtt://user:secret@broker:1883", "--mqtt-credentials"},
        {"user:secret@127.0.0.1", "--mqtt-credentials"},
        {"tcp://user:secret@broker", "--mqtt-credentials"},
        {"mqtt://broker/x@secret", "--mqtt-credentials"},
        {"mqtt://[::1@secret", "--mqtt-credentials"},
    };
    for (const row& r : rows) {
        try {
            parse_broker_address(r.url);
            ADD_FAILURE() << r.url << " was taken";
        } catch (const broker_address_error& error) {
            EXPECT_NE(std::string(error.what()).find(r.says), std::string::npos) << error.what();
            // A password given in the address is not repeated in the complaint.
            EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace halvenmark
