// The headless front end with its director on simulated sensors and the virtual clock, and
// on its own where only its messages matter.
#include "headless_front_end.h"

#include <gtest/gtest.h>

#include <sstream>

#include "director.h"
#include "director_fixture.h"
#include "headless_dialogs.h"
#include "reading_printer.h"
#include "search_rows.h"
#include "sim_bus.h"

namespace halvenmark::testing {
namespace {

// Starting point of the virtual clock; the front end's duty times below are checked as offsets
// from it, such as noon + 1.
constexpr double noon = 1706702400.0;  // 31 January 2024, 12:00:00 UTC

// Counts occurrences of part in text, overlapping ones included, because each search resumes one
// character after the last hit: "aaa" holds "aa" twice. An empty part matches at every position up
// to and including the end, so it counts text.size() + 1.
size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The director and the headless front end in one thread: a director cycle, then the front
// end takes what the director posted and does what is due.
class headless_on_the_bus : public ::testing::Test {
protected:
    // The front end is made first and started last, so whatever it posts on start waits in
    // to_director_, the queue the director is given, until the first cycle.
    void start(const std::string& serial) {
        front_ = std::make_unique<headless_front_end>(headless_settings{serial}, to_director_, out_, time_);
        director_ =
            std::make_unique<directorClass>(director_context{to_front_,
                                                             to_director_,
                                                             bus_,
                                                             time_,
                                                             ask_,
                                                             (folder_ / "sensor_memory.json").string(),
                                                             {&printer_},
                                                             false});
        front_->start();
    }
    // Never advances the clock itself, so run_until can reach its limit only if something called
    // during the cycle moves the virtual clock.
    void cycle() {
        director_->read_range();
        while (auto message = to_front_.try_pop()) front_->take(*message);
        // A duty runs only once its time on the steady clock is reached; with no duty pending,
        // next_duty is empty and nothing runs.
        if (auto due = front_->next_duty(); due && time_.steady() >= *due) front_->tick();
    }
    // Cycles until the condition holds, within `seconds` of the virtual clock.
    bool run_until(const std::function<bool()>& condition, double seconds = 60) {
        // The limit is on the steady time, the same time the front end's duties are checked
        // against, so setting the time of day back, as one test does, neither extends nor shortens
        // it.
        const double end = time_.steady() + seconds;
        while (!condition()) {
            // The condition is checked before the limit, so a condition that holds after the last
            // cycle still counts as met; the loop gives up only when it still fails once the limit
            // has passed.
            if (time_.steady() > end) return false;
            cycle();
        }
        return true;
    }
    // All three must hold: a link exists, it reports connected, and its serial is the one asked
    // for.
    bool connected_to(const std::string& serial) const {
        return director_->sensor_link && director_->sensor_link->connected &&
               director_->sensor_link->sn == serial;
    }
    size_t readings_printed(const std::string& serial) {
        // The space after the serial keeps a longer serial that starts with this one from being
        // counted.
        return count_of(printed_.str(), "Z " + serial + " ");
    }

