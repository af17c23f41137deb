// Publishing as a site runs it: the built program in headless mode on a simulated sensor,
// a real broker started by the test, and the test's own subscriber.
#include <gtest/gtest.h>

#include <csignal>
#include <nlohmann/json.hpp>

#include "held_link.h"
#include "loopback_listener.h"
#include "mosquitto_broker.h"
#include "mqtt_subscriber.h"
#include "program_fixture.h"

namespace halvenmark::testing {
namespace {

using json = nlohmann::json;

// Runs a tool the tests need (openssl, mosquitto_passwd) to its end.
void run_tool(const std::string& program, const std::vector<std::string>& arguments, const fs::path& folder) {
    // Its output goes to a log named after the tool in the same folder, and a tool that does not
    // end with status 0 within 60 s fails the test.
    child_process tool(program, arguments, folder, {},
                       folder / (fs::path(program).filename().string() + ".log"));
    ASSERT_EQ(tool.wait(60), 0) << program;
}

// The text is written first and the permissions set afterwards; by default only the owner may read
// and write, 0600, which the program accepts where 0644 is refused in a case below.
void write_private_file(const fs::path& path, const std::string& text,
                        fs::perms permissions = fs::perms::owner_read | fs::perms::owner_write) {
    std::ofstream(path) << text;
    fs::permissions(path, permissions);
}

class publishing_program : public ::testing::Test {
protected:
    // The broker's log is printed only when the test failed, and before the broker is reset; the
    // folder holding it is removed only after the broker is gone.
    void TearDown() override {
        if (HasFailure() && broker_)
            std::cerr << "broker:\n" << std::ifstream(folder_ / "broker" / "mosquitto.log").rdbuf();
        broker_.reset();
        fs::remove_all(folder_);
    }
    // Any text given becomes the broker's listener settings; by default the broker takes clients
    // with no user name.
    void start_broker(const std::string& listener_settings = "allow_anonymous true\n") {
        broker_ = std::make_unique<mosquitto_broker>(folder_ / "broker", listener_settings);
    }
    // A broker that wants user "gateway" with password "right horse".
    void start_broker_with_password() {
        // The folder is made first because the file is opened without creating directories, and
        // the password file must exist and be private before mosquitto_passwd -b adds the user to
        // it.
        fs::create_directories(folder_);
        write_private_file(folder_ / "passwords", "");
        run_tool("/usr/bin/mosquitto_passwd",
                 {"-b", (folder_ / "passwords").string(), "gateway", "right horse"}, folder_);
        // Anonymous clients are refused, so only the user in the password file gets in.
        start_broker("allow_anonymous false\npassword_file " + (folder_ / "passwords").string() + "\n");
    }
    // A CA, and a broker certificate it signs for `subject_alt_name`.
    void make_certificates(const std::string& subject_alt_name) {
        fs::create_directories(folder_);
        // Elliptic-curve keys on prime256v1, written without a passphrase (-nodes) so the broker
        // can load its key unattended.
        const std::vector<std::string> key = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                              "-nodes"};
        // Appends b to a copy of a, so the same key options end each certificate request.
        auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
            a.insert(a.end(), b.begin(), b.end());
            return a;
        };
        // A self-signed CA certificate, valid for two days.
        run_tool("/usr/bin/openssl",
                 with({"req", "-x509", "-days", "2", "-subj", "/CN=Halvenmark test CA", "-keyout", "ca.key",
                       "-out", "ca.crt"},
                      key),
                 folder_);
        // The broker's key and a signing request for it.
        run_tool("/usr/bin/openssl",
                 with({"req", "-subj", "/CN=broker", "-keyout", "broker.key", "-out", "broker.csr"}, key),
                 folder_);
        std::ofstream(folder_ / "san.cnf") << "subjectAltName=" << subject_alt_name << "\n";
        // The CA signs the request; -CAcreateserial makes the serial file openssl needs on the
        // first signing.
        run_tool("/usr/bin/openssl",
                 {"x509", "-req", "-days", "2", "-in", "broker.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
                  "-CAcreateserial", "-extfile", "san.cnf", "-out", "broker.crt"},
                 folder_);
    }
    // Anonymous clients are still allowed: these cases test only whether the program accepts the
    // broker's certificate.
    std::string tls_listener() const {
        return "allow_anonymous true\ncafile " + (folder_ / "ca.crt").string() + "\ncertfile " +
               (folder_ / "broker.crt").string() + "\nkeyfile " + (folder_ / "broker.key").string() + "\n";
    }
    // Every run is headless on the simulated sensors with the given serial; the options passed
    // come after these four.
    std::vector<std::string> headless(const std::string& serial, std::vector<std::string> more) {
        std::vector<std::string> arguments = {"--headless", "--sensor", serial, "--simulate"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }
    // Each payload is parsed as JSON; one that is not JSON throws and fails the test.
    static std::vector<json> readings_of(const std::vector<received_message>& messages) {
        std::vector<json> out;
        for (const auto& m : messages) out.push_back(json::parse(m.payload));
        return out;
    }
    // The readings that arrived are the journal's, each once and in order.
    static void expect_the_journal(const std::vector<json>& published, const program_run& run) {
        const std::vector<journalled_reading> journalled = run.journalled_readings();
        // Equal counts first, so a missing or repeated reading fails here before any field is
        // compared.
        ASSERT_EQ(published.size(), journalled.size());
        for (size_t i = 0; i < published.size(); ++i) {
            // seq starts at 1 and rises by one, so the n-th published reading must match the n-th
            // journalled one.
            EXPECT_EQ(published[i]["seq"], static_cast<int64_t>(i + 1));
            EXPECT_EQ(published[i]["time"], iso_time(journalled[i].time)) << i;
            // The range is compared as the journal's whole millimetres; std::get throws if the
            // journalled value is not an int64_t.
            EXPECT_EQ(published[i]["range"], std::get<int64_t>(journalled[i].range_mm)) << i;
        }
    }
    static std::string iso_time(double t) {
        char text[40];
        // Rounded to milliseconds before splitting, so 12.9996 s becomes 13000 ms and prints as
        // second 13 with ".000Z", never as 12 with a fraction of 1000; 12.3456 gives 12346 ms,
        // second 12 and ".346Z".
        const auto ms = static_cast<int64_t>(std::llround(t * 1000));
        const std::time_t whole = ms / 1000;
        std::tm utc{};
        gmtime_r(&whole, &utc);
        const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
        // The milliseconds are appended after the seconds strftime wrote; 40 characters hold the
        // 19 of date and time, ".mmmZ" and the terminator.
        std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(ms % 1000));
        return text;
    }

