/*
 * Serves one journal session to the chart. The constructor opens the journal and the session,
 * times() gives the span of the session's readings, and read() asks the session history for a view
 * over the given times and column count, turning each span into a point of the range line and,
 * where the span has brightness, of the brightness line. The figures and the CSV export work from
 * the view kept by the last read(), so they describe what was last drawn. Ranges are converted
 * from millimetres to the display unit, while brightness is passed on as read.
 */
#include "session_chart_history.h"

#include <cmath>

#include "device_text.h"
#include "line_graph_readings.h"
#include "local_time_text.h"
#include "reading_bucket.h"

namespace halvenmark {

namespace {

using UIElements::axis_range;
using UIElements::reading_statistics;
using UIElements::reading_text;
using UIElements::value_bucket;

reading_statistics statistics_of(const value_summary& all, double scale) {
    // An empty summary returns default statistics instead of dividing by a zero count. With count
    // 4, sum 2000, m2 400 and scale s, the mean is 500·s and the spread is sqrt(400 / 4) = 10,
    // times s. m2 is clamped at zero before the root.
    if (all.count == 0) return {};
    const auto n = static_cast<double>(all.count);
    return {static_cast<std::size_t>(all.count), all.min * scale, all.max * scale, all.sum / n * scale,
            std::sqrt(std::max(all.m2, 0.0) / n) * scale};
}

}  // namespace

// history_ is built from journal_, which works because journal_ is declared first in the class and
// so is constructed first.
session_chart_history::session_chart_history(const std::string& journal_path, int64_t session,
                                             display_unit unit)
    : journal_(journal_path), history_(journal_, session), unit_(unit) {}

std::string session_chart_history::title() const {
    const session_summary& s = history_.session();
    const std::string& nickname = s.identity.nickname;
    // When the nickname is empty, the device's description stands in, as in "Session 7:
    // description (serial)".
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
    // Everything is built in locals and moved into the members only at the end. If view() throws,
    // the previous view and both lines stay unchanged and consistent with each other.
    history_view view = history_.view(times.lower, times.upper, columns);
    std::vector<value_bucket> range, brightness;
    range.reserve(view.spans.size());
    for (const history_span& span : view.spans) {
        const double at = (span.first_time + span.last_time) / 2;
        range.push_back(
            {at, from_millimetres(span.range.min, unit_), from_millimetres(span.range.max, unit_)});
        // A span without brightness adds no point, so the brightness line can hold fewer points
        // than the range line.
        if (span.brightness) brightness.push_back({at, span.brightness->min, span.brightness->max});
    }
    view_ = std::move(view);
    range_ = std::move(range);
    brightness_ = std::move(brightness);
}

reading_statistics session_chart_history::range_figures() const {
    value_summary all;
    for (const history_span& s : view_.spans) all.merge(s.range);
    // The scale is one millimetre in the display unit. It is applied alike to the minimum,
    // maximum, mean and spread.
    return statistics_of(all, from_millimetres(1, unit_));
}

reading_statistics session_chart_history::brightness_figures() const {
    value_summary all;
    for (const history_span& s : view_.spans)
        if (s.brightness) all.merge(*s.brightness);
    return statistics_of(all, 1);
}

// The readings themselves where the view holds few enough to draw each; else its spans, each
// with its time, its readings and their extremes.
std::string session_chart_history::csv() const {
    // The header takes one of four forms: raw readings or spans, each with or without the
    // brightness columns.
    const bool lidar = brightness();
    std::string text =
        view_.raw ? (lidar ? "time,value,brightness\n" : "time,value\n")
                  : (lidar ? "from,to,readings,minimum,maximum,brightness_minimum,brightness_maximum\n"
                           : "from,to,readings,minimum,maximum\n");
    for (const history_span& s : view_.spans) {
        const std::string low = reading_text(from_millimetres(s.range.min, unit_));
        if (view_.raw) {
            text += local_clock_text(s.first_time) + "," + low;
            // A missing brightness leaves an empty field, so every raw row keeps the header's
            // three columns.
            if (lidar) text += "," + (s.brightness ? reading_text(s.brightness->min) : std::string());
        } else {
            text += local_clock_text(s.first_time) + "," + local_clock_text(s.last_time) + "," +
                    std::to_string(s.range.count) + "," + low + "," +
                    reading_text(from_millimetres(s.range.max, unit_));
            if (lidar)
                text += s.brightness
                            ? "," + reading_text(s.brightness->min) + "," + reading_text(s.brightness->max)
                            : std::string(",,");
        }
        text += '\n';
    }
    return text;
}

}  // namespace halvenmark
