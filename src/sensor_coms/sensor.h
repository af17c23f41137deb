#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "buffered_device.h"
#include "clock.h"
#include "dialogs.h"
#include "end_request.h"
#include "ftdi_driver.h"
#include "message_queue.h"

namespace halvenmark {

// What a sensor link is given instead of reaching out: the driver, the clock, the dialogs
// and the queue it posts its messages on (the director's outgoing queue); and the end that cuts
// its device waits short, none for a link that is never told to end.
struct sensor_context {
    ftdi_driver& driver;
    clock& time;
    dialogs& ask;
    message_queue& outgoing_queue;
    end_request* ending = nullptr;
};

// The scan rate list of the lidar, which is also the set of rates the operator may set.
inline const std::vector<uint32_t> lidar_baud_rates = {
    9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 230400, 256000, 460800, 512000, 750000, 921600};

inline constexpr const char* lidar_part_number = "KD0214";

// The read and write time-out of an open device: every read waits at most this long.
inline constexpr uint32_t line_timeout_ms = 5;

// No real sensor line comes near this length: the longest, an envelope line of 256 samples,
// has 515 bytes. A longer line is garbage (a sensor talking at another rate sends no line
// end); the receive path drops it up to its end instead of letting it grow.
inline constexpr size_t longest_sensor_line = 4096;

// The link to one attached sensor. Lives on the director thread only. It reports failure
// as a false (empty) result, never by throwing.
class sensor {
public:
    // Makes one automatic connection attempt; with `first_connection_this_runtime` true and
    // exactly one sensor attached, that attempt opens it.
    sensor(bool first_connection_this_runtime, sensor_context context);
    ~sensor();
    sensor(const sensor&) = delete;
    sensor& operator=(const sensor&) = delete;

    // --- discovery and connection ---
    std::vector<ftdi_device_info> get_list_of_ftdi_devices();
    // -1: automatic attempt; 0 and up: a position in list_of_quillaros. The receive path
    // calls it for every read, so an open link costs only the two flag tests here.
    bool attempt_connection(int quillaro_index = -1) {
        const bool may_pick_single = std::exchange(first_connection_this_runtime, false);
        if (connected) return true;
        return open_chosen_device(may_pick_single, quillaro_index);
    }
    void disconnect();
    bool reconnect();

    // --- receive path ---
    // One complete reading (an ultrasonic line, terminator included, or the lidar text),
    // or no value.
    std::optional<std::string> report_range_reading();
    // Frames at most one byte; false when none came or a lidar frame is still incomplete.
    bool read_byte();
    // Sleeps until the device has bytes, `wake` is signalled or `seconds` pass; returns at
    // once when a reading is complete or no device is open. False when the device cannot
    // wait for its bytes: the reads' time-outs then pace the caller, as they always did.
    bool wait_for_bytes(wake_signal& wake, double seconds);

    // --- command exchange ---
    // The answer line containing `expected_response`, or no value.
    std::optional<std::string> send_data_chunk(const std::string& data,
                                               std::optional<std::string> expected_response = std::nullopt,
                                               char end_char = '\r');
    void clear_software_buffers();

    // --- lidar ---
    std::optional<uint32_t> laser_baud_rate(const std::vector<uint32_t>& baud_list, double read_timeout = 1);
    // The program itself has moved the lidar to `rate` (a baud command it sent, or a factory
    // reset): the next opening talks at that rate instead of the one an earlier scan found.
    void follow_lidar_baud_rate(uint32_t rate);

    // Writes bytes straight to the open device (the lidar's command frames, the digits of
    // the maximum-range dialogue). Throws d2xx_error when the device fails, and
    // std::runtime_error when none is open, so the caller can treat the link as lost.
    void write_bytes(const std::vector<uint8_t>& bytes);
    // Reads at most one byte within the read timeout; throws like write_bytes.
    std::optional<uint8_t> read_one_byte();

    // --- state (names as the rest of the program knows them) ---
    bool connected = false;
    bool have_displayed_error = false;
    std::vector<ftdi_device_info> list_of_quillaros;
    std::string connection_name;
    std::string part_number;
    std::string sn;
    uint32_t baud_rate = 9600;
    uint32_t lidar_baud_rate = 115200;
    int connected_to = -1;
    bool first_connection_this_runtime = false;
    int attempt_counter = 0;
    std::optional<uint32_t> detected_baud = 115200;
    bool baud_scanned = false;
    std::unique_ptr<buffered_device> ser;

    // receive path
    // Bytes of the reading being collected (a vector: appending a byte stays inline).
    std::vector<uint8_t> return_string;
    std::optional<uint8_t> first_char;
    bool complete_frame = false;
    std::string most_recent_raw_reading;
    std::vector<uint8_t> byte_buffer;

    // lidar parameters, set by the director before each use
    int64_t frame_rate = 100;
    int64_t wiper_cycle_rate = 100;
    int64_t wiper_trips_rate = 1;

private:
    // connection
    bool open_chosen_device(bool may_pick_single, int quillaro_index);
    std::optional<int> choose_automatically(bool may_pick_single);
    void open_device(const std::string& serial);
    void settle_lidar_rate();
    void close_device();
    // The open device; throws when none is open.
    buffered_device& device() {
        if (!ser) throw_no_device();
        return *ser;
    }
    [[noreturn]] static void throw_no_device();
    void post(const char* cmd);
    void post_text(const char* cmd, std::string text);

    // command exchange
    bool await_line_end(ftdi_device& line, uint8_t end_char);
    int idle_reads(ftdi_device& line, int most);

    // receive path
    // The bytes to frame next, at most `most`; empty when none came or the device failed, which
    // `lost` then tells after the lost-link dialog has run.
    std::span<const uint8_t> arrived_bytes(size_t most, bool may_wait, bool& lost);
    // Each frames from the front of `bytes` up to the end of a reading or of the bytes; the
    // count framed.
    size_t frame(std::span<const uint8_t> bytes);
    size_t frame_line(std::span<const uint8_t> bytes);
    size_t frame_lidar(std::span<const uint8_t> bytes);
    // True when the byte completes a frame.
    bool frame_lidar_byte(uint8_t byte);
    void drop_long_line();
    void start_framing_afresh();
    std::string hand_out();
    void handle_lost_link(const std::exception& error, std::optional<uint8_t> last_byte);

    // baud scan
    void tune_for_scan(uint32_t rate, double read_timeout);
    bool listen_passively(double read_timeout);
    bool listen_with_trigger();
    bool take_waiting_bytes(std::vector<uint8_t>& collection);
    std::optional<uint32_t> scan_rates(const std::vector<uint32_t>& baud_list, double read_timeout,
                                       uint32_t starting_rate, bool with_trigger);
    void settle_scan(uint32_t rate);

    sensor_context ctx_;
    // What the exchange's waits for a line end watch; the context's when it names one.
    end_request own_ending_;
    end_request& ending_;
    bool lidar_ = false;  // part_number is the lidar's; kept apart so framing needs no compare
    // The line being received has grown too long for a line and is dropped up to its end.
    bool dropping_long_line_ = false;
};

}  // namespace halvenmark
