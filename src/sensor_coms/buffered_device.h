#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "ftdi_driver.h"

namespace halvenmark {

// The open device as the sensor link holds it. The receive path takes every byte waiting in
// the device's receive queue in one read (a USB packet comes in whole) and frames over that
// span; what it has taken but not framed yet is held here, in front of the device's queue.
// To everything else the held bytes are simply still waiting: reads take them first, they
// count among the bytes waiting, purging the receive side drops them. Director thread only.
class buffered_device final : public ftdi_device {
public:
    explicit buffered_device(std::unique_ptr<ftdi_device> device);

    // At most `most` bytes to frame: those held, else every byte waiting in the device's queue
    // in one read, else, with `may_wait`, what one read brings within the read timeout. Empty
    // when nothing came. They stay held until `consume` says how many were framed.
    std::span<const uint8_t> next_bytes(size_t most, bool may_wait);
    void consume(size_t count) { begin_ += count; }

    void set_latency_timer(uint8_t milliseconds) override { device_->set_latency_timer(milliseconds); }
    void set_baud_rate(uint32_t baud) override { device_->set_baud_rate(baud); }
    void set_data_characteristics(uint8_t bits, uint8_t stop, uint8_t parity) override {
        device_->set_data_characteristics(bits, stop, parity);
    }
    void set_flow_control(uint16_t flow, uint8_t xon, uint8_t xoff) override {
        device_->set_flow_control(flow, xon, xoff);
    }
    void set_timeouts(uint32_t read_ms, uint32_t write_ms) override {
        device_->set_timeouts(read_ms, write_ms);
    }
    size_t read(uint8_t* buffer, size_t wanted) override;
    size_t write(const uint8_t* data, size_t count) override { return device_->write(data, count); }
    uint32_t queue_status() override { return held() + device_->queue_status(); }
    ftdi_status status() override;
    void purge(uint32_t mask) override;
    bool wait_for_bytes(wake_signal& wake, double seconds) override;
    void close() override;

private:
    uint32_t held() const { return static_cast<uint32_t>(end_ - begin_); }
    // With nothing held: one read of `count` bytes into the holding space.
    void fill(size_t count);

    std::unique_ptr<ftdi_device> device_;
    std::vector<uint8_t> space_;  // keeps its storage, so a steady stream allocates nothing
    size_t begin_ = 0, end_ = 0;
};

}  // namespace halvenmark
