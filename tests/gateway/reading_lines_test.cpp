// What headless mode writes for a reading, and the tank it is given on the command line.
#include <gtest/gtest.h>

#include <sstream>

#include "line_output.h"
#include "reading_printer.h"
#include "sensor_log.h"
#include "tank_option.h"

namespace halvenmark {
namespace {

// Each report's time is an offset from this instant, so the expected text can give exact
// milliseconds.
constexpr double noon = 1706702400.0;  // 31 January 2024, 12:00:00 UTC

// The time gets millisecond precision: noon + 0.05 prints as ".050Z".
TEST(reading_lines, a_line_of_text_per_reading_with_what_the_sensor_told) {
    // An integer range prints without decimals ("1234 mm"), and the teach confidence follows as
    // "teach 80".
    reading_report plain{
        .serial = "KD161A01", .seq = 1, .time = noon + 0.05, .range = int64_t{1234}, .teach_confidence = 80};
    EXPECT_EQ(reading_text(plain), "2024-01-31T12:00:00.050Z KD161A01 1234 mm teach 80");

    // Copies the plain report, so the tank fields are appended after its text unchanged: kelvin,
    // "fill" with one decimal (60.0 prints as "60.0 %"), then litres.
    reading_report tank = plain;
    tank.temperature = 293.15;
    tank.tank_mode = true;
    tank.fill_percent = 60.0;
    tank.volume = 353.43;
    EXPECT_EQ(reading_text(tank),
              "2024-01-31T12:00:00.050Z KD161A01 1234 mm teach 80 293.15 K fill 60.0 % 353.43 L");

    // A double range prints with one decimal in the chosen unit (123.0 as "123.0 cm"). An absent
    // target prints "no target", and a lidar shows its brightness in place of a teach confidence.
    reading_report lidar{.serial = "KD214A01",
                         .time = noon,
                         .range = 123.0,
                         .unit = display_unit::centimetres,
                         .target = false,
                         .lidar = true,
                         .brightness = 4567};
    EXPECT_EQ(reading_text(lidar), "2024-01-31T12:00:00.000Z KD214A01 123.0 cm no target brightness 4567");
}

// A device may name itself with anything; the terminal, the system log and a line reader
// must not take its control characters.
TEST(reading_lines, what_the_device_tells_about_itself_is_escaped_in_log_and_reading_lines) {
    std::ostringstream text;
    virtual_clock time(noon);
    line_output out(text, time);
    sensor_log sensor(out);
    // The device's names carry an escape sequence and a newline. The expected output shows each
    // escaped as "\x1b" and "\n", in the log lines as well as the reading line.
    sensor.connected(
        session_start{noon, "0 - KD0161\x1b[2J Level - S\n1", "S\n1", "KD0161\x1b[2J Level", "KD0161"});
    // Gives a reason and a retry delay in seconds, which appear as "lost (gone); trying again in 3
    // s".
    sensor.lost("gone", 3);
    reading_report plain{.serial = "S\n1", .time = noon, .range = int64_t{1234}, .teach_confidence = 80};
    // The reading line goes through the same output and gets the clock's timestamp, so all three
    // lines share the noon stamp.
    out.write(reading_text(plain));
    EXPECT_EQ(text.str(),
              "2024-01-31T12:00:00.000Z S\\n1 connected: 0 - KD0161\\x1b[2J Level - S\\n1\n"
              "2024-01-31T12:00:00.000Z S\\n1 lost (gone); trying again in 3 s\n"
              "2024-01-31T12:00:00.000Z S\\n1 1234 mm teach 80\n");
}

TEST(tank_option, the_window_defaults_with_what_is_given) {
    // A bare shape gives the default option, so every dimension left out takes the value of
    // tank_option{}.
    EXPECT_EQ(parse_tank_option("cylinder"), tank_option{});
    EXPECT_EQ(parse_tank_option("rectangular,height=2000,width=1000.5,length=1500,max-fill=1800"),
              (tank_option{true, 2000, 1000.5, 1500, 1800}));
    // Only max-fill is given here, and the other fields keep their defaults: height 3000, width
    // and length 500.
    EXPECT_EQ(parse_tank_option("cylinder,max-fill=2500"), (tank_option{false, 3000, 500, 500, 2500}));
}

TEST(tank_option, refuses_what_is_no_tank) {
    struct row {
        const char* text;
        const char* says;
    };
    const row rows[] = {
        {"", "cylinder or rectangular"},
        {"sphere", "cylinder or rectangular"},
        {"cylinder,length=500", "knows height, width and max-fill"},
        {"rectangular,depth=5", "knows height, width, length and max-fill"},
        {"cylinder,height", "KEY=MILLIMETRES"},
        {"cylinder,height=tall", "above 0"},
        {"cylinder,width=0", "above 0"},
        {"cylinder,height=20000", "at most 16500"},
        {"cylinder,height=2000,max-fill=2500", "above the sensor"},
    };
    for (const row& r : rows) {
        try {
            parse_tank_option(r.text);
            // A row counts as failed when parsing returns instead of throwing.
            ADD_FAILURE() << r.text << " was taken";
        } catch (const tank_option_error& error) {
            // Only a fragment of the message has to appear, so the wording around it may change.
            EXPECT_NE(std::string(error.what()).find(r.says), std::string::npos)
                << r.text << ": " << error.what();
        }
    }
}

TEST(tank_option, is_posted_as_the_window_posts_its_entries) {
    // The second argument is posted as tank_flag, and the default option's maximum fill is posted
    // as 300.
    const queue_message message = tank_parameters_message(tank_option{}, true);
    EXPECT_EQ(message.cmd, "tank_parameters_update");
    EXPECT_EQ(message.get<std::string>("tank_type"), "cyclindrical");
    EXPECT_EQ(message.number("tank_height"), 3000);
    EXPECT_EQ(message.number("tank_width"), 500);
    EXPECT_EQ(message.number("tank_length"), 500);
    EXPECT_EQ(message.number("max_fill"), 300);
    EXPECT_TRUE(message.get<bool>("tank_flag"));
}

}  // namespace
}  // namespace halvenmark
