/*
 * Builds the messages of D2XX failures: the failed operation, the status name and the status
 * number, optionally followed by a detail. A protected tag constructor takes a complete text
 * instead, and the access-denied error uses it.
 */
#include "ftdi_driver.h"

namespace halvenmark {

d2xx_error::d2xx_error(uint32_t status, const std::string& operation)
    : std::runtime_error(operation + " failed: " + status_name(status) + " (" + std::to_string(status) + ")"),
      status_(status) {}

// Builds the plain message through a temporary, appends the detail, and passes the result to the
// tag constructor so the prefix is not added twice.
d2xx_error::d2xx_error(uint32_t status, const std::string& operation, const std::string& detail)
    : d2xx_error(status, d2xx_error(status, operation).what() + (": " + detail), whole_text{}) {}

d2xx_error::d2xx_error(uint32_t status, const std::string& text, whole_text)
    : std::runtime_error(text), status_(status) {}

// Carries the status device_not_opened, while the text is the explanation alone.
device_access_denied::device_access_denied(const std::string& explanation)
    : d2xx_error(d2xx_status::device_not_opened, explanation, whole_text{}) {}

std::string d2xx_error::status_name(uint32_t status) {
    static const char* const names[] = {
        "OK",
        "invalid handle",
        "device not found",
        "device not opened",
        "I/O error",
        "insufficient resources",
        "invalid parameter",
        "invalid baud rate",
        "device not opened for erase",
        "device not opened for write",
        "failed to write device",
        "EEPROM read failed",
        "EEPROM write failed",
        "EEPROM erase failed",
        "EEPROM not present",
        "EEPROM not programmed",
        "invalid arguments",
        "not supported",
        "other error",
        "device list not ready",
    };
    // The array index is the status value, so status 3 gives "device not opened"; values beyond
    // the 20 entries fall through.
    if (status < sizeof names / sizeof names[0]) return names[status];
    return "unknown status";
}

}  // namespace halvenmark
