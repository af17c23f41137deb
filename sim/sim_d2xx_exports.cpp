// The D2XX C functions over a bus of simulated devices on the wall clock, so the unmodified
// program runs against them. The devices come from the scenario file named by
// HALVENMARK_SIM_SCENARIO, or the built-in demo without it; a scenario that cannot be used
// is reported on standard error and leaves the bus empty.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "d2xx_api.h"
#include "receive_notifier.h"
#include "scenario.h"
#include "sim_bus.h"
#include "trace_file.h"

using namespace halvenmark;
using namespace halvenmark::d2xx_api;

namespace {

struct simulated_library {
    wall_clock time;
    sim::device_bus bus{time};
    std::mutex handles_mutex;
    std::map<handle_t, std::shared_ptr<ftdi_device>> handles;
    // Declared after the handles, so they stop before the handles go.
    std::map<handle_t, std::unique_ptr<sim::receive_notifier>> notifiers;

    simulated_library() {
        sim::attach_scenario_from_environment(bus, "halvenmark simulated D2XX");
        sim::trace_to_file_from_environment(bus);
    }
};

simulated_library& library() {
    static simulated_library instance;
    return instance;
}

std::shared_ptr<ftdi_device> device_of(handle_t handle) {
    simulated_library& lib = library();
    std::lock_guard hold(lib.handles_mutex);
    auto found = lib.handles.find(handle);
    return found == lib.handles.end() ? nullptr : found->second;
}

// Runs `call` and turns its failure into the status code the library would return.
template <class F>
status_t guarded(F&& call) {
    try {
        call();
        return d2xx_status::ok;
    } catch (const d2xx_error& error) {
        return error.status();
    } catch (...) {
        return d2xx_status::other_error;
    }
}

template <class F>
status_t on_device(handle_t handle, F&& call) {
    std::shared_ptr<ftdi_device> device = device_of(handle);
    if (!device) return d2xx_status::invalid_handle;
    return guarded([&] { call(*device); });
}

void copy_text(const std::string& text, char* out, size_t size) {
    if (out == nullptr) return;
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

}  // namespace

extern "C" {

status_t FT_CreateDeviceInfoList(uint32_t* count) {
    if (count == nullptr) return d2xx_status::invalid_parameter;
    return guarded([&] { *count = library().bus.create_device_info_list(); });
}

status_t FT_GetDeviceInfoDetail(uint32_t index, uint32_t* flags, uint32_t* type, uint32_t* id,
                                uint32_t* loc_id, char* serial, char* description, handle_t* handle) {
    return guarded([&] {
        const ftdi_device_info info = library().bus.device_info_detail(index);
        if (flags) *flags = info.flags;
        if (type) *type = info.type;
        if (id) *id = info.id;
        if (loc_id) *loc_id = info.location;
        copy_text(info.serial, serial, serial_buffer_size);
        copy_text(info.description, description, description_buffer_size);
        if (handle) *handle = nullptr;
    });
}

status_t FT_OpenEx(const void* arg, uint32_t flags, handle_t* handle) {
    if (arg == nullptr || handle == nullptr) return d2xx_status::invalid_parameter;
    if (flags != d2xx_open::by_serial_number) return d2xx_status::device_not_found;
    simulated_library& lib = library();
    return guarded([&] {
        std::shared_ptr<ftdi_device> device = lib.bus.open_by_serial_number(static_cast<const char*>(arg));
        std::lock_guard hold(lib.handles_mutex);
        *handle = device.get();
        lib.handles.emplace(*handle, std::move(device));
    });
}

status_t FT_Close(handle_t handle) {
    simulated_library& lib = library();
    std::shared_ptr<ftdi_device> device;
    {
        std::lock_guard hold(lib.handles_mutex);
        auto found = lib.handles.find(handle);
        if (found == lib.handles.end()) return d2xx_status::invalid_handle;
        device = std::move(found->second);
        lib.handles.erase(found);
        lib.notifiers.erase(handle);
    }
    return guarded([&] { device->close(); });
}

status_t FT_SetLatencyTimer(handle_t handle, uint8_t ms) {
    return on_device(handle, [&](ftdi_device& d) { d.set_latency_timer(ms); });
}

status_t FT_SetBaudRate(handle_t handle, uint32_t baud) {
    return on_device(handle, [&](ftdi_device& d) { d.set_baud_rate(baud); });
}

status_t FT_SetDataCharacteristics(handle_t handle, uint8_t bits, uint8_t stop, uint8_t parity) {
    return on_device(handle, [&](ftdi_device& d) { d.set_data_characteristics(bits, stop, parity); });
}

status_t FT_SetFlowControl(handle_t handle, uint16_t flow, uint8_t xon, uint8_t xoff) {
    return on_device(handle, [&](ftdi_device& d) { d.set_flow_control(flow, xon, xoff); });
}

status_t FT_SetTimeouts(handle_t handle, uint32_t read_ms, uint32_t write_ms) {
    return on_device(handle, [&](ftdi_device& d) { d.set_timeouts(read_ms, write_ms); });
}

status_t FT_Read(handle_t handle, void* buffer, uint32_t wanted, uint32_t* got) {
    if (got == nullptr || (buffer == nullptr && wanted > 0)) return d2xx_status::invalid_parameter;
    *got = 0;
    return on_device(handle, [&](ftdi_device& d) {
        *got = static_cast<uint32_t>(d.read(static_cast<uint8_t*>(buffer), wanted));
    });
}

status_t FT_Write(handle_t handle, const void* buffer, uint32_t count, uint32_t* written) {
    if (written == nullptr || (buffer == nullptr && count > 0)) return d2xx_status::invalid_parameter;
    *written = 0;
    return on_device(handle, [&](ftdi_device& d) {
        *written = static_cast<uint32_t>(d.write(static_cast<const uint8_t*>(buffer), count));
    });
}

status_t FT_GetQueueStatus(handle_t handle, uint32_t* rx_bytes) {
    if (rx_bytes == nullptr) return d2xx_status::invalid_parameter;
    return on_device(handle, [&](ftdi_device& d) { *rx_bytes = d.queue_status(); });
}

status_t FT_GetStatus(handle_t handle, uint32_t* rx_bytes, uint32_t* tx_bytes, uint32_t* events) {
    if (rx_bytes == nullptr || tx_bytes == nullptr || events == nullptr)
        return d2xx_status::invalid_parameter;
    return on_device(handle, [&](ftdi_device& d) {
        const ftdi_status s = d.status();
        *rx_bytes = s.rx_bytes;
        *tx_bytes = s.tx_bytes;
        *events = s.events;
    });
}

status_t FT_Purge(handle_t handle, uint32_t mask) {
    return on_device(handle, [&](ftdi_device& d) { d.purge(mask); });
}

status_t FT_SetEventNotification(handle_t handle, uint32_t mask, void* arg) {
    simulated_library& lib = library();
    std::lock_guard hold(lib.handles_mutex);
    auto found = lib.handles.find(handle);
    if (found == lib.handles.end()) return d2xx_status::invalid_handle;
    lib.notifiers.erase(handle);
    if ((mask & event_rx_char) != 0 && arg != nullptr) {
        auto& device = static_cast<sim::sim_handle&>(*found->second);
        lib.notifiers.emplace(handle, std::make_unique<sim::receive_notifier>(device, lib.time, arg));
    }
    return d2xx_status::ok;
}

}  // extern "C"
