// The publisher's life without a broker: a scripted connection answers the attempts and
// writes down what it was asked; the tests hand in the time.
#include "publisher_state.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace halvenmark {
namespace {

using namespace std::chrono_literals;
using phase = publisher_state::phase;
using outcome = broker_connection::outcome;
using topic = outgoing_message::topic;
using time_point = publisher_state::time_point;

// A default-constructed time point; every test uses only offsets from it, so its absolute value
// never matters.
const time_point t0{};

class publisher_state_test : public ::testing::Test {
protected:
    // Writes into the fixture's own members through a reference, so whichever connection the state
    // makes, the test reads the same calls_, answers_ and in_flight_.
    class scripted_connection final : public broker_connection {
    public:
        explicit scripted_connection(publisher_state_test& test) : test_(test) {}
        // Records the will topic, then takes the next scripted answer. Once answers_ is empty,
        // every attempt connects, so a test scripts only the failures it wants before success.
        attempt connect(const std::string& will_topic) override {
            test_.calls_.push_back("connect, will on " + will_topic);
            if (test_.answers_.empty()) return {outcome::connected, {}};
            const attempt answer = test_.answers_.front();
            test_.answers_.pop_front();
            return answer;
        }
        void publish(const std::string& topic, const std::string& payload, bool retained,
                     uint64_t id) override {
            // The count drops before the throw, so exactly publish_failures_ calls fail. A
            // throwing call records nothing in calls_ or in_flight_.
            if (test_.publish_failures_ > 0) {
                --test_.publish_failures_;
                throw std::runtime_error("MQTT error [-3]");
            }
            test_.calls_.push_back(topic + " " + payload + (retained ? " retained" : ""));
            // Only a nonzero id is kept for acknowledgement; a message handed out with id 0 never
            // enters in_flight_.
            if (id != 0) test_.in_flight_.push_back(id);
        }
        void disconnect() override { test_.calls_.push_back("disconnect"); }

    private:
        publisher_state_test& test_;
    };

    // The serial is recorded before the possible throw, so made_for_ also shows a failed making.
    publisher_state::connection_maker maker() {
        return [this](const std::string& serial) -> std::unique_ptr<broker_connection> {
            made_for_.push_back(serial);
            if (making_throws_) throw std::runtime_error("bad client id");
            return std::make_unique<scripted_connection>(*this);
        };
    }

    // The info and the "online" status a sensor starts with. On connecting, the state adds
    // "dropped 0" after them.
    void session(const std::string& serial) {
        state_.push({serial, topic::info, "{}"});
        state_.push({serial, topic::status, "online"});
    }
    // Both ends are included: from 1 to 3 pushes r1, r2 and r3.
    void readings(const std::string& serial, int from, int to) {
        for (int n = from; n <= to; ++n) state_.push({serial, topic::reading, "r" + std::to_string(n)});
    }
    // Acknowledges in hand-out order and empties the list, so the next settle may hand out a
    // further window.
    void acknowledge_all() {
        for (const uint64_t id : in_flight_) state_.acknowledged(id);
        in_flight_.clear();
    }
    // Steps until the state waits for news or a later time.
    std::optional<time_point> settle(time_point now) {
        std::optional<time_point> due;
        // Keeps stepping while the named time is already due and the state has not ended. It stops
        // on nullopt, a later time, or once ended.
        do {
            due = state_.step(now);
        } while (due && *due <= now && !state_.ended());
        return due;
    }
    // Follows the times the state names until it waits for news.
    void settle_in_time(time_point now) {
        // Jumps the clock to each time the state names, so pauses between attempts pass without
        // waiting. It stops only when a step returns nullopt.
        for (std::optional<time_point> due = settle(now); due; due = settle(*due)) {
        }
    }
    // Returns the record and empties it, so each check sees only the calls made since the previous
    // one.
    std::vector<std::string> calls() { return std::exchange(calls_, {}); }
    size_t reported(const std::string& part) const {
        return std::count_if(reports_.begin(), reports_.end(),
                             [&](const std::string& r) { return r.find(part) != std::string::npos; });
    }

