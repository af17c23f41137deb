// The publisher against a real broker, fed as the director feeds it.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <thread>

#include "held_link.h"
#include "mosquitto_broker.h"
#include "mqtt_connection.h"
#include "mqtt_publisher.h"
#include "mqtt_subscriber.h"
#include "nlohmann/json.hpp"

namespace halvenmark::testing {
namespace {

namespace fs = std::filesystem;

// Fixture that runs a broker in a temporary folder and collects the publisher's report lines under
// a mutex, since the reporter may be called away from the test's thread.
class publisher_with_broker : public ::testing::Test {
protected:
    void TearDown() override {
        // Stops the broker first so its log is complete. The log and the reports are printed only
        // when the test failed, then the folder is removed.
        broker_.stop();
        if (HasFailure()) {
            for (const std::string& report : reports_) std::cerr << "publisher: " << report << "\n";
            std::cerr << "broker:\n" << std::ifstream(folder_ / "broker" / "mosquitto.log").rdbuf();
        }
        fs::remove_all(folder_);
    }

    // Builds a publisher for the site root with the given reading capacity. An empty url means the
    // fixture's broker. An empty discovery prefix means no discovery configs, as the last test
    // checks.
    std::unique_ptr<mqtt_publisher> publisher(size_t capacity, const std::string& discovery_prefix = "",
                                              const std::string& url = "") {
        publish_settings settings{parse_broker_address(url.empty() ? broker_.url() : url),
                                  "site",
                                  capacity,
                                  std::nullopt,
                                  "",
                                  discovery_prefix};
        return std::make_unique<mqtt_publisher>(settings, [this](const std::string& line) {
            std::lock_guard lock(mutex_);
            reports_.push_back(line);
        });
    }
    // Starts a session with a fixed start time, description and program version; the discovery
    // test reads the last two back as model and sw_version.
    static void start_session(recording_sink& sink, const std::string& serial = "S1",
                              const char* part_number = "KD0161", tank_setting tank = {}) {
        session_start start;
        start.time = 1706702400.0;
        start.connection_name = "0 - KD0161 Quillaro - S1";
        start.serial_number = serial;
        start.description = "KD0161 Quillaro";
        start.part_number = part_number;
        start.program_version = "V1.2.1";
        start.tank = tank;
        sink.session_started(start);
    }
    // Feeds readings one second apart with ranges from 1000 up, so the first range is 1000 and seq
    // runs from 1 to count. Each reading also has a volume and a brightness.
    static void readings(recording_sink& sink, int count) {
        for (int n = 0; n < count; ++n) {
            accepted_reading reading;
            reading.time = 1706702400.0 + n;
            reading.range = int64_t{1000 + n};
            reading.volume = 12.5;
            reading.teach_confidence = 80;
            reading.brightness = "4567";
            sink.reading_accepted(reading);
        }
    }
    // As another client leaves it: retained on the broker.
    void publish_retained(const std::string& topic, const std::string& payload) {
        // A separate client with no persistence, so nothing it sends can be mistaken for the
        // publisher's. QoS 1 with the retain flag makes the broker keep the payload for later
        // subscribers.
        mqtt::async_client client(broker_.server_uri(), "test-retainer-" + std::to_string(::getpid()),
                                  static_cast<mqtt::iclient_persistence*>(nullptr));
        client.connect()->wait_for(std::chrono::seconds(10));
        client.publish(mqtt::make_message(topic, payload, 1, true))->wait_for(std::chrono::seconds(10));
        client.disconnect()->wait_for(std::chrono::seconds(10));
    }
    // True once any report line so far contains part.
    bool reported(const std::string& part) {
        std::lock_guard lock(mutex_);
        return std::any_of(reports_.begin(), reports_.end(),
                           [&](const std::string& r) { return r.find(part) != std::string::npos; });
    }
    // The seq field of each payload, in the order the messages arrived.
    static std::vector<int64_t> seqs(const std::vector<received_message>& messages) {
        std::vector<int64_t> out;
        for (const auto& m : messages) out.push_back(nlohmann::json::parse(m.payload)["seq"]);
        return out;
    }

