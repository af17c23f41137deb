#pragma once

#include <limits>

#include "sim_device.h"

namespace halvenmark::sim {

// An FTDI device that is no sensor (for example "FT232R USB UART"): listed, openable,
// records what the host does, and says nothing.
class plain_device final : public sim_device {
public:
    plain_device(clock& time, std::recursive_mutex& mutex, std::string description, std::string serial)
        : sim_device(time, mutex, std::move(description), std::move(serial), 9600) {}

private:
    void produce_until(double) override {}
    double next_emission() const override { return std::numeric_limits<double>::infinity(); }
    void receive(uint8_t, double) override {}
    void power_on(double) override {}
};

}  // namespace halvenmark::sim
