/*
 * Feeds single lines to directorClass::route_line and checks three outcomes: what goes to the
 * window, what goes into data_to_log and serial_stream_to_log, and how envelope samples are kept.
 * The fixture runs one read_range so that a sensor_link exists, then drains the queue. of_kind
 * drains it again and keeps only one kind of message. Tests about the gap between readings set
 * old_timestamp and advance the virtual clock. route_line takes a reading only when enough time
 * has passed since the last one taken.
 */
#include <gtest/gtest.h>

#include "director_fixture.h"

namespace halvenmark {
namespace {

// The routing of lines as the cycle hands them over; the link only supplies the raw bytes
// of envelope lines, so it is a link without a device here.
struct routing : testing::director_fixture {
    routing() {
        director.read_range();  // creates the link (no device attached)
        posted();
    }
    // Takes every posted message, so messages of other kinds are thrown away, not left for a later
    // call.
    std::vector<queue_message> of_kind(const std::string& kind) {
        std::vector<queue_message> out;
        for (auto& m : posted())
            if (m.cmd == kind) out.push_back(std::move(m));
        return out;
    }
};

// "R1234 T80" gives range 1234 and teach value 80. With no recognised part, the maximum range
// posted is 16500. One accepted reading posts three messages in this order and is kept in the
// records, the stream and the saveable debug line.
TEST_F(routing, an_accepted_reading_posts_range_debug_and_envelope_in_order_and_is_recorded) {
    director.route_line("R1234 T80\r");
    auto messages = posted();
    ASSERT_EQ(kinds(messages), (std::vector<std::string>{"add_new_range", "new_debug_range", "new_ae"}));
    EXPECT_EQ(messages[0].get<int64_t>("data"), 1234);
    EXPECT_EQ(messages[0].get<int64_t>("teach_data"), 80);
    EXPECT_EQ(messages[0].get<int64_t>("max_range"), 16500);
    EXPECT_EQ(messages[0].get<int64_t>("raw_range"), 1234);
    EXPECT_EQ(messages[1].get<int64_t>("data"), -1);
    EXPECT_EQ(messages[2].get<int64_t>("time_per_reading_constant"), 0);
    ASSERT_EQ(director.data_to_log.size(), 1u);
    EXPECT_EQ(director.data_to_log[0].range_value(), number_value(int64_t{1234}));
    ASSERT_EQ(director.serial_stream_to_log.size(), 1u);
    EXPECT_EQ(director.serial_stream_to_log[0].data, "R1234 T80\r");
    EXPECT_EQ(director.most_recent_saveable_debug_range, "R1234 T80\r");
}

// Each row clears the records so that its counts stand alone: 0.03 s after the last reading is too
// soon, 0.06 s is enough.
TEST_F(routing, a_reading_closer_than_the_gap_is_dropped_entirely) {
    struct row {
        double gap;
        bool accepted;
    };
    for (const row& r : {row{0.03, false}, row{0.06, true}}) {
        director.old_timestamp = time.steady();
        director.data_to_log.clear();
        director.serial_stream_to_log.clear();
        time.advance(r.gap);
        director.route_line("R1000\r");
        EXPECT_EQ(of_kind("add_new_range").size(), r.accepted ? 1u : 0u) << r.gap;
        EXPECT_EQ(director.data_to_log.size(), r.accepted ? 1u : 0u) << r.gap;
        EXPECT_EQ(director.serial_stream_to_log.size(), r.accepted ? 1u : 0u) << r.gap;
    }
    // The lidar waits 0.1 s.
    director.part_number = "KD0214";
    director.old_timestamp = time.steady();
    time.advance(0.08);
    director.route_line("L01234567");
    EXPECT_TRUE(of_kind("add_new_range").empty());
}

// The gaps themselves: a reading is taken only when more than 0.05 s (the lidar: 0.1 s)
// has passed since the last one taken. A gap of exactly the limit is not enough; the clock
// starts at 0 there, so that the gap is the limit to the last bit.
TEST_F(routing, readings_just_inside_the_gap_are_dropped_and_just_outside_it_taken) {
    struct row {
        const char* part_number;
        const char* line;
        double gap;
        bool accepted;
    };
    const row table[] = {
        {"", "R1000\r", 0.0499, false},      {"", "R1000\r", 0.05, false},
        {"", "R1000\r", 0.0501, true},       {"KD0214", "L01234567", 0.0999, false},
        {"KD0214", "L01234567", 0.1, false}, {"KD0214", "L01234567", 0.1001, true},
    };
    for (const row& r : table) {
        SCOPED_TRACE(std::string(r.line) + " after " + std::to_string(r.gap));
        director.part_number = r.part_number;
        // Advancing by minus now() puts the virtual clock at zero, so old_timestamp is zero and
        // the gap is exactly r.gap.
        time.advance(-time.now());
        director.old_timestamp = time.steady();
        time.advance(r.gap);
        director.route_line(r.line);
        EXPECT_EQ(of_kind("add_new_range").size(), r.accepted ? 1u : 0u);
    }
}

// The gap is measured on the steady time: a wall clock set back (or forward) in between
// neither drops the next reading nor lets one through early.
TEST_F(routing, setting_the_wall_clock_does_not_change_which_readings_are_taken) {
    struct row {
        double set_by;
        double gap;
        bool accepted;
    };
    // Setting the wall clock back an hour still lets a 0.06 s gap through. Setting it forward an
    // hour does not let a 0.03 s gap through.
    for (const row& r : {row{-3600, 0.06, true}, row{3600, 0.03, false}}) {
        SCOPED_TRACE(r.set_by);
        director.old_timestamp = time.steady();
        time.set_time_of_day_by(r.set_by);
        time.advance(r.gap);
        director.route_line("R1000\r");
        EXPECT_EQ(of_kind("add_new_range").size(), r.accepted ? 1u : 0u);
    }
}

// The same 1000 mm line is posted as 39.37 in inches (1000 / 25.4 at two decimals), as 100.0 in cm
// and as the integer 1000 in mm. The number's type changes with the unit as well as its value.
TEST_F(routing, ranges_are_sent_and_recorded_in_the_display_unit) {
    struct row {
        const char* unit;
        number_value expected;
    };
    const row table[] = {
        {"change unit to inches", 39.37}, {"change unit to cm", 100.0}, {"change unit to mm", int64_t{1000}}};
    for (const row& r : table) {
        director.dispatch(queue_message(r.unit).with("data", std::string("unit")));
        // A second between rows keeps the gap rule from dropping the next reading.
        time.advance(1);
        director.route_line("R1000\r");
        auto ranges = of_kind("add_new_range");
        ASSERT_EQ(ranges.size(), 1u);
        // The visit turns the expected number_value into the field_value of the same alternative,
        // so a double and an integer never compare equal.
        EXPECT_EQ(ranges[0].fields.at("data"), std::visit([](auto v) { return field_value(v); }, r.expected))
            << r.unit;
        EXPECT_EQ(director.data_to_log.back().range_value(), r.expected) << r.unit;
    }
}

// "Rxyz" cannot be read as a range. It is logged in the stream, nothing is posted, and
// latest_range stays empty.
TEST_F(routing, an_unreadable_range_line_is_kept_in_the_stream_only) {
    director.route_line("Rxyz\r");
    EXPECT_TRUE(posted().empty());
    EXPECT_TRUE(director.data_to_log.empty());
    ASSERT_EQ(director.serial_stream_to_log.size(), 1u);
    EXPECT_EQ(director.serial_stream_to_log[0].data, "Rxyz\r");
    EXPECT_FALSE(director.latest_range.has_value());
    // It does not hold back the next reading either.
    time.advance(0.01);
    // Only 0.01 s later a reading is still taken, so the failed line did not move the time of the
    // last reading.
    director.route_line("R1000\r");
    EXPECT_EQ(director.data_to_log.size(), 1u);
}

// Lines that are neither range nor envelope lines, even a bare "\n", are each kept as one stream
// entry.
TEST_F(routing, other_lines_go_to_the_stream_only) {
    director.route_line("\n");
    director.route_line("Hello\r");
    EXPECT_TRUE(posted().empty());
    EXPECT_TRUE(director.data_to_log.empty());
    EXPECT_EQ(director.serial_stream_to_log.size(), 2u);
}

// After the 'A', each pair of hex digits is one sample, in either letter case, and the trailing
// "\r\n" or "\n" is ignored. The link's most_recent_raw_reading is set to the same line because
// the envelope is taken from there. A second envelope replaces the first instead of adding to it.
// The next reading posts the latest samples as new_ae and keeps them as most_recent_saveable_ae.
TEST_F(routing, an_envelope_line_of_2n_digits_gives_n_samples_sent_with_the_next_reading) {
    const std::string envelope = "A00117FFfE0\r\n";
    director.sensor_link->most_recent_raw_reading = envelope;
    director.route_line(envelope);
    EXPECT_EQ(director.ae_data, (std::vector<int64_t>{0x00, 0x11, 0x7F, 0xFF, 0xE0}));
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(director.serial_stream_to_log.size(), 1u);
    EXPECT_TRUE(director.data_to_log.empty());

    const std::string bare = "A0102\n";
    director.sensor_link->most_recent_raw_reading = bare;
    director.route_line(bare);
    EXPECT_EQ(director.ae_data, (std::vector<int64_t>{1, 2}));

    director.route_line("R1000\r");
    auto ae = of_kind("new_ae");
    ASSERT_EQ(ae.size(), 1u);
    EXPECT_EQ(ae[0].get<std::vector<int64_t>>("data"), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(director.most_recent_saveable_ae, (std::vector<int64_t>{1, 2}));
}

// Parsing stops at "zz"; the samples before it stay, and the "03" after it is never read.
TEST_F(routing, a_bad_pair_ends_the_envelope_and_keeps_what_was_read) {
    const std::string envelope = "A0102zz03\n";
    director.sensor_link->most_recent_raw_reading = envelope;
    director.route_line(envelope);
    EXPECT_EQ(director.ae_data, (std::vector<int64_t>{1, 2}));
}

// With unit_ratio 10, the line's first digits give the range, posted as 1230. The last four give
// the strength, 4567, posted as a fourth message, add_strength_range. The record is marked as
// having a brightness.
TEST_F(routing, a_lidar_reading_adds_its_strength) {
    director.part_number = "KD0214";
    director.unit_ratio = int64_t{10};
    director.route_line("L01234567");
    auto messages = posted();
    ASSERT_EQ(kinds(messages),
              (std::vector<std::string>{"add_new_range", "new_debug_range", "new_ae", "add_strength_range"}));
    EXPECT_EQ(messages[0].get<int64_t>("data"), 1230);
    EXPECT_EQ(messages[3].get<int64_t>("data"), 4567);
    ASSERT_EQ(director.data_to_log.size(), 1u);
    EXPECT_TRUE(director.data_to_log[0].has_brightness);
}

}  // namespace
}  // namespace halvenmark
