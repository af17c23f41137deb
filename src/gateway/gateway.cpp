/*
 * Runs headless mode. The director lives on its own thread and talks through two queues. The
 * calling thread drains the director's queue into the headless front end and sleeps in poll on the
 * signal descriptor and the wake event. A signal ends the loop, and the director is then told to
 * end and joined.
 */
#include "gateway.h"

#include <poll.h>

#include <cmath>
#include <cstring>
#include <thread>

namespace halvenmark {

gateway::gateway(headless_settings settings, line_output& out, clock& time)
    : out_(out),
      time_(time),
      sensor_(out),
      ask_(time, out, sensor_),
      printer_(settings.form, out, sensor_),
      front_(std::move(settings), to_director_, out, time) {}

int gateway::run(ftdi_driver& driver, std::vector<recording_sink*> sinks, signal_watch& endings,
                 const std::string& nickname_file) {
    // Each push by the director signals wake_, which ends the poll in sleep().
    to_front_.set_waker([this] { wake_.signal(); });
    front_.start();
    std::thread director_thread([&] {
        directorClass director(director_context{to_front_, to_director_, driver, time_, ask_, nickname_file,
                                                std::move(sinks), false});
        director.run();
    });
    int signal_number = 0;
    while (signal_number == 0) {
        while (auto message = to_front_.try_pop()) front_.take(*message);
        wake_.clear();
        // Clearing the wake before asking to be woken, and draining again when the answer is
        // false, keeps a message that arrived after the drain from being slept through.
        if (!to_front_.wake_on_next_push()) continue;
        const std::optional<double> due = front_.next_duty();
        // next_duty is an absolute steady time, while sleep wants seconds from now.
        signal_number = sleep(endings, due ? std::optional<double>(*due - time_.steady()) : std::nullopt);
        front_.tick();
    }
    out_.log(std::string("ending on ") + strsignal(signal_number));
    // end_immediately queues behind what the director was already given. Shutting the dialogs down
    // cuts a pending retry wait short, so the thread can end and be joined.
    to_director_.push(queue_message("end_immediately"));
    ask_.shut_down();
    director_thread.join();
    to_front_.set_waker(nullptr);
    return 0;
}

int gateway::sleep(signal_watch& endings, std::optional<double> seconds) {
    pollfd watched[2] = {{endings.fd(), POLLIN, 0}, {wake_.event_fd(), POLLIN, 0}};
    // Rounds up, so a duty 0.2 ms away waits 1 ms instead of 0. A duty already past polls without
    // waiting.
    const int timeout = seconds ? static_cast<int>(std::ceil(std::max(0.0, *seconds) * 1000)) : -1;
    // A wake or a timeout returns 0, which keeps run() looping.
    if (poll(watched, 2, timeout) > 0 && (watched[0].revents & POLLIN) != 0) return endings.take();
    return 0;
}

}  // namespace halvenmark
