// The five actions that send a number typed into an entry. They share one routine; each
// row names only what differs: the entry, how it is read, the accepted values, the default
// for an unreadable entry, the texts and what follows.
#include <algorithm>
#include <iostream>

#include "entry_reading.h"
#include "main_window.h"

namespace halvenmark {

// One row per entry action; run_entry_action reads its fields in order. The fields give how to
// read the entry, whether to accept the value, what to do when the read fails, what to post, and
// what to write to the log.
struct main_window::entry_action {
    // A pointer to member, so a static row can name the entry without a window. run_entry_action
    // resolves it against this.
    UIElements::text_entry* main_window::*entry;
    // The result tests true when a whole number was read; *read gives the number and .error gives
    // the failure text.
    entry_read<int64_t> (*read)(std::string_view);
    // Runs only after a successful read. A refused value shows refused_text and leaves the entry
    // as typed, with nothing posted.
    bool (*accepts)(int64_t);
    const char* refused_text;
    // Written back into the entry after a failed read. It is also posted when sends_fallback is
    // set.
    int64_t fallback;
    const char* failure_text;
    bool sends_fallback;      // false: an unreadable entry ends the action after its text
    bool reports_read_error;  // writes the read's error to standard output
    const char* cmd;
    const char* done_text;  // followed by the number and done_end
    const char* done_end;
    // When set, the history is cleared after the post.
    bool clears_history;
};

namespace {

// A rate below 1 is no rate: the chip refuses it and the sensor stays out of reach until the
// program restarts. Such a number reads as a text that is not a whole number does.
entry_read<int64_t> read_baud_rate(std::string_view text) {
    // For "0" or "-5", the whole-number read succeeds, but the result is turned into a failed read
    // with an error text. update_baud_rate then falls back to 9600 instead of sending the number.
    entry_read<int64_t> read = read_whole_number(text);
    if (read && *read < 1) return {std::nullopt, "A baud rate must be at least 1: " + std::to_string(*read)};
    return read;
}

// Accepts everything, because read_baud_rate has already turned rates below 1 into failures. As a
// result, the baud row's empty refused_text is never shown.
bool any_rate(int64_t) { return true; }
// A negative rate would reach the lidar as a huge 16-bit one.
bool frame_rate(int64_t value) { return value >= 0 && value <= 1000; }
// Accepts 1 through 65534; 65535 itself is refused.
bool wiper_time(int64_t value) { return value >= 1 && value < 65535; }
bool wiper_trips(int64_t value) { return value >= 1 && value <= 10; }
bool lidar_baud_rate(int64_t value) {
    // Only an exact match from this list is accepted. For example, 115201 is refused and nothing
    // is posted.
    static constexpr int64_t rates[] = {9600,   14400,  19200,  38400,  56000,  57600,  115200,
                                        128000, 230400, 256000, 460800, 512000, 750000, 921600};
    return std::find(std::begin(rates), std::end(rates), value) != std::end(rates);
}

}  // namespace

void main_window::run_entry_action(const entry_action& action) {
    // Resolves the row's member pointer on this window to get the entry to read.
    UIElements::text_entry* entry = this->*action.entry;
    // Clears the log first, so after the action it shows only this action's texts.
    command_display->clear();
    const entry_read<int64_t> read = action.read(entry->get());
    // The number starts as the fallback and is replaced only by an accepted read.
    int64_t number = action.fallback;
    // A readable but refused number ends the action here, before the fallback path, so the entry
    // is not reset.
    if (read && !action.accepts(*read)) {
        command_display->insert(action.refused_text);
        return;
    }
    if (read) {
        number = *read;
    } else {
        // For example, "abc" in the frame-rate entry prints the read error, resets the entry to
        // "100" and logs "Lidar Frame Set Failed!". Because sends_fallback is set, it then posts
        // 100 and logs "Lidar Frame Set at 100!".
        if (action.reports_read_error) std::cout << read.error << std::endl;
        entry->set(std::to_string(action.fallback));
        command_display->insert(action.failure_text);
        // For the lidar baud rate, an unreadable entry stops here: the entry is reset to 115200
        // but nothing is posted.
        if (!action.sends_fallback) return;
    }
    // The number goes under the "data" key, whether it was read from the entry or is the fallback.
    post(queue_message(action.cmd).with("data", number));
    command_display->insert(action.done_text + std::to_string(number) + action.done_end);
    // The history is cleared after the post, so the director's clear_history message follows the
    // new setting on the queue.
    if (action.clears_history) clear_history();
}

void main_window::update_baud_rate() {
    // Each row is a static, built on the first call and reused on every later one.
    static const entry_action row{.entry = &main_window::baud_rate_entry,
                                  .read = read_baud_rate,
                                  .accepts = any_rate,
                                  .refused_text = "",
                                  .fallback = 9600,
                                  .failure_text = "Baud Set Failed!\n",
                                  .sends_fallback = true,
                                  .reports_read_error = true,
                                  .cmd = "manual_baud_rate",
                                  .done_text = "Baud Set at ",
                                  .done_end = "!",
                                  .clears_history = true};
    run_entry_action(row);
}

void main_window::update_lidar_frame_rate() {
    static const entry_action row{.entry = &main_window::lidar_frame_rate_entry,
                                  .read = read_whole_number,
                                  .accepts = frame_rate,
                                  .refused_text = "Invalid Lidar Frame Rate!\n",
                                  .fallback = 100,
                                  .failure_text = "Lidar Frame Set Failed!\n",
                                  .sends_fallback = true,
                                  .reports_read_error = true,
                                  .cmd = "lidar_frame_rate",
                                  .done_text = "Lidar Frame Set at ",
                                  .done_end = "!",
                                  .clears_history = true};
    run_entry_action(row);
}

void main_window::update_wiper_cycle_rate() {
    static const entry_action row{.entry = &main_window::wiper_cycle_entry,
                                  .read = read_whole_number,
                                  .accepts = wiper_time,
                                  .refused_text = "Invalid Wiper Timer",
                                  .fallback = 100,
                                  .failure_text = "Lidar Wiper Cycle Set Failed!\n",
                                  .sends_fallback = true,
                                  .reports_read_error = true,
                                  .cmd = "lidar_wiper_cycle_rate",
                                  .done_text = "Lidar Wiper Cycle Set at ",
                                  .done_end = "!",
                                  .clears_history = false};
    run_entry_action(row);
}

// reports_read_error is false here, so a failed read prints nothing to standard output. Only the
// failure text, which names the default of 1, reaches the log.
void main_window::update_wiper_trips() {
    static const entry_action row{.entry = &main_window::wiper_trips_entry,
                                  .read = read_whole_number,
                                  .accepts = wiper_trips,
                                  .refused_text = "Invalid Wiper Trips Rate.\n",
                                  .fallback = 1,
                                  .failure_text = "Invalid input! Resetting to default value (1).\n",
                                  .sends_fallback = true,
                                  .reports_read_error = false,
                                  .cmd = "lidar_wiper_trips_rate",
                                  .done_text = "Lidar Wiper Trips Set at ",
                                  .done_end = "!\n",
                                  .clears_history = false};
    run_entry_action(row);
}

// The only row with sends_fallback false: a failed read resets the entry and logs the failure but
// sends no rate.
void main_window::update_lidar_baud_rate() {
    static const entry_action row{.entry = &main_window::lidar_baud_rate_entry,
                                  .read = read_whole_number,
                                  .accepts = lidar_baud_rate,
                                  .refused_text = "Invalid Lidar Baud Rate!\n",
                                  .fallback = 115200,
                                  .failure_text = "Lidar Baud Set Failed!\n",
                                  .sends_fallback = false,
                                  .reports_read_error = true,
                                  .cmd = "manual_lidar_baud_rate",
                                  .done_text = "Lidar Baud Set at ",
                                  .done_end = "!\n",
                                  .clears_history = false};
    run_entry_action(row);
}

}  // namespace halvenmark
