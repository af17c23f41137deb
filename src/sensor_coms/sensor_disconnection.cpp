// What happens when a read from the device fails: the link is closed and the operator
// decides whether to retry.
#include "latin1_text.h"
#include "sensor.h"

namespace halvenmark {

void sensor::handle_lost_link(const std::exception& error, std::optional<uint8_t> last_byte) {
    try {
        disconnect();
        const std::string last =
            last_byte ? escaped_bytes(std::string(1, static_cast<char>(*last_byte))) : "?";
        const std::string question =
            "The sensor was disconnected. \n Would you like to retry?\n" +
            escaped_bytes({reinterpret_cast<const char*>(return_string.data()), return_string.size()}) +
            "\n" + last + "\n" + error.what();
        if (ctx_.ask.ask_yes_no("ERROR", question)) {
            // The line collected so far is kept: after a reconnection the next bytes go on
            // with it.
            if (reconnect()) {
                read_byte();
            } else {
                ctx_.ask.error_box("ERROR", "Reconnection failed. Please check the sensor and try again.");
            }
        } else {
            attempt_connection();
        }
    } catch (const std::exception& failure) {
        ctx_.ask.error_box("ERROR",
                           "An error was encountered while attempting to display serial data error.\n" +
                               std::string(failure.what()) + "\n");
    }
}

}  // namespace halvenmark
