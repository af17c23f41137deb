#include "command_line.h"

#include <gtest/gtest.h>

#include "data_folder.h"

namespace halvenmark {
namespace {

TEST(command_line, no_arguments_open_the_window_on_the_d2xx_library) {
    const program_options options = parse_command_line({});
    EXPECT_FALSE(options.show_help || options.show_version || options.simulate || options.use_data_folder);
    EXPECT_EQ(options.driver, driver_choice::automatic);
    EXPECT_TRUE(options.command.empty());
}

TEST(command_line, flags_and_command_words) {
    const program_options options =
        parse_command_line({"--simulate", "-reverse", "--data-folder", "sessions", "7"});
    EXPECT_TRUE(options.simulate);
    EXPECT_TRUE(options.use_data_folder);
    EXPECT_EQ(options.command, (std::vector<std::string>{"sessions", "7"}));
}

TEST(command_line, the_toolkits_options_keep_their_values_out_of_the_command) {
    const std::pair<std::vector<std::string>, std::vector<std::string>> rows[] = {
        {{"-platform", "offscreen"}, {}},
        {{"-style", "fusion", "--simulate"}, {}},
        {{"-display", ":1"}, {}},
        {{"-qwindowtitle", "Tank 3", "-platformtheme", "gtk3"}, {}},
        {{"sessions", "-platform", "offscreen"}, {"sessions"}},
        {{"-style=fusion", "sessions"}, {"sessions"}},
        {{"-reverse", "export", "3"}, {"export", "3"}},
    };
    for (const auto& [arguments, command] : rows)
        EXPECT_EQ(parse_command_line(arguments).command, command) << ::testing::PrintToString(arguments);
}

TEST(command_line, driver_choice_takes_each_backend_by_name) {
    const std::pair<std::vector<std::string>, driver_choice> rows[] = {
        {{}, driver_choice::automatic},
        {{"--driver", "auto"}, driver_choice::automatic},
        {{"--driver", "d2xx"}, driver_choice::d2xx},
        {{"--driver=serial"}, driver_choice::serial},
        {{"--simulate", "--driver", "serial"}, driver_choice::serial},
    };
    for (const auto& [arguments, expected] : rows)
        EXPECT_EQ(parse_command_line(arguments).driver, expected) << ::testing::PrintToString(arguments);
}

TEST(command_line, refuses_what_it_does_not_know) {
    const std::vector<std::vector<std::string>> refused = {
        {"--simulat"}, {"--help=yes"}, {"--"}, {"--driver"}, {"--driver", "ftdi"}, {"--driver="}};
    for (const auto& arguments : refused)
        EXPECT_THROW(parse_command_line(arguments), command_line_error) << arguments.front();
}

TEST(command_line, journal_limits_and_export_settings) {
    const program_options defaults = parse_command_line({});
    EXPECT_EQ(defaults.journal_max_bytes, uint64_t{1} << 30);
    EXPECT_EQ(defaults.journal_max_age_days, 90);
    EXPECT_EQ(defaults.export_format, "csv");
    EXPECT_EQ(defaults.output_file, "");

    struct row {
        const char* size;
        uint64_t bytes;
    };
    for (const row& r :
         {row{"1073741824", uint64_t{1} << 30}, row{"500M", 500ull << 20}, row{"2g", 2ull << 30},
          row{"1.5M", 3ull << 19}, row{"1024K", 1ull << 20}, row{"1T", 1ull << 40}})
        EXPECT_EQ(parse_command_line({"--journal-max-size", r.size}).journal_max_bytes, r.bytes) << r.size;
    const program_options options = parse_command_line(
        {"export", "3", "--journal-max-age=30.5", "--format", "jsonl", "--output", "night.jsonl"});
    EXPECT_EQ(options.command, (std::vector<std::string>{"export", "3"}));
    EXPECT_EQ(options.journal_max_age_days, 30.5);
    EXPECT_EQ(options.export_format, "jsonl");
    EXPECT_EQ(options.output_file, "night.jsonl");

    const std::vector<std::vector<std::string>> refused = {
        {"--journal-max-size", "0"},
        {"--journal-max-size", "lots"},
        {"--journal-max-size", "-5M"},
        {"--journal-max-size", "9Q"},
        {"--journal-max-age", "0"},
        {"--journal-max-age", "soon"},
        // Below the least sensible limits: a unit left out, a fraction meant otherwise.
        {"--journal-max-size", "500"},
        {"--journal-max-size", "0.5"},
        {"--journal-max-size", "1023K"},
        {"--journal-max-age", "0.0001"},
        {"--journal-max-age", "0.99"},
        {"--format", "xml"},
        {"--output"}};
    for (const auto& arguments : refused)
        EXPECT_THROW(parse_command_line(arguments), command_line_error) << arguments.back();
    try {
        parse_command_line({"--journal-max-size", "500"});
    } catch (const command_line_error& error) {
        EXPECT_NE(std::string(error.what()).find("at least 1M"), std::string::npos) << error.what();
    }
}

TEST(command_line, headless_mode_on_one_sensor_with_its_unit_tank_and_form_of_lines) {
    const program_options plain = parse_command_line({"--headless", "--sensor", "KD161A01"});
    EXPECT_TRUE(plain.headless);
    EXPECT_EQ(plain.headless_mode.serial, "KD161A01");
    EXPECT_EQ(plain.headless_mode.form, reading_form::text);
    EXPECT_FALSE(plain.headless_mode.unit || plain.headless_mode.tank);

    const program_options options =
        parse_command_line({"--headless", "--sensor=KD161A01", "--output", "jsonl", "--unit", "in", "--tank",
                            "rectangular,length=800", "--data-folder"});
    EXPECT_EQ(options.headless_mode.form, reading_form::jsonl);
    EXPECT_EQ(options.output_file, "");
    EXPECT_EQ(options.headless_mode.unit, display_unit::inches);
    EXPECT_EQ(options.headless_mode.tank, (tank_option{true, 3000, 500, 800, 2700}));
    EXPECT_EQ(parse_command_line({"--headless", "--sensor", "S", "--output", "text"}).headless_mode.form,
              reading_form::text);
}

TEST(command_line, a_replay_of_a_session_in_either_front_end_at_a_speed) {
    const program_options window = parse_command_line({"--replay", "12"});
    EXPECT_EQ(window.replay_session, 12);
    EXPECT_FALSE(window.replay_speed);
    EXPECT_FALSE(window.headless);
    const program_options headless = parse_command_line(
        {"--headless", "--replay=3", "--speed", "0.5", "--output", "jsonl", "--unit", "in", "--data-folder"});
    EXPECT_EQ(headless.replay_session, 3);
    EXPECT_EQ(headless.replay_speed, 0.5);
    EXPECT_EQ(headless.headless_mode.form, reading_form::jsonl);
    EXPECT_EQ(headless.headless_mode.unit, display_unit::inches);
    EXPECT_EQ(parse_command_line({"--replay", "1", "--speed", "1e3"}).replay_speed, 1000);
    EXPECT_EQ(parse_command_line({"--replay", "1", "--speed", "0.01"}).replay_speed, 0.01);
}

// The service puts a sensor's own options after the shared ones: they must replace them
// whole, not mix with them.
TEST(command_line, an_option_given_again_replaces_the_earlier_one) {
    const program_options options =
        parse_command_line({"--headless", "--sensor", "S", "--driver", "serial", "--unit", "cm", "--tank",
                            "cylinder,width=900", "--mqtt", "mqtt://shared", "--driver", "d2xx", "--unit",
                            "in", "--tank", "rectangular,length=800", "--mqtt", "mqtt://own"});
    EXPECT_EQ(options.driver, driver_choice::d2xx);
    EXPECT_EQ(options.headless_mode.unit, display_unit::inches);
    EXPECT_EQ(options.headless_mode.tank, (tank_option{true, 3000, 500, 800, 2700}));
    ASSERT_TRUE(options.mqtt.broker);
    EXPECT_EQ(options.mqtt.broker->server_uri(), "tcp://own:1883");
}

TEST(command_line, publishing_to_a_broker_in_either_front_end) {
    EXPECT_FALSE(parse_command_line({}).mqtt.broker);
    const program_options options = parse_command_line(
        {"--mqtt", "mqtts://broker.example", "--mqtt-prefix", "site/north", "--mqtt-buffer", "10",
         "--mqtt-credentials", "/etc/halvenmark/mqtt", "--mqtt-ca", "/etc/site-ca.pem"});
    ASSERT_TRUE(options.mqtt.broker);
    EXPECT_EQ(options.mqtt.broker->server_uri(), "ssl://broker.example:8883");
    EXPECT_EQ(options.mqtt.topic_prefix, "site/north");
    EXPECT_EQ(options.mqtt.buffer_capacity, 10u);
    EXPECT_EQ(options.mqtt.credentials_file, "/etc/halvenmark/mqtt");
    EXPECT_EQ(options.mqtt.ca_file, "/etc/site-ca.pem");
    const program_options defaults =
        parse_command_line({"--headless", "--sensor", "S", "--mqtt", "mqtt://b"});
    EXPECT_EQ(defaults.mqtt.topic_prefix, "halvenmark");
    EXPECT_EQ(defaults.mqtt.buffer_capacity, 100000u);
    EXPECT_EQ(defaults.mqtt.discovery_prefix, "");
}

TEST(command_line, discovery_takes_a_prefix_or_stands_alone) {
    struct row {
        std::vector<std::string> arguments;
        const char* prefix;
    };
    const row rows[] = {
        {{"--mqtt", "mqtt://b", "--mqtt-discovery"}, "homeassistant"},
        {{"--mqtt-discovery", "--mqtt", "mqtt://b"}, "homeassistant"},
        {{"--mqtt", "mqtt://b", "--mqtt-discovery", "ha/site"}, "ha/site"},
        {{"--mqtt", "mqtt://b", "--mqtt-discovery=ha"}, "ha"},
    };
    for (const row& r : rows)
        EXPECT_EQ(parse_command_line(r.arguments).mqtt.discovery_prefix, r.prefix)
            << ::testing::PrintToString(r.arguments);
}

TEST(command_line, options_that_do_not_add_up_are_refused_with_the_reason) {
    struct row {
        std::vector<std::string> arguments;
        const char* says;
    };
    const row rows[] = {
        {{"--headless"}, "--headless needs --sensor SERIAL or --replay SESSION"},
        {{"--headless", "--sensor", "S", "sessions"}, "--headless runs no command"},
        {{"--sensor", "S"}, "are for --headless"},
        {{"--unit", "cm"}, "are for --headless"},
        {{"--headless", "--sensor", "S", "--output", "night.txt"}, "text or jsonl, not 'night.txt'"},
        {{"--headless", "--sensor", "S", "--unit", "m"}, "mm, cm or in"},
        {{"--headless", "--sensor", "S", "--tank", "sphere"}, "cylinder or rectangular"},
        {{"--mqtt", "tcp://broker"}, "mqtt://host:port"},
        {{"--mqtt", "mqtt://gateway:secret@broker"}, "--mqtt-credentials"},
        {{"--mqtt-buffer", "10"}, "need --mqtt URL"},
        {{"--mqtt", "mqtt://b", "--mqtt-buffer", "0"}, "above 0"},
        {{"--mqtt", "mqtt://b", "--mqtt-prefix", "site/#"}, "wildcard"},
        {{"--mqtt", "mqtt://b", "--mqtt-prefix", "/site"}, "empty level"},
        {{"--mqtt", "mqtt://b", "--mqtt-prefix", "$SYS/x"}, "starts with '$'"},
        {{"--mqtt", "mqtt://b", "--mqtt-prefix", "site\xE9"}, "not UTF-8"},
        {{"--mqtt", "mqtt://b", "--mqtt-prefix", std::string(70000, 'x')}, "longer than"},
        {{"--mqtt", "user:secret@127.0.0.1"}, "--mqtt-credentials"},
        {{"--mqtt-discovery"}, "need --mqtt URL"},
        {{"--mqtt", "mqtt://b", "--mqtt-discovery", "home+"},
         "the discovery prefix 'home+' holds a wildcard"},
        {{"--mqtt", "mqtt://b", "--mqtt-discovery="}, "needs a value"},
        {{"--mqtt", "mqtt://b", "export", "3"}, "--mqtt runs no command"},
        {{"--replay"}, "--replay needs a value (SESSION)"},
        {{"--replay", "last"}, "--replay needs a session number, not 'last'"},
        {{"--replay", "1", "--speed", "0"}, "--speed needs a number from 0.01 up"},
        {{"--replay", "1", "--speed", "-2"}, "--speed needs a number from 0.01 up"},
        {{"--replay", "1", "--speed", "0.001"}, "--speed needs a number from 0.01 up"},
        {{"--replay", "1", "--speed", "inf"}, "--speed needs a number from 0.01 up"},
        {{"--replay", "1", "--speed", "nan"}, "--speed needs a number from 0.01 up"},
        {{"--replay", "1", "--speed", "1e999"}, "--speed needs a number from 0.01 up"},
        {{"--replay", "1", "--speed", "fast"}, "not 'fast'"},
        {{"--speed", "2"}, "--speed is for --replay"},
        {{"--replay", "1", "--sensor", "S"}, "instead of a sensor: leave out --sensor"},
        {{"--headless", "--replay", "1", "--sensor", "S"}, "instead of a sensor: leave out --sensor"},
        {{"--replay", "1", "--simulate"}, "instead of a sensor: leave out --simulate"},
        {{"--replay", "1", "--driver", "serial"}, "instead of a sensor: leave out --driver"},
        {{"--replay", "1", "--mqtt", "mqtt://b"}, "--replay publishes nothing"},
        {{"--replay", "1", "export", "1"}, "--replay runs no command"},
        {{"--replay", "1", "--unit", "cm"}, "are for --headless"},
        {{"export", "1", "--from", "2026-12-18"}, "--from, --to and --size are for plot"},
        {{"--size", "800x600"}, "--from, --to and --size are for plot"},
    };
    for (const row& r : rows) {
        try {
            parse_command_line(r.arguments);
            ADD_FAILURE() << ::testing::PrintToString(r.arguments) << " was taken";
        } catch (const command_line_error& error) {
            EXPECT_NE(std::string(error.what()).find(r.says), std::string::npos) << error.what();
            EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos) << error.what();
        }
    }
}

TEST(command_line, help_lists_every_option_and_version_names_the_program) {
    const std::string help = help_text();
    for (const char* option : {"--help",
                               "--version",
                               "--simulate",
                               "--driver",
                               "--data-folder",
                               "--journal-max-size",
                               "--journal-max-age",
                               "--from",
                               "--to",
                               "--size",
                               "--output",
                               "--format",
                               "--headless",
                               "--sensor",
                               "--unit",
                               "--tank",
                               "--mqtt",
                               "--mqtt-prefix",
                               "--mqtt-buffer",
                               "--mqtt-credentials",
                               "--mqtt-ca",
                               "--mqtt-discovery",
                               "--replay",
                               "--speed"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_EQ(version_text().rfind("halvenmark 1.", 0), 0u) << version_text();
}

TEST(data_folder, follows_the_xdg_rules) {
    struct row {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const row rows[] = {
        {nullptr, "/home/op", "/home/op/.local/share/halvenmark"},
        {"", "/home/op", "/home/op/.local/share/halvenmark"},
        {"relative/data", "/home/op", "/home/op/.local/share/halvenmark"},
        {"/srv/data", "/home/op", "/srv/data/halvenmark"},
        {nullptr, nullptr, ""},
    };
    for (const row& r : rows) EXPECT_EQ(user_data_folder(r.xdg, r.home).string(), r.expected);
}

}  // namespace
}  // namespace halvenmark