    // A buffer of 100 readings. The reports show port 1883, though the address names none.
    publish_settings settings_{parse_broker_address("mqtt://broker.example"), "site", 100};
    std::vector<std::string> calls_;                  // what the connection was asked, in order
    std::deque<broker_connection::attempt> answers_;  // to the attempts; connected once none is left
    std::vector<uint64_t> in_flight_;                 // handed out, not acknowledged yet
    std::vector<std::string> made_for_;
    std::vector<std::string> reports_;
    int publish_failures_ = 0;  // the next publishing calls that throw
    bool making_throws_ = false;
    // Declared last so that the members its maker and report callbacks touch are constructed
    // before it.
    publisher_state state_{settings_, maker(), [this](const std::string& line) { reports_.push_back(line); }};
};

TEST_F(publisher_state_test, connects_for_the_first_sensor_with_its_will_and_hands_out_in_order) {
    EXPECT_EQ(state_.step(t0), std::nullopt);  // nothing to tell yet: no connection
    EXPECT_TRUE(calls().empty());
    session("S1");
    readings("S1", 1, 2);
    // With a sensor's messages waiting, the first step attempts to connect. It returns now so the
    // caller steps again at once, and that step hands out the messages.
    EXPECT_EQ(state_.step(t0), t0);  // an attempt, then at once the next step
    EXPECT_EQ(state_.current(), phase::connected);
    EXPECT_EQ(state_.step(t0), std::nullopt);
    // The will goes on the first sensor's status topic. Info, status and the dropped count are
    // retained; readings are not, and they go in push order.
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"connect, will on site/S1/status", "site/S1/info {} retained",
                                        "site/S1/status online retained", "site/S1/dropped 0 retained",
                                        "site/S1/reading r1", "site/S1/reading r2"}));
    EXPECT_EQ(made_for_, std::vector<std::string>{"S1"});
    EXPECT_EQ(reports_,
              std::vector<std::string>{"MQTT: publishing to mqtt://broker.example:1883 under site/S1"});
}

TEST_F(publisher_state_test, pauses_double_from_half_a_second_to_ten) {
    const std::pair<int, std::chrono::milliseconds> pauses[] = {
        {1, 500ms}, {2, 1000ms}, {3, 2000ms}, {4, 4000ms}, {5, 8000ms}, {6, 10000ms}, {40, 10000ms}};
    // Each failure doubles the pause from 500 ms, capped at 10 s. Six failures would give 500
    // ms·2^5 = 16000 ms, so the pause is 10000 ms.
    for (const auto& [failures, pause] : pauses) EXPECT_EQ(publisher_state::pause_after(failures), pause);
}

TEST_F(publisher_state_test, a_broker_away_is_tried_again_after_each_pause_and_told_once) {
    answers_ = {{outcome::failed, "Connection refused"}, {outcome::failed, "Connection refused"}};
    session("S1");
    EXPECT_EQ(state_.step(t0), t0);
    // The pause counts from the step after the attempt, however long the attempt took.
    EXPECT_EQ(state_.step(t0 + 12s), t0 + 12s + 500ms);
    EXPECT_EQ(state_.step(t0 + 12s + 499ms), t0 + 12s + 500ms);  // news meanwhile: no attempt
    EXPECT_EQ(calls().size(), 1u);
    // The second attempt, which fails; the step returns the same time so that the next step sets
    // the pause.
    EXPECT_EQ(state_.step(t0 + 12s + 500ms), t0 + 12s + 500ms);
    // Two failures give a 1000 ms pause from this step: 13 s + 1 s = 14 s.
    EXPECT_EQ(state_.step(t0 + 13s), t0 + 14s);
    EXPECT_EQ(state_.step(t0 + 14s), t0 + 14s);  // third attempt: connected
    EXPECT_EQ(state_.current(), phase::connected);
    // Two refusals of the same kind produce one report.
    EXPECT_EQ(reports_,
              (std::vector<std::string>{"MQTT: cannot reach the broker at mqtt://broker.example:1883 "
                                        "(Connection refused); trying again, readings wait in the buffer",
                                        "MQTT: publishing to mqtt://broker.example:1883 under site/S1"}));
}

