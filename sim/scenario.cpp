/*
 * Reads a JSON scenario into closures that attach devices to a device_bus and schedule its events.
 * Each object goes through fields, which rejects unknown keys, wrong types and out-of-range
 * numbers with a message naming the place, such as "devices[1].target.tank". read_device and
 * read_event each return one attacher. load_scenario applies all of them only after every entry
 * has been read, with devices before events. Events may only name serials that the devices list
 * declares, and a serial may appear on only one device. The file and environment entry points wrap
 * this with file reading, path-prefixed errors and the demo fallback.
 */
#include "scenario.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <set>
#include <type_traits>

namespace halvenmark::sim {

using nlohmann::json;

namespace {

// A serial number: text, or a list of byte values for one that is not UTF-8 text, as a
// device may set it.
std::string serial_bytes(const json& value, const std::string& where) {
    // Text is taken as is; otherwise each array element becomes one byte, so [65, 0, 200] gives
    // three bytes, one of them zero.
    if (value.is_string()) return value.get<std::string>();
    if (!value.is_array() || value.empty())
        throw scenario_error(where + " has a serial that is neither text nor bytes");
    std::string bytes;
    for (const json& b : value) {
        // Only JSON unsigned integers pass, so -1 and 7.0 are both rejected.
        if (!b.is_number_unsigned() || b.get<uint64_t>() > 255)
            throw scenario_error(where + " has a serial byte that is not a whole number from 0 to 255");
        bytes += static_cast<char>(b.get<uint64_t>());
    }
    return bytes;
}

// Reads the fields of one object of the scenario, naming where it is when something is wrong.
class fields {
public:
    // Keys are checked up front, so a misspelled field fails instead of being ignored; object_ is
    // a reference, so the json must outlive this reader.
    fields(const json& object, std::string where, std::set<std::string> allowed)
        : object_(object), where_(std::move(where)) {
        if (!object.is_object()) fail("is not an object");
        for (const auto& [key, value] : object.items())
            if (!allowed.contains(key)) fail("has an unknown field \"" + key + "\"");
    }

    [[noreturn]] void fail(const std::string& why) const { throw scenario_error(where_ + " " + why); }
    bool has(const std::string& key) const { return object_.contains(key); }
    const std::string& where() const { return where_; }
    const json& at(const std::string& key) const { return object_.at(key); }

    template <class T>
    T get(const std::string& key, T fallback) const {
        if (!has(key)) return fallback;
        // Integral types other than bool go through whole, so a value out of the type's range
        // fails with a message instead of reaching the library conversion.
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) return whole<T>(key);
        try {
            return object_.at(key).get<T>();
        } catch (const json::exception&) {
            // fail never returns, so no value is needed after it.
            fail("has a field \"" + key + "\" of the wrong type");
        }
    }

    // A whole number within the range of T (a number out of it cannot even be converted).
    template <class T>
    T whole(const std::string& key, T least = std::numeric_limits<T>::min(),
            T most = std::numeric_limits<T>::max()) const {
        const json& value = object_.at(key);
        if (!value.is_number()) fail("has a field \"" + key + "\" of the wrong type");
        // Read as a double and then checked: for uint16_t, 12.0 passes, while 12.5 and 70000 fail.
        const double number = value.get<double>();
        if (number != std::floor(number) || number < static_cast<double>(least) ||
            number > static_cast<double>(most))
            fail("has a field \"" + key + "\" that is not a whole number from " + std::to_string(least) +
                 " to " + std::to_string(most));
        return static_cast<T>(number);
    }

    std::string serial(const std::string& key) const {
        if (!has(key)) fail("lacks the field \"" + key + "\"");
        return serial_bytes(object_.at(key), where_);
    }

    std::string text(const std::string& key) const {
        if (!has(key)) fail("lacks the field \"" + key + "\"");
        // The field's presence is checked first, so the empty fallback is never returned.
        return get<std::string>(key, "");
    }

    double positive(const std::string& key, double fallback) const {
        const double value = get<double>(key, fallback);
        // Written negated so that zero and negative values both fail.
        if (!(value > 0)) fail("has a field \"" + key + "\" that is not above 0");
        return value;
    }

