/*
 * Simulates the KD0214 lidar on a serial line. It sends 9-byte distance frames at a set rate,
 * sends extra frames when triggered, and splits the host's bytes into 5A command frames and AA 55
 * wiper frames. All time-driven output goes through produce_until, and the setters call it first
 * so that frames due before a change carry the old values. The baud and frame-rate settings are
 * kept three times: current_ is in force, pending_ waits for a save command, and saved_ is what
 * power_on restores. All instance methods called from outside hold the shared recursive mutex.
 */
#include "lidar_device.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace halvenmark::sim {

namespace {

using lock = std::lock_guard<std::recursive_mutex>;
// A time that never comes. period returns it for frame rate 0 and next_emission for an unheard
// device, so it is never at or before any finite time.
constexpr double never = std::numeric_limits<double>::infinity();
constexpr uint32_t factory_baud = 115200;
constexpr uint32_t factory_frame_rate = 100;
constexpr size_t wiper_frame_size = 8;
// Longer "command frames" are taken for line noise.
constexpr uint8_t longest_command = 16;

// The low eight bits of the byte sum; for example 5A 05 03 0A 00 sums to 0x6C.
uint8_t checksum(const uint8_t* bytes, size_t count) {
    return static_cast<uint8_t>(std::accumulate(bytes, bytes + count, 0u));
}

// Seconds between frames; 100 frames per second gives 0.01.
double period(uint32_t frame_rate) { return frame_rate == 0 ? never : 1.0 / frame_rate; }

}  // namespace

lidar_device::lidar_device(clock& time, std::recursive_mutex& mutex, lidar_config config)
    : sim_device(time, mutex, config.description.empty() ? "KD0214 Quillaro" : config.description,
                 config.serial, config.baud),
      config_(std::move(config)) {
    // A trigger-only configuration saves frame rate 0, so power_on schedules no periodic frame.
    saved_ = {config_.baud, config_.trigger_only ? 0 : config_.frame_rate};
    // Loads current_ and pending_ from saved_ and sets the device's baud, counting the first
    // period from the attach time.
    power_on(attached_at());
    set_silent(config_.silent);
    set_never_answer(config_.never_answer);
}

std::array<uint8_t, 9> lidar_device::data_frame(uint16_t distance_cm, uint16_t strength, int temperature_c) {
    // The temperature field counts eighths of a degree above -256 degrees.
    const auto temperature = static_cast<uint16_t>((int64_t{temperature_c} + 256) * 8);
    std::array<uint8_t, 9> frame{0x59,
                                 0x59,
                                 static_cast<uint8_t>(distance_cm & 0xFF),
                                 static_cast<uint8_t>(distance_cm >> 8),
                                 static_cast<uint8_t>(strength & 0xFF),
                                 static_cast<uint8_t>(strength >> 8),
                                 static_cast<uint8_t>(temperature & 0xFF),
                                 static_cast<uint8_t>(temperature >> 8),
                                 0};
    frame[8] = checksum(frame.data(), 8);
    return frame;
}

void lidar_device::set_distance_cm(uint16_t cm) {
    lock hold(mutex());
    // Frames due up to now go out first with the old distance, so the change only applies from
    // this moment; a target path, if set, is dropped for the fixed value.
    produce_until(time().steady());
    config_.target.reset();
    config_.distance_cm = cm;
}

void lidar_device::set_strength(uint16_t strength) {
    lock hold(mutex());
    produce_until(time().steady());
    config_.strength = strength;
}

uint32_t lidar_device::frame_rate() const {
    lock hold(mutex());
    return current_.frame_rate;
}

bool lidar_device::in_i2c_mode() const {
    lock hold(mutex());
    return i2c_;
}

uint32_t lidar_device::pending_baud() const {
    lock hold(mutex());
    return pending_.baud;
}

std::vector<std::array<uint8_t, 8>> lidar_device::wiper_frames() const {
    lock hold(mutex());
    return wiper_frames_;
}

std::vector<uint8_t> lidar_device::commands() const {
    lock hold(mutex());
    return commands_;
}

void lidar_device::power_on(double t) {
    current_ = pending_ = saved_;
    set_device_baud(current_.baud);
    i2c_ = false;
    incoming_.clear();
    triggered_.clear();
    next_frame_ = t + period(current_.frame_rate);
}

uint16_t lidar_device::distance_at(double t) const {
    if (!config_.target) return config_.distance_cm;
    // The path gives millimetres for the time since attachment; 1234.6 mm becomes 123 cm after
    // dividing by ten and rounding.
    const double cm = std::round(config_.target->distance_mm(t - attached_at()) / 10);
    if (std::isnan(cm)) return 65535;  // a path out of all range: nothing in view
    return static_cast<uint16_t>(std::clamp(cm, 0.0, 65535.0));
}

void lidar_device::send_frame(double t) {
    const auto frame = data_frame(distance_at(t), config_.strength, config_.temperature_c);
    transmit(t, std::string_view(reinterpret_cast<const char*>(frame.data()), frame.size()));
}

