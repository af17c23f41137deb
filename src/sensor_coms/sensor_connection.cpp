// Discovery, opening and closing of the device, and the plain device access of the lidar
// procedures.
#include <algorithm>
#include <array>
#include <iostream>
#include <stdexcept>
#include <string_view>

#include "sensor.h"

namespace halvenmark {

namespace {

// A device is listed when its description contains any of these words anywhere, as a substring.
constexpr std::array<std::string_view, 5> family_words = {"Quillaro", "Bendrella", "Vatterline", "Stallevon",
                                                          "Glimmeron"};

bool names_a_family(const std::string& description) {
    return std::any_of(family_words.begin(), family_words.end(),
                       [&](std::string_view word) { return description.find(word) != std::string::npos; });
}

// More empty automatic attempts than this, and the operator is told once.
constexpr int empty_attempts_before_error = 2000;

// Passed to set_latency_timer each time the device is opened.
constexpr uint8_t latency_ms = 2;

}  // namespace

// The object tries to connect as soon as it is built. Ending requests come through the context's
// signal when one is given, otherwise through the object's own.
sensor::sensor(bool first_connection, sensor_context context)
    : first_connection_this_runtime(first_connection),
      ctx_(context),
      ending_(context.ending != nullptr ? *context.ending : own_ending_) {
    attempt_connection();
}

sensor::~sensor() { close_device(); }

// The stored list is replaced only when listing completes. On an exception the previous list is
// both kept and returned.
std::vector<ftdi_device_info> sensor::get_list_of_ftdi_devices() {
    try {
        std::vector<ftdi_device_info> listed;
        const uint32_t count = ctx_.driver.create_device_info_list();
        for (uint32_t index = 0; index < count; ++index) {
            ftdi_device_info info = ctx_.driver.device_info_detail(index);
            if (names_a_family(info.description)) listed.push_back(std::move(info));
        }
        list_of_quillaros = std::move(listed);
    } catch (const std::exception& error) {
        // The previous list stays in force.
        std::cout << "Listing FTDI devices failed: " << error.what() << std::endl;
    }
    return list_of_quillaros;
}

// Picks position 0 only when exactly one device is listed and may_pick_single is set. Consecutive
// empty listings are counted: the 2001st shows the error box, which is not shown again until a
// successful connection clears have_displayed_error.
std::optional<int> sensor::choose_automatically(bool may_pick_single) {
    get_list_of_ftdi_devices();
    if (list_of_quillaros.size() == 1 && may_pick_single) {
        attempt_counter = 0;
        return 0;
    }
    if (list_of_quillaros.empty()) {
        ++attempt_counter;
        if (!have_displayed_error && attempt_counter > empty_attempts_before_error) {
            ctx_.ask.error_box(
                "ERROR",
                "Unable to find any sensors connected to the computer.\nIs there a sensor plugged "
                "in?\nIs the FTDI D2XX driver installed?\n");
            have_displayed_error = true;
        }
        return std::nullopt;
    }
    // Never chooses among several devices, nor after the object's first call: the
    // operator does.
    attempt_counter = 0;
    return std::nullopt;
}

// An index of −1 means choose automatically. An index out of range fails through the same catch as
// a failed opening.
bool sensor::open_chosen_device(bool may_pick_single, int quillaro_index) {
    int position = quillaro_index;
    if (quillaro_index == -1) {
        const auto chosen = choose_automatically(may_pick_single);
        if (!chosen) return false;
        position = *chosen;
    }
    try {
        if (position < 0 || static_cast<size_t>(position) >= list_of_quillaros.size())
            throw std::out_of_range("no listed device at position " + std::to_string(position));
        const ftdi_device_info& info = list_of_quillaros[static_cast<size_t>(position)];
        connection_name = std::to_string(position) + " - " + info.description + " - " + info.serial;
        sn = info.serial;
        // substr(0, 6) on a description shorter than six characters yields the whole description.
        part_number = info.description.substr(0, 6);
        lidar_ = part_number == lidar_part_number;
        post(lidar_ ? "lidar_flag" : "not_lidar");
        open_device(info.serial);
        // Framing is reset before the lidar scan, so no part of a line from an earlier connection
        // carries over.
        start_framing_afresh();
        connected = true;
        if (lidar_) settle_lidar_rate();
        have_displayed_error = false;
        post_text("add_log_msg", "Connected!\n");
        // Remembered for reconnect, which opens the same list position again.
        connected_to = position;
        return true;
    } catch (const end_requested&) {
        // Cut short (in the lidar's scan) by the program's end: half a connection is none.
        close_device();
        connected = false;
        throw;
    } catch (const std::exception& error) {
        std::cout << "Connection attempt failed: " << error.what() << std::endl;
        // A handle left open would make every later opening of the device fail.
        close_device();
        connected = false;
        // The one failure the operator can put right: say which device and how.
        if (dynamic_cast<const device_access_denied*>(&error) != nullptr)
            ctx_.ask.error_box("ERROR", error.what());
        return false;
    }
}

// Any previous handle is closed first. The new one gets the current baud_rate, 8 data bits, stop
// and parity codes 0, no flow control, and line_timeout_ms for both reading and writing.
void sensor::open_device(const std::string& serial) {
    close_device();
    ser = std::make_unique<buffered_device>(ctx_.driver.open_by_serial_number(serial));
    ser->set_latency_timer(latency_ms);
    ser->set_baud_rate(baud_rate);
    ser->set_data_characteristics(8, 0, 0);
    ser->set_flow_control(0, 0, 0);
    ser->set_timeouts(line_timeout_ms, line_timeout_ms);
}

// Scans only when no scan has settled. A rate set through follow_lidar_baud_rate is used as it
// stands.
void sensor::settle_lidar_rate() {
    if (!baud_scanned) detected_baud = laser_baud_rate(lidar_baud_rates);
    if (detected_baud) {
        baud_rate = *detected_baud;
        baud_scanned = true;
    }
    // Fails when a failed scan has closed the device, and so fails the attempt.
    device().set_baud_rate(baud_rate);
}

void sensor::disconnect() {
    close_device();
    connected = false;
}

bool sensor::reconnect() {
    disconnect();
    return attempt_connection(connected_to);
}

// Only records the rate. The device changes when settle_lidar_rate next runs on an opening.
void sensor::follow_lidar_baud_rate(uint32_t rate) {
    detected_baud = rate;
    baud_scanned = true;
}

void sensor::write_bytes(const std::vector<uint8_t>& bytes) { device().write(bytes.data(), bytes.size()); }

std::optional<uint8_t> sensor::read_one_byte() {
    uint8_t byte = 0;
    if (device().read(&byte, 1) == 1) return byte;
    return std::nullopt;
}

// A failing close is logged and the handle is dropped anyway, so ser is always empty afterwards.
void sensor::close_device() {
    if (!ser) return;
    try {
        ser->close();
    } catch (const std::exception& error) {
        std::cout << "Closing the device failed: " << error.what() << std::endl;
    }
    ser.reset();
}

void sensor::throw_no_device() { throw std::runtime_error("no device is open"); }

void sensor::post(const char* cmd) { ctx_.outgoing_queue.push(queue_message(cmd)); }

void sensor::post_text(const char* cmd, std::string text) {
    ctx_.outgoing_queue.push(queue_message(cmd).with("data", std::move(text)));
}

}  // namespace halvenmark
