/*
 * Lists exactly one device, at index 0, with the session's serial and description; opening it by
 * that serial tells the playback it was opened and hands out a new replay_device over the same
 * playback.
 */
#include "replay_driver.h"

#include "replay_device.h"

namespace halvenmark {

replay_driver::replay_driver(replay_playback& playback, std::string serial, std::string description)
    : playback_(playback) {
    info_.serial = std::move(serial);
    info_.description = std::move(description);
}

ftdi_device_info replay_driver::device_info_detail(uint32_t index) {
    if (index != 0) throw d2xx_error(d2xx_status::device_not_found, "FT_GetDeviceInfoDetail");
    return info_;
}

std::unique_ptr<ftdi_device> replay_driver::open_by_serial_number(const std::string& serial) {
    if (serial != info_.serial) throw d2xx_error(d2xx_status::device_not_found, "FT_OpenEx");
    playback_.opened();
    return std::make_unique<replay_device>(playback_);
}

}  // namespace halvenmark
