/*
 * Builds the published JSON texts with ordered_json, so keys appear in insertion order rather than
 * sorted. Missing optional values and empty identity texts become null. Both texts are dumped
 * compact, on one line.
 */
#include "payloads.h"

#include <nlohmann/json.hpp>

#include "topic_text.h"

namespace halvenmark {

namespace {

using ordered = nlohmann::ordered_json;

// Whole numbers stay whole (1234), fractional ones keep their point (123.0).
ordered number_json(const number_value& value) {
    // number_value holds either int64_t or double; visiting it picks the matching JSON number
    // kind, so 1234 stays an integer and 123.0 stays a float.
    return std::visit([](auto v) { return ordered(v); }, value);
}

// A text, or null when it is empty.
ordered text_or_null(std::string_view text) { return text.empty() ? ordered(nullptr) : ordered(text); }

}  // namespace

std::string reading_json(const reading_report& reading) {
    ordered json;
    json["sensor"] = serial_topic_level(reading.serial);
    json["seq"] = reading.seq;
    json["time"] = iso_utc_time(reading.time);
    json["range"] = number_json(reading.range);
    json["unit"] = unit_symbol(reading.unit);
    json["target"] = reading.target;
    if (reading.lidar) {
        json["brightness"] = reading.brightness ? ordered(*reading.brightness) : ordered(nullptr);
    } else {
        json["teach_confidence"] = reading.teach_confidence;
        json["temperature_k"] = reading.temperature ? number_json(*reading.temperature) : ordered(nullptr);
    }
    if (reading.tank_mode) {
        json["fill_percent"] = reading.fill_percent ? ordered(*reading.fill_percent) : ordered(nullptr);
        json["volume_l"] = reading.volume ? number_json(*reading.volume) : ordered(nullptr);
    }
    // Writes compact output with non-ASCII characters kept as they are; invalid UTF-8 in any text
    // becomes U+FFFD instead of throwing.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string info_json(const session_start& start) {
    ordered json;
    json["sensor"] = serial_topic_level(start.serial_number);
    json["model"] = text_or_null(start.description);
    json["part_number"] = text_or_null(start.part_number);
    json["nickname"] = text_or_null(start.nickname);
    json["program_version"] = start.program_version;
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace halvenmark
