#pragma once

#include "clock.h"
#include "dialogs.h"
#include "line_output.h"
#include "sensor_log.h"
#include "wake_signal.h"

namespace halvenmark {

// The director's dialogs with nobody to answer them. Error boxes become lines on standard
// output. The link's question after a lost device is answered "yes, retry" after
// `retry_after` seconds, every time, so the sensor is reopened when it comes back; any other
// question is answered "no", and save-file, number and choice prompts are cancelled. Once shut down
// every call is answered at once.
class headless_dialogs final : public dialogs {
public:
    headless_dialogs(clock& time, line_output& out, sensor_log& sensor, double retry_after = 3)
        : time_(time), out_(out), sensor_(sensor), retry_after_(retry_after) {}

    void error_box(const std::string& title, const std::string& text) override;
    bool ask_yes_no(const std::string& title, const std::string& text) override;
    std::optional<std::string> ask_save_file_name(const save_file_request& request) override;
    std::optional<int64_t> ask_integer(const std::string& title, const std::string& text) override;
    std::optional<std::size_t> ask_choice(const choice_request&) override { return std::nullopt; }
    void shut_down() override { closing_.signal(); }

private:
    clock& time_;
    line_output& out_;
    sensor_log& sensor_;
    const double retry_after_;
    wake_signal closing_;
};

}  // namespace halvenmark
