/*
 * Sends a new maximum range to the sensor as a typed dialogue: an M, then each digit of the value
 * in the sensor's native unit. configure_max_range converts the entered value and checks it
 * against the model limits that per_model_setup supplies. send_max_range reads the sensor's prompt
 * before writing each digit. It reports success only if some prompt asked for the ones digit.
 */
#include <cmath>
#include <iostream>

#include "director.h"

namespace halvenmark {

namespace {

constexpr double prompt_collection_time = 0.25;
constexpr double pause_after_digit = 0.1;

}  // namespace

bool directorClass::configure_max_range(int64_t value) {
    // Both limits are cleared for unknown models, so the command is refused rather than sent with
    // a guessed digit count or minimum.
    if (!set_max_range_minimum || !output_digit_count) {
        ctx.ask.error_box("ERROR",
                          "The limits of the connected sensor are unknown, because it is not a known model. "
                          "The command will not be sent.\n");
        return false;
    }
    // Nearest whole number, a half going to the even neighbour (the default rounding mode).
    const double native_exact = std::nearbyint(static_cast<double>(value) / as_double(unit_ratio));
    // For example, 2505 entered with a unit ratio of 10 gives 250.5, which rounds to 250.
    if (native_exact > static_cast<double>(max_range)) {
        ctx.ask.error_box(
            "ERROR",
            "The value that was entered is greater than the capability of the connected sensor. "
            "The command will not be sent.\n");
        return false;
    }
    if (native_exact < static_cast<double>(*set_max_range_minimum)) {
        ctx.ask.error_box("ERROR",
                          "The value that was entered is less than the minimum capability of the connected "
                          "sensor. The command will not be sent.\n");
        return false;
    }
    if (native_exact < 0) {
        ctx.ask.error_box("ERROR",
                          "The value that was entered is less than zero. The command will not be sent.\n");
        return false;
    }
    send_max_range(static_cast<int64_t>(native_exact));
    return true;
}

void directorClass::send_max_range(int64_t native) {
    post_log("Working...\n");
    try {
        if (sensor_link) sensor_link->send_data_chunk("M");
        ctx.time.sleep(0.1);
        bool prompted_for_last_digit = false;
        // Each digit is written only after the sensor's prompt for it has been collected, one byte
        // per digit.
        for (char digit : zero_padded(native, static_cast<int>(*output_digit_count))) {
            if (collect_digit_prompt().find("Send 1s Digit") != std::string::npos)
                prompted_for_last_digit = true;
            write_to_device({static_cast<uint8_t>(digit)});
            ctx.time.sleep(pause_after_digit);
        }
        clear_software_buffers();
        post_log(prompted_for_last_digit ? "Configuration Complete!\n" : "Configure Max Range Failure!\n");
    } catch (const std::exception& error) {
        lose_link("Configure Max Range Failure!\n", error);
    }
}

std::string directorClass::collect_digit_prompt() {
    std::string prompt;
    const double start = ctx.time.steady();
    while (true) {
        std::optional<uint8_t> byte = read_from_device();
        if (byte) prompt.push_back(static_cast<char>(*byte));
        // A prompt ends at a carriage return or after 0.25 s of steady time, whichever comes
        // first; a silent device yields an empty string.
        if (byte == '\r' || ctx.time.steady() - start > prompt_collection_time) return prompt;
    }
}

}  // namespace halvenmark
