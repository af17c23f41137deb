/*
 * Schedules one simulated ultrasonic sensor's output in simulated time. Timed answers wait in a
 * multimap keyed by due time, and readings fall on a periodic slot. produce_until sends both in
 * time order while someone is delivering, and otherwise hands over to skip_until, which moves the
 * same schedule on without sending. Public accessors and setters lock the recursive mutex held by
 * the device base.
 */
#include "ultrasonic_device.h"

#include <cmath>
#include <limits>

namespace halvenmark::sim {

namespace {

using lock = std::lock_guard<std::recursive_mutex>;
// Used as the reading period when lines_per_second is 0 or less, so no reading ever comes due, and
// as the due time of an empty answer queue.
constexpr double never = std::numeric_limits<double>::infinity();

std::string described(const ultrasonic_config& config) {
    return config.description.empty() ? config.part_number + " Quillaro" : config.description;
}

}  // namespace

// At 10 lines per second the period is 0.1 s. An explicit baud wins over the model's rate.
ultrasonic_device::ultrasonic_device(clock& time, std::recursive_mutex& mutex, ultrasonic_config config)
    : sim_device(time, mutex, described(config), config.serial,
                 config.baud.value_or(model_profile_for(config.part_number).baud_rate)),
      config_(std::move(config)),
      profile_(model_profile_for(config_.part_number)),
      max_range_(profile_.max_range),
      period_(config_.lines_per_second > 0 ? 1.0 / config_.lines_per_second : never) {
    // The first reading is due one period after the attach.
    power_on(attached_at());
    set_silent(config_.silent);
    set_never_answer(config_.never_answer);
}

void ultrasonic_device::set_target_mm(double mm) { set_target(target_path::fixed(mm)); }

void ultrasonic_device::set_target(target_path target) {
    lock hold(mutex());
    // Readings due up to now are sent with the old path first, so the change takes effect only
    // from now on.
    produce_until(time().steady());
    config_.target = std::move(target);
}

int ultrasonic_device::max_range() const {
    lock hold(mutex());
    return max_range_;
}

bool ultrasonic_device::debug_on() const {
    lock hold(mutex());
    return debug_;
}

bool ultrasonic_device::envelope_on() const {
    lock hold(mutex());
    return envelope_;
}

bool ultrasonic_device::temperature_compensation_on() const {
    lock hold(mutex());
    return temperature_compensation_;
}

void ultrasonic_device::set_teach_delay(double seconds) {
    lock hold(mutex());
    config_.teach_delay = seconds;
}

void ultrasonic_device::power_on(double t) {
    debug_ = false;
    envelope_ = false;
    temperature_compensation_ = true;
    answers_.clear();
    dialogue_.reset();
    next_reading_ = t + period_;
}

// Nobody hears the device (closed, unplugged, silent, or the host's queue is full), but its
// own time goes on.
void ultrasonic_device::skip_until(double t) {
    // upper_bound drops every answer due at or before t, ties included.
    answers_.erase(answers_.begin(), answers_.upper_bound(t));
    if (dialogue_ && dialogue_->deadline <= t) dialogue_.reset();
    // Jumps to the first slot after t. For example, with the next reading at 1.0, a period of 0.1
    // and t = 1.25: floor(0.25/0.1) + 1 = 3, giving 1.3. With an infinite period, the next reading
    // is infinite and never ≤ t.
    if (next_reading_ <= t) next_reading_ += (std::floor((t - next_reading_) / period_) + 1) * period_;
}

double ultrasonic_device::answer_due() const { return answers_.empty() ? never : answers_.begin()->first; }

double ultrasonic_device::reading_due() const {
    // Waiting for the transmitter keeps a reading from starting before the previous text has left
    // the line.
    const double due = std::max(next_reading_, transmitter_free_at());
    // The maximum-range dialogue holds the stream until it ends or is given up.
    return dialogue_ ? std::max(due, dialogue_->deadline) : due;
}

double ultrasonic_device::next_emission() const {
    return delivering() ? std::min(answer_due(), reading_due()) : never;
}

void ultrasonic_device::produce_until(double t) {
    for (;;) {
        if (!delivering()) return skip_until(t);
        const double answer_due = this->answer_due();
        const double reading_due = this->reading_due();
        if (std::min(answer_due, reading_due) > t) break;
        // Ties go to the answer.
        if (answer_due <= reading_due) {
            transmit(answer_due, answers_.begin()->second);
            answers_.erase(answers_.begin());
        } else {
            // A live dialogue pushes reading_due to its deadline, so a reading coming due here
            // means the dialogue was given up.
            dialogue_.reset();
            send_reading(reading_due);
            // Counted from the actual send time, so a reading delayed by the line shifts every
            // later slot.
            next_reading_ = reading_due + period_;
        }
    }
}

void ultrasonic_device::send_reading(double t) {
    // Path times count from the attach.
    const double mm = config_.target.distance_mm(t - attached_at());
    std::string text = envelope_ ? envelope_line(mm) : std::string();
    text += debug_ ? debug_line(mm) : range_line(mm);
    transmit(t, text);
}

}  // namespace halvenmark::sim
