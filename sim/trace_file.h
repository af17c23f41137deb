#pragma once

#include "sim_bus.h"

namespace halvenmark::sim {

// When HALVENMARK_SIM_TRACE names a file, every sending of the bus's devices is written to it,
// one line each: the time its last stop bit ends (seconds since the epoch), the device's
// serial number and the bytes, unprintable ones as '.', separated by tabs. Benchmarks match it
// against what the program shows and when.
void trace_to_file_from_environment(device_bus& bus);

}  // namespace halvenmark::sim
