/*
 * Parses an operator's date and time text into epoch seconds. A cursor walks the text once and
 * each reader advances it: first the date, then optionally a 'T' or a space and a time of day,
 * then, for the 'T' form alone, an offset from UTC. Each field's range is checked as it is read,
 * so an impossible date is refused rather than normalised. A time with an offset goes through
 * timegm; every other time goes through mktime in local time.
 */
#include "time_entry.h"

#include <cmath>
#include <ctime>

namespace halvenmark {

namespace {

// Reads the text from left to right; every step that fails leaves it failed.
class time_text {
public:
    explicit time_text(std::string_view text) : text_(text) {}

    bool ended() const { return at_ == text_.size(); }
    bool next_is(char c) const { return at_ < text_.size() && text_[at_] == c; }
    // The character is consumed only when it matches, so a failed take leaves the position
    // unchanged for another try, as read_time does with 'T' and then ' '.
    bool take(char c) {
        if (!next_is(c)) return false;
        ++at_;
        return true;
    }
    // Exactly `count` digits.
    std::optional<int> digits(int count) {
        int value = 0;
        for (int i = 0; i < count; ++i, ++at_) {
            if (at_ >= text_.size() || text_[at_] < '0' || text_[at_] > '9') return std::nullopt;
            value = value * 10 + (text_[at_] - '0');
        }
        return value;
    }
    // ".5", ".125": the fraction of a second; 0 without one.
    std::optional<double> fraction() {
        if (!take('.')) return 0.0;
        // For ".125" this adds 0.1 + 0.02 + 0.005 = 0.125; a dot with no digit after it fails.
        double value = 0, place = 0.1;
        const std::size_t first = at_;
        for (; at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; ++at_, place /= 10)
            value += (text_[at_] - '0') * place;
        if (at_ == first) return std::nullopt;
        return value;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// 2000 is a leap year, 1900 is not.
bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February of 2024 gives 29; February of 2023 gives the table's 28.
    return month == 2 && leap_year(year) ? 29 : days[month - 1];
}

struct clock_time {
    std::tm fields{};
    double fraction = 0;
    std::optional<int> offset_seconds;  // east of UTC; none for local time
};

bool read_date(time_text& text, clock_time& t) {
    const std::optional<int> year = text.digits(4);
    if (!year || !text.take('-')) return false;
    const std::optional<int> month = text.digits(2);
    if (!month || !text.take('-') || *month < 1 || *month > 12) return false;
    const std::optional<int> day = text.digits(2);
    if (!day || *day < 1 || *day > days_in(*year, *month)) return false;
    t.fields.tm_year = *year - 1900;
    t.fields.tm_mon = *month - 1;
    t.fields.tm_mday = *day;
    return true;
}

bool read_time_of_day(time_text& text, clock_time& t) {
    const std::optional<int> hour = text.digits(2);
    if (!hour || !text.take(':') || *hour > 23) return false;
    const std::optional<int> minute = text.digits(2);
    if (!minute || *minute > 59) return false;
    t.fields.tm_hour = *hour;
    t.fields.tm_min = *minute;
    // Seconds are optional; without them tm_sec stays 0 from the zeroed tm.
    if (!text.take(':')) return true;
    const std::optional<int> second = text.digits(2);
    const std::optional<double> fraction = text.fraction();
    if (!second || *second > 59 || !fraction) return false;
    t.fields.tm_sec = *second;
    t.fraction = *fraction;
    return true;
}

// "Z", "+01:00", "+0100", "-05".
bool read_offset(time_text& text, clock_time& t) {
    if (text.take('Z')) {
        t.offset_seconds = 0;
        return true;
    }
    const int sign = text.take('+') ? 1 : text.take('-') ? -1 : 0;
    // With no sign and no 'Z', nothing is consumed and the offset stays unset, so the time is read
    // as local.
    if (sign == 0) return true;
    const std::optional<int> hours = text.digits(2);
    if (!hours || *hours > 14) return false;
    int minutes = 0;
    // "-05" ends after the hours; otherwise minutes must follow, with or without a colon, so
    // "+0100" and "+01:00" both give 3600.
    if (!text.ended()) {
        text.take(':');
        const std::optional<int> read = text.digits(2);
        if (!read || *read > 59) return false;
        minutes = *read;
    }
    t.offset_seconds = sign * (*hours * 3600 + minutes * 60);
    return true;
}

}  // namespace

std::optional<double> read_time(std::string_view given) {
    time_text text(given);
    clock_time t;
    if (!read_date(text, t)) return std::nullopt;
    if (!text.ended()) {
        const bool iso = text.take('T');
        if (!iso && !text.take(' ')) return std::nullopt;
        if (!read_time_of_day(text, t)) return std::nullopt;
        // An offset only in the ISO form, whose readers expect one.
        if (iso && !read_offset(text, t)) return std::nullopt;
        if (!text.ended()) return std::nullopt;
    }
    std::time_t seconds;
    if (t.offset_seconds) {
        // timegm reads the fields as UTC; subtracting the offset east of UTC gives the instant, so
        // 14:05+01:00 becomes 13:05 UTC.
        seconds = timegm(&t.fields) - *t.offset_seconds;
    } else {
        // -1 leaves it to the library whether daylight saving applies on that date.
        t.fields.tm_isdst = -1;
        seconds = std::mktime(&t.fields);
    }
    // -1 is both mktime's failure value and the real result one second before the epoch, which
    // falls in tm_year 69, so a -1 is refused only in other years.
    if (seconds == static_cast<std::time_t>(-1) && t.fields.tm_year != 69) return std::nullopt;
    return static_cast<double>(seconds) + t.fraction;
}

}  // namespace halvenmark
