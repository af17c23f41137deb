/*
 * device_bus owns the simulated devices, a time-ordered queue of plug, unplug and baud events, and
 * the snapshot that the listing calls read. Each public entry point takes one recursive mutex, the
 * same one handed to every device, so nested calls such as device inside unplug do not deadlock.
 * Calls that read or change plug state first run apply_events, so events already due take effect,
 * in time order, before the call acts. create_device_info_list fills the snapshot, and
 * device_info_detail reads from it.
 */
#include "sim_bus.h"

#include <limits>
#include <stdexcept>

#include "sim_handle.h"

namespace halvenmark::sim {

namespace {

using lock = std::lock_guard<std::recursive_mutex>;

// What the devices report as chip type and USB ids: an FT232R at 0403:6001.
constexpr uint32_t chip_type_ft232r = 5;
// Vendor id in the high 16 bits and product id in the low 16, the way pty_simulator::ports splits
// it.
constexpr uint32_t ftdi_usb_id = 0x04036001;

}  // namespace

device_bus::~device_bus() = default;

// The device is built before the duplicate check, so a duplicate is constructed and then dropped
// by the throw. Each device gets the bus's clock and mutex, and a pointer to trace_, so a later
// trace_transmissions reaches every device.
template <class D, class... A>
D& device_bus::attach(A&&... args) {
    lock hold(mutex_);
    auto device = std::make_unique<D>(time_, mutex_, std::forward<A>(args)...);
    if (find(device->serial()) != nullptr)
        throw std::invalid_argument("a simulated device with serial " + device->serial() +
                                    " is attached already");
    D& attached = *device;
    attached.trace_ = &trace_;
    devices_.push_back(std::move(device));
    return attached;
}

void device_bus::trace_transmissions(transmit_trace trace) {
    lock hold(mutex_);
    trace_ = std::move(trace);
}

ultrasonic_device& device_bus::attach_ultrasonic(ultrasonic_config config) {
    return attach<ultrasonic_device>(std::move(config));
}

lidar_device& device_bus::attach_lidar(lidar_config config) {
    return attach<lidar_device>(std::move(config));
}

plain_device& device_bus::attach_plain(std::string description, std::string serial) {
    return attach<plain_device>(std::move(description), std::move(serial));
}

sim_device* device_bus::find(const std::string& serial) {
    lock hold(mutex_);
    for (auto& device : devices_)
        if (device->serial() == serial) return device.get();
    return nullptr;
}

sim_device& device_bus::device(const std::string& serial) {
    sim_device* found = find(serial);
    if (found == nullptr) throw std::invalid_argument("no simulated device with serial " + serial);
    return *found;
}

void device_bus::unplug(const std::string& serial) {
    lock hold(mutex_);
    apply_events();
    sim_device& d = device(serial);
    // Unplugging a device that is already unplugged does nothing; the change is dated at the
    // current steady time.
    if (d.plugged_) d.unplug(time_.steady());
}

void device_bus::plug(const std::string& serial) {
    lock hold(mutex_);
    apply_events();
    sim_device& d = device(serial);
    if (!d.plugged_) d.plug(time_.steady());
}

bool device_bus::plugged_now(const std::string& serial) {
    lock hold(mutex_);
    apply_events();
    return device(serial).plugged_;
}

void device_bus::schedule_unplug(const std::string& serial, double at) {
    lock hold(mutex_);
    device(serial);
    // device() throws for an unknown serial, so nothing is queued for it.
    events_.emplace(at, event{serial, event::kind::unplug});
}

void device_bus::schedule_plug(const std::string& serial, double at) {
    lock hold(mutex_);
    device(serial);
    events_.emplace(at, event{serial, event::kind::plug});
}

void device_bus::schedule_own_baud(const std::string& serial, double at, uint32_t baud) {
    lock hold(mutex_);
    device(serial);
    events_.emplace(at, event{serial, event::kind::own_baud, baud});
}

// Each due event is applied at its own scheduled time rather than at now, so a late check still
// dates the change correctly. A plug or unplug that matches the current state is skipped.
void device_bus::apply_events() {
    const double now = time_.steady();
    while (!events_.empty() && events_.begin()->first <= now) {
        const auto [at, due] = *events_.begin();
        events_.erase(events_.begin());
        sim_device& d = device(due.serial);
        switch (due.what) {
            case event::kind::plug:
                if (!d.plugged_) d.plug(at);
                break;
            case event::kind::unplug:
                if (d.plugged_) d.unplug(at);
                break;
            case event::kind::own_baud:
                // produce_until comes before the rate change, so the device catches up to the
                // event's time at the old rate.
                d.produce_until(at);
                d.set_device_baud(due.baud);
                break;
        }
    }
}

double device_bus::next_event_time() const {
    // Infinity when nothing is queued.
    return events_.empty() ? std::numeric_limits<double>::infinity() : events_.begin()->first;
}

// Unplugged devices are skipped, so indices are dense while location follows the position in
// devices_. For example, if only the devices at positions 0 and 2 are plugged, they get indices 0
// and 1 and locations 0x11 and 0x13.
uint32_t device_bus::create_device_info_list() {
    lock hold(mutex_);
    apply_events();
    snapshot_.clear();
    for (size_t position = 0; position < devices_.size(); ++position) {
        const sim_device& d = *devices_[position];
        if (!d.plugged_) continue;
        ftdi_device_info info;
        info.index = static_cast<uint32_t>(snapshot_.size());
        info.flags = d.open_ ? 1 : 0;
        info.type = chip_type_ft232r;
        info.id = ftdi_usb_id;
        info.location = 0x11 + static_cast<uint32_t>(position);
        info.serial = d.serial();
        info.description = d.description();
        snapshot_.push_back(std::move(info));
    }
    return static_cast<uint32_t>(snapshot_.size());
}

ftdi_device_info device_bus::device_info_detail(uint32_t index) {
    lock hold(mutex_);
    // The index refers to the last snapshot, which only create_device_info_list replaces.
    if (index >= snapshot_.size()) throw d2xx_error(d2xx_status::device_not_found, "FT_GetDeviceInfoDetail");
    return snapshot_[index];
}

// An unknown or unplugged serial gives device_not_found, and a device that is already open gives
// device_not_opened.
std::unique_ptr<ftdi_device> device_bus::open_by_serial_number(const std::string& serial) {
    lock hold(mutex_);
    apply_events();
    for (auto& d : devices_) {
        if (d->serial() != serial || !d->plugged_) continue;
        if (d->open_) throw d2xx_error(d2xx_status::device_not_opened, "FT_OpenEx");
        d->host_open(time_.steady());
        return std::make_unique<sim_handle>(*this, *d);
    }
    throw d2xx_error(d2xx_status::device_not_found, "FT_OpenEx");
}

}  // namespace halvenmark::sim
