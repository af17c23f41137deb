#pragma once

// Our own declarations of the D2XX C functions that the program uses, after the types of
// the library's documentation: status and every count, flag and rate are unsigned 32-bit,
// the handle a pointer. (Declaring them `unsigned long` would be 8 bytes on 64-bit Linux.)

#include <cstdint>

namespace halvenmark::d2xx_api {

using status_t = uint32_t;
using handle_t = void*;

using create_device_info_list_fn = status_t (*)(uint32_t* count);
using get_device_info_detail_fn = status_t (*)(uint32_t index, uint32_t* flags, uint32_t* type, uint32_t* id,
                                               uint32_t* loc_id, char* serial, char* description,
                                               handle_t* handle);
using open_ex_fn = status_t (*)(const void* arg, uint32_t flags, handle_t* handle);
using close_fn = status_t (*)(handle_t handle);
using set_latency_timer_fn = status_t (*)(handle_t handle, uint8_t ms);
using set_baud_rate_fn = status_t (*)(handle_t handle, uint32_t baud);
using set_data_characteristics_fn = status_t (*)(handle_t handle, uint8_t bits, uint8_t stop, uint8_t parity);
using set_flow_control_fn = status_t (*)(handle_t handle, uint16_t flow, uint8_t xon, uint8_t xoff);
using set_timeouts_fn = status_t (*)(handle_t handle, uint32_t read_ms, uint32_t write_ms);
using read_fn = status_t (*)(handle_t handle, void* buffer, uint32_t wanted, uint32_t* got);
using write_fn = status_t (*)(handle_t handle, const void* buffer, uint32_t count, uint32_t* written);
using get_queue_status_fn = status_t (*)(handle_t handle, uint32_t* rx_bytes);
using get_status_fn = status_t (*)(handle_t handle, uint32_t* rx_bytes, uint32_t* tx_bytes, uint32_t* events);
using purge_fn = status_t (*)(handle_t handle, uint32_t mask);
// Optional: older and emulated libraries lack it. On Linux `arg` points to a record of a
// pthread condition, its mutex and an int, which the library signals under the mutex.
using set_event_notification_fn = status_t (*)(handle_t handle, uint32_t mask, void* arg);
inline constexpr uint32_t event_rx_char = 1;

inline constexpr int serial_buffer_size = 16;
inline constexpr int description_buffer_size = 64;

}  // namespace halvenmark::d2xx_api