TEST_F(publisher_state_test, each_new_refusal_is_told_once_and_tried_again_like_a_broker_away) {
    answers_ = {{outcome::refused, "it refused the user name and password (Not authorized)"},
                {outcome::refused, "it refused the user name and password (Not authorized)"},
                {outcome::refused, "its certificate did not verify (certificate is not yet valid)"}};
    session("S1");
    settle_in_time(t0);
    EXPECT_EQ(state_.current(), phase::connected);
    EXPECT_EQ(reported("refused the user name and password"), 1u);
    EXPECT_EQ(reported("certificate is not yet valid"), 1u);
    // One "trying again" per distinct refusal text; the repeated text is not told again.
    EXPECT_EQ(reported("trying again"), 2u);
}

TEST_F(publisher_state_test, a_lost_connection_is_made_again_at_once_and_sends_what_was_not_acknowledged) {
    session("S1");
    readings("S1", 1, 3);
    settle(t0);
    calls();
    // The info is handed out first, so the first id held is the info's.
    state_.acknowledged(in_flight_[0]);  // the info
    state_.lost("connection lost");
    state_.lost("a message was not delivered");  // about the same connection: not told again
    in_flight_.clear();
    EXPECT_EQ(state_.current(), phase::connecting);
    EXPECT_EQ(settle(t0), std::nullopt);
    // The status again for whoever missed it, then what the broker had not acknowledged.
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"connect, will on site/S1/status", "site/S1/status online retained",
                                        "site/S1/status online retained", "site/S1/reading r1",
                                        "site/S1/reading r2", "site/S1/reading r3"}));
    EXPECT_EQ(reported("lost the broker at mqtt://broker.example:1883 (connection lost)"), 1u);
    EXPECT_EQ(reported("connected again"), 1u);
    // Two losses of one connection produce one report.
    EXPECT_EQ(reported("lost the broker"), 1u);
}

TEST_F(publisher_state_test,
       the_status_told_again_counts_the_readings_dropped_while_the_connection_was_made) {
    session("S1");
    settle(t0);
    state_.lost("connection lost");
    calls();
    EXPECT_EQ(state_.step(t0), t0);                    // the attempt, connected
    // 107 readings into a buffer of 100 leaves 7 dropped, counted in the status told again.
    readings("S1", 1, settings_.buffer_capacity + 7);  // arrived while it waited
    settle(t0);
    const std::vector<std::string> sent = calls();
    ASSERT_GE(sent.size(), 4u);
    // The info was never acknowledged, so it follows the status and the dropped count.
    EXPECT_EQ(std::vector<std::string>(sent.begin() + 1, sent.begin() + 4),
              (std::vector<std::string>{"site/S1/status online retained", "site/S1/dropped 7 retained",
                                        "site/S1/info {} retained"}));
}

TEST_F(publisher_state_test, hands_out_no_more_than_the_window_until_the_broker_answers) {
    session("S1");
    readings("S1", 1, 100);
    settle(t0);
    // The first settle stops at the window, though more messages wait.
    EXPECT_EQ(in_flight_.size(), broker_connection::in_flight_limit);
    acknowledge_all();
    settle(t0);
    // The 102 counts the info, the status and the 100 readings, minus those acknowledged from the
    // first window.
    EXPECT_EQ(in_flight_.size(), 102 - broker_connection::in_flight_limit);
    EXPECT_EQ(calls().back(), "site/S1/reading r100");
}

