#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace halvenmark {

// Where the broker is: mqtt://host[:port] (plain, port 1883 by default) or
// mqtts://host[:port] (TLS, port 8883 by default); an IPv6 address goes in brackets.
struct broker_address {
    bool tls = false;
    std::string host;
    uint16_t port = 1883;

    // As the MQTT library names it: tcp://host:port or ssl://host:port.
    std::string server_uri() const;
    // As the operator wrote it, for messages.
    std::string url() const;
    bool operator==(const broker_address&) const = default;
};

class broker_address_error : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Throws broker_address_error saying what is wrong. A user name or password in the address
// is refused: they would show in the process list and the shell's history.
broker_address parse_broker_address(std::string_view url);

}  // namespace halvenmark