    // One folder per test, keyed by its name, so the sensor memory file the director is given is
    // not shared between tests.
    std::filesystem::path folder_ =
        fresh_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Members are built in declaration order, so the clock exists before the bus and the output
    // that take it, and printed_ before out_, which writes to it.
    virtual_clock time_{noon};
    sim::device_bus bus_{time_};
    std::ostringstream printed_;
    line_output out_{printed_, time_};
    sensor_log sensor_{out_};
    headless_dialogs ask_{time_, out_, sensor_};
    reading_printer printer_{reading_form::text, out_, sensor_};
    message_queue to_front_, to_director_;
    // Declared last so they are destroyed first, while the queues, clock and bus they were built
    // with still exist.
    std::unique_ptr<headless_front_end> front_;
    std::unique_ptr<directorClass> director_;
};

// Three devices, one of them not an ultrasonic sensor, and the wanted serial listed last; the
// connection must be told once, and since the sensor is present from the start no waiting message
// may appear.
TEST_F(headless_on_the_bus, chooses_the_sensor_with_its_serial_number_among_several) {
    bus_.attach_ultrasonic({.part_number = "KD0158", .serial = "KD158B01"});
    bus_.attach_plain("FT232R USB UART", "A10K7QZE");
    bus_.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161B02", .lines_per_second = 20});
    start("KD161B02");
    ASSERT_TRUE(run_until([&] { return readings_printed("KD161B02") >= 5; })) << printed_.str();
    EXPECT_TRUE(connected_to("KD161B02"));
    EXPECT_EQ(count_of(printed_.str(), "KD161B02 connected: 1 - KD0161 Quillaro - KD161B02"), 1u)
        << printed_.str();
    EXPECT_EQ(count_of(printed_.str(), "waiting"), 0u);
}

// The wanted sensor is absent at start and plugged in five virtual seconds later; no reading may
// come before that, the wait is told once, and the other sensor present is never taken instead.
TEST_F(headless_on_the_bus, waits_for_its_sensor_and_connects_when_it_is_plugged_in) {
    bus_.attach_ultrasonic({.part_number = "KD0158", .serial = "KD158B01"});
    bus_.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161B02"});
    bus_.unplug("KD161B02");
    bus_.schedule_plug("KD161B02", noon + 5);
    start("KD161B02");
    ASSERT_TRUE(run_until([&] { return readings_printed("KD161B02") >= 1; })) << printed_.str();
    EXPECT_GE(time_.now(), noon + 5);
    EXPECT_EQ(count_of(printed_.str(), "waiting for sensor KD161B02 to be attached"), 1u) << printed_.str();
    EXPECT_FALSE(connected_to("KD158B01"));
}

// Back within the wait before the retry (the link reopens the device itself), and long after
// (the director asks for a sensor again, and the front end chooses it once it is listed).
class headless_replugged : public headless_on_the_bus, public ::testing::WithParamInterface<double> {};

// Each value runs the test below once, as the seconds the sensor stays away.
INSTANTIATE_TEST_SUITE_P(away_for, headless_replugged, ::testing::Values(1.0, 12.0));

// Whichever way it comes back, the loss, the retry notice and the return are each told exactly
// once, and five further readings must follow.
TEST_P(headless_replugged, unplugged_and_plugged_in_again_it_reconnects_by_itself_and_readings_continue) {
    bus_.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161B02", .lines_per_second = 20});
    start("KD161B02");
    ASSERT_TRUE(run_until([&] { return readings_printed("KD161B02") >= 5; }));
    bus_.unplug("KD161B02");
    // Scheduled on the steady time, since by now time has passed since noon.
    bus_.schedule_plug("KD161B02", time_.steady() + GetParam());
    // Counted after the unplug, so the five readings awaited below must come after the sensor's
    // return.
    const size_t before = readings_printed("KD161B02");
    ASSERT_TRUE(run_until([&] { return readings_printed("KD161B02") >= before + 5; })) << printed_.str();
    const std::string log = printed_.str();
    EXPECT_EQ(count_of(log, "KD161B02 lost ("), 1u) << log;
    EXPECT_EQ(count_of(log, "trying again in 3 s"), 1u) << log;
    EXPECT_EQ(count_of(log, "KD161B02 back"), 1u) << log;
    EXPECT_TRUE(connected_to("KD161B02"));
}

// Away long enough for the director to ask for a sensor again, while the system clock is
// set back an hour: the list requests and the choice wait on the steady time.
TEST_F(headless_on_the_bus, a_wall_clock_set_back_while_its_sensor_is_away_delays_nothing) {
    bus_.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161B02", .lines_per_second = 20});
    start("KD161B02");
    ASSERT_TRUE(run_until([&] { return readings_printed("KD161B02") >= 5; }));
    bus_.unplug("KD161B02");
    bus_.schedule_plug("KD161B02", time_.steady() + 12);
    // Set back after the return is scheduled, so the return stays due twelve steady seconds on.
    time_.set_time_of_day_by(-3600);
    const size_t before = readings_printed("KD161B02");
    // The 30 s limit leaves room for the twelve seconds away and the choice that follows, but not
    // for an hour's delay.
    ASSERT_TRUE(run_until([&] { return readings_printed("KD161B02") >= before + 5; }, 30)) << printed_.str();
}

// The front end alone: what it posts for what it is told.
class headless_front_end_alone : public ::testing::Test {
protected:
    // Empties to_director_ on each call, so each check sees only what was posted since the
    // previous one.
    std::vector<queue_message> posted() { return drain(to_director_); }
    // An id, the model text, the serial and a fourth field; only the id and serial vary across the
    // tests.
    static device_record device(int64_t id, const std::string& serial) {
        return device_record{id, "KD0161 Quillaro", serial, " "};
    }
    // Plays the director's side of a connection: a prompt listing another sensor first, then the
    // title bar naming the serial.
    void connect(headless_front_end& front, const std::string& serial) {
        front.take(queue_message("prompt_for_sensor_selection")
                       .with("data", std::vector<device_record>{device(0, "OTHER"), device(1, serial)}));
        front.take(
            queue_message("set_title_bar")
                .with("data", std::string("Velmoran Halvenmark V1.2.1 - 1 - KD0161 Quillaro - ") + serial));
    }

