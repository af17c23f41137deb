#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "clock.h"
#include "dialogs.h"
#include "director.h"
#include "ftdi_driver.h"
#include "main_window.h"
#include "message_queue.h"
#include "signal_watch.h"

class QSocketNotifier;

namespace halvenmark {

// The running program once the driver is loaded: the window, the two queues and the
// director thread, started and stopped in the order the program relies on.
class application {
public:
    application(ftdi_driver& driver, clock& time, dialogs& ask,
                std::string nickname_file = default_nickname_file);
    ~application();

    // Hands the director a sink for what it records; before start().
    void add_recording_sink(recording_sink& sink) { sinks_.push_back(&sink); }
    // The signals `endings` watches close the window as the operator would, so the recording
    // ends as it does then.
    void close_on(signal_watch& endings);
    // Builds nothing new: starts the director thread, shows the window and arms the poll.
    void start();
    // Runs the event loop until the window is closed; the window is destroyed on return.
    void run_event_loop();
    // Waits for the director thread, which ends once it has taken end_immediately.
    void join_director();

    // The close handler: end_immediately to the director, dialogs answered at once from
    // now on, and the event loop told to stop.
    void closing_cbk();

    main_window* window() { return root_.get(); }
    bool director_running() const { return director_running_; }
    message_queue& to_director() { return outgoing_queue_; }
    message_queue& from_director() { return incoming_queue_; }

private:
    ftdi_driver& driver_;
    clock& time_;
    dialogs& ask_;
    std::string nickname_file_;
    std::vector<recording_sink*> sinks_;
    message_queue incoming_queue_;  // director to window
    message_queue outgoing_queue_;  // window to director
    std::unique_ptr<main_window> root_;
    std::unique_ptr<QSocketNotifier> endings_;
    std::thread director_thread_;
    std::atomic<bool> director_running_{false};
};

}  // namespace halvenmark
