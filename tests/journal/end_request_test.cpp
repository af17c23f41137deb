// An end asked for while the director waits, as closing the window or a signal to the headless
// program asks it: whatever the wait, the director ends within a second, the journal's session
// is ended and the sensor closed. A silent sensor used to hold the program for minutes: the
// switch command's eleven exchanges waited their ten seconds each before end_immediately's turn.
#include <gtest/gtest.h>

#include <functional>

#include "journal_fixture.h"

namespace halvenmark {
namespace {

struct end_request_test;

struct director_wait {
    const char* name;
    std::function<void(end_request_test&)> enter;  // attaches the sensors and brings the wait
    double end_after;                              // seconds into the wait
    size_t sessions;                               // started before the end
};

void PrintTo(const director_wait& wait, std::ostream* out) { *out << wait.name; }

struct end_request_test : testing::journal_fixture, ::testing::WithParamInterface<director_wait> {
    // Until the director has matched the model, which starts its session.
    void connect() { cycles(2); }
    void post(queue_message message) { from_ui.push(std::move(message)); }
};

const director_wait waits[] = {
    {"switch_command_exchanges_with_a_silent_sensor",
     [](end_request_test& t) {
         t.bus.attach_ultrasonic({.serial = "S1", .silent = true});
         t.connect();
         t.post(queue_message("disable_ae"));
     },
     5, 1},
    {"maximum_range_dialogue_with_prompts_too_late_for_their_wait",
     [](end_request_test& t) {
         t.bus.attach_ultrasonic({.serial = "S1", .command_delay = 0.3});
         t.connect();
         t.post(queue_message("configure_max_range").with("value", int64_t{16500}));
     },
     1, 1},
    {"baud_scan_of_a_silent_lidar",
     [](end_request_test& t) { t.bus.attach_lidar({.serial = "S1", .silent = true}); }, 3, 0},
    {"pauses_of_the_lidars_factory_reset",
     [](end_request_test& t) {
         t.bus.attach_lidar({.serial = "S1"});
         t.connect();
         t.post(queue_message("factory_reset"));
     },
     0.2, 1},
    {"pause_while_a_sensor_is_to_be_chosen",
     [](end_request_test& t) {
         t.bus.attach_ultrasonic({.serial = "S1"});
         t.bus.attach_ultrasonic({.serial = "S2"});
         t.cycles(2);
     },
     2, 0},
    {"idle_wait_on_a_connected_silent_sensor",
     [](end_request_test& t) {
         t.bus.attach_ultrasonic({.serial = "S1", .silent = true});
         t.connect();
     },
     5, 1},
};

INSTANTIATE_TEST_SUITE_P(director, end_request_test, ::testing::ValuesIn(waits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(end_request_test, ends_the_director_within_a_second_with_the_session_ended_and_the_sensor_closed) {
    start();
    GetParam().enter(*this);
    const double end_at = time.steady() + GetParam().end_after;
    time.at(end_at, [this] { from_ui.push(queue_message("end_immediately")); });
    director->run();
    book->flush();

    EXPECT_GE(time.steady(), end_at);
    EXPECT_LE(time.steady() - end_at, 1.0);
    const std::vector<session_summary> held = sessions();
    EXPECT_EQ(held.size(), GetParam().sessions);
    for (const session_summary& session : held) EXPECT_TRUE(session.ended) << session.id;
    for (const char* serial : {"S1", "S2"})
        if (sim::sim_device* device = bus.find(serial)) EXPECT_FALSE(device->is_open()) << serial;
}

}  // namespace
}  // namespace halvenmark
