/*
 * Turns epoch seconds into spreadsheet serial dates. The time is split into local calendar fields,
 * so the zone offset and daylight saving come from the C library. The days between that civil date
 * and 30 December 1899 are then counted.
 */
#include "excel_date.h"

#include <cmath>
#include <cstdint>
#include <ctime>

#include "number_text.h"

namespace halvenmark {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February fall in the year before and the leap
    // day ends the year. Eras are 400-year cycles of 146097 days, and `y - 399` floors the
    // division for negative years.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

double excel_date(double seconds_since_epoch) {
    const std::time_t whole = static_cast<std::time_t>(std::floor(seconds_since_epoch));
    std::tm local{};
    localtime_r(&whole, &local);
    // Subtracting the day number of 1899-12-30 makes that date 0, so 1 January 1970 local gives
    // 25569.
    const int64_t days = days_from_civil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                         static_cast<unsigned>(local.tm_mday)) -
                         days_from_civil(1899, 12, 30);
    const int seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    // 12:00:00 adds 43200 / 86400 = 0.5.
    return static_cast<double>(days) + seconds / 86400.0;
}

std::string excel_date_text(double seconds_since_epoch) {
    return number_text(round_decimals(excel_date(seconds_since_epoch), 5));
}

}  // namespace halvenmark
