/*
 * Parses one sensor reading text into the numeric fields of range_reading. read_fields picks the
 * line kind from the marker letters that appear anywhere in the text. It cuts only as many
 * blank-separated tokens as that kind needs and reads their numbered positions into native_fields.
 * The constructor then scales the ranges by the unit ratio, copies the fields over and picks the
 * best guess. An unreadable field throws inside and is caught in the constructor, which prints the
 * text and leaves every member at its failure value.
 */
#include "range_reading.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <stdexcept>
#include <string_view>
#include <variant>

#include "sensor.h"

namespace halvenmark {

namespace {

// A reading field that cannot be read; the whole reading then takes the failure values.
struct unreadable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// No line kind reads a token beyond position 10.
constexpr size_t max_tokens = 11;

// The text cut at every single blank; nothing trimmed, empty tokens kept. Only the first
// `wanted` tokens are cut: a line kind needs no more than its highest position.
struct token_list {
    // Fixed size, so nothing is allocated; wanted must not exceed max_tokens.
    std::array<std::string_view, max_tokens> at;
    size_t count = 0;

    token_list(std::string_view text, size_t wanted) {
        size_t start = 0;
        while (count < wanted) {
            const size_t blank = text.find(' ', start);
            // A missing blank yields the rest of the text: "R12  T3" with wanted 3 gives "R12", ""
            // and "T3".
            at[count++] = text.substr(start, blank == std::string_view::npos ? blank : blank - start);
            if (blank == std::string_view::npos) break;
            start = blank + 1;
        }
    }
    std::optional<std::string_view> get(size_t index) const {
        if (index >= count) return std::nullopt;
        return at[index];
    }
};

// Space, tab through carriage return, and the bytes 0x1c to 0x1f count as blank, so a line end
// left on the text is trimmed.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || (c >= '\x1c' && c <= '\x1f'); }

// A decimal integer with an optional sign and white space around it.
int64_t read_integer(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    const auto not_a_number = [text] {
        return unreadable("not a whole number: '" + std::string(text) + "'");
    };
    const bool negative = !text.empty() && text.front() == '-';
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    if (digits.empty()) throw not_a_number();
    // The magnitude may reach 2^63 - 1, or 2^63 for a negative number.
    constexpr uint64_t tenth_of_limit = 922337203685477580;
    // The check runs before each multiply: once magnitude equals tenth_of_limit, only a last digit
    // up to 7 fits (up to 8 when negative). So 9223372036854775807 and -9223372036854775808 are
    // read, while one more in either direction rejects the whole text.
    const int last_digit_of_limit = negative ? 8 : 7;
    uint64_t magnitude = 0;
    for (const char ch : digits) {
        const int digit = ch - '0';
        if (digit < 0 || digit > 9) throw not_a_number();
        if (magnitude >= tenth_of_limit && (magnitude > tenth_of_limit || digit > last_digit_of_limit))
            throw not_a_number();
        magnitude = magnitude * 10 + static_cast<uint64_t>(digit);
    }
    // Negation is done in unsigned arithmetic, so the most negative value needs no signed
    // overflow.
    return static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
}

// Drops the first character, the letter that a field's token starts with.
std::string_view without_prefix(std::string_view token) { return token.empty() ? token : token.substr(1); }

// The token's value: the token without its prefix letter, read as a whole number.
int64_t token_value(const token_list& tokens, size_t index) {
    const auto token = tokens.get(index);
    if (!token) throw unreadable("no token " + std::to_string(index));
    return read_integer(without_prefix(*token));
}

// Only a token beginning with "T" carries the teach confidence; anything else gives 0.
int64_t teach_value(const token_list& tokens, size_t index) {
    const auto token = tokens.get(index);
    if (!token || token->empty() || token->front() != 'T') return 0;
    try {
        return read_integer(without_prefix(*token));
    } catch (const unreadable&) {
        return 0;
    }
}

// A whole ratio keeps the result whole and throws on overflow, so 1500 with a ratio of 2 gives
// 3000. Otherwise the ratio is taken as a double, and so is the result.
number_value times_ratio(int64_t native, const number_value& unit_ratio) {
    if (const auto* whole_ratio = std::get_if<int64_t>(&unit_ratio)) {
        int64_t millimetres = 0;
        if (__builtin_mul_overflow(native, *whole_ratio, &millimetres))
            throw unreadable("range out of range: " + std::to_string(native));
        return millimetres;
    }
    return static_cast<double>(native) * std::get<double>(unit_ratio);
}

// The letters the line kinds are told apart by, found in one pass.
enum letter : unsigned { L = 1, o = 2, k = 4, R = 8, v = 16, r = 32, C = 64, c = 128 };

constexpr std::array<uint8_t, 256> letter_table = [] {
    std::array<uint8_t, 256> table{};
    table['L'] = L;
    table['o'] = o;
    table['k'] = k;
    table['R'] = R;
    table['v'] = v;
    table['r'] = r;
    table['C'] = C;
    table['c'] = c;
    return table;
}();

// Letters anywhere in the text count, those inside values included; the result is the OR of their
// bits.
unsigned letters_in(std::string_view text) {
    unsigned found = 0;
    for (const char ch : text) found |= letter_table[static_cast<unsigned char>(ch)];
    return found;
}

bool has_all(unsigned found, unsigned wanted) { return (found & wanted) == wanted; }

// What a line kind yields, before the unit ratio.
struct native_fields {
    int64_t first_range = 0;
    // The first confidence starts at 1 and the second at 0, so on kinds with one range the first
    // range always wins the best-guess comparison.
    int64_t first_confidence = 1;
    int64_t first_strength = 0;
    std::optional<int64_t> second_range;  // only the two-range line has one
    int64_t second_confidence = 0;
    int64_t teach_confidence = 0;
    int64_t debug_range = -1;
    number_value temperature = int64_t{-1};
};

constexpr double room_temperature_kelvin = 293.15;

native_fields read_lidar_text(std::string_view text) {
    // Token 0 always exists. The first four digits are the distance and the rest are the strength:
    // L01502000 gives 150 and 2000. Fewer than five digits leaves an empty strength, which throws.
    const std::string_view digits = without_prefix(*token_list(text, 1).get(0));
    const size_t split = std::min<size_t>(4, digits.size());
    native_fields f;
    f.first_range = read_integer(digits.substr(0, split));
    f.first_strength = read_integer(digits.substr(split));
    return f;
}

native_fields read_fields(std::string_view text) {
    const unsigned found = letters_in(text);
    native_fields f;
    // The order of the tests matters. A text containing L is the lidar's whatever else it holds.
    // The fuller letter sets are tried before the sets they contain: R and v before v alone, and
    // R, r, C and c before R alone.
    if (found & L) return read_lidar_text(text);
    if (has_all(found, o | k | R)) {
        const token_list tokens(text, 11);
        f.first_range = token_value(tokens, 7);
        f.debug_range = token_value(tokens, 9);
        // The token is read in hundredths of a kelvin, so 29315 gives 293.15.
        f.temperature = static_cast<double>(token_value(tokens, 10)) / 100;
        f.teach_confidence = teach_value(tokens, 6);
    } else if (has_all(found, R | v)) {
        const token_list tokens(text, 8);
        f.first_range = token_value(tokens, 7);
        f.debug_range = token_value(tokens, 1);
        // Kinds without a temperature field report room temperature, not -1.
        f.temperature = room_temperature_kelvin;
        f.teach_confidence = teach_value(tokens, 6);
    } else if (found & v) {
        const token_list tokens(text, 7);
        f.first_range = token_value(tokens, 1);
        f.debug_range = f.first_range;
        f.temperature = room_temperature_kelvin;
        f.teach_confidence = teach_value(tokens, 6);
    } else if (has_all(found, R | r | C | c)) {
        const token_list tokens(text, 4);
        f.first_range = token_value(tokens, 0);
        f.first_confidence = token_value(tokens, 1);
        f.second_range = token_value(tokens, 2);
        f.second_confidence = token_value(tokens, 3);
    } else if (found & R) {
        const token_list tokens(text, 2);
        f.first_range = token_value(tokens, 0);
        f.teach_confidence = teach_value(tokens, 1);
    } else {
        throw unreadable("Unknown part type");
    }
    return f;
}

}  // namespace

range_reading::range_reading(std::string raw, const std::string& phase, number_value unit_ratio,
                             const std::string& part)
    : raw_data(std::move(raw)), part_number(part), test_phase(phase) {
    native_fields f;
    number_value first_mm;
    std::optional<number_value> second_mm;
    try {
        // Only unreadable is caught. Members are assigned only after the whole parse succeeds, so
        // a failure leaves no partial values.
        f = read_fields(raw_data);
        first_mm = times_ratio(f.first_range, unit_ratio);
        if (f.second_range) second_mm = times_ratio(*f.second_range, unit_ratio);
    } catch (const unreadable& error) {
        std::cout << "Failed to parse range reading\n"
                  << raw_data << '\n'
                  << error.what() << "\n------------------\n";
        return;  // the members keep their failure values
    }
    raw_range = f.first_range;
    lr_range = first_mm;
    lr_confidence = f.first_confidence;
    lr_strength = f.first_strength;
    if (second_mm) sr_range = *second_mm;
    sr_confidence = f.second_confidence;
    teach_confidence = f.teach_confidence;
    debug_range = f.debug_range;
    temperature = f.temperature;
    const bool lidar = part_number == lidar_part_number;
    // Ties go to the first range. The strength is set only for the lidar part number; other parts
    // keep 0.
    if (lr_confidence >= sr_confidence) {
        best_guess_range = lr_range;
        if (lidar) best_guess_strength = lr_strength;
    } else {
        best_guess_range = sr_range;
        if (lidar) best_guess_strength = sr_strength;
    }
    parsing_succeeded = true;
}

}  // namespace halvenmark
