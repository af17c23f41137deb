#pragma once

#include <memory>
#include <string>

#include "ftdi_driver.h"
#include "replay_playback.h"

namespace halvenmark {

// The driver of a replay: its device list holds the one recorded sensor, under the serial
// number and description the session has, and opening it opens the playback.
class replay_driver final : public ftdi_driver {
public:
    replay_driver(replay_playback& playback, std::string serial, std::string description);

    uint32_t create_device_info_list() override { return 1; }
    ftdi_device_info device_info_detail(uint32_t index) override;
    std::unique_ptr<ftdi_device> open_by_serial_number(const std::string& serial) override;

private:
    replay_playback& playback_;
    ftdi_device_info info_;
};

}  // namespace halvenmark
