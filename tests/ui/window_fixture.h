#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <memory>

#include "clock.h"
#include "main_window.h"
#include "message_queue.h"
#include "scripted_dialogs.h"

namespace halvenmark {

// A whole main window on the offscreen platform, with nothing behind its queues.
class window_test : public ::testing::Test {
protected:
    message_queue from_director;
    message_queue to_director;
    virtual_clock time;
    testing::scripted_dialogs ask;
    std::unique_ptr<main_window> window =
        std::make_unique<main_window>(ui_context{from_director, to_director, time, ask});
};

}  // namespace halvenmark
