#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace halvenmark::sim::usbip {

// The USB/IP messages between the kernel's virtual host controller and a device: a 48-byte
// header of big-endian words (the setup packet inside it as it goes on the bus), then the
// data of an OUT transfer (host to device) or of an IN reply.
constexpr size_t header_size = 48;

enum class command : uint32_t { submit = 1, unlink = 2, submit_reply = 3, unlink_reply = 4 };

// Linux error numbers, as the host controller expects them in a reply.
constexpr int32_t stalled = -32;    // EPIPE: the endpoint refused the request
constexpr int32_t unlinked = -104;  // ECONNRESET: the transfer was cancelled
constexpr int32_t direction_in = 1;

// A request from the host: a transfer to submit, or the cancelling of one.
struct request {
    command what = command::submit;
    uint32_t seqnum = 0;
    uint32_t direction = 0;  // 0 out, 1 in
    uint32_t endpoint = 0;
    int32_t length = 0;  // of the transfer's buffer
    std::array<uint8_t, 8> setup{};
    uint32_t unlink_seqnum = 0;  // for command::unlink
    // Bytes of data that follow the header on the wire.
    size_t data_following() const;
};

request parse_request(const uint8_t (&header)[header_size]);

// The reply to a submitted transfer: its status, and the data read for an IN transfer
// (`actual` bytes; an OUT transfer reports `actual` bytes taken and carries none).
std::vector<uint8_t> submit_reply(uint32_t seqnum, int32_t status, size_t actual, const uint8_t* in_data);
std::vector<uint8_t> unlink_reply(uint32_t seqnum, int32_t status);

}  // namespace halvenmark::sim::usbip
