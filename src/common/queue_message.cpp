/*
 * Reads a message field by name, as a number or as text, from whichever alternative the field
 * holds. A field of a kind the read does not accept makes `std::get` throw
 * `std::bad_variant_access`.
 */
#include "queue_message.h"

#include "number_text.h"

namespace halvenmark {

double queue_message::number(const std::string& name) const {
    const field_value& value = fields.at(name);
    if (const auto* whole = std::get_if<int64_t>(&value)) return static_cast<double>(*whole);
    // A flag reads as 1.0 when set and 0.0 when not.
    if (const auto* flag = std::get_if<bool>(&value)) return *flag ? 1.0 : 0.0;
    return std::get<double>(value);
}

std::string queue_message::text(const std::string& name) const {
    const field_value& value = fields.at(name);
    if (const auto* whole = std::get_if<int64_t>(&value)) return number_text(*whole);
    if (const auto* fraction = std::get_if<double>(&value)) return number_text(*fraction);
    // Whole and fractional fields are formatted by `number_text`, so 3 reads as "3" and 2.0 as
    // "2.0".
    return std::get<std::string>(value);
}

}  // namespace halvenmark