    virtual_clock time_{noon};
    std::ostringstream printed_;
    line_output out_{printed_, time_};
    message_queue to_director_;
};

TEST_F(headless_front_end_alone, posts_the_unit_and_the_tank_and_at_each_connection_what_the_window_posts) {
    // Height 2000 with a maximum fill height of 1800 is posted below as max_fill 200, the height
    // less the fill height, while tank_height passes through as 2000.
    headless_front_end front(
        headless_settings{"S1", reading_form::text, display_unit::centimetres,
                          tank_option{.rectangular = true, .height = 2000, .max_fill_height = 1800}},
        to_director_, out_, time_);
    front.start();
    auto messages = posted();
    // Posted on start, before any sensor is known: the unit first, then the tank.
    ASSERT_EQ(kinds(messages), (std::vector<std::string>{"change unit to cm", "tank_parameters_update"}));
    EXPECT_EQ(messages[0].get<std::string>("data"), "centimeters");
    EXPECT_EQ(messages[1].number("tank_height"), 2000);
    EXPECT_EQ(messages[1].number("max_fill"), 200);
    EXPECT_EQ(messages[1].get<std::string>("tank_type"), "rectangular");
    EXPECT_TRUE(messages[1].get<bool>("tank_flag"));

    // Neither of these two posts anything: the three messages checked below all come from the
    // prompt and the title bar.
    front.take(queue_message("set_commandable").with("data", true));
    front.take(queue_message("not_lidar"));
    connect(front, "S1");
    messages = posted();
    ASSERT_EQ(kinds(messages),
              (std::vector<std::string>{"sensor_selection_result", "clear_history", "disable_ae"}));
    // The row chosen is the one holding S1, the second in the prompt, not the first.
    EXPECT_EQ(messages[0].get<std::string>("data"), search_rows::row_text(device(1, "S1")));

    // Tank mode goes off for the lidar, as the window's does.
    front.take(queue_message("lidar_flag"));
    messages = posted();
    ASSERT_EQ(kinds(messages), (std::vector<std::string>{"tank_parameters_update"}));
    EXPECT_FALSE(messages[0].get<bool>("tank_flag"));
}

TEST_F(headless_front_end_alone, asks_for_the_list_every_second_while_its_sensor_is_missing) {
    // The prompt lists only S2, so nothing is chosen and a list request falls due one second
    // later.
    headless_front_end front(headless_settings{"S1"}, to_director_, out_, time_);
    front.take(queue_message("prompt_for_sensor_selection")
                   .with("data", std::vector<device_record>{device(0, "S2")}));
    EXPECT_TRUE(posted().empty());
    ASSERT_TRUE(front.next_duty());
    EXPECT_EQ(*front.next_duty(), noon + 1);
    time_.advance(1);
    // The clock was advanced exactly to the due time, which is enough for the tick to post the
    // request.
    front.tick();
    EXPECT_EQ(kinds(posted()), (std::vector<std::string>{"request_list_of_quillaros"}));
    // A list that holds it is answered once; nothing is periodic after that.
    const auto listed = queue_message("list_of_quillaros")
                            .with("data", std::vector<device_record>{device(0, "S2"), device(1, "S1")});
    // Taken twice, the same list gets a single answer: the second posts nothing.
    front.take(listed);
    front.take(listed);
    EXPECT_EQ(kinds(posted()), (std::vector<std::string>{"sensor_selection_result"}));
    // Once the sensor is chosen no duty remains, so the periodic requests stop.
    EXPECT_FALSE(front.next_duty());
    // The wait is told once, not at every request.
    EXPECT_EQ(count_of(printed_.str(), "waiting for sensor S1"), 1u);
}

TEST_F(headless_front_end_alone, a_sensor_that_cannot_be_opened_is_chosen_again_only_after_a_pause) {
    headless_front_end front(headless_settings{"S1"}, to_director_, out_, time_);
    const auto prompt = queue_message("prompt_for_sensor_selection")
                            .with("data", std::vector<device_record>{device(0, "S1")});
    // The first prompt that holds S1 is answered at once.
    front.take(prompt);
    EXPECT_EQ(kinds(posted()), (std::vector<std::string>{"sensor_selection_result"}));
    // Opening it failed: the director asks again at once.
    front.take(prompt);
    EXPECT_TRUE(posted().empty());
    ASSERT_TRUE(front.next_duty());
    EXPECT_EQ(*front.next_duty(), noon + headless_front_end::choice_pause);
    time_.advance(headless_front_end::choice_pause);
    front.tick();
    EXPECT_EQ(kinds(posted()), (std::vector<std::string>{"request_list_of_quillaros"}));
    front.take(queue_message("list_of_quillaros").with("data", std::vector<device_record>{device(0, "S1")}));
    EXPECT_EQ(kinds(posted()), (std::vector<std::string>{"sensor_selection_result"}));
}

TEST_F(headless_front_end_alone, a_wall_clock_set_back_delays_neither_the_list_requests_nor_the_new_choice) {
    headless_front_end front(headless_settings{"S1"}, to_director_, out_, time_);
    const auto prompt = queue_message("prompt_for_sensor_selection")
                            .with("data", std::vector<device_record>{device(0, "S1")});
    front.take(prompt);
    front.take(prompt);
    posted();
    // The time of day goes back an hour while the steady time still advances by choice_pause, so
    // the request and the new choice come as they would without the change.
    time_.set_time_of_day_by(-3600);
    time_.advance(headless_front_end::choice_pause);
    front.tick();
    EXPECT_EQ(kinds(posted()), (std::vector<std::string>{"request_list_of_quillaros"}));
    front.take(queue_message("list_of_quillaros").with("data", std::vector<device_record>{device(0, "S1")}));
    EXPECT_EQ(kinds(posted()), (std::vector<std::string>{"sensor_selection_result"}));
}

TEST_F(headless_front_end_alone, a_sensor_other_than_the_one_chosen_is_let_go) {
    headless_front_end front(headless_settings{"S1"}, to_director_, out_, time_);
    front.take(queue_message("prompt_for_sensor_selection")
                   .with("data", std::vector<device_record>{device(1, "S1")}));
    posted();
    // The director's list changed between the one the choice was made from and its own.
    front.take(queue_message("set_title_bar")
                   .with("data", std::string("Velmoran Halvenmark V1.2.1 - 1 - KD0161 Quillaro - S2")));
    // The title bar names S2 while S1 was chosen, so the front end asks the director for a new
    // sensor and prints that it lets the other go.
    EXPECT_EQ(kinds(posted()), (std::vector<std::string>{"select_a_new_sensor"}));
    EXPECT_NE(printed_.str().find("letting it go"), std::string::npos);
}

TEST_F(headless_front_end_alone, the_window_history_is_cleared_every_so_many_readings) {
    // The fifth argument, 3 here, sets how many readings pass between clears: seven readings give
    // two clears, 7 divided by 3 rounded down.
    headless_front_end front(headless_settings{"S1"}, to_director_, out_, time_, 3);
    for (int n = 0; n < 7; ++n) front.take(queue_message("add_new_range").with("data", int64_t{1000}));
    EXPECT_EQ(kinds(posted()), (std::vector<std::string>{"clear_history", "clear_history"}));
}

}  // namespace
}  // namespace halvenmark::testing