TEST_F(publisher_state_test,
       another_sensor_gets_a_connection_with_its_own_will_once_the_first_is_acknowledged) {
    session("S1");
    readings("S1", 1, 2);
    settle(t0);
    state_.push({"S1", topic::status, "offline"});
    session("S2");
    settle(t0);
    // S1's "offline" still goes over S1's connection before any switch.
    EXPECT_EQ(calls().back(), "site/S1/status offline retained");
    EXPECT_EQ(settle(t0), std::nullopt);  // S1's messages are not all with the broker yet
    acknowledge_all();
    settle(t0);
    // Switching closes the old connection and connects again with S2's will, using the same
    // client.
    EXPECT_EQ(calls(), (std::vector<std::string>{"disconnect", "connect, will on site/S2/status",
                                                 "site/S2/info {} retained", "site/S2/status online retained",
                                                 "site/S2/dropped 0 retained"}));
    EXPECT_EQ(made_for_, std::vector<std::string>{"S1"});  // one client for the publisher's life
}

TEST_F(publisher_state_test, ending_sends_what_waits_then_disconnects) {
    session("S1");
    readings("S1", 1, 2);
    settle(t0);
    state_.push({"S1", topic::status, "offline"});
    // Ending moves to draining rather than stopping at once.
    state_.end(t0 + 1s);
    EXPECT_EQ(state_.current(), phase::draining);
    // The drain lasts 3 s from the end: 1 s + 3 s = 4 s.
    EXPECT_EQ(settle(t0 + 1s), t0 + 4s);  // the drain's end
    acknowledge_all();
    // Once all is acknowledged, the state stops before the drain's end.
    EXPECT_EQ(settle(t0 + 2s), std::nullopt);
    EXPECT_EQ(state_.current(), phase::stopped);
    const std::vector<std::string> sent = calls();
    EXPECT_EQ(
        std::vector<std::string>(sent.end() - 3, sent.end()),
        (std::vector<std::string>{"site/S1/reading r2", "site/S1/status offline retained", "disconnect"}));
}

// The broker takes messages, too slowly for what waits: what it was told last must not outlive
// the program.
TEST_F(publisher_state_test, a_drain_that_runs_out_tells_the_sensor_offline_before_the_backlog) {
    session("S1");
    readings("S1", 1, 99);
    settle(t0);
    state_.push({"S1", topic::status, "offline"});
    calls();
    state_.end(t0);
    // Ended at t0, so the drain ends at 3 s; the window is still full, so nothing is handed out
    // meanwhile.
    EXPECT_EQ(settle(t0 + 2s), t0 + 3s);
    EXPECT_EQ(settle(t0 + 3s), std::nullopt);
    EXPECT_EQ(state_.current(), phase::stopped);
    // At the drain's end, the "offline" jumps the unsent readings, and then the state disconnects.
    EXPECT_EQ(calls(), (std::vector<std::string>{"site/S1/status offline retained", "disconnect"}));
}

TEST_F(publisher_state_test,
       a_drain_that_runs_out_also_tells_offline_a_sensor_told_online_over_an_earlier_connection) {
    session("S1");
    settle(t0);
    acknowledge_all();
    // S1 is back before its "offline" went out: the newer status waits behind S2's messages.
    state_.push({"S1", topic::status, "offline"});
    session("S2");
    readings("S2", 1, 99);
    session("S1");
    settle(t0);
    state_.end(t0);
    settle(t0 + 3s);
    const std::vector<std::string> sent = calls();
    // Both sensors are told offline at the drain's end, S1 too, though its newer status waits
    // behind S2's readings.
    EXPECT_EQ(std::vector<std::string>(sent.end() - 3, sent.end()),
              (std::vector<std::string>{"site/S1/status offline retained", "site/S2/status offline retained",
                                        "disconnect"}));
}

// One way to end without a settled connection. The answers are scripted for the attempts,
// connect_before_the_end says whether the fixture settles before ending, and calls_at_the_end
// lists the calls after ending; the test appends "disconnect" when no attempt fails.
struct ending_case {
    const char* name;
    std::deque<broker_connection::attempt> answers;
    bool connect_before_the_end;
    std::vector<std::string> calls_at_the_end;
};

// Lets the test framework show the case's name instead of its bytes.
void PrintTo(const ending_case& c, std::ostream* out) { *out << c.name; }

class ending_without_a_connection : public publisher_state_test,
                                    public ::testing::WithParamInterface<ending_case> {};

