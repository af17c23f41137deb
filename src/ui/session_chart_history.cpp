#include "session_chart_history.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "device_text.h"
#include "line_graph_readings.h"
#include "reading_bucket.h"

namespace halvenmark {

namespace {

using UIElements::axis_range;
using UIElements::reading_statistics;
using UIElements::reading_text;
using UIElements::value_bucket;

// A reading's local time to the millisecond: 2026-12-18 14:05:30.125.
std::string local_clock_text(double seconds) {
    const double milliseconds = std::round(seconds * 1000);
    const auto whole = static_cast<std::time_t>(std::floor(milliseconds / 1000));
    std::tm local{};
    if (!std::isfinite(seconds) || !localtime_r(&whole, &local)) return "invalid";
    char text[48];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text + length, sizeof text - length, ".%03d",
                  static_cast<int>(milliseconds - static_cast<double>(whole) * 1000));
    return text;
}

reading_statistics statistics_of(const value_summary& all, double scale) {
    if (all.count == 0) return {};
    const auto n = static_cast<double>(all.count);
    return {static_cast<std::size_t>(all.count), all.min * scale, all.max * scale, all.sum / n * scale,
            std::sqrt(std::max(all.m2, 0.0) / n) * scale};
}

}  // namespace

session_chart_history::session_chart_history(const std::string& journal_path, int64_t session,
                                             display_unit unit)
    : journal_(journal_path), history_(journal_, session), unit_(unit) {}

std::string session_chart_history::title() const {
    const session_summary& s = history_.session();
    const std::string& nickname = s.identity.nickname;
    return "Session " + std::to_string(s.id) + ": " +
           (nickname.empty() ? device_text(s.identity.description) : nickname) + " (" +
           device_text(s.identity.serial_number) + ")";
}

bool session_chart_history::brightness() const { return history_.lidar(); }

std::optional<axis_range> session_chart_history::times() {
    const std::optional<std::pair<double, double>> times = history_.reading_times();
    if (!times) return std::nullopt;
    return axis_range{times->first, times->second};
}

// Each span is drawn at the middle of its time: its lowest and its highest value there.
void session_chart_history::read(const axis_range& times, int columns) {
    history_view view = history_.view(times.lower, times.upper, columns);
    std::vector<value_bucket> range, brightness;
    range.reserve(view.spans.size());
    for (const history_span& span : view.spans) {
        const double at = (span.first_time + span.last_time) / 2;
        range.push_back({at, from_millimetres(span.min_mm, unit_), from_millimetres(span.max_mm, unit_)});
        if (span.min_brightness) brightness.push_back({at, *span.min_brightness, *span.max_brightness});
    }
    view_ = std::move(view);
    range_ = std::move(range);
    brightness_ = std::move(brightness);
}

reading_statistics session_chart_history::range_figures() const {
    value_summary all;
    for (const history_span& s : view_.spans) all.merge({s.count, s.min_mm, s.max_mm, s.sum_mm, s.m2_mm});
    return statistics_of(all, from_millimetres(1, unit_));
}

reading_statistics session_chart_history::brightness_figures() const {
    value_summary all;
    for (const history_span& s : view_.spans)
        if (s.min_brightness)
            all.merge({s.count, *s.min_brightness, *s.max_brightness, *s.sum_brightness, *s.m2_brightness});
    return statistics_of(all, 1);
}

// The readings themselves where the view holds few enough to draw each; else its spans, each
// with its time, its readings and their extremes.
std::string session_chart_history::csv() const {
    const bool lidar = brightness();
    std::string text =
        view_.raw ? (lidar ? "time,value,brightness\n" : "time,value\n")
                  : (lidar ? "from,to,readings,minimum,maximum,brightness_minimum,brightness_maximum\n"
                           : "from,to,readings,minimum,maximum\n");
    for (const history_span& s : view_.spans) {
        const std::string low = reading_text(from_millimetres(s.min_mm, unit_));
        if (view_.raw) {
            text += local_clock_text(s.first_time) + "," + low;
            if (lidar) text += "," + (s.min_brightness ? reading_text(*s.min_brightness) : std::string());
        } else {
            text += local_clock_text(s.first_time) + "," + local_clock_text(s.last_time) + "," +
                    std::to_string(s.count) + "," + low + "," +
                    reading_text(from_millimetres(s.max_mm, unit_));
            if (lidar)
                text += s.min_brightness
                            ? "," + reading_text(*s.min_brightness) + "," + reading_text(*s.max_brightness)
                            : std::string(",,");
        }
        text += '\n';
    }
    return text;
}

}  // namespace halvenmark
