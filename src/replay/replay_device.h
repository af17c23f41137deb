#pragma once

#include "ftdi_driver.h"
#include "replay_playback.h"

namespace halvenmark {

// The replayed sensor opened: every setting is taken and changes nothing, what is written
// goes nowhere, and what is read comes from the playback. After `close` every call fails with
// "invalid handle".
class replay_device final : public ftdi_device {
public:
    explicit replay_device(replay_playback& playback) : playback_(playback) {}

    void set_latency_timer(uint8_t) override { check("FT_SetLatencyTimer"); }
    void set_baud_rate(uint32_t) override { check("FT_SetBaudRate"); }
    void set_data_characteristics(uint8_t, uint8_t, uint8_t) override { check("FT_SetDataCharacteristics"); }
    void set_flow_control(uint16_t, uint8_t, uint8_t) override { check("FT_SetFlowControl"); }
    void set_timeouts(uint32_t read_ms, uint32_t write_ms) override;
    size_t read(uint8_t* buffer, size_t wanted) override;
    size_t write(const uint8_t* data, size_t count) override;
    uint32_t queue_status() override;
    ftdi_status status() override;
    void purge(uint32_t mask) override;
    bool wait_for_bytes(wake_signal& wake, double seconds) override;
    void close() override;

private:
    void check(const char* operation) const;

    replay_playback& playback_;
    double read_timeout_ = 0;  // seconds; 0 waits without limit
    bool closed_ = false;
};

}  // namespace halvenmark