    // Named for the test and the process, so tests and concurrent runs do not share broker or
    // credential files.
    fs::path folder_ =
        fs::path(::testing::TempDir()) /
        ("publishing_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
         std::to_string(::getpid()));
    std::unique_ptr<mosquitto_broker> broker_;
};

TEST_F(publishing_program, every_reading_arrives_once_in_order_with_the_documented_payload) {
    start_broker_with_password();
    write_private_file(folder_ / "mqtt.credentials", "username=gateway\npassword=right horse\n");
    // Subscribed before the program starts, so no reading is published before it listens.
    mqtt_subscriber early(broker_->server_uri(), "halvenmark/#",
                          {.user_name = "gateway", .password = "right horse"});
    program_run run("publish");
    run.start(headless("KD161M01", {"--mqtt", broker_->url(), "--mqtt-credentials",
                                    (folder_ / "mqtt.credentials").string()}),
              tank_scenario("KD161M01"));
    // Readings must flow before the late subscriber joins.
    ASSERT_TRUE(early.wait_for_on("halvenmark/KD161M01/reading", 30, 30)) << run.output();

    // Who subscribes late finds the sensor's identity and status kept for it.
    mqtt_subscriber late(broker_->server_uri(), "halvenmark/KD161M01/+",
                         {.user_name = "gateway", .password = "right horse"});
    ASSERT_TRUE(late.wait_for_on("halvenmark/KD161M01/status", 1, 10));
    ASSERT_TRUE(late.wait_for_on("halvenmark/KD161M01/info", 1, 10));
    EXPECT_EQ(late.on("halvenmark/KD161M01/status").front().payload, "online");
    EXPECT_TRUE(late.on("halvenmark/KD161M01/status").front().retained);
    const json info = json::parse(late.on("halvenmark/KD161M01/info").front().payload);
    // The whole info object must match, the null nickname included.
    EXPECT_EQ(info, json::parse(R"({"sensor":"KD161M01","model":"KD0161 Quillaro","part_number":"KD0161",
                                    "nickname":null,"program_version":"V1.2.1"})"));

    EXPECT_EQ(run.stop(SIGTERM), 0) << run.output();
    // After SIGTERM the last message the early subscriber sees must be the status offline.
    ASSERT_TRUE(early.wait_for([](const auto& all) { return all.back().payload == "offline"; }, 10));
    // The password is never printed.
    EXPECT_EQ(run.output().find("right horse"), std::string::npos);

    const std::vector<json> published = readings_of(early.on("halvenmark/KD161M01/reading"));
    expect_the_journal(published, run);
    for (const json& reading : published) {
        EXPECT_EQ(reading["sensor"], "KD161M01");
        // No --tank was given, so readings are in millimetres and carry no fill percentage.
        EXPECT_EQ(reading["unit"], "mm");
        EXPECT_EQ(reading["target"], true);
        EXPECT_EQ(reading["teach_confidence"], 80);
        EXPECT_TRUE(reading["temperature_k"].is_null());
        EXPECT_FALSE(reading.contains("fill_percent"));
    }
}

