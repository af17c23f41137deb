#pragma once

#include <cstdint>

namespace halvenmark {

// A serial line's settings in D2XX's terms: bits 7 or 8; stop 0 (one) or 2 (two); parity
// 0 none, 1 odd, 2 even, 3 mark, 4 space; flow 0 none, 0x100 RTS/CTS, 0x400 XON/XOFF.
struct line_settings {
    uint32_t baud = 9600;
    uint8_t bits = 8;
    uint8_t stop = 0;
    uint8_t parity = 0;
    uint16_t flow = 0;
    uint8_t xon = 0x11;
    uint8_t xoff = 0x13;
    bool operator==(const line_settings&) const = default;
};

// The kernel's terminal settings of an open serial device (or of a pseudo-terminal pair,
// from either side). Each call throws d2xx_error: invalid parameter or invalid baud rate for
// values the line cannot take, the I/O error status when the device is gone.

// A raw 8N1 line at 9600 baud: no echo, no line editing, no translation, no flow control,
// modem lines ignored (so nothing waits for a carrier).
void make_line_raw(int fd);
// Any rate, through the kernel's arbitrary-rate interface; refuses a rate the device cannot
// come within 3 % of.
void set_line_speed(int fd, uint32_t baud);
// Refuses a format the device does not keep (a pseudo-terminal keeps only eight bits without
// parity).
void set_line_format(int fd, uint8_t bits, uint8_t stop, uint8_t parity);
// DTR/DSR flow control has no counterpart in the kernel: not supported.
void set_line_flow(int fd, uint16_t flow, uint8_t xon, uint8_t xoff);
// Five and six data bits read as 7, since D2XX knows only 7 and 8.
line_settings read_line_settings(int fd);

}  // namespace halvenmark
