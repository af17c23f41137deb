/*
 * Packs and unpacks USB/IP headers as big-endian 32-bit words at fixed offsets. parse_request
 * reads command, seqnum, direction and endpoint from every header, then either the cancelled
 * seqnum or the buffer length and setup bytes. Each reply starts as a zeroed 48-byte header with
 * the command, seqnum and status filled in.
 */
#include "usbip_wire.h"

#include <algorithm>

namespace halvenmark::sim::usbip {

namespace {

// For example, bytes 00 00 01 02 give 258.
uint32_t word_at(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void put_word(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

std::vector<uint8_t> reply(command what, uint32_t seqnum, int32_t status) {
    std::vector<uint8_t> out(header_size, 0);
    put_word(out, 0, static_cast<uint32_t>(what));
    put_word(out, 4, seqnum);
    put_word(out, 20, static_cast<uint32_t>(status));
    return out;
}

}  // namespace

size_t request::data_following() const {
    // Only OUT submits with a positive length carry data. A negative length gives 0 rather than a
    // huge size_t.
    if (what != command::submit || direction == static_cast<uint32_t>(direction_in) || length <= 0) return 0;
    return static_cast<size_t>(length);
}

request parse_request(const uint8_t (&header)[header_size]) {
    request r;
    r.what = static_cast<command>(word_at(header));
    r.seqnum = word_at(header + 4);
    r.direction = word_at(header + 12);
    r.endpoint = word_at(header + 16);
    if (r.what == command::unlink) {
        r.unlink_seqnum = word_at(header + 20);
        return r;
    }
    r.length = static_cast<int32_t>(word_at(header + 24));
    // The setup packet at bytes 40 to 47 is copied in bus order, not swapped.
    std::copy(header + 40, header + 48, r.setup.begin());
    return r;
}

std::vector<uint8_t> submit_reply(uint32_t seqnum, int32_t status, size_t actual, const uint8_t* in_data) {
    std::vector<uint8_t> out = reply(command::submit_reply, seqnum, status);
    put_word(out, 24, static_cast<uint32_t>(actual));
    // OUT replies pass null and send the header alone, with `actual` still in the word at 24.
    if (in_data != nullptr) out.insert(out.end(), in_data, in_data + actual);
    return out;
}

std::vector<uint8_t> unlink_reply(uint32_t seqnum, int32_t status) {
    return reply(command::unlink_reply, seqnum, status);
}

}  // namespace halvenmark::sim::usbip
