#include "director.h"

#include <iostream>

#include "nlohmann/json.hpp"

namespace halvenmark {

namespace {

// The longest a silent, connected cycle sleeps: a device that cannot tell it is unplugged
// while nobody reads it is noticed within this.
constexpr double idle_wait = 0.25;

// The same context, on another clock.
director_context on_clock(director_context context, clock& time) {
    return director_context{context.outgoing_queue,
                            context.incoming_queue,
                            context.driver,
                            time,
                            context.ask,
                            std::move(context.nickname_file),
                            std::move(context.sinks),
                            context.open_single_sensor_by_itself};
}

}  // namespace

directorClass::directorClass(director_context context)
    : ending_time(context.time, ending),
      ctx(on_clock(std::move(context), ending_time)),
      first_connection_this_runtime(ctx.open_single_sensor_by_itself),
      sinks(ctx.sinks),
      sensor_nicknames(std::make_unique<nlohmann::json>(nlohmann::json::array())) {
    last_time_we_updated_ui_quillaro_list = ctx.time.steady();
    load_sensor_nicknames();
    // Runs on the window's thread when it posts to a sleeping director.
    ctx.incoming_queue.set_waker([this] { wake_.signal(); });
    ctx.incoming_queue.set_push_watch([this](const queue_message& message) {
        if (message.cmd == "end_immediately") ending.request();
    });
}

directorClass::~directorClass() {
    ctx.incoming_queue.set_push_watch(nullptr);
    ctx.incoming_queue.set_waker(nullptr);
}

void directorClass::run() {
    while (continue_running) {
        read_range();
        wait_while_idle();
    }
}

void directorClass::wait_while_idle() {
    if (!continue_running || !sensor_link || !sensor_link->connected) return;
    wake_.clear();
    if (!ctx.incoming_queue.wake_on_next_push()) return;
    sensor_link->wait_for_bytes(wake_, idle_wait);
}

void directorClass::read_range() {
    // A failure that a procedure does not handle itself must not end the thread: it is
    // reported on standard output and the next cycle goes on.
    try {
        if (auto message = read_from_queue()) dispatch(*message);
        keep_connection_going_and_route();
    } catch (const end_requested&) {
        // The procedure gave up; the next cycles take what was queued before end_immediately.
    } catch (const std::exception& error) {
        std::cout << "Director cycle error: " << error.what() << std::endl;
    }
}

std::optional<queue_message> directorClass::read_from_queue() { return ctx.incoming_queue.try_pop(); }

void directorClass::post(queue_message message) { ctx.outgoing_queue.push(std::move(message)); }

void directorClass::post_log(const std::string& text) {
    post(queue_message("clear_log"));
    post(queue_message("add_log_msg").with("data", text));
}

void directorClass::show_technical_error(const std::string& explanation, const std::string& error) {
    ctx.ask.error_box("ERROR", explanation);
    ctx.ask.error_box("ERROR", error + "\n");
}

}  // namespace halvenmark