TEST_F(publishing_program, killing_the_program_gives_offline_through_the_last_will) {
    start_broker();
    mqtt_subscriber watcher(broker_->server_uri(), "halvenmark/KD161K01/status");
    program_run run("killed");
    run.start(headless("KD161K01", {"--mqtt", broker_->url()}), tank_scenario("KD161K01"));
    // The first status message must be online.
    ASSERT_TRUE(watcher.wait_for_on("halvenmark/KD161K01/status", 1, 30)) << run.output();
    EXPECT_EQ(watcher.on("halvenmark/KD161K01/status").back().payload, "online");
    // SIGKILL gives the program no chance to publish, and the exit status is 128 plus the signal's
    // number.
    EXPECT_EQ(run.stop(SIGKILL), 128 + SIGKILL);
    // A second status message must arrive and say offline, which after SIGKILL can only be the
    // will the broker holds.
    ASSERT_TRUE(watcher.wait_for_on("halvenmark/KD161K01/status", 2, 30));
    EXPECT_EQ(watcher.on("halvenmark/KD161K01/status").back().payload, "offline");
}

// Stopped while the link to the broker stalls: the drain runs out with readings waiting.
TEST_F(publishing_program, stopped_with_a_backlog_leaves_the_sensor_offline_on_the_broker) {
    start_broker();
    mqtt_subscriber watcher(broker_->server_uri(), "halvenmark/KD161B01/status");
    // The program reaches the broker through held_link, which can stall that connection while the
    // watcher stays connected directly.
    held_link link(broker_->port());
    program_run run("backlog");
    run.start(headless("KD161B01", {"--mqtt", link.url()}), tank_scenario("KD161B01"));
    ASSERT_TRUE(watcher.wait_for_last_on("halvenmark/KD161B01/status", "online", 30)) << run.output();
    link.hold();
    // More than the broker's window of unacknowledged messages: the rest wait in the buffer.
    const size_t before = run.reading_lines();
    // 80 more readings are printed while the link is held.
    ASSERT_TRUE(run.wait_for([&] { return run.reading_lines() >= before + 80; }, 30)) << run.output();
    // Ten seconds to end despite the stalled link.
    EXPECT_EQ(run.stop(SIGTERM, 10), 0) << run.output();
    // A subscriber that joins after the stop must find the status offline.
    mqtt_subscriber late(broker_->server_uri(), "halvenmark/KD161B01/status");
    EXPECT_TRUE(late.wait_for_last_on("halvenmark/KD161B01/status", "offline", 10));
}

TEST_F(publishing_program, the_broker_away_for_ten_seconds_loses_no_reading_and_keeps_their_order) {
    start_broker();
    // Persistent, unlike the other subscribers, since this one must count readings from both sides
    // of the outage.
    mqtt_subscriber watcher(broker_->server_uri(), "halvenmark/KD161O01/reading", {.persistent = true});
    program_run run("outage");
    run.start(headless("KD161O01", {"--mqtt", broker_->url()}), tank_scenario("KD161O01"));
    ASSERT_TRUE(watcher.wait_for_on("halvenmark/KD161O01/reading", 20, 30)) << run.output();
    broker_->stop();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    broker_->start();
    // The program must report reconnecting before 20 further readings are awaited.
    ASSERT_TRUE(run.wait_for_output("MQTT: connected again", 1, 30)) << run.output();
    const size_t seen = watcher.messages().size();
    ASSERT_TRUE(watcher.wait_for([&](const auto& all) { return all.size() >= seen + 20; }, 30));
    EXPECT_EQ(run.stop(SIGTERM), 0);
    // After the stop, waits until the watcher holds at least as many messages as the journal holds
    // readings, repeats counted.
    ASSERT_TRUE(watcher.wait_for(
        [&](const auto& all) { return all.size() >= run.journalled_readings().size(); }, 10));

    // A reading the broker took just as it went away may come twice; none is missing and
    // none is out of its place.
    std::vector<json> published;
    // Keeps a reading only if its seq is above the last one kept, dropping repeats; a reading out
    // of order would be dropped too and then show as missing in the journal check.
    for (const json& reading : readings_of(watcher.messages()))
        if (published.empty() || reading["seq"] > published.back()["seq"]) published.push_back(reading);
    // At most 64 repeats are allowed.
    EXPECT_LE(watcher.messages().size() - published.size(), 64u);
    expect_the_journal(published, run);
    // The outage is reported once.
    EXPECT_EQ(run.count("MQTT: lost the broker"), 1u) << run.output();
}

