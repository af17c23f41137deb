// The link's behaviour is still to be built; these keep the program whole meanwhile.
#include "range_reading.h"
#include "sensor.h"

namespace halvenmark {

// This constructor does not try to connect.
sensor::sensor(bool first, sensor_context context) : first_connection_this_runtime(first), ctx_(context) {}
sensor::~sensor() = default;
std::vector<ftdi_device_info> sensor::get_list_of_ftdi_devices() { return list_of_quillaros; }
// Reports the connected flag as it stands. None of these bodies sets it to true.
bool sensor::attempt_connection(int) { return connected; }
void sensor::disconnect() { connected = false; }
bool sensor::reconnect() { return false; }
// Never produces a reading, so callers always see that nothing has arrived.
std::optional<std::string> sensor::report_range_reading() { return std::nullopt; }
bool sensor::read_byte() { return false; }
std::optional<std::string> sensor::send_data_chunk(const std::string&, std::optional<std::string>, char) { return std::nullopt; }
void sensor::clear_software_buffers() {}
// Performs no scan, so a caller always sees the scan as failed.
std::optional<uint32_t> sensor::laser_baud_rate(const std::vector<uint32_t>&, double) { return std::nullopt; }
void sensor::follow_lidar_baud_rate(uint32_t) {}
void sensor::write_bytes(const std::vector<uint8_t>&) {}
std::optional<uint8_t> sensor::read_one_byte() { return std::nullopt; }

range_reading::range_reading(std::string raw, std::string phase, number_value, std::string part)
    : raw_data(std::move(raw)), part_number(std::move(part)), test_phase(std::move(phase)) {}

}  // namespace halvenmark