    // Named by process id so concurrent test runs do not share a broker folder.
    fs::path folder_ = fs::path(::testing::TempDir()) / ("publisher_" + std::to_string(::getpid()));
    // Declared after folder_ because members are initialised in declaration order, and the broker
    // needs the path.
    mosquitto_broker broker_{folder_ / "broker"};
    std::mutex mutex_;
    std::vector<std::string> reports_;
};

TEST_F(publisher_with_broker, a_full_buffer_drops_the_oldest_and_the_count_goes_out_with_the_status) {
    mqtt_subscriber watcher(broker_.server_uri(), "site/S1/#", {.persistent = true});
    auto sink = publisher(10);
    start_session(*sink);
    ASSERT_TRUE(watcher.wait_for_on("site/S1/status", 1, 10));

    broker_.stop();
    // While the broker is down, all 25 readings go into a buffer of 10, so 15 are dropped before
    // the publisher can connect again.
    readings(*sink, 25);
    broker_.start();
    // seq counts every accepted reading, dropped or not, so the survivors are numbered 16 to 25.
    ASSERT_TRUE(watcher.wait_for_on("site/S1/reading", 10, 30));
    ASSERT_TRUE(watcher.wait_for_on("site/S1/dropped", 1, 10));

    // The 10 newest, in order; the 15 before them dropped and counted.
    EXPECT_EQ(seqs(watcher.on("site/S1/reading")),
              (std::vector<int64_t>{16, 17, 18, 19, 20, 21, 22, 23, 24, 25}));
    // The dropped count is plain text: 25 readings minus the capacity of 10 gives 15.
    EXPECT_EQ(watcher.on("site/S1/dropped").back().payload, "15");
    const auto statuses = watcher.on("site/S1/status");
    EXPECT_EQ(statuses.back().payload, "online");
    EXPECT_GE(statuses.size(), 2u);  // again after the broker came back, with the count
    // Locks because the publisher may still be appending to reports_.
    std::lock_guard lock(mutex_);
    EXPECT_NE(
        std::find_if(reports_.begin(), reports_.end(),
                     [](const std::string& r) { return r.find("connected again") != std::string::npos; }),
        reports_.end());
}

TEST_F(publisher_with_broker, ending_publishes_what_waits_and_the_sensor_offline) {
    mqtt_subscriber watcher(broker_.server_uri(), "site/#");
    auto sink = publisher(100);
    start_session(*sink);
    readings(*sink, 50);
    // The test expects the readings, the offline status and the count to arrive after the
    // publisher is destroyed, so destroying it must send what is still queued.
    sink->session_ended(1706702500.0);
    sink.reset();
    ASSERT_TRUE(watcher.wait_for_on("site/S1/reading", 50, 10));
    EXPECT_EQ(seqs(watcher.on("site/S1/reading")).back(), 50);
    // The "online" may not have gone out before the "offline" replaced it.
    ASSERT_TRUE(watcher.wait_for_last_on("site/S1/status", "offline", 10));
    ASSERT_TRUE(watcher.wait_for_on("site/S1/dropped", 1, 10));
    // A capacity of 100 held all 50 readings, so the count is 0.
    EXPECT_EQ(watcher.on("site/S1/dropped").back().payload, "0");
}

// The drain runs out with readings still waiting, the link to the broker stalled: what the
// broker keeps for the sensor after the end must not be "online".
TEST_F(publisher_with_broker, a_backlog_at_the_end_leaves_the_sensor_offline_on_the_broker) {
    mqtt_subscriber watcher(broker_.server_uri(), "site/S1/status");
    held_link link(broker_.port());
    // The publisher connects through link rather than straight to the broker, so link.hold() can
    // stall its traffic while the subscribers stay connected.
    auto sink = publisher(100000, "", link.url());
    start_session(*sink);
    ASSERT_TRUE(watcher.wait_for_last_on("site/S1/status", "online", 10));
    link.hold();
    // With the link held, 5000 readings cannot all be delivered before the drain at the end runs
    // out.
    readings(*sink, 5000);
    sink->session_ended(1706702500.0);
    sink.reset();
    // A new subscriber sees only what the broker retained for the status topic.
    mqtt_subscriber late(broker_.server_uri(), "site/S1/status");
    EXPECT_TRUE(late.wait_for_last_on("site/S1/status", "offline", 10));
}

// After a message failed the library still holds its connection, and it fails the messages the
// broker had not acknowledged on one connection when the next starts.
TEST_F(publisher_with_broker, a_connection_made_again_replaces_the_one_held_and_outlives_its_messages) {
    held_link link(broker_.port());
    const publish_settings settings{parse_broker_address(link.url())};
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint64_t> delivered;
    std::vector<std::string> lost;
    // Records a delivered id or a loss cause, then wakes the wait below.
    const auto note = [&](auto& list, auto item) {
        std::lock_guard lock(mutex);
        list.push_back(std::move(item));
        changed.notify_all();
    };
    interruption stop;
    mqtt_connection connection(
        settings, "halvenmark-again-" + std::to_string(::getpid()),
        {[&](uint64_t id) { note(delivered, id); }, [&](std::string cause) { note(lost, std::move(cause)); }},
        stop);
    ASSERT_EQ(connection.connect("site/S1/status").result, broker_connection::outcome::connected);
    link.hold();
    // Five non-retained messages with ids 1 to 5, sent while the link is held, so the broker has
    // not acknowledged them on this connection.
    for (uint64_t id = 1; id <= 5; ++id) connection.publish("site/S1/reading", std::to_string(id), false, id);
    // A second connect on the same object, while the first connection is still held, must succeed
    // and take its place.
    ASSERT_EQ(connection.connect("site/S1/status").result, broker_connection::outcome::connected);
    // Message 6 goes on the new connection; its delivery is what the wait below looks for.
    connection.publish("site/S1/reading", "6", false, 6);
    std::unique_lock lock(mutex);
    // The library tells of its messages in order: the earlier ones' fate is known by now.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] {
        return std::find(delivered.begin(), delivered.end(), 6u) != delivered.end();
    }));
    // None of 1 to 5 is reported lost: the failure of the replaced connection's messages must not
    // reach this callback.
    EXPECT_EQ(lost, std::vector<std::string>{});
}

