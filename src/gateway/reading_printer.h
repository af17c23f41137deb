#pragma once

#include <string>

#include "headless_settings.h"
#include "line_output.h"
#include "reading_report.h"
#include "recording_sink.h"
#include "sensor_log.h"

namespace halvenmark {

// Headless mode's sink: one line per accepted reading on standard output, as text or as the
// JSON object the broker gets, and the sensor's connections and returns in the log.
class reading_printer final : public recording_sink {
public:
    reading_printer(reading_form form, line_output& out, sensor_log& sensor)
        : form_(form), out_(out), sensor_(sensor) {}

    void session_started(const session_start& start) override;
    void reading_accepted(const accepted_reading& reading) override;
    void line_received(double, std::string_view) override {}
    void unit_changed(double, const unit_setting&) override {}
    void tank_changed(double time, const tank_setting& tank) override;
    void session_ended(double) override {}

private:
    reading_form form_;
    line_output& out_;
    sensor_log& sensor_;
    reading_reporter reporter_;
};

// One reading as a line of text:
//   2024-01-31T12:00:00.050Z KD161A01 1234 mm teach 80
//   2024-01-31T12:00:00.050Z KD161A01 1234 mm teach 80 293.15 K fill 60.0 % 353.43 L
//   2024-01-31T12:00:00.150Z KD214A01 123.0 cm brightness 4567
// "no target" follows the unit when the sensor saw nothing within its range.
std::string reading_text(const reading_report& reading);

}  // namespace halvenmark
