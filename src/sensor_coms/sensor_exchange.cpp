// The command exchange with an ultrasonic sensor: a one-character command sent in the
// pause after one of the sensor's lines, and its answer looked for among what came back.
#include <iostream>

#include "latin1_text.h"
#include "sensor.h"

namespace halvenmark {

namespace {

// Reads of one byte (5 ms each at most) to wait for the end of a sensor line: about 10 s.
constexpr int line_end_reads = 2000;
constexpr double answer_wait_seconds = 0.6;

bool ends_answer_line(uint8_t byte) { return byte == '\r' || byte == '\n'; }

}  // namespace

std::optional<std::string> sensor::send_data_chunk(const std::string& data,
                                                   std::optional<std::string> expected_response,
                                                   char end_char) {
    if (!attempt_connection()) return std::nullopt;
    try {
        ftdi_device& line = device();
        // Sent right after a line end, so the command does not cut into a line the sensor
        // is sending. The bytes taken here never reach the receive path.
        if (!await_line_end(line, static_cast<uint8_t>(end_char))) return std::nullopt;
        line.write(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        ctx_.time.sleep(answer_wait_seconds);
        if (!expected_response) return std::nullopt;
        // Only what has arrived by now is looked at; the collection never waits for more.
        std::string answer;
        while (line.status().rx_bytes > 0) {
            uint8_t byte = 0;
            if (line.read(&byte, 1) != 1) break;
            answer.push_back(static_cast<char>(byte));
            if (!ends_answer_line(byte)) continue;
            if (answer.find(*expected_response) != std::string::npos) return latin1_to_utf8(answer);
            answer.clear();
        }
    } catch (const std::exception& error) {
        std::cout << "ERROR\n" << error.what() << std::endl;
    }
    return std::nullopt;
}

// Gives up after line_end_reads reads without the end character. While nothing arrives the
// device is slept on rather than read again and again, and the time slept counts as the
// reads it stands for, so a silent sensor still gives up after about 10 seconds.
bool sensor::await_line_end(ftdi_device& line, uint8_t end_char) {
    for (int reads = 0;;) {
        reads += idle_reads(line, line_end_reads + 1 - reads);
        if (reads > line_end_reads) return false;
        uint8_t byte = 0;
        if (line.read(&byte, 1) == 1 && byte == end_char) return true;
        if (++reads > line_end_reads) return false;
    }
}

// Sleeps while the device has nothing to read, at most as long as `most` timed-out reads
// would take; the number of reads the time slept stands for. Runs before every read of the
// wait, so an end asked for cuts the wait short even on a device that cannot sleep.
int sensor::idle_reads(ftdi_device& line, int most) {
    constexpr double read_timeout = line_timeout_ms / 1000.0;
    ending_.throw_if_requested();
    if (line.queue_status() > 0) return 0;
    const double start = ctx_.time.steady();
    const bool slept = line.wait_for_bytes(ending_.signal(), most * read_timeout);
    ending_.throw_if_requested();
    if (!slept) return 0;
    return static_cast<int>((ctx_.time.steady() - start) / read_timeout);
}

void sensor::clear_software_buffers() {
    return_string.clear();
    first_char.reset();
    dropping_long_line_ = false;
}

}  // namespace halvenmark
