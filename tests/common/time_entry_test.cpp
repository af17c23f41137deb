/*
 * Checks read_time, which turns a time typed on the command line into Unix seconds, or nullopt
 * when the text is not accepted. The ISO form with "T" takes "Z" or a numeric offset. Without an
 * offset the time is read in the local zone, and a bare date means local midnight. Impossible
 * dates, an hour of 24, minute 60, an offset of +15:00, an offset on the space form, other date
 * layouts and trailing space are all refused.
 */
#include "time_entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace halvenmark {
namespace {

// 18 December 2026, 14:05:00 UTC.
constexpr double at_five_past_two = 1797602700;

TEST(time_entry, the_forms_of_a_time_on_the_command_line) {
    // Berlin is UTC+1 in December, so local 15:05 is 14:05Z. The date alone is local midnight,
    // which is 23:00 UTC the day before: 14:05 minus 15:05.
    setenv("TZ", "Europe/Berlin", 1);  // an hour east of UTC in December
    tzset();
    const struct {
        const char* text;
        std::optional<double> seconds;
    } cases[] = {
        {"2026-12-18T14:05:00Z", at_five_past_two},
        {"2026-12-18T14:05Z", at_five_past_two},
        {"2026-12-18T14:05:00.25Z", at_five_past_two + 0.25},
        {"2026-12-18T15:05:00+01:00", at_five_past_two},
        {"2026-12-18T09:05:00-0500", at_five_past_two},
        {"2026-12-18T19:35+05:30", at_five_past_two},
        {"2026-12-18T15:05:00", at_five_past_two},  // local
        {"2026-12-18 15:05", at_five_past_two},
        {"2026-12-18 15:05:30", at_five_past_two + 30},
        {"2026-12-18", at_five_past_two - 15 * 3600 - 5 * 60},  // local midnight
        {"2024-02-29 00:00", 1709161200},
        {"2026-02-29 00:00", std::nullopt},
        {"2026-04-31", std::nullopt},
        {"2026-13-01", std::nullopt},
        {"2026-12-18 24:00", std::nullopt},
        {"2026-12-18 14:60", std::nullopt},
        {"2026-12-18 14:05Z", std::nullopt},  // an offset is ISO's
        {"2026-12-18T14:05:00+15:00", std::nullopt},
        {"2026-12-18T14:05:00.Z", std::nullopt},
        {"2026-12-18T14:5", std::nullopt},
        {"18.12.2026 14:05", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
        {"2026-12-18 14:05 ", std::nullopt},
    };
    // Worked case: "2024-02-29 00:00" in Berlin is 23:00 UTC on 28 February. That is 1709164800
    // minus 3600, giving 1709161200.
    for (const auto& c : cases) {
        const std::optional<double> read = read_time(c.text);
        EXPECT_EQ(read, c.seconds) << c.text;
    }
    // Sets the zone to UTC afterwards so later tests in the same process see a fixed zone, not
    // Berlin.
    setenv("TZ", "UTC", 1);
    tzset();
}

}  // namespace
}  // namespace halvenmark
