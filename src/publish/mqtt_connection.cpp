#include "mqtt_connection.h"

#include <mqtt/async_client.h>

#include <atomic>
#include <chrono>

#include "tls_check.h"

namespace halvenmark {

namespace {

constexpr auto keep_alive = std::chrono::seconds(20);
constexpr auto connect_timeout = std::chrono::seconds(10);
constexpr auto disconnect_timeout = std::chrono::seconds(2);
constexpr auto wait_step = std::chrono::milliseconds(100);

// The broker's answers to a connection that mean "not with these credentials" (MQTT 3.1.1:
// bad user name or password, not authorised).
bool credentials_refused(int code) { return code == 4 || code == 5; }

// A TLS failure that is the broker's certificate itself, not a broker that is away.
bool certificate_refused(const std::string& tls_error) {
    return tls_error.find("certificate") != std::string::npos ||
           tls_error.find("verify") != std::string::npos;
}

// A message's context: its id, and in the upper bits the connection it went out on (counted
// modulo 2^16), since the library fails the messages of a connection that has gone when the
// next one starts.
constexpr int connection_shift = 48;
constexpr uint64_t id_mask = (uint64_t{1} << connection_shift) - 1;
constexpr uint64_t connection_mask = 0xFFFF;
static_assert(sizeof(uintptr_t) >= sizeof(uint64_t));

void* as_context(uint64_t id, uint64_t connection) {
    const uint64_t context = (id & id_mask) | ((connection & connection_mask) << connection_shift);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(context));
}
uint64_t context_of(const mqtt::token& token) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(token.get_user_context()));
}
bool same_connection(uint64_t context, uint64_t connection) {
    return context >> connection_shift == (connection & connection_mask);
}

}  // namespace

// The library's callbacks, handed on to the publisher.
class mqtt_connection::listener final : public mqtt::callback, public mqtt::iaction_listener {
public:
    listener(events& handlers, const std::atomic<uint64_t>& connection)
        : handlers_(handlers), connection_(connection) {}

    void connection_lost(const std::string& cause) override {
        handlers_.lost(cause.empty() ? "connection lost" : cause);
    }
    // The broker has it, whichever connection took it.
    void on_success(const mqtt::token& token) override {
        const uint64_t id = context_of(token) & id_mask;
        if (id != 0) handlers_.delivered(id);
    }
    void on_failure(const mqtt::token& token) override {
        if (same_connection(context_of(token), connection_)) handlers_.lost("a message was not delivered");
    }

private:
    events& handlers_;
    const std::atomic<uint64_t>& connection_;
};

mqtt_connection::mqtt_connection(const publish_settings& settings, const std::string& client_id,
                                 events handlers, interruption& stop)
    : settings_(settings),
      handlers_(std::move(handlers)),
      stop_(stop),
      listener_(std::make_unique<listener>(handlers_, connection_)) {
    client_ = std::make_unique<mqtt::async_client>(settings_.broker.server_uri(), client_id,
                                                   static_cast<mqtt::iclient_persistence*>(nullptr));
    client_->set_callback(*listener_);
}

mqtt_connection::~mqtt_connection() {
    disconnect();
    client_.reset();
}

mqtt_connection::attempt mqtt_connection::connect(const std::string& will_topic) {
    // The library does not answer a connect while it holds a connection, as after a message
    // that failed on it: it goes first.
    disconnect();
    auto options = mqtt::connect_options_builder()
                       .clean_session(true)
                       .keep_alive_interval(keep_alive)
                       .connect_timeout(connect_timeout)
                       // Room for the status and count sent beside the buffer's messages.
                       .max_inflight(static_cast<int>(in_flight_limit) + 8)
                       .automatic_reconnect(false)
                       .will(mqtt::message(will_topic, std::string("offline"), 1, true));
    if (settings_.credentials)
        options.user_name(settings_.credentials->user_name).password(settings_.credentials->password);
    if (settings_.broker.tls) {
        // The broker's certificate is always verified, host name included.
        auto tls = mqtt::ssl_options_builder().enable_server_cert_auth(true).verify(true).error_handler(
            [this](const std::string& message) {
                std::lock_guard lock(tls_error_mutex_);
                tls_error_ = message;
            });
        if (!settings_.ca_file.empty()) tls.trust_store(settings_.ca_file);
        options.ssl(tls.finalize());
    }
    if (settings_.broker.tls) {
        const tls_check check =
            check_broker_certificate(settings_.broker, settings_.ca_file, connect_timeout, stop_);
        if (check.result == tls_check::verdict::untrusted)
            return {outcome::refused, "its certificate did not verify (" + check.reason + ")"};
        if (check.result == tls_check::verdict::unreachable) return {outcome::failed, check.reason};
    }
    {
        std::lock_guard lock(tls_error_mutex_);
        tls_error_.clear();
    }
    try {
        if (stop_.interrupted()) return {outcome::failed, "ending"};
        mqtt::token_ptr token = client_->connect(options.finalize());
        // Waited for in steps, so that ending the program does not wait for a broker away.
        const auto deadline = std::chrono::steady_clock::now() + connect_timeout + std::chrono::seconds(2);
        while (!token->wait_for(wait_step)) {
            if (stop_.interrupted()) return {outcome::failed, "ending"};
            if (std::chrono::steady_clock::now() > deadline) return {outcome::failed, "no answer"};
        }
        return {outcome::connected, {}};
    } catch (const mqtt::exception& error) {
        std::string tls_error;
        {
            std::lock_guard lock(tls_error_mutex_);
            tls_error = tls_error_;
        }
        if (credentials_refused(error.get_return_code()))
            return {outcome::refused, "it refused the user name and password (" + error.get_message() + ")"};
        if (settings_.broker.tls && certificate_refused(tls_error))
            return {outcome::refused, "its certificate did not verify (" + tls_error + ")"};
        return {outcome::failed, error.get_message().empty() ? error.what() : error.get_message()};
    } catch (const std::exception& error) {
        return {outcome::failed, error.what()};
    }
}

void mqtt_connection::publish(const std::string& topic, const std::string& payload, bool retained,
                              uint64_t id) {
    try {
        auto message = mqtt::make_message(topic, payload, 1, retained);
        client_->publish(message, as_context(id, connection_), *listener_);
    } catch (const std::exception& error) {
        handlers_.lost(error.what());
    }
}

void mqtt_connection::disconnect() {
    ++connection_;
    try {
        if (client_ && client_->is_connected()) client_->disconnect()->wait_for(disconnect_timeout);
    } catch (const std::exception&) {
        // Gone already.
    }
}

}  // namespace halvenmark
