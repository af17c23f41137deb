/*
 * Builds bucket summaries one reading at a time, or from other summaries. value_summary updates
 * count, extremes, sum and m2 in one pass. reading_bucket keeps the line and time bounds of its
 * readings; its range counts every reading and its brightness only those that carry one.
 */
#include "reading_bucket.h"

#include <algorithm>

namespace halvenmark {

void value_summary::add(double value) {
    min = count == 0 ? value : std::min(min, value);
    max = count == 0 ? value : std::max(max, value);
    if (count > 0) {
        const double mean_before = sum / static_cast<double>(count);
        const double mean_after = (sum + value) / static_cast<double>(count + 1);
        // m2 grows by (value − old mean)(value − new mean). Adding 4 after 2 gives means 2 and 3,
        // so m2 = 2·1 = 2.
        m2 += (value - mean_before) * (value - mean_after);
    }
    sum += value;
    ++count;
}

void value_summary::merge(const value_summary& other) {
    if (other.count == 0) return;
    if (count == 0) {
        *this = other;
        return;
    }
    min = std::min(min, other.min);
    max = std::max(max, other.max);
    const auto n = static_cast<double>(count), m = static_cast<double>(other.count);
    const double apart = other.sum / m - sum / n;
    // Parts combine by adding the squared gap between their means, weighted by n·m/(n+m). {2} and
    // {4} give 0 + 0 + 4·1·1/2 = 2, the same as adding the values one at a time.
    m2 += other.m2 + apart * apart * n * m / (n + m);
    sum += other.sum;
    count += other.count;
}

void reading_bucket::add(const summary_reading& reading) {
    // empty() is read before range.add below raises the count, so the first reading sets every
    // bound.
    first_line = empty() ? reading.line : std::min(first_line, reading.line);
    last_line = empty() ? reading.line : std::max(last_line, reading.line);
    first_time = empty() ? reading.time : std::min(first_time, reading.time);
    last_time = empty() ? reading.time : std::max(last_time, reading.time);
    range.add(reading.range_mm);
    if (reading.brightness) brightness.add(*reading.brightness);
}

void reading_bucket::merge(const reading_bucket& other) {
    if (other.empty()) return;
    first_line = empty() ? other.first_line : std::min(first_line, other.first_line);
    last_line = empty() ? other.last_line : std::max(last_line, other.last_line);
    first_time = empty() ? other.first_time : std::min(first_time, other.first_time);
    last_time = empty() ? other.last_time : std::max(last_time, other.last_time);
    range.merge(other.range);
    brightness.merge(other.brightness);
}

double reading_bucket::pace_width() const {
    if (count() < 2) return 0;
    const auto n = static_cast<double>(count());
    // Adds one interval to the span: 32 readings 1 s apart span 31 s and give 31·32/31 = 32 s.
    return (last_time - first_time) * n / (n - 1);
}

}  // namespace halvenmark
