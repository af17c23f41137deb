#pragma once

#include <mutex>

#include "ftdi_driver.h"
#include "sim_bus.h"

namespace halvenmark::sim {

// An open simulated device, as the host holds it. After `close` every call fails with
// "invalid handle"; once the device has been unplugged every call fails with the I/O error
// status, even after it is plugged in again (it must be opened anew).
class sim_handle final : public ftdi_device {
public:
    sim_handle(device_bus& bus, sim_device& device);
    ~sim_handle() override;

    void set_latency_timer(uint8_t milliseconds) override;
    void set_baud_rate(uint32_t baud) override;
    void set_data_characteristics(uint8_t bits, uint8_t stop, uint8_t parity) override;
    void set_flow_control(uint16_t flow, uint8_t xon, uint8_t xoff) override;
    void set_timeouts(uint32_t read_ms, uint32_t write_ms) override;
    size_t read(uint8_t* buffer, size_t wanted) override;
    size_t write(const uint8_t* data, size_t count) override;
    uint32_t queue_status() override;
    ftdi_status status() override;
    void purge(uint32_t mask) override;
    void close() override;
    bool wait_for_bytes(wake_signal& wake, double seconds) override;

    // When the next byte beyond those readable now becomes readable (or a plug or unplug is
    // due), or `deadline` if not before: the moment the chip would signal a waiting host, and
    // when a host that waits on several devices at once (the pseudo-terminal server) next has
    // something to take. Throws like the other calls once the handle is closed or the device
    // unplugged.
    double next_delivery(double deadline);

private:
    using lock = std::unique_lock<std::recursive_mutex>;
    // Takes the bus's lock, applies the plugs and unplugs due, checks the handle and brings
    // the device's output up to now.
    lock enter(const char* operation);
    void check(const char* operation) const;
    // Produces the device's output until the `wanted`-th queued byte's delivery is settled or
    // `deadline` is reached; when that byte becomes readable, or `deadline`. Lock held.
    double settle_delivery(size_t wanted, double deadline);
    double now() const { return bus_.time_.steady(); }

    device_bus& bus_;
    sim_device& device_;
    uint64_t generation_;
    bool closed_ = false;
};

}  // namespace halvenmark::sim
