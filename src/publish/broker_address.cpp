#include "broker_address.h"

#include <charconv>

namespace halvenmark {

namespace {

std::string host_in_uri(const std::string& host) {
    // After parsing, a colon in the host can only come from an IPv6 address, so brackets keep its
    // colons apart from the port's: "::1" becomes "[::1]".
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

uint16_t read_port(std::string_view text, std::string_view url) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first non-digit, so `end` must reach the text's end: "80x" reads 80
    // but is refused, as are "", "0" and "70000".
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0 ||
        value > 65535)
        throw broker_address_error("the port in '" + std::string(url) + "' is not a number from 1 to 65535");
    return static_cast<uint16_t>(value);
}

}  // namespace

std::string broker_address::server_uri() const {
    return std::string(tls ? "ssl://" : "tcp://") + host_in_uri(host) + ":" + std::to_string(port);
}

std::string broker_address::url() const {
    return std::string(tls ? "mqtts://" : "mqtt://") + host_in_uri(host) + ":" + std::to_string(port);
}

broker_address parse_broker_address(std::string_view url) {
    // Whatever stands before an '@' may be a password: the address is never repeated then.
    if (url.find('@') != std::string_view::npos)
        throw broker_address_error(
            "no user name or password in the broker address: give them in a file with --mqtt-credentials");
    broker_address address;
    std::string_view rest;
    if (url.starts_with("mqtt://")) {
        rest = url.substr(7);
    } else if (url.starts_with("mqtts://")) {
        address.tls = true;
        address.port = 8883;
        rest = url.substr(8);
    } else {
        throw broker_address_error("'" + std::string(url) +
                                   "' is no broker address: mqtt://host:port or mqtts://host:port");
    }
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    if (rest.find_first_of("/?#") != std::string_view::npos)
        throw broker_address_error("the broker address '" + std::string(url) +
                                   "' has a path; only mqtt[s]://host:port");

    if (rest.starts_with("[")) {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos)
            throw broker_address_error("unclosed '[' in '" + std::string(url) + "'");
        // The brackets themselves are not kept; "[]" gives an empty host, which is refused at the
        // end.
        address.host = std::string(rest.substr(1, close - 1));
        const std::string_view after = rest.substr(close + 1);
        if (!after.empty()) {
            // Anything after ']' other than ":port" is refused, as in "[::1]x"; "[::1]" alone
            // keeps the scheme's default port.
            if (after.front() != ':')
                throw broker_address_error("'" + std::string(url) + "' is no broker address");
            address.port = read_port(after.substr(1), url);
        }
    } else {
        // The first colon splits host from port, so an unbracketed IPv6 address such as "fe80::1"
        // fails as a bad port (":1").
        const size_t colon = rest.find(':');
        address.host = std::string(rest.substr(0, colon));
        if (colon != std::string_view::npos) address.port = read_port(rest.substr(colon + 1), url);
    }
    if (address.host.empty()) throw broker_address_error("no host in '" + std::string(url) + "'");
    return address;
}

}  // namespace halvenmark
