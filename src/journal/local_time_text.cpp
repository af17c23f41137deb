/*
 * Formats a time in seconds as local date-and-time text, either with its UTC offset or to the
 * millisecond. Both paths share one helper that turns a whole second into local fields and text,
 * and both give "invalid" when that conversion fails.
 */
#include "local_time_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "reading_report.h"

namespace halvenmark {

namespace {

// "2024-01-31 13:00:00" of a whole second, with its fields; none where the calendar has no date.
std::optional<std::string> local_date_and_time(std::time_t whole, std::tm& local) {
    if (!localtime_r(&whole, &local)) return std::nullopt;
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, length);
}

}  // namespace

std::string local_time_text(double seconds) {
    if (!plausible_time(seconds)) return "invalid";
    std::tm local{};
    const std::optional<std::string> text = local_date_and_time(static_cast<std::time_t>(seconds), local);
    if (!text) return "invalid";
    // tm_gmtoff is in seconds. Its size in minutes is split into hours and minutes, and the sign
    // is printed apart: -19800 s is 330 min, printed as -05:30.
    const long offset = std::labs(local.tm_gmtoff) / 60;
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", local.tm_gmtoff < 0 ? '-' : '+', offset / 60,
                  offset % 60);
    return *text + zone;
}

std::string local_clock_text(double seconds) {
    if (!std::isfinite(seconds)) return "invalid";
    // Rounding to milliseconds before taking the floor keeps the second and its fraction
    // consistent. 1.9996 s becomes 2000 ms, printed as second 2 with .000. -0.25 s gives whole -1
    // and fraction -250 + 1000, printed as .750.
    const double milliseconds = std::round(seconds * 1000);
    const auto whole = static_cast<std::time_t>(std::floor(milliseconds / 1000));
    std::tm local{};
    const std::optional<std::string> text = local_date_and_time(whole, local);
    if (!text) return "invalid";
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d",
                  static_cast<int>(milliseconds - static_cast<double>(whole) * 1000));
    return *text + fraction;
}

}  // namespace halvenmark
