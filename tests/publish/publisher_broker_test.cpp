// The publisher against a real broker, fed as the director feeds it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "mosquitto_broker.h"
#include "mqtt_publisher.h"
#include "mqtt_subscriber.h"
#include "nlohmann/json.hpp"

namespace halvenmark::testing {
namespace {

namespace fs = std::filesystem;

class publisher_with_broker : public ::testing::Test {
protected:
    void TearDown() override {
        broker_.stop();
        if (HasFailure()) {
            for (const std::string& report : reports_) std::cerr << "publisher: " << report << "\n";
            std::cerr << "broker:\n" << std::ifstream(folder_ / "broker" / "mosquitto.log").rdbuf();
        }
        fs::remove_all(folder_);
    }

    std::unique_ptr<mqtt_publisher> publisher(size_t capacity) {
        publish_settings settings{parse_broker_address(broker_.url()), "site", capacity, std::nullopt, ""};
        return std::make_unique<mqtt_publisher>(settings, [this](const std::string& line) {
            std::lock_guard lock(mutex_);
            reports_.push_back(line);
        });
    }
    static void start_session(recording_sink& sink) {
        session_start start;
        start.time = 1706702400.0;
        start.connection_name = "0 - KD0161 Quillaro - S1";
        start.serial_number = "S1";
        start.description = "KD0161 Quillaro";
        start.part_number = "KD0161";
        start.program_version = "V1.2.1";
        sink.session_started(start);
    }
    static void readings(recording_sink& sink, int count) {
        for (int n = 0; n < count; ++n) {
            accepted_reading reading;
            reading.time = 1706702400.0 + n;
            reading.range = int64_t{1000 + n};
            reading.volume = int64_t{0};
            sink.reading_accepted(reading);
        }
    }
    static std::vector<int64_t> seqs(const std::vector<received_message>& messages) {
        std::vector<int64_t> out;
        for (const auto& m : messages) out.push_back(nlohmann::json::parse(m.payload)["seq"]);
        return out;
    }

    fs::path folder_ = fs::path(::testing::TempDir()) / ("publisher_" + std::to_string(::getpid()));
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
    readings(*sink, 25);
    broker_.start();
    ASSERT_TRUE(watcher.wait_for_on("site/S1/reading", 10, 30));
    ASSERT_TRUE(watcher.wait_for_on("site/S1/dropped", 1, 10));

    // The 10 newest, in order; the 15 before them dropped and counted.
    EXPECT_EQ(seqs(watcher.on("site/S1/reading")),
              (std::vector<int64_t>{16, 17, 18, 19, 20, 21, 22, 23, 24, 25}));
    EXPECT_EQ(watcher.on("site/S1/dropped").back().payload, "15");
    const auto statuses = watcher.on("site/S1/status");
    EXPECT_EQ(statuses.back().payload, "online");
    EXPECT_GE(statuses.size(), 2u);  // again after the broker came back, with the count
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
    sink->session_ended(1706702500.0);
    sink.reset();
    ASSERT_TRUE(watcher.wait_for_on("site/S1/reading", 50, 10));
    EXPECT_EQ(seqs(watcher.on("site/S1/reading")).back(), 50);
    ASSERT_TRUE(watcher.wait_for_on("site/S1/status", 2, 10));
    EXPECT_EQ(watcher.on("site/S1/status").back().payload, "offline");
    EXPECT_TRUE(watcher.on("site/S1/dropped").empty());
}

}  // namespace
}  // namespace halvenmark::testing