TEST_F(publisher_with_broker, serials_of_any_bytes_publish_under_one_level_each) {
    struct odd_serial {
        std::string serial;
        std::string level;
    };
    // Each serial with the level it must appear under. Bytes that are not text, the wildcards '#'
    // and '+', the separator '/' and '$' become '%' and two hex digits; letters and digits stay.
    const odd_serial serials[] = {{std::string("QA\xE9") + "1", "QA%E91"},
                                  {"QA#1/+", "QA%231%2F%2B"},
                                  {"S1/info", "S1%2Finfo"},
                                  {"$P+", "%24P%2B"}};
    mqtt_subscriber watcher(broker_.server_uri(), "site/#");
    auto sink = publisher(100);
    for (const odd_serial& s : serials) {
        // The sessions run one after another on the same publisher, each ended before the next
        // starts.
        start_session(*sink, s.serial);
        readings(*sink, 3);
        sink->session_ended(1706702500.0);
    }
    for (const odd_serial& s : serials) {
        ASSERT_TRUE(watcher.wait_for_on("site/" + s.level + "/reading", 3, 20)) << s.level;
        EXPECT_EQ(nlohmann::json::parse(watcher.on("site/" + s.level + "/reading").back().payload)["sensor"],
                  s.level);
        EXPECT_TRUE(watcher.wait_for_last_on("site/" + s.level + "/status", "offline", 10)) << s.level;
    }
    // Nothing went anywhere else: each message under site/<level>/<leaf>.
    for (const received_message& m : watcher.messages())
        EXPECT_EQ(std::count(m.topic.begin(), m.topic.end(), '/'), 2) << m.topic;
    // None of the serials made the publisher give up.
    EXPECT_FALSE(sink->given_up());
}

