#pragma once

#include <string>

namespace halvenmark {

// Opens the serial device at `path` for this program alone (a second opening, by us or by
// another program that locks its ports, fails), with its line raw at 9600 8N1 and both
// buffers empty, as the chip is when D2XX opens it. Returns the file descriptor, non-blocking.
// Throws device_access_denied when the system refuses access, d2xx_error otherwise (device
// not found, device not opened).
int open_serial_port(const std::string& path);

// What the operator is told when the system refuses access to `path`.
std::string access_advice(const std::string& path);

}  // namespace halvenmark
