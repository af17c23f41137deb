#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "message_queue.h"
#include "scripted_dialogs.h"
#include "sensor.h"

namespace halvenmark::testing {

// A sensor link on a driver of the test's choosing, the virtual clock, scripted dialogs
// and the director's outgoing queue.
class link_fixture : public ::testing::Test {
protected:
    virtual_clock time;
    scripted_dialogs ask;
    message_queue queue;

    sensor_context context(ftdi_driver& driver) { return {driver, time, ask, queue}; }

    // Everything posted so far, taken off the queue.
    std::vector<queue_message> posted() {
        std::vector<queue_message> out;
        while (auto m = queue.try_pop()) out.push_back(std::move(*m));
        return out;
    }
    // The kinds posted so far, with the text of each add_log_msg after a colon.
    std::vector<std::string> posted_kinds() {
        std::vector<std::string> out;
        for (const auto& m : posted()) out.push_back(m.has("data") ? m.cmd + ":" + m.text("data") : m.cmd);
        return out;
    }
};

}  // namespace halvenmark::testing