// The last argument names each instantiation after its case.
INSTANTIATE_TEST_SUITE_P(
    cases, ending_without_a_connection,
    ::testing::Values(
        // A broker known to be away is not waited for.
        ending_case{"broker_away", {{outcome::failed, "no answer"}}, true, {}},
        ending_case{"refusing", {{outcome::refused, "its certificate did not verify"}}, true, {}},
        // One attempt, no pause, and nothing told when it fails.
        ending_case{
            "never_tried", {{outcome::failed, "no answer"}}, false, {"connect, will on site/S1/status"}},
        // The "online" never went out: the "offline" after it replaced it.
        ending_case{"never_tried_and_there",
                    {},
                    false,
                    {"connect, will on site/S1/status", "site/S1/info {} retained",
                     "site/S1/status offline retained", "site/S1/dropped 0 retained"}}),
    [](const ::testing::TestParamInfo<ending_case>& info) { return std::string(info.param.name); });

TEST_P(ending_without_a_connection, waits_at_most_for_one_attempt) {
    answers_ = GetParam().answers;
    session("S1");
    state_.push({"S1", topic::status, "offline"});
    // When this is set, the scripted attempt has already failed or been refused before the end is
    // asked.
    if (GetParam().connect_before_the_end) settle(t0);
    calls();
    const size_t told = reports_.size();
    state_.end(t0);
    // A due time after ending appears only when the single attempt connects; the state then drains
    // until acknowledged.
    if (settle(t0)) {
        EXPECT_EQ(state_.current(), phase::draining);  // connected after the end was asked
        acknowledge_all();
        settle(t0 + 1s);
    }
    EXPECT_EQ(state_.current(), phase::stopped);
    std::vector<std::string> expected = GetParam().calls_at_the_end;
    // Only a connection that was made is closed, so "disconnect" is expected only when no answer
    // was scripted.
    if (!expected.empty() && GetParam().answers.empty()) expected.push_back("disconnect");
    EXPECT_EQ(calls(), expected);
    // The only new report is the "publishing to" line of a successful attempt; a failure at the
    // end tells nothing.
    EXPECT_EQ(reports_.size() - told, GetParam().answers.empty() ? 1u : 0u);
}

TEST_F(publisher_state_test, a_connection_lost_while_draining_ends_it) {
    session("S1");
    settle(t0);
    state_.end(t0);
    state_.lost("connection lost");
    // Losing the connection while draining stops the state without another attempt.
    EXPECT_EQ(settle(t0), std::nullopt);
    EXPECT_EQ(state_.current(), phase::stopped);
    EXPECT_EQ(calls().back(), "site/S1/dropped 0 retained");  // no attempt
}

TEST_F(publisher_state_test, an_error_of_the_library_gives_up_for_good_leaving_the_sensor_offline) {
    session("S1");
    settle(t0);
    calls();
    // Only the next publishing call throws.
    publish_failures_ = 1;
    readings("S1", 1, 3);
    // The library's error ends publishing in the same step: the state tells "offline" and
    // disconnects.
    EXPECT_EQ(state_.step(t0), std::nullopt);
    EXPECT_EQ(state_.current(), phase::given_up);
    EXPECT_EQ(reports_.back(),
              "MQTT: publishing stopped after an error of the MQTT library (MQTT error [-3]). "
              "Publishing is off; readings are still recorded.");
    EXPECT_EQ(calls(), (std::vector<std::string>{"site/S1/status offline retained", "disconnect"}));
    readings("S1", 4, 4);
    // Once the state has given up, pushed readings are not kept.
    EXPECT_TRUE(state_.buffer().empty());
    EXPECT_EQ(state_.step(t0), std::nullopt);
    EXPECT_TRUE(calls().empty());
}

TEST_F(publisher_state_test, a_connection_the_library_cannot_make_gives_up_at_once) {
    making_throws_ = true;
    session("S1");
    // The maker's throw gives up before any connect call, and its text is reported.
    EXPECT_EQ(state_.step(t0), std::nullopt);
    EXPECT_EQ(state_.current(), phase::given_up);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(reported("(bad client id)"), 1u);
}

}  // namespace
}  // namespace halvenmark
