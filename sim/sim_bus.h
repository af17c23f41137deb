#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "clock.h"
#include "ftdi_driver.h"
#include "lidar_device.h"
#include "plain_device.h"
#include "ultrasonic_device.h"

namespace halvenmark::sim {

// A bus of simulated FTDI devices behind the driver seam. Devices produce their bytes
// lazily, for the time window the host asks about, on the clock given; nothing runs in the
// background. A read that waits sleeps on the clock (on the virtual clock that just moves
// time on). One lock guards the bus and its devices, released while a read sleeps, so
// tests may inject faults from another thread. The bus must outlive the handles opened
// from it.
//
//   virtual_clock time;
//   sim::device_bus bus(time);
//   auto& sensor = bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
//   auto device = bus.open_by_serial_number("S1");
class device_bus final : public ftdi_driver {
public:
    explicit device_bus(clock& time) : time_(time) {}
    ~device_bus() override;

    // Attach a device, plugged in, streaming from now; the reference lives as long as the bus.
    ultrasonic_device& attach_ultrasonic(ultrasonic_config config);
    lidar_device& attach_lidar(lidar_config config);
    plain_device& attach_plain(std::string description, std::string serial);

    // Unplug: the device leaves the device list and calls on its open handle fail with the
    // I/O error status (4). Plug: it comes back, powered up afresh; it must be opened anew.
    void unplug(const std::string& serial);
    void plug(const std::string& serial);
    // The same at a given clock time (absolute seconds), applied when the host next looks.
    void schedule_unplug(const std::string& serial, double at);
    void schedule_plug(const std::string& serial, double at);
    // The device talks at another rate from the given clock time on, as if reconfigured behind
    // the host's back (a lidar plugged in again goes back to its saved rate).
    void schedule_own_baud(const std::string& serial, double at, uint32_t baud);

    // Whether the device is plugged in, after the timed plugs and unplugs due by now.
    bool plugged_now(const std::string& serial);

    // Tells `trace` of every sending of every device, attached before or after.
    void trace_transmissions(transmit_trace trace);

    // The bus's clock time (scenario events count from it).
    double now() const { return time_.steady(); }
    // The device with this serial number, or nullptr.
    sim_device* find(const std::string& serial);

    // ftdi_driver
    uint32_t create_device_info_list() override;
    ftdi_device_info device_info_detail(uint32_t index) override;
    std::unique_ptr<ftdi_device> open_by_serial_number(const std::string& serial) override;

private:
    friend class sim_handle;

    template <class D, class... A>
    D& attach(A&&... args);
    sim_device& device(const std::string& serial);
    // Applies the timed plugs and unplugs due by now.
    void apply_events();
    // When the next timed plug or unplug is due; infinity when none is.
    double next_event_time() const;

    struct event {
        enum class kind { plug, unplug, own_baud };
        std::string serial;
        kind what;
        uint32_t baud = 0;
    };
    clock& time_;
    mutable std::recursive_mutex mutex_;
    std::vector<std::unique_ptr<sim_device>> devices_;
    transmit_trace trace_;
    std::multimap<double, event> events_;
    std::vector<ftdi_device_info> snapshot_;
};

}  // namespace halvenmark::sim
