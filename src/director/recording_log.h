#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "number_text.h"

namespace halvenmark {

// A number kept as a double and a flag, whole or fractional again.
inline number_value number_of(double value, bool whole) {
    if (whole) return static_cast<int64_t>(value);
    return value;
}

// One accepted range reading, kept small because a long recording holds millions of them.
// Whole and fractional numbers stay distinct through the flags.
struct reading_record {
    double time = 0;
    double range = 0;
    double volume = 0;
    // The lidar's brightness is the reading's line from its sixth character on; the line
    // is the stream record at this position, so the text is not stored twice.
    uint32_t stream_index = 0;
    bool range_is_whole = true;
    bool volume_is_whole = true;
    bool has_brightness = false;

    static reading_record make(double time, const number_value& range, const number_value& volume);
    number_value range_value() const;
    number_value volume_value() const;
};

// One line as the sensor link returned it, with the time it was taken.
struct stream_entry {
    double time;
    std::string_view data;
};

// Every line taken from the sensor, in order. The texts live in large shared blocks, so a
// short line costs its bytes plus 12, with no allocation of its own.
class stream_log {
public:
    void append(double time, std::string_view data);
    stream_entry operator[](size_t index) const;
    size_t size() const { return times_.size(); }
    bool empty() const { return times_.empty(); }
    void clear();

private:
    struct block {
        std::unique_ptr<char[]> bytes;
        size_t capacity = 0;
        size_t used = 0;
        size_t first_entry = 0;  // the entries of a block are consecutive
    };
    static constexpr size_t block_size = 1 << 16;

    const block& block_of(size_t index) const;

    std::deque<double> times_;
    std::deque<uint32_t> offsets_;  // where each line starts in its block
    std::vector<block> blocks_;
};

}  // namespace halvenmark
