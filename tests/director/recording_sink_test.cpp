/*
 * Checks the recording_sink hooks that the director calls during a session. A call_log sink is put
 * into the director_context, and each hook appends a tag and its text. The tests then compare that
 * log with data_to_log and serial_stream_to_log, which the director also fills. The fixture has to
 * start through start_with_sink rather than sim_fixture::start, because only that passes the sink
 * in. cycles runs read_range and then drains to_ui, so posted messages do not pile up between
 * steps.
 */
#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace halvenmark {
namespace {

// Writes down every call, its texts copied.
class call_log final : public recording_sink {
public:
    // Filled only by add, together with texts, so index i of calls and index i of texts always
    // describe the same hook call.
    std::vector<std::string> calls;
    std::vector<std::string> texts;  // the text each call carried
    std::vector<accepted_reading> readings;
    std::vector<std::string> reading_lines;
    session_start start;
    std::string start_texts;

    // Records the session's connection name as its text and keeps the whole start for later checks
    // of the unit and tank.
    void session_started(const session_start& s) override {
        add("start", s.connection_name);
        start = s;
        // Joins the string views into one owned string so they can still be compared after the
        // call returns. An empty field shows as two bars in a row, as the nickname does in the
        // first test.
        start_texts = std::string(s.serial_number) + "|" + std::string(s.description) + "|" +
                      std::string(s.part_number) + "|" + std::string(s.nickname) + "|" +
                      std::string(s.program_version) + "|" + std::string(s.unit.text);
    }
    // The reading's line is a view into the caller's text. The stored copy is repointed at an
    // owned copy of that line in reading_lines.
    void reading_accepted(const accepted_reading& r) override {
        add("reading", r.line);
        readings.push_back(r);
        reading_lines.emplace_back(r.line);
        readings.back().line = reading_lines.back();
        // The stored copy keeps no brightness; none of these tests read it.
        readings.back().brightness = {};
    }
    void line_received(double, std::string_view line) override { add("line", line); }
    void unit_changed(double, const unit_setting& unit) override { add("unit", unit.text); }
    void tank_changed(double, const tank_setting& tank) override {
        // Logs only whether tank mode is on, so the tests see a change of mode and not the tank's
        // sizes.
        add("tank", tank.tank_mode ? "on" : "off");
    }
    void session_ended(double) override { add("end", ""); }

private:
    void add(const char* call, std::string_view text) {
        calls.emplace_back(call);
        texts.emplace_back(text);
    }
};

// A director on the simulated bus that also reports to sink.
struct recording_sinks : testing::sim_fixture {
    call_log sink;
    void start_with_sink() {
        // The trailing {&sink} is the list of recording sinks the director calls.
        director = std::make_unique<directorClass>(director_context{
            to_ui, from_ui, bus, time, ask, (folder / "sensor_memory.json").string(), {&sink}});
    }
    // Runs count director cycles, one read_range each, then drains whatever they posted.
    void cycles(int count) {
        for (int i = 0; i < count; ++i) director->read_range();
        posted();
    }
    // Drops the per-reading and per-line tags so that only session-level events are compared.
    std::vector<std::string> calls_without_lines() const {
        std::vector<std::string> out;
        for (const std::string& call : sink.calls)
            if (call != "reading" && call != "line") out.push_back(call);
        return out;
    }
};

// A 3000 x 500 x 500 rectangular tank; tank_mode sets the flag that turns tank mode on or off.
queue_message tank_update(bool tank_mode) {
    return queue_message("tank_parameters_update")
        .with("tank_height", 3000.0)
        .with("tank_width", 500.0)
        .with("tank_length", 500.0)
        .with("tank_type", std::string("rectangular"))
        .with("max_fill", 300.0)
        .with("tank_flag", tank_mode);
}

// The unit is changed before any sensor is open. It is not reported as a change but shows up in
// the session start's unit. Three equal tank updates give one "tank" call, because only the first
// changes the mode. The cm change matches the unit already set and is not reported, so only mm
// gives a "unit" call. The start's tank mode is off because the tank came after the start.
TEST_F(recording_sinks, hear_a_session_from_the_model_setup_to_its_end_and_only_changes_within_it) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
    start_with_sink();
    // Before the connection nothing is passed on; the session's start carries it.
    director->dispatch(queue_message("change unit to cm").with("data", std::string("centimeters")));
    // Sixty cycles leave time for the sensor to be opened and recognised, which is when
    // session_started fires.
    cycles(60);
    for (int i = 0; i < 3; ++i) director->dispatch(tank_update(true));
    director->dispatch(queue_message("change unit to cm").with("data", std::string("centimeters")));
    director->dispatch(queue_message("change unit to mm").with("data", std::string("millimeters")));
    cycles(60);
    director->dispatch(queue_message("end_immediately"));
    // One more cycle after end_immediately is enough for session_ended.
    cycles(1);

