#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "sim_bus.h"

namespace halvenmark::sim {

// A scenario file that cannot be read or does not follow the format of sim/README.md.
class scenario_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Attaches the devices of a scenario and schedules its events (times in seconds from now).
// Everything is checked before anything is attached, so a bad scenario attaches nothing.
void load_scenario(device_bus& bus, const nlohmann::json& scenario);
void load_scenario_file(device_bus& bus, const std::string& path);

// The demo: a commandable tank sensor "KD0161" whose tank fills and drains over a few
// minutes, a lidar "KD0214" at 115200 baud, and an FTDI device that is no sensor.
void attach_demo(device_bus& bus);

// The scenario file named by HALVENMARK_SIM_SCENARIO, or the demo without it. A scenario that
// cannot be used is reported on standard error, after `reporter`, and attaches nothing.
void attach_scenario_from_environment(device_bus& bus, const std::string& reporter);

}  // namespace halvenmark::sim
