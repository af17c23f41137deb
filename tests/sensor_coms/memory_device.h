#pragma once

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "clock.h"
#include "ftdi_driver.h"

namespace halvenmark::testing {

// The far end of an in-memory device: bytes the test queued (optionally with arrival times
// on a clock), what the host wrote, and a fault switch. Without a clock every queued byte
// is readable at once and reads never wait, which is what the benchmark wants.
struct memory_line {
    clock* time = nullptr;
    std::string incoming;
    std::vector<double> arrival;  // per byte of `incoming`; empty: all there at once
    size_t taken = 0;
    bool repeat = false;  // an endless stream: `incoming` over and over, always waiting
    std::string written;
    int failing_reads = 0;  // the next reads that fail with an I/O error
    bool present = true;    // false: not in the device list and cannot be opened
    uint32_t read_timeout_ms = 0;
    uint32_t baud = 0;
    int opens = 0;
    int reads = 0;  // FT_Read calls

    void queue(std::string_view bytes) {
        incoming.append(bytes);
        if (!arrival.empty()) arrival.resize(incoming.size(), time->now());
    }
    // The bytes arrive one after another, the first at `at`, `gap` seconds apart.
    void queue_at(std::string_view bytes, double at, double gap = 0) {
        arrival.resize(incoming.size(), 0);
        for (size_t i = 0; i < bytes.size(); ++i) arrival.push_back(at + gap * static_cast<double>(i));
        incoming.append(bytes);
    }
    size_t readable() const {
        if (repeat) return incoming.size();
        if (arrival.empty() || time == nullptr) return incoming.size() - taken;
        size_t end = taken;
        while (end < incoming.size() && arrival[end] <= time->now()) ++end;
        return end - taken;
    }
    // Waits, on the clock, for the `wanted`-th byte or the read timeout, whichever is first.
    void wait_for(size_t wanted) {
        if (time == nullptr) return;
        const double limit = time->now() + read_timeout_ms / 1000.0;
        const size_t needed = taken + wanted - 1;
        double until = limit;
        if (!arrival.empty() && needed < arrival.size()) until = std::min(limit, arrival[needed]);
        if (arrival.empty() && needed < incoming.size()) until = time->now();
        time->sleep(until - time->now());
    }
    size_t take(uint8_t* out, size_t wanted) {
        if (repeat) {
            for (size_t i = 0; i < wanted; ++i) {
                if (taken == incoming.size()) taken = 0;
                out[i] = static_cast<uint8_t>(incoming[taken++]);
            }
            return wanted;
        }
        size_t n = std::min(readable(), wanted);
        if (n < wanted) {
            wait_for(wanted);
            n = std::min(readable(), wanted);
        }
        std::copy_n(incoming.data() + taken, n, out);
        taken += n;
        return n;
    }
};

// An open handle on a memory line.
class memory_device final : public ftdi_device {
public:
    explicit memory_device(std::shared_ptr<memory_line> line) : line_(std::move(line)) {}

    void set_latency_timer(uint8_t) override { check("FT_SetLatencyTimer"); }
    void set_baud_rate(uint32_t baud) override {
        check("FT_SetBaudRate");
        line_->baud = baud;
    }
    void set_data_characteristics(uint8_t, uint8_t, uint8_t) override { check("FT_SetDataCharacteristics"); }
    void set_flow_control(uint16_t, uint8_t, uint8_t) override { check("FT_SetFlowControl"); }
    void set_timeouts(uint32_t read_ms, uint32_t) override {
        check("FT_SetTimeouts");
        line_->read_timeout_ms = read_ms;
    }
    size_t read(uint8_t* buffer, size_t wanted) override {
        check("FT_Read");
        ++line_->reads;
        if (line_->failing_reads > 0) {
            --line_->failing_reads;
            throw d2xx_error(d2xx_status::io_error, "FT_Read");
        }
        return line_->take(buffer, wanted);
    }
    size_t write(const uint8_t* data, size_t count) override {
        check("FT_Write");
        line_->written.append(reinterpret_cast<const char*>(data), count);
        return count;
    }
    uint32_t queue_status() override {
        check("FT_GetQueueStatus");
        return static_cast<uint32_t>(line_->readable());
    }
    ftdi_status status() override { return {queue_status(), 0, 0}; }
    void purge(uint32_t) override {
        check("FT_Purge");
        if (!line_->repeat) line_->taken = line_->incoming.size();
    }
    void close() override {
        check("FT_Close");
        closed_ = true;
    }

private:
    void check(const char* operation) const {
        if (closed_) throw d2xx_error(d2xx_status::invalid_handle, operation);
        if (!line_->present) throw d2xx_error(d2xx_status::io_error, operation);
    }

    std::shared_ptr<memory_line> line_;
    bool closed_ = false;
};

// A driver listing memory lines in the order they were attached.
class memory_driver final : public ftdi_driver {
public:
    std::shared_ptr<memory_line> attach(std::string description, std::string serial, clock* time = nullptr) {
        auto line = std::make_shared<memory_line>();
        line->time = time;
        devices_.push_back({std::move(description), std::move(serial), line});
        return line;
    }

    uint32_t create_device_info_list() override {
        snapshot_.clear();
        for (const auto& d : devices_)
            if (d.line->present) snapshot_.push_back(&d);
        return static_cast<uint32_t>(snapshot_.size());
    }
    ftdi_device_info device_info_detail(uint32_t index) override {
        if (index >= snapshot_.size())
            throw d2xx_error(d2xx_status::device_not_found, "FT_GetDeviceInfoDetail");
        ftdi_device_info info;
        info.index = index;
        info.serial = snapshot_[index]->serial;
        info.description = snapshot_[index]->description;
        return info;
    }
    std::unique_ptr<ftdi_device> open_by_serial_number(const std::string& serial) override {
        for (const auto& d : devices_) {
            if (d.serial == serial && d.line->present) {
                ++d.line->opens;
                return std::make_unique<memory_device>(d.line);
            }
        }
        throw d2xx_error(d2xx_status::device_not_found, "FT_OpenEx");
    }

private:
    struct attached {
        std::string description;
        std::string serial;
        std::shared_ptr<memory_line> line;
    };
    std::vector<attached> devices_;
    std::vector<const attached*> snapshot_;
};

}  // namespace halvenmark::testing
