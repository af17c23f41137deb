// How a commandable ultrasonic sensor takes the one-character commands and the
// maximum-range dialogue.
#include <algorithm>

#include "ultrasonic_device.h"

namespace halvenmark::sim {

namespace {

// The sensor gives up a maximum-range dialogue when no digit follows a prompt for this long.
constexpr double dialogue_patience = 5;

// An answer of the same length and terminator made of signs, so no word a host waits for
// shows up in it.
std::string garbled(const std::string& text) {
    static constexpr char signs[] = "#%&*+-/<=>?@^~|$";
    std::string garbage = text;
    for (size_t i = 0; i + 1 < garbage.size(); ++i)
        garbage[i] = signs[(static_cast<unsigned char>(garbage[i]) * 7 + i) % (sizeof signs - 1)];
    return garbage;
}

}  // namespace

// The answer goes out before the next reading, so what the command changed shows only after it.
void ultrasonic_device::answer(double t, std::string text) {
    answers_.emplace(t, garbage_answers() ? garbled(text) : std::move(text));
    next_reading_ = std::max(next_reading_, t);
}

void ultrasonic_device::receive(uint8_t byte, double t) {
    if (!profile_.commandable || never_answer()) return;
    if (dialogue_ && t >= dialogue_->deadline) dialogue_.reset();
    if (dialogue_) {
        take_digit(byte, t);
        return;
    }
    const double ok_at = t + config_.command_delay;
    switch (byte) {
        case 'D':
        case 'd':
            debug_ = byte == 'D';
            answer(ok_at, "OK\r");
            break;
        case 'A':
        case 'a':
            envelope_ = byte == 'A';
            answer(ok_at, "OK\r");
            break;
        case 'K':
        case 'k':
            if (!profile_.temperature_toggle) return;
            temperature_compensation_ = byte == 'K';
            answer(ok_at, "OK\r");
            break;
        case 'T':
            answer(t + config_.teach_delay, "Teach Complete\r");
            break;
        case 'R':
            answer(t + config_.teach_delay, "Reset Complete\r");
            break;
        case 'M':
            start_max_range_dialogue(t);
            break;
        default:
            break;
    }
}

void ultrasonic_device::start_max_range_dialogue(double t) {
    const double prompt_at = t + config_.command_delay;
    dialogue_ = dialogue{0, 0, prompt_at + dialogue_patience};
    answer(prompt_at, prompt(0));
}

// "Send 10000s Digit" ... "Send 1s Digit": one prompt per digit, most significant first.
std::string ultrasonic_device::prompt(int digit_index) const {
    std::string place = "1";
    place.append(static_cast<size_t>(profile_.output_digit_count - 1 - digit_index), '0');
    return "Send " + place + "s Digit\r";
}

void ultrasonic_device::take_digit(uint8_t byte, double t) {
    if (byte < '0' || byte > '9') {
        dialogue_.reset();
        return;
    }
    dialogue_->value = dialogue_->value * 10 + (byte - '0');
    if (++dialogue_->digits == profile_.output_digit_count) {
        max_range_ = std::min(dialogue_->value, profile_.max_range);
        dialogue_.reset();
        next_reading_ = std::max(next_reading_, t + config_.command_delay);
        return;
    }
    const double prompt_at = t + config_.command_delay;
    dialogue_->deadline = prompt_at + dialogue_patience;
    answer(prompt_at, prompt(dialogue_->digits));
}

}  // namespace halvenmark::sim