    uint32_t baud(const std::string& key, uint32_t fallback) const {
        // A present baud must be at least 1; a missing one takes the fallback.
        return has(key) ? whole<uint32_t>(key, 1) : fallback;
    }

private:
    const json& object_;
    std::string where_;
};

target_path read_target(const json& object, const std::string& where) {
    fields target(object, where, {"fixed_mm", "tank", "script"});
    // With several of these keys present, the first one in the order fixed_mm, tank, script is
    // used and the rest are ignored.
    if (target.has("fixed_mm")) return target_path::fixed(target.get<double>("fixed_mm", 0));
    if (target.has("tank")) {
        fields tank(target.at("tank"), where + ".tank",
                    {"empty_mm", "full_mm", "period_s", "noise_mm", "seed"});
        // Defaults are 3000 mm empty, 600 mm full, a 240 s period, 2 mm noise and seed 1; only the
        // period is required to be above zero.
        return target_path::tank(tank.get<double>("empty_mm", 3000), tank.get<double>("full_mm", 600),
                                 tank.positive("period_s", 240), tank.get<double>("noise_mm", 2),
                                 tank.get<uint32_t>("seed", 1));
    }
    if (target.has("script")) {
        const json& steps = target.at("script");
        if (!steps.is_array() || steps.empty()) target.fail("has a \"script\" that is not a list of steps");
        std::vector<std::pair<double, double>> path;
        for (size_t i = 0; i < steps.size(); ++i) {
            fields step(steps[i], where + ".script[" + std::to_string(i) + "]", {"at_s", "mm"});
            // Each step's at_s and mm default to 0; the steps are passed on in file order,
            // unsorted.
            path.emplace_back(step.get<double>("at_s", 0), step.get<double>("mm", 0));
        }
        return target_path::script(std::move(path));
    }
    target.fail("names none of \"fixed_mm\", \"tank\", \"script\"");
}

// An envelope line ("A", two digits per sample, carriage return, line feed) no longer than the
// longest line a sensor sends, 4096 bytes.
constexpr int longest_envelope_samples = 2046;

using attacher = std::function<void(device_bus&)>;

// Absent optional keys keep the config's own defaults, which are passed as fallbacks; part_number
// and serial are required. The config is captured by value in the returned closure.
attacher read_ultrasonic(const fields& device) {
    ultrasonic_config config;
    config.part_number = device.text("part_number");
    config.serial = device.serial("serial");
    config.description = device.get<std::string>("description", "");
    // The baud is replaced only when present, so the 9600 fallback never applies.
    if (device.has("baud")) config.baud = device.baud("baud", 9600);
    config.lines_per_second = device.get<double>("lines_per_second", config.lines_per_second);
    if (device.has("target")) config.target = read_target(device.at("target"), device.where() + ".target");
    config.teach_confidence = device.get<int>("teach_confidence", config.teach_confidence);
    config.command_delay = device.get<double>("command_delay_s", config.command_delay);
    config.teach_delay = device.get<double>("teach_delay_s", config.teach_delay);
    config.never_answer = device.get<bool>("never_answer", false);
    config.silent = device.get<bool>("silent", false);
    if (device.has("envelope_samples"))
        config.envelope_samples = device.whole<int>("envelope_samples", 0, longest_envelope_samples);
    config.temperature_k = device.get<double>("temperature_k", config.temperature_k);
    return [config](device_bus& bus) { bus.attach_ultrasonic(config); };
}

attacher read_lidar(const fields& device) {
    lidar_config config;
    config.serial = device.serial("serial");
    config.description = device.get<std::string>("description", "");
    config.baud = device.baud("baud", config.baud);
    config.frame_rate = device.get<uint32_t>("frame_rate", config.frame_rate);
    config.trigger_only = device.get<bool>("trigger_only", false);
    config.distance_cm = device.get<uint16_t>("distance_cm", config.distance_cm);
    if (device.has("target")) config.target = read_target(device.at("target"), device.where() + ".target");
    config.strength = device.get<uint16_t>("strength", config.strength);
    config.temperature_c = device.get<int>("temperature_c", config.temperature_c);
    config.never_answer = device.get<bool>("never_answer", false);
    config.silent = device.get<bool>("silent", false);
    return [config](device_bus& bus) { bus.attach_lidar(config); };
}

// The type is checked before anything else because it chooses the allowed keys; each sensor type
// accepts its own keys plus the common ones, and "plain" accepts only type, serial and
// description.
attacher read_device(const json& object, const std::string& where, std::set<std::string>& serials) {
    static const std::set<std::string> common{"type",         "serial", "description", "baud",
                                              "never_answer", "silent", "target"};
    auto with = [](std::set<std::string> more) {
        more.insert(common.begin(), common.end());
        return more;
    };
    if (!object.is_object() || !object.contains("type") || !object.at("type").is_string())
        throw scenario_error(where + " lacks a \"type\" text");
    const std::string type = object.at("type").get<std::string>();
    attacher attach;
    if (type == "ultrasonic") {
        attach = read_ultrasonic(
            fields(object, where,
                   with({"part_number", "lines_per_second", "teach_confidence", "command_delay_s",
                         "teach_delay_s", "envelope_samples", "temperature_k"})));
    } else if (type == "lidar") {
        attach = read_lidar(fields(
            object, where, with({"frame_rate", "trigger_only", "distance_cm", "strength", "temperature_c"})));
    } else if (type == "plain") {
        fields device(object, where, {"type", "serial", "description"});
        const std::string description = device.get<std::string>("description", "FT232R USB UART");
        const std::string serial = device.serial("serial");
        attach = [description, serial](device_bus& bus) { bus.attach_plain(description, serial); };
    } else {
        throw scenario_error(where + " has the unknown type \"" + type + "\"");
    }
    // By now the type's reader has required "serial", so at() finds it; a second device with the
    // same bytes fails here.
    const std::string serial = serial_bytes(object.at("serial"), where);
    if (!serials.insert(serial).second)
        throw scenario_error(where + " repeats the serial \"" + serial + "\"");
    return attach;
}

// serials must already hold every device's serial, which is why load_scenario reads all devices
// before any event.
attacher read_event(const json& object, const std::string& where, const std::set<std::string>& serials) {
    fields event(object, where, {"at_s", "plug", "unplug", "set_baud", "baud"});
    const double at = event.get<double>("at_s", 0);
    // The booleans add up to the number of actions given, so {"plug": "L1", "unplug": "L1"} counts
    // 2 and fails.
    const int actions = event.has("plug") + event.has("unplug") + event.has("set_baud");
    if (actions != 1) event.fail("needs exactly one of \"plug\", \"unplug\" and \"set_baud\"");
    const std::string action = event.has("plug") ? "plug" : event.has("unplug") ? "unplug" : "set_baud";
    // The action's key also holds the serial, as in {"at_s": 5, "unplug": "L1"}.
    const std::string serial = event.serial(action);
    if (!serials.contains(serial)) event.fail("names the serial \"" + serial + "\" of no device");
    if (action == "set_baud") {
        if (!event.has("baud")) event.fail("lacks the field \"baud\"");
        const uint32_t baud = event.baud("baud", 9600);
        // at_s counts from the bus's time when the closure runs, not from when the file was read.
        return [at, serial, baud](device_bus& bus) { bus.schedule_own_baud(serial, bus.now() + at, baud); };
    }
    // "baud" is allowed only with "set_baud".
    if (event.has("baud")) event.fail("has a \"baud\" without \"set_baud\"");
    return [at, plug = action == "plug", serial](device_bus& bus) {
        const double when = bus.now() + at;
        if (plug)
            bus.schedule_plug(serial, when);
        else
            bus.schedule_unplug(serial, when);
    };
}

}  // namespace

