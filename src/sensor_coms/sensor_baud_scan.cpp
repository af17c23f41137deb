// The lidar's baud scan: listen at a series of rates until a valid data frame shows up.
#include <cstdio>
#include <iostream>

#include "lidar_frames.h"
#include "sensor.h"

namespace halvenmark {

namespace {

// Rate assumed when neither the starting rate nor any listed rate, passive or triggered, yields a
// frame; the device is set to it without checking for a frame.
constexpr uint32_t fallback_rate = 115200;
// Pause between queue checks while listening passively: a read_timeout of 0.5 s gives about 50
// checks per rate.
constexpr double poll_interval = 0.01;
// Each round writes the trigger, pauses, checks and pauses again, so one rate is tried for about 5
// × 2 × 0.1 = 1 s.
constexpr int trigger_rounds = 5;
constexpr double trigger_pause = 0.1;

std::string trying_text(uint32_t rate, bool with_trigger) {
    return "Trying " + std::to_string(rate) + (with_trigger ? " baud with trigger!\n" : " baud!\n");
}

// Needs at least at + lidar_data_frame_size bytes in `bytes`; it is only called with a position
// returned by find_valid_lidar_frame.
void print_frame(const std::vector<uint8_t>& bytes, size_t at) {
    std::cout << "Valid lidar frame:";
    for (size_t i = at; i < at + lidar_data_frame_size; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
        std::cout << hex;
    }
    std::cout << std::endl;
}

}  // namespace

// Tries the rates in a fixed order: the starting rate passively, every listed rate passively,
// every listed rate with the trigger, then the fallback. Any exception closes the device and gives
// nullopt.
std::optional<uint32_t> sensor::laser_baud_rate(const std::vector<uint32_t>& baud_list, double read_timeout) {
    // The starting rate comes from lidar_baud_rate, not from the current baud_rate.
    const uint32_t starting_rate = lidar_baud_rate;
    std::optional<uint32_t> result;
    try {
        post_text("add_log_msg", trying_text(starting_rate, false));
        tune_for_scan(starting_rate, read_timeout);
        if (listen_passively(read_timeout)) {
            settle_scan(starting_rate);
            result = starting_rate;
        }
        // The passive pass comes first, so a lidar that streams on its own is found without
        // anything being written to it.
        if (!result) result = scan_rates(baud_list, read_timeout, starting_rate, false);
        if (!result) result = scan_rates(baud_list, read_timeout, starting_rate, true);
        if (!result) {
            // No frame anywhere: assume the lidar's factory rate. The device is set first,
            // so a failure here leaves the scan unsettled and the next opening scans again.
            device().set_baud_rate(fallback_rate);
            settle_scan(fallback_rate);
            result = fallback_rate;
        }
    } catch (const std::exception& error) {
        std::cout << "Lidar baud scan failed: " << error.what() << std::endl;
        close_device();
        result = std::nullopt;
    }
    if (!detected_baud || baud_rate != *detected_baud) {
        baud_rate = starting_rate;
        try {
            device().set_baud_rate(starting_rate);
        } catch (const std::exception& error) {
            std::cout << "Setting the starting rate failed: " << error.what() << std::endl;
        }
    }
    return result;
}

// Returns the first listed rate that yields a valid frame, or nullopt for an empty list or no hit.
// A rate whose setup or read throws is logged and the next rate is tried.
std::optional<uint32_t> sensor::scan_rates(const std::vector<uint32_t>& baud_list, double read_timeout,
                                           uint32_t starting_rate, bool with_trigger) {
    for (const uint32_t rate : baud_list) {
        try {
            baud_rate = rate;
            tune_for_scan(rate, read_timeout);
            post_text("add_log_msg", trying_text(rate, with_trigger));
            // A miss leaves baud_rate at this rate. The next rate or the caller overwrites it.
            if (!(with_trigger ? listen_with_trigger() : listen_passively(read_timeout))) continue;
            // The caller switches the device to the found rate.
            baud_rate = starting_rate;
            device().set_baud_rate(starting_rate);
            settle_scan(rate);
            return rate;
        } catch (const std::exception& error) {
            std::cout << "Trying " << rate << " baud failed: " << error.what() << std::endl;
        }
    }
    return std::nullopt;
}

// Marks the scan as done, so settle_lidar_rate does not scan again on the next opening, and shows
// the rate in both entry fields.
void sensor::settle_scan(uint32_t rate) {
    baud_scanned = true;
    detected_baud = rate;
    post_text("set_baud_rate_entry", std::to_string(rate));
    post_text("set_lidar_baud_rate_entry", std::to_string(rate));
}

// The read timeout is given in milliseconds (0.25 s becomes 250) with no write timeout. Purging
// drops bytes received at the previous rate so they are not judged at this one.
void sensor::tune_for_scan(uint32_t rate, double read_timeout) {
    ftdi_device& line = device();
    line.set_baud_rate(rate);
    line.set_timeouts(static_cast<uint32_t>(read_timeout * 1000), 0);
    line.purge(d2xx_purge::rx | d2xx_purge::tx);
}

// One collection spans every poll, so a frame split across two reads is still found.
bool sensor::listen_passively(double read_timeout) {
    std::vector<uint8_t> collection;
    const double start = ctx_.time.steady();
    while (ctx_.time.steady() - start < read_timeout) {
        if (take_waiting_bytes(collection)) return true;
        ctx_.time.sleep(poll_interval);
    }
    return false;
}

bool sensor::listen_with_trigger() {
    std::vector<uint8_t> collection;
    const std::vector<uint8_t> trigger = trigger_frame();
    for (int round = 0; round < trigger_rounds; ++round) {
        write_bytes(trigger);
        ctx_.time.sleep(trigger_pause);
        if (take_waiting_bytes(collection)) return true;
        ctx_.time.sleep(trigger_pause);
    }
    return false;
}

// Reads all waiting bytes into the collection; true once it holds a valid data frame.
bool sensor::take_waiting_bytes(std::vector<uint8_t>& collection) {
    ftdi_device& line = device();
    const uint32_t waiting = line.queue_status();
    if (waiting == 0) return false;
    const size_t old_size = collection.size();
    collection.resize(old_size + waiting);
    // The read may return fewer bytes than the queue reported; the second resize trims the
    // collection to what was actually read.
    collection.resize(old_size + line.read(collection.data() + old_size, waiting));
    // Positions that already had a whole frame's bytes behind them were judged before.
    const size_t from = old_size >= lidar_data_frame_size - 1 ? old_size - (lidar_data_frame_size - 1) : 0;
    const auto at = find_valid_lidar_frame(collection, from);
    if (at) print_frame(collection, *at);
    return at.has_value();
}

}  // namespace halvenmark