    EXPECT_EQ(calls_without_lines(), (std::vector<std::string>{"start", "tank", "unit", "end"}));
    // The start is the first call, so texts.front() is its connection name.
    EXPECT_EQ(sink.texts.front(), "0 - KD0161 Quillaro - S1");
    EXPECT_EQ(sink.start_texts, "S1|KD0161 Quillaro|KD0161||V1.2.1|centimeters");
    EXPECT_EQ(sink.start.unit.unit, display_unit::centimetres);
    EXPECT_FALSE(sink.start.tank.tank_mode);
}

// With inches selected, every accepted reading the sink heard must match the record at the same
// index in data_to_log. Its range must also equal its millimetre range converted with
// range_in_unit.
TEST_F(recording_sinks, each_reading_carries_what_the_in_memory_records_hold) {
    bus.attach_ultrasonic({.part_number = "KD0101", .serial = "S1"});  // an inch sensor
    start_with_sink();
    director->dispatch(queue_message("change unit to inches").with("data", std::string("inches")));
    director->dispatch(tank_update(true));
    cycles(200);

    ASSERT_GT(sink.readings.size(), 5u);
    ASSERT_EQ(sink.readings.size(), director->data_to_log.size());
    for (size_t i = 0; i < sink.readings.size(); ++i) {
        const accepted_reading& r = sink.readings[i];
        const reading_record& record = director->data_to_log[i];
        EXPECT_EQ(r.time, record.time);
        EXPECT_EQ(r.range, record.range_value());
        EXPECT_EQ(range_in_unit(r.range_mm, r.unit), r.range);
        EXPECT_EQ(r.volume, record.volume_value());
        EXPECT_EQ(r.unit, display_unit::inches);
    }
    // The stream in memory is the sink's lines and readings, in order.
    ASSERT_EQ(sink.calls.size(), 1 + director->serial_stream_to_log.size());
    for (size_t i = 0; i < director->serial_stream_to_log.size(); ++i)
        EXPECT_EQ(sink.texts[i + 1], director->serial_stream_to_log[i].data);
}

// The target is beyond the sensor's range, so readings report no target. Until debug is on they
// carry the integer -1 as temperature; after it, the debug lines starting with 'v' carry the
// simulated 300.5 K.
TEST_F(recording_sinks, each_reading_carries_its_teach_confidence_temperature_and_whether_it_found_a_target) {
    bus.attach_ultrasonic({.part_number = "KD0161",
                           .serial = "S1",
                           .target = sim::target_path::fixed(100000),  // beyond its range
                           .teach_confidence = 65,
                           .temperature_k = 300.5});
    start_with_sink();
    cycles(60);
    ASSERT_FALSE(sink.readings.empty());
    EXPECT_EQ(sink.readings.back().teach_confidence, 65);
    EXPECT_EQ(sink.readings.back().temperature, number_value{int64_t{-1}});
    EXPECT_FALSE(sink.readings.back().target);
    // The debug lines tell the temperature.
    director->dispatch(queue_message("enable_debug"));
    // Only readings taken after enable_debug are checked for the debug line and temperature.
    const size_t before = sink.readings.size();
    cycles(60);
    ASSERT_GT(sink.readings.size(), before);
    EXPECT_EQ(sink.readings.back().line.front(), 'v');
    EXPECT_NEAR(as_double(sink.readings.back().temperature), 300.5, 1e-9);
}

}  // namespace
}  // namespace halvenmark