// A serial number is whatever bytes the device set: text that is no UTF-8, wildcards, slashes.
TEST_F(publishing_program, sensors_with_odd_serials_publish_every_reading_under_one_level_and_keep_running) {
    struct odd_serial {
        std::string serial;
        const char* level;
    };
    // The first serial has a byte that is not UTF-8, the second carries MQTT's wildcards and a
    // slash; each such byte appears in the topic level as a percent sign and two hex digits, as
    // the second fields show.
    const odd_serial serials[] = {{std::string("QA\xE9") + "1", "QA%E91"}, {"QA#1/+", "QA%231%2F%2B"}};
    start_broker();
    for (const odd_serial& s : serials) {
        // A subscriber per sensor to every topic under halvenmark/, so a message outside the
        // sensor's level would be seen.
        mqtt_subscriber watcher(broker_->server_uri(), "halvenmark/#");
        // The scenario gives the serial as its bytes, as a device may set them.
        json bytes = json::array();
        // Given as byte values because nlohmann::json throws when dumping a string that is not
        // valid UTF-8.
        for (const char c : s.serial) bytes.push_back(static_cast<unsigned char>(c));
        // The scenario is built with the serial X, which is then replaced by the bytes.
        json scenario = json::parse(tank_scenario("X"));
        scenario["devices"][0]["serial"] = bytes;
        // The run is named by the serial's index, 0 or 1, so folder names hold no odd bytes.
        program_run run(std::string("odd_serial_") + std::to_string(&s - serials));
        // The raw serial goes in as the --sensor argument.
        run.start(headless(s.serial, {"--mqtt", broker_->url()}), scenario.dump());
        const std::string topic = std::string("halvenmark/") + s.level + "/reading";
        ASSERT_TRUE(watcher.wait_for_on(topic, 20, 30)) << run.output();
        EXPECT_EQ(run.stop(SIGTERM), 0) << run.output();
        ASSERT_TRUE(watcher.wait_for([&](const auto& all) { return all.back().payload == "offline"; }, 10));
        // Every reading the journal holds went out under the sensor's one level, nothing elsewhere.
        const std::vector<json> published = readings_of(watcher.on(topic));
        expect_the_journal(published, run);
        for (const received_message& m : watcher.messages())
            EXPECT_EQ(std::count(m.topic.begin(), m.topic.end(), '/'), 2) << m.topic;
        // The payload's sensor field carries the encoded level, not the raw serial.
        EXPECT_EQ(published.back()["sensor"], s.level);
        // The program must keep publishing and print the topic level it publishes under.
        EXPECT_EQ(run.count("publishing stopped"), 0u) << run.output();
        EXPECT_NE(run.output().find(std::string("under halvenmark/") + s.level), std::string::npos)
            << run.output();
    }
}

// Runs with the silent broker reached in plain text and over TLS.
class stopping_with_a_silent_broker : public publishing_program,
                                      public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(plain_and_tls, stopping_with_a_silent_broker, ::testing::Bool());

TEST_P(stopping_with_a_silent_broker, ends_within_a_few_seconds_with_every_reading_journalled) {
    const loopback_listener broker;  // takes the connection, never answers
    program_run run(std::string("silent_") + (GetParam() ? "tls" : "plain"));
    // The parameter selects the plain or TLS address.
    run.start(headless("KD161S01", {"--mqtt", broker.url(GetParam())}), tank_scenario("KD161S01"));
    ASSERT_TRUE(run.wait_for([&] { return run.reading_lines() >= 20; }, 30)) << run.output();
    // The drain's 3 seconds and the teardown; the service manager allows 30 in all.
    EXPECT_EQ(run.stop(SIGTERM, 6), 0) << run.output();
    // Every reading printed while the broker never answered is in the journal.
    EXPECT_EQ(run.journalled_readings().size(), run.reading_lines());
}

