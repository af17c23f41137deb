#pragma once

#include <algorithm>

#include "director_fixture.h"
#include "posted_messages.h"
#include "sim_bus.h"

namespace halvenmark::testing {

// A director on the simulated bus.
struct sim_fixture : ::testing::Test {
    message_queue to_ui;
    message_queue from_ui;
    virtual_clock time{1706702400.0};
    sim::device_bus bus{time};
    scripted_dialogs ask;
    std::filesystem::path folder =
        fresh_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<directorClass> director;

    void start() {
        director = std::make_unique<directorClass>(
            director_context{to_ui, from_ui, bus, time, ask, (folder / "sensor_memory.json").string()});
    }
    // Starts the director with one attached sensor: the first cycle opens it, the second
    // recognises the model.
    void start_connected() {
        start();
        director->read_range();
        director->read_range();
        posted();
    }
    std::vector<queue_message> posted() { return testing::drain(to_ui); }
    static std::vector<std::string> kinds(const std::vector<queue_message>& messages) {
        return testing::kinds(messages);
    }
    // The log pane's texts in order, each after its clear_log.
    static std::vector<std::string> log_texts(const std::vector<queue_message>& messages) {
        std::vector<std::string> out;
        for (const auto& m : messages)
            if (m.cmd == "add_log_msg") out.push_back(m.get<std::string>("data"));
        return out;
    }
    static size_t count_of(const std::vector<uint8_t>& bytes, uint8_t value) {
        return static_cast<size_t>(std::count(bytes.begin(), bytes.end(), value));
    }
};

}  // namespace halvenmark::testing
