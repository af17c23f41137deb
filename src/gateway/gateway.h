#pragma once

#include <memory>
#include <vector>

#include "clock.h"
#include "director.h"
#include "ftdi_driver.h"
#include "headless_dialogs.h"
#include "headless_front_end.h"
#include "headless_settings.h"
#include "line_output.h"
#include "message_queue.h"
#include "reading_printer.h"
#include "recording_sink.h"
#include "sensor_log.h"
#include "signal_watch.h"

namespace halvenmark {

// Headless mode: the director and its thread with the headless front end in place of the
// window. The calling thread takes the director's messages, sleeping until the director posts,
// the front end has something due, or SIGINT, SIGTERM or SIGHUP arrives.
class gateway {
public:
    gateway(headless_settings settings, line_output& out, clock& time);

    // For whatever must ask before the director runs (loading the driver).
    dialogs& ask() { return ask_; }
    // The readings on standard output; to be among the sinks given to run().
    recording_sink& printer() { return printer_; }

    // Runs until `endings` has one: then the director takes end_immediately after what it was
    // given before, and run() returns once its thread has ended. `sinks` must outlive it.
    // Returns the exit status.
    int run(ftdi_driver& driver, std::vector<recording_sink*> sinks, signal_watch& endings,
            const std::string& nickname_file = default_nickname_file);

private:
    // Sleeps until the director posts, `seconds` pass (none: no limit) or a signal arrives;
    // the signal's number, or 0.
    int sleep(signal_watch& endings, std::optional<double> seconds);

    line_output& out_;
    clock& time_;
    sensor_log sensor_;
    headless_dialogs ask_;
    reading_printer printer_;
    message_queue to_front_;     // the director's outgoing queue
    message_queue to_director_;  // its incoming queue
    wake_signal wake_;
    headless_front_end front_;
};

}  // namespace halvenmark