// Nobody hears the lidar (closed, unplugged, silent, in I2C mode, or the host's queue is
// full), but its own time goes on.
void lidar_device::skip_until(double t) {
    // Triggered frames that fell due while nobody listened are dropped, not sent late.
    std::erase_if(triggered_, [t](double due) { return due <= t; });
    if (next_frame_ <= t) {
        const double p = period(current_.frame_rate);
        // Moves by whole periods to the first slot after t, keeping the phase: next 1.00 s, period
        // 0.01 s and t 1.025 s give 1.00 + 3 * 0.01 = 1.03 s.
        next_frame_ += (std::floor((t - next_frame_) / p) + 1) * p;
    }
}

double lidar_device::trigger_due() const { return triggered_.empty() ? never : triggered_.front(); }

// A periodic frame waits until the transmitter has finished the bytes before it.
double lidar_device::frame_due() const { return std::max(next_frame_, transmitter_free_at()); }

double lidar_device::next_emission() const {
    return delivering() && !i2c_ ? std::min(trigger_due(), frame_due()) : never;
}

void lidar_device::produce_until(double t) {
    for (;;) {
        // Checked before every frame, so an unheard stretch only advances the schedules.
        if (!delivering() || i2c_) return skip_until(t);
        const double trigger_due = this->trigger_due();
        const double frame_due = this->frame_due();
        if (std::min(trigger_due, frame_due) > t) break;
        // On a tie the triggered frame goes first, and the periodic one follows on the next pass.
        if (trigger_due <= frame_due) {
            send_frame(trigger_due);
            triggered_.erase(triggered_.begin());
        } else {
            send_frame(frame_due);
            // The next slot counts from when this frame actually went out, so a busy transmitter
            // pushes the schedule back instead of letting frames pile up.
            next_frame_ = frame_due + period(current_.frame_rate);
        }
    }
}

void lidar_device::receive(uint8_t byte, double t) {
    // In I2C mode nothing is parsed, so no command can leave it; only power_on clears i2c_.
    if (i2c_ || never_answer()) return;
    incoming_.push_back(byte);
    while (!incoming_.empty()) {
        const uint8_t first = incoming_[0];
        if (first == 0x5A) {
            if (incoming_.size() < 2) return;
            const uint8_t length = incoming_[1];
            // A length outside 4 to 16 cannot be a command frame (header, length, id and checksum
            // take four bytes), so the 5A is treated as noise.
            if (length >= 4 && length <= longest_command) {
                if (incoming_.size() < length) return;
                // The last byte must equal the checksum of all bytes before it; for example 5A 05
                // 03 0A 00 6C sets the frame rate to 10.
                if (checksum(incoming_.data(), length - 1u) == incoming_[length - 1u]) {
                    take_command(std::vector<uint8_t>(incoming_.begin(), incoming_.begin() + length), t);
                    incoming_.erase(incoming_.begin(), incoming_.begin() + length);
                    continue;
                }
            }
        } else if (first == 0xAA) {
            if (incoming_.size() < 2) return;
            if (incoming_[1] == 0x55) {
                // Wiper frames carry no checksum and are recorded as they come, eight bytes from
                // the AA 55 on.
                if (incoming_.size() < wiper_frame_size) return;
                std::array<uint8_t, 8> wiper;
                std::copy_n(incoming_.begin(), wiper_frame_size, wiper.begin());
                wiper_frames_.push_back(wiper);
                incoming_.erase(incoming_.begin(), incoming_.begin() + wiper_frame_size);
                continue;
            }
        }
        // Not the start of a frame, or a frame with a wrong checksum: look again one byte on.
        incoming_.erase(incoming_.begin());
    }
}

void lidar_device::take_command(const std::vector<uint8_t>& frame, double t) {
    const uint8_t id = frame[2];
    const size_t payload = frame.size() - 4;
    // Every frame that passed the checksum is recorded, even one with an unknown id or a payload
    // of the wrong size.
    commands_.push_back(id);
    switch (id) {
        case 0x03:
            if (payload != 2) return;
            // The rate takes effect at once and is also made pending, so a later save stores it;
            // the next frame comes one new period after the command.
            current_.frame_rate = pending_.frame_rate = frame[3] | (frame[4] << 8);
            next_frame_ = t + period(current_.frame_rate);
            break;
        case 0x04:
            triggered_.push_back(t);
            break;
        case 0x06: {
            if (payload != 4) return;
            // Four bytes, little-endian; the top byte is widened to 32 bits before the 24-bit
            // shift. Zero is ignored, and the new rate only waits for a save.
            const uint32_t baud = frame[3] | (frame[4] << 8) | (frame[5] << 16) | (uint32_t{frame[6]} << 24);
            if (baud != 0) pending_.baud = baud;
            break;
        }
        case 0x0A:
            if (payload == 1 && frame[3] == 0x01) i2c_ = true;
            break;
        case 0x10:
            // Factory settings only become pending; like a baud change, they take effect on save.
            pending_ = {factory_baud, factory_frame_rate};
            break;
        case 0x11:
            // Only a changed frame rate restarts the schedule from now; an unchanged rate keeps
            // its phase.
            if (current_.frame_rate != pending_.frame_rate) next_frame_ = t + period(pending_.frame_rate);
            current_ = saved_ = pending_;
            set_device_baud(current_.baud);
            break;
        default:
            break;
    }
}

}  // namespace halvenmark::sim
