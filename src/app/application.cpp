/*
 * Owns the window, the two queues and the director thread, and orders their lifetimes. start
 * launches the director and then shows the window. Closing sends end_immediately and quits the
 * event loop, and the destructor joins a director that is still running.
 */
#include "application.h"

#include <QApplication>
#include <QSocketNotifier>

namespace halvenmark {

application::application(ftdi_driver& driver, clock& time, dialogs& ask, std::string nickname_file)
    : driver_(driver), time_(time), ask_(ask), nickname_file_(std::move(nickname_file)) {
    root_ = std::make_unique<main_window>(ui_context{incoming_queue_, outgoing_queue_, time_, ask_});
    root_->on_close_request = [this] { closing_cbk(); };
}

application::~application() {
    if (director_thread_.joinable()) {
        // The same two steps as closing_cbk. The director ends on end_immediately, and shut_down
        // has dialogs answered at once, so the join can return.
        outgoing_queue_.push(queue_message("end_immediately"));
        ask_.shut_down();
        director_thread_.join();
    }
}

void application::close_on(signal_watch& endings) {
    endings_ = std::make_unique<QSocketNotifier>(endings.fd(), QSocketNotifier::Read);
    // endings is captured by reference, so it must outlive this notifier.
    QObject::connect(endings_.get(), &QSocketNotifier::activated, [this, &endings] {
        if (endings.take() != 0 && root_) root_->close();
    });
}

void application::start() {
    director_running_ = true;
    // The director's outbound queue is the window's inbound one, and the other way round.
    director_thread_ = std::thread([this] {
        directorClass director(
            director_context{incoming_queue_, outgoing_queue_, driver_, time_, ask_, nickname_file_, sinks_});
        director.run();
        director_running_ = false;
    });
    root_->show();
    root_->start_polling();
}

void application::closing_cbk() {
    outgoing_queue_.push(queue_message("end_immediately"));
    ask_.shut_down();
    QApplication::quit();
}

void application::run_event_loop() {
    QApplication::exec();
    // The window is destroyed here, while the director may still be running until join_director.
    root_.reset();
}

void application::join_director() {
    if (director_thread_.joinable()) director_thread_.join();
}

}  // namespace halvenmark
