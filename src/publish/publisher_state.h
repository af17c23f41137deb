#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "broker_connection.h"
#include "message_buffer.h"
#include "publish_settings.h"

namespace halvenmark {

// The publisher's life, one step at a time: whether it has a connection and for whose last
// will, what goes out next, how long it pauses before trying again, and how it ends. It reads
// no clock and starts no thread: the publisher's thread hands it what arrived (messages, the
// broker's acknowledgements, a lost connection, the end) and the time, lets it take a step,
// and waits until the time the step names or until something new arrives. It all belongs to
// that thread.
class publisher_state {
public:
    using time_point = std::chrono::steady_clock::time_point;
    using reporter = std::function<void(const std::string& line)>;
    // The connection, made at the first attempt; its client is named after `serial`, the
    // sensor it first connects for.
    using connection_maker = std::function<std::unique_ptr<broker_connection>(const std::string& serial)>;

    enum class phase {
        connecting,  // no connection: the next step tries one, after a pause once one failed
        connected,   // messages go out as the broker takes them
        draining,    // connected after the end was asked: what waits goes out, `drain_time` at most
        given_up,    // after an error of the MQTT library: nothing goes out any more
        stopped,     // ended, the connection closed
    };

    publisher_state(const publish_settings& settings, connection_maker make, reporter report);

    void push(outgoing_message message);
    void acknowledged(uint64_t id);
    // Ignored without a connection: it is about one that has gone already.
    void lost(const std::string& cause);
    // The end was asked at `when`. What waits may go out until `drain_time` after it; a broker
    // known to be away is not waited for.
    void end(time_point when);

    // Does what is to be done at `now`: one connection attempt, or handing out what the
    // broker's window takes. Returns when the next step is due: at the time given (at once when
    // that is `now` or earlier), else when something new arrives. Anything the connection
    // throws gives publishing up for good.
    std::optional<time_point> step(time_point now);

    phase current() const { return phase_; }
    bool ended() const { return phase_ == phase::given_up || phase_ == phase::stopped; }
    const message_buffer& buffer() const { return buffer_; }

    static constexpr std::chrono::seconds drain_time{3};
    // Pauses between connection attempts: doubling from the first to the longest.
    static constexpr std::chrono::milliseconds first_pause{500};
    static constexpr std::chrono::milliseconds longest_pause{10000};
    // The pause after `failures` attempts in a row have failed (at least one).
    static std::chrono::milliseconds pause_after(int failures);

private:
    std::optional<time_point> take_step(time_point now);
    std::optional<time_point> try_connecting(time_point now);
    void connected_to(const std::string& serial);
    // Whoever missed the sensor's status while the broker was away gets it again, with the
    // count of readings that did not fit in the buffer meanwhile.
    void tell_status_again();
    void not_connected(const broker_connection::attempt& attempt);
    std::optional<time_point> hand_out(time_point now);
    void hand_out_next();
    void publish_dropped(const std::string& serial);
    // Every sensor the broker was last told is online is told offline, before anything else
    // still waiting; then the connection closes.
    void finish(phase last);
    void give_up(const std::string& what);
    std::string topic(const std::string& serial, const char* leaf) const;
    bool linked() const { return phase_ == phase::connected || phase_ == phase::draining; }

    const publish_settings& settings_;
    const connection_maker make_;
    const reporter report_;
    message_buffer buffer_;
    std::unique_ptr<broker_connection> connection_;

    phase phase_ = phase::connecting;
    std::optional<time_point> drain_end_;  // set once the end was asked
    std::string serial_;                   // whose status topic carries the connection's last will
    bool ever_connected_ = false;
    // The status is told again at the step after the connection was made, once what arrived
    // during the attempt is in the buffer and counted.
    bool status_due_ = false;
    bool outage_told_ = false;  // the broker is known to be away or refusing, and was told so
    std::string refusal_told_;  // the broker's last refusal, told once
    int failures_ = 0;          // attempts in a row that failed
    std::optional<time_point> retry_at_;
    std::map<std::string, std::string> last_status_;  // what the broker was last told, per sensor
    std::set<std::string> dropped_told_;              // whose count went out since the start
};

}  // namespace halvenmark
