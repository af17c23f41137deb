// What the ultrasonic models send and how they answer commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sim_test_helpers.h"

namespace halvenmark::sim {
namespace {

using namespace testing;

// time is declared before bus because bus is built from it, and members are constructed in
// declaration order.
struct ultrasonic : ::testing::Test {
    virtual_clock time;
    device_bus bus{time};

    std::unique_ptr<ftdi_device> attach_and_open(ultrasonic_config config) {
        auto& sensor = bus.attach_ultrasonic(config);
        // Opens the line at the rate the attached model reports, so its bytes arrive at that
        // model's speed.
        return open_line(bus, config.serial, sensor.baud());
    }
    // The lines that follow a command, collected the way the program does: wait 0.6 s, take
    // what is waiting.
    std::vector<std::string> command(ftdi_device& device, const std::string& bytes) {
        // Draining first discards readings already queued, so the lines returned are only those
        // that arrive in the 0.6 s after the command.
        drain(device);
        send(device, bytes);
        // lines_of keeps only pieces ending in a carriage return or line feed, so a line cut off
        // at the end of the window is dropped.
        return lines_of(read_after(device, time, 0.6));
    }
};

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(ultrasonic, range_lines_follow_the_models_unit_digits_and_maximum) {
    struct row {
        const char* part;
        double mm;
        const char* line;
    } rows[] = {
        {"KD0161", 1500, "R01500 T80\r"},   // mm, five digits, commandable
        {"KD0158", 812, "R0812 T80\r"},     // mm, four digits
        {"KD0159", 1500, "R150 T80\r"},     // cm, three digits
        {"KD0101", 1000, "R039\r"},         // inches (39.37), three digits, not commandable
        {"KD0111", 1234, "R123\r"},         // cm
        {"KD0101", 10000, "R255\r"},        // beyond the maximum reads as the maximum
        {"KD0161", 16500, "R16500 T80\r"},  // at the maximum
    };
    int n = 0;
    for (const row& r : rows) {
        // Every row attaches another sensor to the same bus, so each needs a serial of its own to
        // be opened by.
        const std::string serial = "S" + std::to_string(n++);
        auto device =
            attach_and_open({.part_number = r.part, .serial = serial, .target = target_path::fixed(r.mm)});
        // Exactly one whole line must arrive in the first 0.15 s after opening; a second line or
        // extra bytes would make the strings differ.
        EXPECT_EQ(read_after(*device, time, 0.15), r.line) << r.part << " at " << r.mm;
    }
}

TEST_F(ultrasonic, the_description_starts_with_the_part_number_and_the_rate_is_the_models) {
    auto& sensor = bus.attach_ultrasonic({.part_number = "KD0137", .serial = "S"});
    EXPECT_EQ(sensor.description(), "KD0137 Quillaro");
    // 57600 differs from the 9600 that the other tests open KD0161 at, so the rate is taken from
    // the model and not fixed.
    EXPECT_EQ(sensor.baud(), 57600u);
}

// answers says whether the model must reply "OK" to that single-letter command within the 0.6 s
// command window.
TEST_F(ultrasonic, commandable_models_answer_the_switch_commands) {
    struct row {
        const char* part;
        char command;
        bool answers;
    } rows[] = {
        {"KD0161", 'D', true},  {"KD0161", 'd', true},  {"KD0161", 'A', true},  {"KD0161", 'a', true},
        {"KD0161", 'K', true},  {"KD0161", 'k', true},  {"KD0162", 'K', true},  {"KD0158", 'D', true},
        {"KD0159", 'A', true},  {"KD0160", 'a', true},  {"KD0158", 'K', false},  // no temperature toggle
        {"KD0160", 'k', false}, {"KD0101", 'D', false},                          // not commandable
        {"KD0163", 'A', false},
    };
    int n = 0;
    for (const row& r : rows) {
        const std::string serial = "S" + std::to_string(n++);
        auto device = attach_and_open({.part_number = r.part, .serial = serial});
        // The 0.25 s advance lets readings queue before the command, which command then drains, so
        // each command arrives after the stream has started.
        time.advance(0.25);
        EXPECT_EQ(has_line(command(*device, std::string(1, r.command)), "OK\r"), r.answers)
            << r.part << " " << r.command;
    }
}

TEST_F(ultrasonic, the_switches_change_what_the_device_sends) {
    auto& sensor = bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S"});
    auto device = open_line(bus, "S", 9600);
    // Uppercase D and A switch debug and envelope on and lowercase k switches temperature
    // compensation off; d and a below switch the first two off again.
    command(*device, "D");
    command(*device, "A");
    command(*device, "k");
    EXPECT_TRUE(sensor.debug_on());
    EXPECT_TRUE(sensor.envelope_on());
    EXPECT_FALSE(sensor.temperature_compensation_on());
    command(*device, "d");
    command(*device, "a");
    EXPECT_FALSE(sensor.debug_on());
    EXPECT_FALSE(sensor.envelope_on());
}

TEST_F(ultrasonic, teach_and_reset_answer_after_their_delay) {
    auto& sensor = bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S"});
    auto device = open_line(bus, "S", 9600);
    EXPECT_TRUE(has_line(command(*device, "T"), "Teach Complete\r"));
    EXPECT_TRUE(has_line(command(*device, "R"), "Reset Complete\r"));
    // Raising the teach delay to 0.8 s pushes the answer past the 0.6 s window, so it must turn up
    // in the next 0.3 s, 0.9 s after the command in all.
    sensor.set_teach_delay(0.8);
    EXPECT_FALSE(has_line(command(*device, "T"), "Teach Complete\r"));
    EXPECT_TRUE(has_line(lines_of(read_after(*device, time, 0.3)), "Teach Complete\r"));
}

// Waiting for a line end a byte at a time must not let the device send ahead of the clock:
// a command written right after it is answered before any later reading.
TEST_F(ultrasonic, a_command_after_a_line_end_is_answered_before_the_next_reading) {
    // At 50 lines a second a line end comes every 20 ms, and the 1000 ms read timeout gives each
    // one-byte read time to find the next byte.
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S", .lines_per_second = 50});
    auto device = open_line(bus, "S", 9600, 1000);
    uint8_t byte = 0;
    while (byte != '\r') device->read(&byte, 1);
    send(*device, "D");
    // The first line after the command must be its "OK", not a reading queued ahead of it.
    EXPECT_EQ(lines_of(read_after(*device, time, 0.6)).at(0), "OK\r");
}

TEST_F(ultrasonic, a_device_that_never_answers_still_streams) {
    // never_answer takes commands without replying while readings keep streaming.
    auto device = attach_and_open({.part_number = "KD0161", .serial = "S", .never_answer = true});
    const auto lines = command(*device, "D");
    EXPECT_FALSE(has_line(lines, "OK\r"));
    EXPECT_TRUE(has_line(lines, "R01500 T80\r"));
}

TEST_F(ultrasonic, a_silent_device_sends_nothing_until_it_talks_again) {
    auto& sensor = bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S", .silent = true});
    auto device = open_line(bus, "S", 9600);
    // A silent sensor sends nothing at all in the 0.6 s window, not even readings; once
    // set_silent(false) is called output resumes within 0.2 s.
    EXPECT_EQ(command(*device, "D").size(), 0u);
    sensor.set_silent(false);
    EXPECT_FALSE(read_after(*device, time, 0.2).empty());
}

TEST_F(ultrasonic, injected_noise_comes_between_the_lines) {
    auto& sensor = bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S"});
    auto device = open_line(bus, "S", 9600);
    // After 0.15 s the first reading is already queued; the noise goes in behind it and the next
    // reading follows within 0.1 s, so the three appear in that order.
    time.advance(0.15);
    sensor.inject_noise({0x00, 0xFF, 'x'});
    EXPECT_EQ(read_after(*device, time, 0.1), "R01500 T80\r" + text({0x00, 0xFF, 'x'}) + "R01500 T80\r");
}

// Cuts at single blanks and reads a token without its first letter, as the program's
// parser does.
std::string token(const std::string& line, size_t index) {
    // Splitting at each single blank means two blanks in a row yield an empty token that still
    // counts toward the index; at() throws when there are too few tokens.
    std::vector<std::string> tokens;
    size_t start = 0;
    for (size_t blank; (blank = line.find(' ', start)) != std::string::npos; start = blank + 1)
        tokens.push_back(line.substr(start, blank - start));
    tokens.push_back(line.substr(start));
    return tokens.at(index);
}

// Drops the token's first character and parses the rest, so "T80" gives 80; stol throws when no
// digits follow.
long token_value(const std::string& line, size_t index) { return std::stol(token(line, index).substr(1)); }

// True when every listed character occurs somewhere in the line, in any order and not necessarily
// adjacent.
bool holds(const std::string& line, const std::string& letters) {
    return std::all_of(letters.begin(), letters.end(),
                       [&](char c) { return line.find(c) != std::string::npos; });
}

TEST_F(ultrasonic, debug_lines_of_the_temperature_models_carry_teach_range_echo_and_kelvin) {
    auto device =
        attach_and_open({.part_number = "KD0161", .serial = "S", .target = target_path::fixed(1500)});
    command(*device, "D");
    // The debug switch shows in lines sent after the command window, so the first line of the next
    // 0.2 s must be a debug line.
    const std::string line = lines_of(read_after(*device, time, 0.2)).at(0);
    EXPECT_TRUE(holds(line, "okR"));
    EXPECT_EQ(line.find('L'), std::string::npos);
    EXPECT_EQ(token(line, 6), "T80");
    EXPECT_EQ(token_value(line, 6), 80);
    EXPECT_EQ(token_value(line, 7), 1500);
    // 1500 * 5.8285 / 112 = 78.06, so token 9 must be 78.
    EXPECT_EQ(token_value(line, 9), std::lround(1500 * 5.8285 / 112));
    EXPECT_EQ(token_value(line, 10), 29315);
}

TEST_F(ultrasonic, debug_lines_of_the_other_models_carry_echo_teach_and_range) {
    auto device =
        attach_and_open({.part_number = "KD0159", .serial = "S", .target = target_path::fixed(1500)});
    command(*device, "D");
    const std::string line = lines_of(read_after(*device, time, 0.2)).at(0);
    EXPECT_TRUE(holds(line, "Rv"));
    EXPECT_FALSE(holds(line, "okR"));
    EXPECT_EQ(line.find('L'), std::string::npos);
    EXPECT_EQ(token(line, 6), "T80");
    EXPECT_EQ(token_value(line, 6), 80);
    // KD0159 reports range in centimetres, so 1500 mm gives 150; token 1 must be round(1500 *
    // 5.8285 / 58) = round(150.74) = 151.
    EXPECT_EQ(token_value(line, 7), 150);
    EXPECT_EQ(token_value(line, 1), std::lround(1500 * 5.8285 / 58));
}

TEST_F(ultrasonic, the_envelope_line_peaks_at_the_targets_echo) {
    auto device =
        attach_and_open({.part_number = "KD0161", .serial = "S", .target = target_path::fixed(2000)});
    command(*device, "A");
    const std::string bytes = read_after(*device, time, 1);
    // The envelope line begins with 'A' right after the previous line's carriage return, so start
    // points at that 'A', and the line ends at "\r\n".
    const size_t start = bytes.find("\rA") + 1;
    const size_t end = bytes.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    // start + 1 skips the 'A'; the body must then be 256 samples of two hex digits each.
    const std::string hex = bytes.substr(start + 1, end - start - 1);
    ASSERT_EQ(hex.size(), 2u * 256);
    std::vector<int> samples;
    for (size_t i = 0; i < hex.size(); i += 2) samples.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
    // Past the ring-down the largest sample is the echo: sample i lies at i * 112 / 5.8285 mm.
    const auto peak = std::max_element(samples.begin() + 20, samples.end()) - samples.begin();
    // For 2000 mm the peak must be sample round(2000 * 5.8285 / 112) = round(104.08) = 104.
    EXPECT_EQ(peak, std::lround(2000 * 5.8285 / 112));
    // The ordinary reading follows straight after the envelope line's "\r\n".
    EXPECT_EQ(bytes.substr(end + 2, 11), "R02000 T80\r");
}

// The program's side of the dialogue: after each prompt line one digit.
std::vector<std::string> set_max_range(ftdi_device& device, clock& time, const std::string& digits) {
    // After M it waits 0.7 s, then for each digit reads a prompt byte by byte until a carriage
    // return or 0.25 s of clock time, answers with the digit and pauses 0.1 s.
    std::vector<std::string> prompts;
    send(device, "M");
    time.sleep(0.7);
    for (char digit : digits) {
        std::string prompt;
        uint8_t byte;
        const double start = time.now();
        while (time.now() - start <= 0.25) {
            if (device.read(&byte, 1) == 0) continue;
            prompt += static_cast<char>(byte);
            if (byte == '\r') break;
        }
        // A prompt that never reaches its carriage return is still recorded, so a cut or missing
        // prompt shows up as a mismatch in the returned list.
        prompts.push_back(prompt);
        send(device, std::string(1, digit));
        time.sleep(0.1);
    }
    return prompts;
}

// There is one prompt per digit of the model's range; the digits become the new maximum, and the
// later reading of the 1500 mm target is capped to it, as 124 cm on KD0159.
TEST_F(ultrasonic, the_maximum_range_dialogue_prompts_for_each_digit_and_limits_the_readings) {
    struct row {
        const char* part;
        const char* digits;
        std::vector<std::string> prompts;
        const char* reading;  // at 1500 mm afterwards
    } rows[] = {
        {"KD0161",
         "01200",
         {"Send 10000s Digit\r", "Send 1000s Digit\r", "Send 100s Digit\r", "Send 10s Digit\r",
          "Send 1s Digit\r"},
         "R01200 T80\r"},
        {"KD0158",
         "0800",
         {"Send 1000s Digit\r", "Send 100s Digit\r", "Send 10s Digit\r", "Send 1s Digit\r"},
         "R0800 T80\r"},
        {"KD0159", "124", {"Send 100s Digit\r", "Send 10s Digit\r", "Send 1s Digit\r"}, "R124 T80\r"},
    };
    int n = 0;
    for (const row& r : rows) {
        const std::string serial = "S" + std::to_string(n++);
        auto& sensor = bus.attach_ultrasonic({.part_number = r.part, .serial = serial});
        auto device = open_line(bus, serial, 9600);
        // The advance and drain clear readings sent before the dialogue, so none of them can be
        // taken for the first prompt.
        time.advance(0.25);
        drain(*device);
        EXPECT_EQ(set_max_range(*device, time, r.digits), r.prompts) << r.part;
        // stoi reads "01200" as 1200, the leading zero filling the 10000s digit.
        EXPECT_EQ(sensor.max_range(), std::stoi(r.digits));
        const auto after = lines_of(read_after(*device, time, 0.25));
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.back(), r.reading);
    }
}

// Without digits only the first prompt appears over 2 s; within another 4 s the device gives up,
// streams readings again and leaves the maximum at 16500.
TEST_F(ultrasonic, a_dialogue_without_digits_is_given_up_and_the_stream_resumes) {
    auto& sensor = bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S"});
    auto device = open_line(bus, "S", 9600);
    send(*device, "M");
    EXPECT_EQ(lines_of(read_after(*device, time, 2)), std::vector<std::string>{"Send 10000s Digit\r"});
    EXPECT_TRUE(has_line(lines_of(read_after(*device, time, 4)), "R01500 T80\r"));
    EXPECT_EQ(sensor.max_range(), 16500);
}

TEST_F(ultrasonic, a_tank_target_fills_and_drains) {
    bus.attach_ultrasonic(
        {.part_number = "KD0161", .serial = "S", .target = target_path::tank(3000, 600, 100, 3)});
    auto device = open_line(bus, "S", 9600);
    auto reading_at = [&](double seconds) {
        // Counts `seconds` from the clock value 1700000000.0, moves to 0.05 s before that point
        // and drains, so the first line of the next 0.1 s is the reading nearest `seconds`.
        time.advance(seconds - (time.now() - 1700000000.0) - 0.05);
        drain(*device);
        // Token 0 is the range token, such as "R03000"; token_value drops its 'R'.
        return token_value(lines_of(read_after(*device, time, 0.1)).at(0), 0);
    };
    EXPECT_NEAR(reading_at(1), 3000, 10);
    EXPECT_NEAR(reading_at(25), 1800, 10);
    EXPECT_NEAR(reading_at(50), 600, 10);
    EXPECT_NEAR(reading_at(100), 3000, 10);
}

// distance_mm gives the distance of the last step at or before the time, the first step's before
// any step begins: -1 and 1.9 give 1000, exactly 2 gives 2000, and 99 holds the last, 500.
TEST_F(ultrasonic, a_scripted_target_steps_through_its_distances) {
    const auto path = target_path::script({{0, 1000}, {2, 2000}, {4, 500}});
    EXPECT_EQ(path.distance_mm(-1), 1000);
    EXPECT_EQ(path.distance_mm(1.9), 1000);
    EXPECT_EQ(path.distance_mm(2), 2000);
    EXPECT_EQ(path.distance_mm(99), 500);
}

}  // namespace
}  // namespace halvenmark::sim
