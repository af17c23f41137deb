/*
 * Builds the Home Assistant MQTT discovery configs for one sensor. The entities table lists each
 * possible entity with its reading field, unit and device class. discovery_messages walks that
 * table in order, and applies decides for this sensor whether config_of writes a JSON config or
 * the message gets an empty payload. config_of nests device_of and origin_of, which leave out
 * empty text through put_text. discovery_id turns the serial into the node id, and that one node
 * names the topics, the unique ids and the device identifier.
 */
#include "discovery.h"

#include <nlohmann/json.hpp>

#include "model_catalogue.h"
#include "sensor.h"
#include "topic_text.h"

namespace halvenmark {

namespace {

using ordered = nlohmann::ordered_json;

// Which sensors an entity is shown for; applies turns each value into a test on the part number,
// tank mode or the model catalogue.
enum class kind { any, ultrasonic, commandable, lidar, tank };

struct entity {
    const char* key;
    const char* name;
    const char* field;  // of the reading's JSON object
    const char* unit;   // nullptr: none, "": the reading's own
    const char* device_class;
    bool diagnostic;
    kind shown_for;
};

// The table's order is the order of the messages. Each key is part of a config topic and a
// unique_id, and empty payloads go only to keys listed here, so a renamed key leaves the old
// config retained on the broker.
constexpr entity entities[] = {
    {"range", "Range", "range", "", "distance", false, kind::any},
    {"fill", "Fill", "fill_percent", "%", nullptr, false, kind::tank},
    {"volume", "Volume", "volume_l", "L", "volume_storage", false, kind::tank},
    {"temperature", "Temperature", "temperature_k", "K", "temperature", false, kind::ultrasonic},
    {"teach_confidence", "Teach confidence", "teach_confidence", nullptr, nullptr, true, kind::commandable},
    {"brightness", "Brightness", "brightness", nullptr, nullptr, true, kind::lidar},
};

bool applies(const entity& e, const discovery_sensor& sensor) {
    // Only the one lidar part number counts as lidar; every other part number, unknown ones
    // included, counts as ultrasonic.
    const bool lidar = sensor.part_number == lidar_part_number;
    switch (e.shown_for) {
        case kind::any:
            return true;
        case kind::tank:
            return sensor.tank_mode;
        case kind::lidar:
            return lidar;
        case kind::ultrasonic:
            return !lidar;
        // An unknown part number has no catalogue row, so teach confidence is not shown for it.
        case kind::commandable: {
            const model_row* model = find_model(sensor.part_number);
            return !lidar && model != nullptr && model->commandable;
        }
    }
    // Reached only for a value outside the enumeration, since every case above returns.
    return false;
}

// Home Assistant's schema wants text where a key is given: a key without a value is left out.
void put_text(ordered& object, const char* key, const std::string& text) {
    if (!text.empty()) object[key] = text;
}

std::string device_name(const discovery_sensor& sensor, const std::string& level) {
    if (!sensor.nickname.empty()) return sensor.nickname;
    // When either part is empty the two are joined with no space, so the name has no stray space:
    // model "X" with an empty level gives "X". A nickname always wins.
    if (sensor.model.empty() || level.empty()) return sensor.model + level;
    return sensor.model + " " + level;
}

ordered device_of(const discovery_sensor& sensor, const std::string& node) {
    ordered device;
    // Every entity of a sensor carries the same identifier, so Home Assistant groups them under
    // one device.
    device["identifiers"] = ordered::array({node});
    const std::string level = serial_topic_level(sensor.serial);
    put_text(device, "name", device_name(sensor, level));
    device["manufacturer"] = "Velmoran";
    put_text(device, "model", sensor.model);
    // The serial as it appears in the topic level, not the raw serial.
    put_text(device, "serial_number", level);
    put_text(device, "sw_version", sensor.program_version);
    return device;
}

ordered origin_of(const discovery_sensor& sensor) {
    ordered origin;
    origin["name"] = "halvenmark";
    put_text(origin, "sw_version", sensor.program_version);
    return origin;
}

std::string config_of(const entity& e, const discovery_sensor& sensor, const std::string& sensor_topics,
                      const std::string& node) {
    ordered config;
    config["name"] = e.name;
    config["unique_id"] = node + "_" + e.key;
    config["state_topic"] = sensor_topics + "/reading";
    // For the fill entity this gives "{{ value_json.fill_percent }}".
    config["value_template"] = std::string("{{ value_json.") + e.field + " }}";
    if (e.unit != nullptr)
        config["unit_of_measurement"] = *e.unit == '\0' ? unit_symbol(sensor.unit) : e.unit;
    if (e.device_class != nullptr) config["device_class"] = e.device_class;
    config["state_class"] = "measurement";
    if (e.diagnostic) config["entity_category"] = "diagnostic";
    config["availability_topic"] = sensor_topics + "/status";
    config["payload_available"] = "online";
    config["payload_not_available"] = "offline";
    config["qos"] = 1;
    config["device"] = device_of(sensor, node);
    config["origin"] = origin_of(sensor);
    // Compact output with non-ASCII left as is; bytes that are not valid UTF-8 (from a nickname,
    // say) are replaced instead of making dump throw.
    return config.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

discovery_sensor discovery_sensor::from(const session_start& start) {
    return {std::string(start.serial_number),
            std::string(start.description),
            std::string(start.part_number),
            std::string(start.nickname),
            std::string(start.program_version),
            start.unit.unit,
            start.tank.tank_mode};
}

std::vector<discovery_message> discovery_messages(const discovery_sensor& sensor,
                                                  const std::string& topic_prefix,
                                                  const std::string& discovery_prefix) {
    // Serial "AB 1" gives node "halvenmark_AB_201", since a space is byte 0x20.
    const std::string node = "halvenmark_" + discovery_id(sensor.serial);
    const std::string sensor_topics = topic_prefix + "/" + serial_topic_level(sensor.serial);
    std::vector<discovery_message> out;
    for (const entity& e : entities) {
        // Every entity gets a message, so one that no longer applies is cleared by the empty
        // payload.
        out.push_back({discovery_prefix + "/sensor/" + node + "/" + e.key + "/config",
                       applies(e, sensor) ? config_of(e, sensor, sensor_topics, node) : std::string()});
    }
    return out;
}

std::string discovery_id(std::string_view serial) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : serial) {
        const auto b = static_cast<unsigned char>(c);
        // '_' is not kept, so it is only ever an escape and no two serials collide: "_" becomes
        // "_5F".
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '-') {
            out += c;
        } else {
            out += '_';
            // High nibble first, then low: byte 0xE9 becomes "_E9". The unsigned cast keeps bytes
            // above 0x7F from indexing with a negative value.
            out += digits[b >> 4];
            out += digits[b & 0x0F];
        }
    }
    return out;
}

}  // namespace halvenmark
