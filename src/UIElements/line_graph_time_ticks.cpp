/*
 * Chooses and labels the ticks of an axis of seconds since the epoch, in the local time zone.
 * time_ticks_for picks the label form by whether the two ends fall on different local dates. It
 * takes the step from the clock's round intervals, or else from whole days, and places the origin
 * at local midnight. time_tick_label formats a tick through localtime_r and strftime and appends
 * the fraction itself, since strftime has no field for parts of a second.
 */
#include "line_graph_time_ticks.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace halvenmark::UIElements {

namespace {

constexpr double minute = 60, hour = 3600, day = 86400;

// The round intervals of a clock, in seconds; beyond them whole days of 1, 2 or 5 times a
// power of ten.
constexpr std::array<double, 23> clock_steps = {
    0.01, 0.02, 0.05, 0.1,         0.2,         0.5,         1,    2,        5,        10,       15,       30,
    60,   120,  300,  10 * minute, 15 * minute, 30 * minute, hour, 2 * hour, 3 * hour, 6 * hour, 12 * hour};

// Outside what a time_t and the calendar hold, there is no date to show.
bool calendar_time(double seconds) { return std::isfinite(seconds) && std::fabs(seconds) < 1e15; }

// This fails for values that calendar_time rejects or that localtime_r cannot convert. floor,
// rather than truncation, keeps a time before the epoch in its own second: -0.5 becomes -1.
bool local_time(double seconds, std::tm& local) {
    if (!calendar_time(seconds)) return false;
    const auto whole = static_cast<std::time_t>(std::floor(seconds));
    return localtime_r(&whole, &local) != nullptr;
}

// Seconds the local clock is ahead of UTC at that time.
double utc_offset(double seconds) {
    std::tm local{};
    // Where there is no local time the offset is zero, so the ticks then fall on UTC multiples.
    return local_time(seconds, local) ? static_cast<double>(local.tm_gmtoff) : 0;
}

// Tries 1, 2, 5, 10, 20, 50 days and so on until one reaches least. For example, a least of 3 days
// gives 5 days.
double days_step(double least) {
    for (double power = 1;; power *= 10)
        for (double multiple : {1, 2, 5})
            if (multiple * power * day >= least) return multiple * power * day;
}

double interval_for(double least) {
    for (double step : clock_steps)
        if (step >= least * (1 - 1e-9)) return step;
    return days_step(least);
}

int decimals_for(double interval) { return interval >= 1 ? 0 : interval >= 0.1 ? 1 : 2; }

}  // namespace

axis_ticks time_ticks_for(const axis_range& seconds, int max_intervals) {
    axis_ticks ticks;
    ticks.form =
        on_different_dates(seconds.lower, seconds.upper) ? tick_form::date_and_time : tick_form::time_of_day;
    const double span = seconds.upper - seconds.lower;
    if (!std::isfinite(span) || span <= 0 || max_intervals < 1) {
        ticks.interval = clock_steps.front();
        ticks.decimals = decimals_for(ticks.interval);
        return ticks;
    }
    const int intervals =
        ticks.form == tick_form::date_and_time ? std::max(1, max_intervals / 2) : max_intervals;
    ticks.interval = interval_for(span / intervals);
    ticks.decimals = decimals_for(ticks.interval);
    // Ticks where the local clock is round: a whole multiple of the interval after local
    // midnight of the epoch's day.
    ticks.origin = -utc_offset(seconds.lower);
    return ticks;
}

std::string time_tick_label(double seconds, const axis_ticks& ticks) {
    const double scale = std::pow(10.0, ticks.decimals);
    const double rounded = std::round(seconds * scale) / scale;
    std::tm local{};
    if (!local_time(rounded, local)) return "?";
    const bool whole_minutes = std::fmod(ticks.interval, minute) == 0;
    const char* form = ticks.form == tick_form::date_and_time
                           ? (whole_minutes ? "%Y-%m-%d %H:%M" : "%Y-%m-%d %H:%M:%S")
                           : (whole_minutes ? "%H:%M" : "%H:%M:%S");
    char text[64];
    std::size_t length = std::strftime(text, sizeof text, form, &local);
    if (ticks.decimals > 0) {
        // This is the part after the whole second that strftime printed. For 30.25 with two
        // decimals it is 25, printed as ".25".
        const auto fraction = std::llround((rounded - std::floor(rounded)) * scale);
        std::snprintf(text + length, sizeof text - length, ".%0*lld", ticks.decimals, fraction);
    }
    return text;
}

std::string local_date_text(double seconds) {
    std::tm local{};
    if (!local_time(seconds, local)) return "?";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

bool on_different_dates(double a, double b) {
    std::tm first{}, second{};
    if (!local_time(a, first) || !local_time(b, second)) return false;
    return first.tm_year != second.tm_year || first.tm_yday != second.tm_yday;
}

}  // namespace halvenmark::UIElements