// The broker, how the program is told to reach it, and what it must say.
struct refusal {
    // Names the case in the test's name and whenever gtest prints the parameter.
    const char* name;
    // A TLS listener with the certificates made for certificate_for.
    bool tls;
    const char* certificate_for;  // the broker certificate's subjectAltName
    // A broker that wants a user name and password, with both credential files written.
    bool password;
    std::vector<std::string> options;  // beyond --mqtt; FOLDER stands for the test's folder
    const char* says;                  // empty: it publishes
    // The line expected once after the refusal; the credentials case replaces it because
    // publishing stops there.
    const char* then = "trying again, readings wait in the buffer";
};

// Shows only the name when gtest prints a parameter.
void PrintTo(const refusal& r, std::ostream* out) { *out << r.name; }

class publishing_refused : public publishing_program, public ::testing::WithParamInterface<refusal> {};

// Five brokers: four refusals and one verified certificate that must publish.
INSTANTIATE_TEST_SUITE_P(
    brokers, publishing_refused,
    ::testing::Values(
        refusal{"wrong_password",
                false,
                "",
                true,
                {"--mqtt-credentials", "FOLDER/wrong.credentials"},
                "refused the user name and password"},
        refusal{"credentials_readable_by_others",
                false,
                "",
                true,
                {"--mqtt-credentials", "FOLDER/open.credentials"},
                "may be read or written by others (mode 0644): refused",
                "Publishing is off; readings are still recorded."},
        refusal{"certificate_of_an_unknown_ca",
                true,
                "IP:127.0.0.1",
                false,
                {},
                "its certificate did not verify"},
        refusal{"certificate_for_another_host",
                true,
                "DNS:elsewhere.example",
                false,
                {"--mqtt-ca", "FOLDER/ca.crt"},
                "its certificate did not verify"},
        refusal{"certificate_verified", true, "IP:127.0.0.1", false, {"--mqtt-ca", "FOLDER/ca.crt"}, ""}),
    [](const ::testing::TestParamInfo<refusal>& info) { return std::string(info.param.name); });

// Told once however often it is tried again.
TEST_P(publishing_refused, is_one_clear_error_and_the_readings_are_still_recorded) {
    const refusal& r = GetParam();
    // TLS cases get a CA and a broker certificate for the case's subjectAltName; password cases
    // get both credential files, the open one readable by group and others, 0644.
    if (r.tls) {
        make_certificates(r.certificate_for);
        start_broker(tls_listener());
    } else if (r.password) {
        start_broker_with_password();
        write_private_file(folder_ / "wrong.credentials", "username=gateway\npassword=wrong horse\n");
        write_private_file(
            folder_ / "open.credentials", "username=gateway\npassword=right horse\n",
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    }
    // url(r.tls) gives the TLS or plain address of the broker.
    std::vector<std::string> options = {"--mqtt", broker_->url(r.tls)};
    for (std::string option : r.options) {
        // The six letters FOLDER are replaced: "FOLDER/ca.crt" becomes the folder's path followed
        // by "/ca.crt".
        if (option.starts_with("FOLDER")) option = folder_.string() + option.substr(6);
        options.push_back(option);
    }
    program_run run(std::string("refused_") + r.name);
    run.start(headless("KD161R01", options), tank_scenario("KD161R01"));
    // An empty says marks the case where publishing must work.
    if (*r.says != '\0') {
        ASSERT_TRUE(run.wait_for_output(r.says, 1, 30)) << run.output();
        ASSERT_TRUE(run.wait_for([&] { return run.reading_lines() >= 20; }, 30));
        // One line with "MQTT: " in all, however often the connection is tried, and the follow-up
        // line once.
        EXPECT_EQ(run.count("MQTT: "), 1u) << run.output();
        EXPECT_EQ(run.count(r.then), 1u) << run.output();
    } else {
        // Only the verified certificate reaches here, and its address is mqtts.
        ASSERT_TRUE(run.wait_for_output("MQTT: publishing to mqtts://", 1, 30)) << run.output();
        ASSERT_TRUE(run.wait_for([&] { return run.reading_lines() >= 20; }, 30));
    }
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.output();
    // Readings are recorded whether or not publishing works.
    EXPECT_GE(run.journalled_readings().size(), 20u);
    // "horse" is in both the right and the wrong password, so neither was printed.
    EXPECT_EQ(run.output().find("horse"), std::string::npos) << run.output();
}

}  // namespace
}  // namespace halvenmark::testing