// An authentication backend that was down for a while.
TEST_F(publisher_with_broker, a_refusal_of_the_credentials_is_tried_again_until_the_broker_takes_them) {
    const fs::path passwords = folder_ / "passwords";
    const auto set_password = [&](const std::string& user, const std::string& password) {
        child_process tool("/usr/bin/mosquitto_passwd", {"-b", passwords.string(), user, password}, folder_,
                           {}, folder_ / "mosquitto_passwd.log");
        ASSERT_EQ(tool.wait(30), 0);
    };
    // Creates the empty password file that mosquitto_passwd -b adds users to.
    std::ofstream(passwords).close();
    // The stored password differs from the one the publisher offers, so the broker refuses it.
    set_password("gateway", "other horse");
    set_password("watcher", "w");
    mosquitto_broker secured(folder_ / "secured",
                             "allow_anonymous false\npassword_file " + passwords.string() + "\n");
    mqtt_subscriber watcher(secured.server_uri(), "site/S1/reading",
                            {.persistent = true, .ca_file = "", .user_name = "watcher", .password = "w"});
    publish_settings settings{parse_broker_address(secured.url()), "site", 100,
                              mqtt_credentials{"gateway", "right horse"}};
    mqtt_publisher sink(settings, [this](const std::string& line) {
        std::lock_guard lock(mutex_);
        reports_.push_back(line);
    });
    start_session(sink);
    readings(sink, 5);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 50 ms for up to 10 s until the refusal is reported.
    while (!reported("refused the user name and password") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A refusal must be followed by another attempt, not by giving up.
    ASSERT_TRUE(reported("trying again"));

    set_password("gateway", "right horse");
    secured.stop();
    // The restart is what puts the changed password into effect for the next attempt.
    secured.start();
    ASSERT_TRUE(watcher.wait_for_on("site/S1/reading", 5, 30));
    // All five readings waited through the refusals and arrive in order.
    EXPECT_EQ(seqs(watcher.on("site/S1/reading")), (std::vector<int64_t>{1, 2, 3, 4, 5}));
    std::lock_guard lock(mutex_);
    // The refusal is reported once, not at every retry.
    EXPECT_EQ(std::count_if(reports_.begin(), reports_.end(),
                            [](const std::string& r) { return r.find("refused") != std::string::npos; }),
              1);
}

TEST_F(publisher_with_broker, a_dropped_count_left_by_an_earlier_run_is_replaced_at_the_start) {
    // A count retained by the broker, as an earlier run would leave it.
    publish_retained("site/S1/dropped", "15");
    mqtt_subscriber watcher(broker_.server_uri(), "site/S1/dropped");
    // The watcher first receives the retained 15.
    ASSERT_TRUE(watcher.wait_for_on("site/S1/dropped", 1, 10));
    auto sink = publisher(100);
    start_session(*sink);
    // Starting a session publishes a new count over the old one, the second message on the topic.
    ASSERT_TRUE(watcher.wait_for_on("site/S1/dropped", 2, 10));
    EXPECT_EQ(watcher.on("site/S1/dropped").back().payload, "0");
}

// Home Assistant's MQTT discovery, as its documentation gives a sensor's config.
namespace discovery_schema {

// The keys a sensor config may have; check fails on any other.
const std::set<std::string> sensor_keys = {"name",
                                           "unique_id",
                                           "state_topic",
                                           "value_template",
                                           "unit_of_measurement",
                                           "device_class",
                                           "state_class",
                                           "entity_category",
                                           "availability_topic",
                                           "payload_available",
                                           "payload_not_available",
                                           "qos",
                                           "device",
                                           "origin"};
// The keys allowed inside the device object.
const std::set<std::string> device_keys = {"identifiers", "name",          "manufacturer",
                                           "model",       "serial_number", "sw_version"};
// The units each device class takes.
const std::map<std::string, std::set<std::string>> class_units = {
    {"distance", {"km", "m", "cm", "mm", "mi", "yd", "ft", "in"}},
    {"temperature", {"°C", "°F", "K"}},
    {"volume_storage", {"L", "mL", "gal", "fl. oz.", "m³", "ft³", "CCF"}},
};

// At least one character, and only letters, digits, underscore and dash; check requires this of
// node ids, object ids and unique ids.
bool is_id(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

// The field a "{{ value_json.FIELD }}" template picks.
std::string template_field(const std::string& value_template) {
    const std::string head = "{{ value_json.", tail = " }}";
    if (!value_template.starts_with(head) || !value_template.ends_with(tail)) return "";
    // "{{ value_json.range }}" gives "range". Any other form gives an empty string, which check
    // treats as a failure.
    return value_template.substr(head.size(), value_template.size() - head.size() - tail.size());
}

// The configs' topics and fields hold to the schema; the entities, by unique id's end.
std::set<std::string> check(const std::vector<received_message>& configs, const std::string& prefix) {
    std::set<std::string> entities;
    for (const received_message& m : configs) {
        // An empty payload is skipped and adds no entity.
        if (m.payload.empty()) continue;
        // <prefix>/sensor/<node_id>/<object_id>/config
        const std::string rest = m.topic.substr(prefix.size() + 1);
        // a, b and c are the first three slashes after the prefix. They split rest into the
        // component, the node id, the object id and the suffix, which still starts with its slash.
        const size_t a = rest.find('/'), b = rest.find('/', a + 1), c = rest.find('/', b + 1);
        EXPECT_EQ(rest.substr(0, a), "sensor") << m.topic;
        EXPECT_TRUE(is_id(rest.substr(a + 1, b - a - 1))) << m.topic;
        EXPECT_TRUE(is_id(rest.substr(b + 1, c - b - 1))) << m.topic;
        EXPECT_EQ(rest.substr(c), "/config") << m.topic;
        const nlohmann::json config = nlohmann::json::parse(m.payload);
        for (const auto& [key, value] : config.items()) EXPECT_TRUE(sensor_keys.contains(key)) << key;
        for (const auto& [key, value] : config["device"].items())
            EXPECT_TRUE(device_keys.contains(key)) << key;
        EXPECT_TRUE(config["state_topic"].is_string());
        EXPECT_TRUE(config["device"]["identifiers"].is_array());
        EXPECT_TRUE(is_id(config["unique_id"]));
        EXPECT_EQ(config["state_class"], "measurement");
        if (config.contains("device_class")) {
            const auto units = class_units.find(config["device_class"]);
            EXPECT_NE(units, class_units.end()) << config["device_class"];
            if (units != class_units.end()) {
                EXPECT_TRUE(units->second.contains(config["unit_of_measurement"]));
            }
        }
        // entity_category may be absent; if present, it must be diagnostic.
        EXPECT_EQ(config.value("entity_category", "diagnostic"), "diagnostic");
        EXPECT_FALSE(template_field(config["value_template"]).empty()) << config["value_template"];
        // Collects the object id, which the parameter's entity set is compared against.
        entities.insert(rest.substr(b + 1, c - b - 1));
    }
    return entities;
}

}  // namespace discovery_schema

// One case: the part number and tank mode to start with, and the object ids that must be
// announced.
struct discovered_sensor {
    const char* name;
    const char* part_number;
    bool tank_mode;
    std::set<std::string> entities;
};

// Makes gtest print the parameter by its name alone.
void PrintTo(const discovered_sensor& d, std::ostream* out) { *out << d.name; }

class publisher_discovery : public publisher_with_broker,
                            public ::testing::WithParamInterface<discovered_sensor> {};

// The last argument names each instance after its name field.
INSTANTIATE_TEST_SUITE_P(
    sensors, publisher_discovery,
    ::testing::Values(discovered_sensor{"tank",
                                        "KD0161",
                                        true,
                                        {"range", "fill", "volume", "temperature", "teach_confidence"}},
                      discovered_sensor{"plain_ultrasonic", "KD0101", false, {"range", "temperature"}},
                      discovered_sensor{"lidar", "KD0214", false, {"range", "brightness"}}),
    [](const ::testing::TestParamInfo<discovered_sensor>& info) { return std::string(info.param.name); });

TEST_P(publisher_discovery, announces_each_entity_whose_template_picks_its_number_from_a_real_reading) {
    const discovered_sensor& d = GetParam();
    mqtt_subscriber watcher(broker_.server_uri(), "#");
    auto sink = publisher(100, "homeassistant");
    // The serial needs escaping, so every topic and device field must carry the escaped level.
    start_session(*sink, "QA#1/+", d.part_number,
                  tank_setting{3000, 500, 500, 300, "cyclindrical", d.tank_mode, 589});
    readings(*sink, 1);
    // Waits for the reading so its payload can be matched against each template.
    ASSERT_TRUE(watcher.wait_for_on("site/QA%231%2F%2B/reading", 1, 10));
    const auto configs = [&] {
        std::vector<received_message> out;
        for (const received_message& m : watcher.messages())
            if (m.topic.starts_with("homeassistant/")) out.push_back(m);
        return out;
    };
    // Six config messages whatever the sensor. Those for entities that do not apply have empty
    // payloads, which check skips, leaving only d.entities.
    ASSERT_EQ(configs().size(), 6u);
    EXPECT_EQ(discovery_schema::check(configs(), "homeassistant"), d.entities);
    // Kept for Home Assistant starting later; the entities that do not apply are not.
    mqtt_subscriber late(broker_.server_uri(), "homeassistant/#");
    // A late subscriber gets only what the broker retained. An empty retained payload keeps
    // nothing, so as many configs as apply are expected.
    ASSERT_TRUE(late.wait_for([&](const auto& all) { return all.size() >= d.entities.size(); }, 10));
    EXPECT_EQ(discovery_schema::check(late.messages(), "homeassistant"), d.entities);
    // Every config the late subscriber got came from the broker's retained store.
    for (const received_message& m : late.messages()) EXPECT_TRUE(m.retained) << m.topic;

    const nlohmann::json reading =
        nlohmann::json::parse(watcher.on("site/QA%231%2F%2B/reading").front().payload);
    for (const received_message& m : configs()) {
        if (m.payload.empty()) continue;
        const nlohmann::json config = nlohmann::json::parse(m.payload);
        EXPECT_EQ(config["state_topic"], "site/QA%231%2F%2B/reading");
        EXPECT_EQ(config["availability_topic"], "site/QA%231%2F%2B/status");
        EXPECT_EQ(config["payload_available"], "online");
        EXPECT_EQ(config["payload_not_available"], "offline");
        EXPECT_EQ(config["device"]["serial_number"], "QA%231%2F%2B");
        // model is the description given at session start, and sw_version is its program version.
        EXPECT_EQ(config["device"]["model"], "KD0161 Quillaro");
        EXPECT_EQ(config["device"]["sw_version"], "V1.2.1");
        const std::string field = discovery_schema::template_field(config["value_template"]);
        ASSERT_TRUE(reading.contains(field)) << field;
        // Temperature is null until a line carries one: the template renders None, "unknown".
        EXPECT_TRUE(reading[field].is_number() || field == "temperature_k") << field;
    }
    const std::vector<received_message> all = configs();
    const auto range = std::find_if(all.begin(), all.end(),
                                    [](const auto& m) { return m.topic.ends_with("/range/config"); });
    const nlohmann::json range_config = nlohmann::json::parse(range->payload);
    // The range template picks the first reading's range, 1000, and the config's unit is the
    // reading's unit text.
    EXPECT_EQ(reading[discovery_schema::template_field(range_config["value_template"])], 1000);
    EXPECT_EQ(range_config["unit_of_measurement"], reading["unit"]);
    // Once: the configs go again only when what they say changes.
    sink->unit_changed(1706702401.0, unit_setting{display_unit::millimetres, "millimeters"});
    sink->unit_changed(1706702402.0, unit_setting{display_unit::inches, "inches"});
    ASSERT_TRUE(watcher.wait_for_on(range->topic, 2, 10));
    // The last range config now gives inches.
    EXPECT_EQ(nlohmann::json::parse(watcher.on(range->topic).back().payload)["unit_of_measurement"], "in");
}

TEST_F(publisher_with_broker, publishes_no_discovery_config_unless_asked) {
    // Subscribes to every topic, so any discovery config would show.
    mqtt_subscriber watcher(broker_.server_uri(), "#");
    auto sink = publisher(100);
    start_session(*sink);
    readings(*sink, 1);
    ASSERT_TRUE(watcher.wait_for_on("site/S1/reading", 1, 10));
    // With no discovery prefix, every topic stays under site/S1/.
    for (const received_message& m : watcher.messages())
        EXPECT_TRUE(m.topic.starts_with("site/S1/")) << m.topic;
}

}  // namespace
}  // namespace halvenmark::testing
