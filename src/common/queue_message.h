#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace halvenmark {

// One attached sensor as the director lists it for the search screen.
struct device_record {
    int64_t ID = 0;
    std::string desc;
    std::string sn;
    std::string nickname = " ";

    bool operator==(const device_record&) const = default;
};

// The window's tank entries, as typed, sent with a history save.
struct tank_data {
    std::string height;
    std::string width;
    std::string length;
    std::string max_fill;
    double start_time = 0;
    double end_time = 0;

    bool operator==(const tank_data&) const = default;
};

// Whole numbers (int64_t) and fractional numbers (double) are distinct kinds all the way
// to the screen and the files: 1234 and 1234.0 print differently.
using field_value = std::variant<bool, int64_t, double, std::string, std::vector<int64_t>,
                                 std::vector<device_record>, tank_data>;

// A message between the UI thread and the director thread: a kind and named fields.
// Handed over by value; the receiver owns what it took.
struct queue_message {
    std::string cmd;
    std::map<std::string, field_value> fields;

    queue_message() = default;
    explicit queue_message(std::string kind) : cmd(std::move(kind)) {}

    queue_message& with(const std::string& name, field_value value) {
        fields[name] = std::move(value);
        return *this;
    }

    bool has(const std::string& name) const { return fields.count(name) != 0; }

    // The field as the given kind; throws std::out_of_range when the field is missing and
    // std::bad_variant_access when it holds another kind.
    template <class T>
    const T& get(const std::string& name) const {
        return std::get<T>(fields.at(name));
    }

    // A whole or fractional field read as a double.
    double number(const std::string& name) const;
    // A text field, or a whole/fractional field in its number text.
    std::string text(const std::string& name) const;
};

}  // namespace halvenmark
