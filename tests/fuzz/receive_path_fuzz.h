#pragma once

// Arbitrary byte streams through the receive path of a sensor link, from a device behind the
// driver seam: the link's own reading, framing and hand-out run as in the program. The
// readings handed out are checked against the framing rule worked out here on the whole
// stream at once.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "clock.h"
#include "ftdi_driver.h"
#include "fuzz_require.h"
#include "latin1_text.h"
#include "message_queue.h"
#include "scripted_dialogs.h"
#include "sensor.h"

namespace halvenmark::fuzzing {

// The far end of the line: the stream arrives in chunks; the next chunk is there once a read
// has found the receive queue empty and waited out its timeout, so lines split over reads and
// over calls of the receive path.
struct chunked_stream {
    std::string_view bytes;
    size_t chunk = 0;
    size_t arrived = 0;
    size_t taken = 0;
    clock* time = nullptr;
};

class chunked_device final : public ftdi_device {
public:
    explicit chunked_device(chunked_stream& stream) : stream_(stream) {}
    void set_latency_timer(uint8_t) override {}
    void set_baud_rate(uint32_t) override {}
    void set_data_characteristics(uint8_t, uint8_t, uint8_t) override {}
    void set_flow_control(uint16_t, uint8_t, uint8_t) override {}
    void set_timeouts(uint32_t, uint32_t) override {}
    size_t read(uint8_t* buffer, size_t wanted) override {
        if (stream_.taken == stream_.arrived) {
            stream_.time->sleep(0.005);
            stream_.arrived = std::min(stream_.bytes.size(), stream_.arrived + stream_.chunk);
            return 0;
        }
        const size_t n = std::min(wanted, stream_.arrived - stream_.taken);
        std::copy_n(stream_.bytes.data() + stream_.taken, n, buffer);
        stream_.taken += n;
        return n;
    }
    size_t write(const uint8_t*, size_t count) override { return count; }
    uint32_t queue_status() override { return static_cast<uint32_t>(stream_.arrived - stream_.taken); }
    ftdi_status status() override { return {queue_status(), 0, 0}; }
    void purge(uint32_t) override {}
    void close() override {}

private:
    chunked_stream& stream_;
};

class chunked_driver final : public ftdi_driver {
public:
    chunked_driver(std::string description, chunked_stream& stream)
        : description_(std::move(description)), stream_(stream) {}
    uint32_t create_device_info_list() override { return 1; }
    ftdi_device_info device_info_detail(uint32_t) override {
        ftdi_device_info info;
        info.serial = "FUZZ";
        info.description = description_;
        return info;
    }
    std::unique_ptr<ftdi_device> open_by_serial_number(const std::string&) override {
        return std::make_unique<chunked_device>(stream_);
    }

private:
    std::string description_;
    chunked_stream& stream_;
};

// The input's first byte sets the chunk: 0 for the whole stream at once, else 1 to 255 bytes.
// The rest is the stream.
inline void feed_receive_path(const uint8_t* data, size_t size, const std::string& description,
                              std::vector<std::string> (*expected_readings)(std::string_view)) {
    if (size == 0) return;
    virtual_clock time;
    chunked_stream stream;
    stream.bytes = std::string_view(reinterpret_cast<const char*>(data + 1), size - 1);
    stream.chunk = data[0] == 0 ? stream.bytes.size() : data[0];
    stream.time = &time;
    chunked_driver driver(description, stream);
    testing::scripted_dialogs ask;
    message_queue queue;
    sensor link(false, {driver, time, ask, queue});
    link.baud_scanned = true;  // a lidar talks at the rate an earlier scan found
    require(link.attempt_connection(0));

    std::vector<std::string> handed_out;
    // Every call frames a byte or finds the queue empty, which brings the next chunk. Bytes the
    // link has taken but not framed yet still wait to it.
    const size_t most_calls = 3 * stream.bytes.size() + 16;
    for (size_t call = 0; call < most_calls && (stream.taken < stream.bytes.size() || link.complete_frame ||
                                                link.ser->queue_status() > 0);
         ++call) {
        if (auto text = link.report_range_reading()) {
            require(*text == latin1_to_utf8(link.most_recent_raw_reading));
            handed_out.push_back(link.most_recent_raw_reading);
        }
    }
    require(stream.taken == stream.bytes.size());
    require(handed_out == expected_readings(stream.bytes));
}

}  // namespace halvenmark::fuzzing
