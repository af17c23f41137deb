#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "director.h"
#include "fake_driver.h"
#include "posted_messages.h"
#include "scripted_dialogs.h"

namespace halvenmark::testing {

// A fresh folder per test, removed afterwards.
inline std::filesystem::path fresh_folder(const std::string& name) {
    auto folder = std::filesystem::path(::testing::TempDir()) / ("director_" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::string file_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream stream(text);
    while (std::getline(stream, line)) lines.push_back(line);
    return lines;
}

// Dates in the files are local: the tests pin the zone.
inline void use_utc() {
    setenv("TZ", "UTC", 1);
    tzset();
}

// A director with no device attached, its queues, a virtual clock and scripted dialogs.
struct director_fixture : ::testing::Test {
    message_queue to_ui;
    message_queue from_ui;
    empty_driver driver;
    virtual_clock time{1706702400.0};  // 31 January 2024, 12:00:00 UTC
    scripted_dialogs ask;
    std::filesystem::path folder =
        fresh_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string nickname_file = (folder / "Data" / "sensor_memory.json").string();
    directorClass director{director_context{to_ui, from_ui, driver, time, ask, nickname_file}};

    // Every message posted to the window so far, oldest first.
    std::vector<queue_message> posted() { return testing::drain(to_ui); }
    static std::vector<std::string> kinds(const std::vector<queue_message>& messages) {
        return testing::kinds(messages);
    }
};

}  // namespace halvenmark::testing
