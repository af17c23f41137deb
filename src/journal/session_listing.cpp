/*
 * Gives the column headings, and for one session the matching field texts, in the same six-column
 * order.
 */
#include "session_listing.h"

#include "device_text.h"
#include "local_time_text.h"

namespace halvenmark {

const std::vector<std::string>& session_headings() {
    static const std::vector<std::string> headings = {"Session", "Start",    "End",
                                                      "Sensor",  "Nickname", "Readings"};
    return headings;
}

std::vector<std::string> session_fields(const session_summary& s) {
    // A session without an end reads "unfinished". The sensor column joins description and serial
    // number as "description (serial)".
    return {std::to_string(s.id),
            local_time_text(s.started),
            s.ended ? local_time_text(*s.ended) : "unfinished",
            device_text(s.identity.description) + " (" + device_text(s.identity.serial_number) + ")",
            s.identity.nickname,
            std::to_string(s.reading_count)};
}

}  // namespace halvenmark
