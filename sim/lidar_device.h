#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "sim_device.h"
#include "target_path.h"

namespace halvenmark::sim {

struct lidar_config {
    std::string serial = "KD214SIM";
    std::string description{};  // empty: "KD0214 Quillaro"
    uint32_t baud = 115200;
    uint32_t frame_rate = 100;  // frames per second; 0 sends only when triggered
    bool trigger_only = false;  // the same as frame_rate 0
    uint16_t distance_cm = 123;
    std::optional<target_path> target{};  // when set, the distance follows it (mm, rounded to cm)
    uint16_t strength = 4567;
    int temperature_c = 25;
    bool never_answer = false;
    bool silent = false;
};

// The lidar "KD0214": 9-byte data frames 59 59 dist strength temp checksum (little-endian)
// at its frame rate and baud rate; obeys the 5A command frames with a valid checksum and
// records the wiper frames. Baud and factory settings take effect on "save"; the frame
// rate at once. After the switch to I2C it sends nothing and hears nothing over the serial
// line until it is plugged in again; plugging in restores the saved settings.
class lidar_device final : public sim_device {
public:
    lidar_device(clock& time, std::recursive_mutex& mutex, lidar_config config);

    void set_distance_cm(uint16_t cm);
    void set_strength(uint16_t strength);
    uint32_t frame_rate() const;
    bool in_i2c_mode() const;
    // The rate the next "save settings" puts in force.
    uint32_t pending_baud() const;
    // Wiper frames received (8 bytes each), in order.
    std::vector<std::array<uint8_t, 8>> wiper_frames() const;
    // Command ids of the accepted 5A frames, in order.
    std::vector<uint8_t> commands() const;

    // The data frame for a distance, strength and temperature.
    static std::array<uint8_t, 9> data_frame(uint16_t distance_cm, uint16_t strength, int temperature_c);

private:
    void produce_until(double t) override;
    double next_emission() const override;
    void receive(uint8_t byte, double t) override;
    void power_on(double t) override;

    void skip_until(double t);
    double trigger_due() const;
    double frame_due() const;
    void send_frame(double t);
    void take_command(const std::vector<uint8_t>& frame, double t);
    uint16_t distance_at(double t) const;

    struct settings {
        uint32_t baud;
        uint32_t frame_rate;
    };
    lidar_config config_;
    settings current_, pending_, saved_;
    bool i2c_ = false;
    double next_frame_ = 0;
    std::vector<double> triggered_;  // times of frames asked for by trigger
    std::vector<uint8_t> incoming_;
    std::vector<std::array<uint8_t, 8>> wiper_frames_;
    std::vector<uint8_t> commands_;
};

}  // namespace halvenmark::sim
