// The simulator's scenario loader on any text: a scenario is refused with its reason or
// attaches its devices, which then run for a moment of virtual time with the program's
// commands written to them.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_require.h"
#include "scenario.h"

namespace {

using halvenmark::fuzzing::require;

using namespace halvenmark;

// Debug, envelope, teach and the maximum-range command with its digits, and a lidar frame.
constexpr std::string_view commands = "DATM1200\x5A\x04\x04\x62";

void run_briefly(sim::device_bus& bus, virtual_clock& time) {
    const uint32_t count = bus.create_device_info_list();
    for (uint32_t index = 0; index < count; ++index) {
        const std::string serial = bus.device_info_detail(index).serial;
        try {
            auto device = bus.open_by_serial_number(serial);
            device->set_baud_rate(bus.find(serial)->baud());
            device->set_timeouts(5, 5);
            device->write(reinterpret_cast<const uint8_t*>(commands.data()), commands.size());
            uint8_t bytes[512];
            for (int read = 0; read < 40; ++read) device->read(bytes, sizeof bytes);
        } catch (const d2xx_error&) {
            // unplugged by one of the scenario's own events meanwhile
        }
    }
    time.advance(60);
    bus.create_device_info_list();  // the events due by then
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const nlohmann::json scenario =
        nlohmann::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, false);
    if (scenario.is_discarded()) return 0;
    virtual_clock time;
    sim::device_bus bus(time);
    try {
        sim::load_scenario(bus, scenario);
    } catch (const sim::scenario_error&) {
        require(bus.create_device_info_list() == 0);  // a refused scenario attaches nothing
        return 0;
    }
    run_briefly(bus, time);
    return 0;
}
