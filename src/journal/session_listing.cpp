#include "session_listing.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "device_text.h"
#include "reading_report.h"

namespace halvenmark {

const std::vector<std::string>& session_headings() {
    static const std::vector<std::string> headings = {"Session", "Start",    "End",
                                                      "Sensor",  "Nickname", "Readings"};
    return headings;
}

std::vector<std::string> session_fields(const session_summary& s) {
    return {std::to_string(s.id),
            local_time_text(s.started),
            s.ended ? local_time_text(*s.ended) : "unfinished",
            device_text(s.identity.description) + " (" + device_text(s.identity.serial_number) + ")",
            s.identity.nickname,
            std::to_string(s.reading_count)};
}

std::string local_time_text(double seconds) {
    if (!plausible_time(seconds)) return "invalid";
    const auto whole = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&whole, &local)) return "invalid";
    char text[48];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    const long offset = std::labs(local.tm_gmtoff) / 60;
    std::snprintf(text + length, sizeof text - length, "%c%02ld:%02ld", local.tm_gmtoff < 0 ? '-' : '+',
                  offset / 60, offset % 60);
    return text;
}

}  // namespace halvenmark