void load_scenario(device_bus& bus, const json& scenario) {
    fields top(scenario, "the scenario", {"devices", "events"});
    if (!top.has("devices") || !top.at("devices").is_array()) top.fail("lacks a \"devices\" list");
    std::set<std::string> serials;
    // Devices first, then events, all checked before any is applied.
    std::vector<attacher> steps;
    const json& listed = top.at("devices");
    // An empty list is accepted, but then every event fails, since it names no known serial.
    for (size_t i = 0; i < listed.size(); ++i)
        steps.push_back(read_device(listed[i], "devices[" + std::to_string(i) + "]", serials));
    if (top.has("events")) {
        const json& timed = top.at("events");
        if (!timed.is_array()) top.fail("has \"events\" that are not a list");
        for (size_t i = 0; i < timed.size(); ++i)
            steps.push_back(read_event(timed[i], "events[" + std::to_string(i) + "]", serials));
    }
    // Applied in order: every device is attached before any event is scheduled.
    for (const attacher& apply : steps) apply(bus);
}

}  // namespace halvenmark::sim

namespace halvenmark::sim {

void load_scenario_file(device_bus& bus, const std::string& path) {
    std::ifstream file(path);
    if (!file) throw scenario_error("cannot open " + path);
    json scenario;
    try {
        scenario = json::parse(file);
    } catch (const json::exception& error) {
        // Parse errors are rethrown as scenario_error, so callers catch only that type.
        throw scenario_error(path + " is not JSON: " + error.what());
    }
    try {
        load_scenario(bus, scenario);
    } catch (const scenario_error& error) {
        // The path is prefixed, giving messages such as "s.json: devices[0] has an unknown field
        // \"x\"".
        throw scenario_error(path + ": " + error.what());
    }
}

void attach_demo(device_bus& bus) {
    ultrasonic_config tank;
    tank.part_number = "KD0161";
    tank.serial = "KD161D01";
    // By read_target's order: 3000 mm empty, 600 mm full, a 240 s period and 3 mm noise; the lidar
    // below also passes seed 7.
    tank.target = target_path::tank(3000, 600, 240, 3);
    bus.attach_ultrasonic(tank);
    lidar_config lidar;
    lidar.serial = "KD214D01";
    lidar.target = target_path::tank(2500, 400, 90, 10, 7);
    bus.attach_lidar(lidar);
    bus.attach_plain("FT232R USB UART", "A10K7QZE");
}

void attach_scenario_from_environment(device_bus& bus, const std::string& reporter) {
    const char* path = std::getenv("HALVENMARK_SIM_SCENARIO");
    // An empty variable counts as unset and selects the demo.
    if (path == nullptr || *path == '\0') {
        attach_demo(bus);
        return;
    }
    try {
        load_scenario_file(bus, path);
    } catch (const std::exception& error) {
        // Errors are reported and not rethrown, so the caller goes on.
        std::cerr << reporter << ": scenario not used, no device attached: " << error.what() << std::endl;
    }
}

}  // namespace halvenmark::sim
