/*
 * Decodes an envelope line into samples, two hexadecimal characters per sample, starting after the
 * line's first character. Decoding stops at the first pair that is not a hexadecimal number, and
 * the samples before it are kept.
 */
#include "envelope_line.h"

namespace halvenmark {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two characters as one sample. No value when no hexadecimal number is left.
std::optional<int64_t> envelope_sample(char first, char second) {
    const char pair[2] = {first, second};
    // Blanks are trimmed from both ends of the pair. "7\r" becomes "7", giving 7, while " \n"
    // becomes empty and gives no value. "1F" gives 1*16+15 = 31.
    size_t begin = 0, end = 2;
    while (begin < end && is_blank(pair[begin])) ++begin;
    while (end > begin && is_blank(pair[end - 1])) --end;
    if (begin == end) return std::nullopt;
    int64_t value = 0;
    for (size_t i = begin; i < end; ++i) {
        const int digit = hex_digit(pair[i]);
        if (digit < 0) return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

envelope_read read_envelope_line(std::string_view raw_line) {
    envelope_read read;
    // For "A1F\r\n" (size 5), the pair at 1 gives 31 and the pair at 3 ("\r\n") gives no value, so
    // stopped_at is 3. A lone last character is never read.
    for (size_t i = 1; i + 1 < raw_line.size(); i += 2) {
        const auto sample = envelope_sample(raw_line[i], raw_line[i + 1]);
        if (!sample) {
            read.stopped_at = i;
            break;
        }
        read.samples.push_back(*sample);
    }
    return read;
}

}  // namespace halvenmark
