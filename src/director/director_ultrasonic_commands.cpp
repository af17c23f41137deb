/*
 * Sends single-letter commands to the sensor and reports the outcome in the window's log. Switch
 * commands are tried up to switch_attempts times, each waiting for "OK"; then the log is cleared
 * and the result posted. One-shot commands are tried once, waiting for their own reply text, and
 * their result is appended to the log. Both kinds clear the link's software buffers after the
 * exchange. clear_history empties the director's in-memory recording.
 */
#include "director.h"

namespace halvenmark {

namespace {

// The switch commands are retried: a sensor busy with its output may miss one.
constexpr int switch_attempts = 11;

}  // namespace

// Returns true at the first send_data_chunk that succeeds. It returns false with no link, or when
// attempts is zero or negative.
bool directorClass::exchange(const std::string& command, const std::string& expected, int attempts) {
    if (!sensor_link) return false;
    for (int attempt = 0; attempt < attempts; ++attempt)
        if (sensor_link->send_data_chunk(command, expected)) return true;
    return false;
}

void directorClass::clear_software_buffers() {
    if (sensor_link) sensor_link->clear_software_buffers();
}

void directorClass::run_switch_command(const char* command, const char* success_text,
                                       const char* failure_text, bool range_view_on_failure) {
    post_log("Working...\n");
    // Turning the envelope off first drops the stored envelope samples.
    if (std::string_view(command) == "a") ae_data.clear();
    const bool succeeded = exchange(command, "OK", switch_attempts);
    // The buffers are cleared after the exchange whatever its result.
    clear_software_buffers();
    post(queue_message("clear_log"));
    // The window falls back to the range view when the envelope cannot be had.
    if (!succeeded && range_view_on_failure)
        post(queue_message("set_graph_mode").with("data", std::string("range")));
    const char* text = succeeded ? success_text : failure_text;
    // A null text posts nothing, so the debug switches report only failures.
    if (text) post(queue_message("add_log_msg").with("data", std::string(text)));
}

void directorClass::run_one_shot_command(const char* command, const char* expected, const char* success_text,
                                         const char* failure_text) {
    post_log("Working...\n");
    const bool succeeded = exchange(command, expected, 1);
    // Unlike switch commands, the result is added to the log without clearing it first.
    post_log(succeeded ? success_text : failure_text);
    clear_software_buffers();
}

void directorClass::enable_debug() { run_switch_command("D", nullptr, "D Failed\n"); }
void directorClass::disable_debug() { run_switch_command("d", nullptr, "D Failed\n"); }
void directorClass::disable_ae() { run_switch_command("a", "AE Off\n", "Failed\n"); }
void directorClass::enable_temperature_compensation() {
    run_switch_command("K", "Temperature On\n", "Failed\n");
}
void directorClass::disable_temperature_compensation() {
    run_switch_command("k", "Temperature Off\n", "Failed\n");
}

void directorClass::enable_ae() { run_switch_command("A", "AE On\n", "Failed\n", true); }

void directorClass::teach_sensor() {
    run_one_shot_command("T", "Teach Complete", "Teach Complete!\n", "Teach Failed!\n");
}

void directorClass::reset_sensor() {
    run_one_shot_command("R", "Reset Complete", "Reset Complete!\n", "Reset Failed!\n");
}

// Both logs are cleared together so that each record's stream_index never points into a stream
// that has been emptied separately.
void directorClass::clear_history() {
    latest_range.reset();
    latest_timestamp = 0;
    latest_volume = int64_t{0};
    data_to_log.clear();
    serial_stream_to_log.clear();
    post_log("History Cleared\n");
}

}  // namespace halvenmark
