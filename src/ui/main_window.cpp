#include "main_window.h"

#include <QCloseEvent>

namespace halvenmark {

main_window::main_window(ui_context context) : ctx_(context) {
    setWindowTitle("Velmoran Halvenmark");
    resize(1250, 950);
    setStyleSheet("background: white;");
    poll_timer_.setSingleShot(true);
    connect(&poll_timer_, &QTimer::timeout, this, &main_window::handle_commands);
}

void main_window::start_polling() {
    poll_timer_.start(5);
}

std::optional<queue_message> main_window::read_from_queue() {
    return ctx_.incoming_queue.try_pop();
}

void main_window::handle_commands() {
    read_from_queue();
    poll_timer_.start(5);
}

void main_window::closeEvent(QCloseEvent* event) {
    poll_timer_.stop();
    if (on_close_request) on_close_request();
    event->accept();
}

}  // namespace halvenmark
