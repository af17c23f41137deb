#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <memory>
#include <string>
#include <vector>

#include "clock.h"
#include "main_window.h"
#include "message_queue.h"
#include "scripted_dialogs.h"

namespace halvenmark {

// A whole main window on the offscreen platform, with nothing behind its queues. Tests run
// the poll themselves (the timer's event loop never runs), so each poll takes exactly one
// message, and time moves only when a test advances the virtual clock.
class window_test : public ::testing::Test {
protected:
    message_queue from_director;
    message_queue to_director;
    virtual_clock time;
    testing::scripted_dialogs ask;
    std::unique_ptr<main_window> window =
        std::make_unique<main_window>(ui_context{from_director, to_director, time, ask});

    // One poll that applies this message.
    void deliver(queue_message message) {
        from_director.push(std::move(message));
        window->handle_commands();
    }
    void poll() { window->handle_commands(); }

    // Everything the window posted since the last call, in order.
    std::vector<queue_message> take_posted() {
        std::vector<queue_message> posted;
        while (auto message = to_director.try_pop()) posted.push_back(std::move(*message));
        return posted;
    }
    std::vector<std::string> posted_cmds() {
        std::vector<std::string> cmds;
        for (const auto& message : take_posted()) cmds.push_back(message.cmd);
        return cmds;
    }
};

// Director messages as the director builds them.
inline queue_message range_message(number_value range, int64_t raw_range, int64_t max_range = 5000,
                                   int64_t teach = 80) {
    queue_message message("add_new_range");
    std::visit([&](auto value) { message.with("data", value); }, range);
    return message.with("teach_data", teach).with("max_range", max_range).with("raw_range", raw_range);
}

inline queue_message data_message(const std::string& cmd, field_value data) {
    return queue_message(cmd).with("data", std::move(data));
}

}  // namespace halvenmark
