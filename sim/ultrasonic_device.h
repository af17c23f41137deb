#pragma once

#include <map>
#include <optional>
#include <string>

#include "model_profile.h"
#include "sim_device.h"
#include "target_path.h"

namespace halvenmark::sim {

struct ultrasonic_config {
    std::string part_number = "KD0161";
    std::string serial = "KD161SIM";
    std::string description{};       // empty: "<part number> Quillaro"
    std::optional<uint32_t> baud{};  // empty: the model's rate
    double lines_per_second = 10;
    target_path target = target_path::fixed(1500);
    int teach_confidence = 80;    // the " T" token of commandable models
    double command_delay = 0.05;  // seconds before "OK" and before each maximum-range prompt
    double teach_delay = 0.3;     // seconds before "Teach Complete" / "Reset Complete"
    bool never_answer = false;
    bool silent = false;
    int envelope_samples = 256;     // samples per envelope line
    double temperature_k = 293.15;  // reported in the debug lines of the temperature models
};

// An ultrasonic sensor. It streams one reading per line period: "R" + the range in its
// unit with the model's digit count (+ " T" + teach confidence for commandable models) +
// carriage return; with debug on a debug line instead, with the envelope on an envelope
// line before each reading. A reading never goes faster than the line can carry it.
// Commandable models answer the one-character commands and the maximum-range dialogue;
// during that dialogue they send nothing but its prompts.
class ultrasonic_device final : public sim_device {
public:
    ultrasonic_device(clock& time, std::recursive_mutex& mutex, ultrasonic_config config);

    const model_profile& profile() const { return profile_; }
    // Moves the target to a fixed distance, or onto a new path (times still count from the
    // attach).
    void set_target_mm(double mm);
    void set_target(target_path target);
    // The current maximum range in the output unit (the model's until the host sets one).
    int max_range() const;
    bool debug_on() const;
    bool envelope_on() const;
    bool temperature_compensation_on() const;
    // Seconds the "T"/"R" answers wait; a test makes them late with a value over 0.6.
    void set_teach_delay(double seconds);

    // The texts of one reading, as the device would send them now for a target at `mm`
    // (native value clamped to the maximum range).
    std::string range_line(double mm) const;
    std::string debug_line(double mm) const;
    std::string envelope_line(double mm) const;

private:
    void produce_until(double t) override;
    double next_emission() const override;
    void receive(uint8_t byte, double t) override;
    void power_on(double t) override;

    void skip_until(double t);
    double answer_due() const;
    double reading_due() const;
    void send_reading(double t);
    void answer(double t, std::string text);
    void start_max_range_dialogue(double t);
    void take_digit(uint8_t byte, double t);
    std::string prompt(int digit_index) const;
    int native_range(double mm) const;
    int echo_sample(double mm) const;

    ultrasonic_config config_;
    model_profile profile_;
    int max_range_;
    double period_;
    double next_reading_ = 0;
    std::multimap<double, std::string> answers_;  // by time due
    bool debug_ = false, envelope_ = false, temperature_compensation_ = true;

    // The maximum-range dialogue: digits taken so far, and when it is given up.
    struct dialogue {
        int digits = 0;
        int value = 0;
        double deadline = 0;
    };
    std::optional<dialogue> dialogue_;
};

}  // namespace halvenmark::sim
