#include "topic_text.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace halvenmark {
namespace {

// The documented way back from a level to the serial number's bytes.
std::string decoded(const std::string& level) {
    std::string out;
    for (size_t at = 0; at < level.size(); ++at) {
        if (level[at] != '%') {
            out += level[at];
            continue;
        }
        out += static_cast<char>(std::stoi(level.substr(at + 1, 2), nullptr, 16));
        at += 2;
    }
    return out;
}

struct level_case {
    std::string serial;
    std::string level;
};

TEST(serial_topic_level, leaves_ordinary_serials_and_escapes_what_a_level_cannot_hold) {
    const level_case cases[] = {
        {"KD161A01", "KD161A01"},
        {"A10K7QZE", "A10K7QZE"},
        {"ab-._~ x:y@z!", "ab-._~ x:y@z!"},  // printable ASCII stays, space included
        {"Ü1", "Ü1"},                        // so does UTF-8 text
        {"QA#1/+", "QA%231%2F%2B"},
        {std::string("QA\xE9") + "1", "QA%E91"},
        {"50%", "50%25"},
        {"$SYS", "%24SYS"},
        {"A$B", "A$B"},  // only at the start
        {std::string("A\0B", 3), "A%00B"},
        {"A\x01\x1F\x7F", "A%01%1F%7F"},
        {"\xC2\x85", "%C2%85"},         // a C1 control character
        {"\xEF\xBF\xBF", "%EF%BF%BF"},  // a noncharacter
        {"\xEF\xB7\x90", "%EF%B7%90"},  // and the block U+FDD0 to U+FDEF, both ends
        {"\xEF\xB7\xAF", "%EF%B7%AF"},
        {"\xEF\xB7\x8F", "\xEF\xB7\x8F"},  // the characters beside the block stay
        {"\xEF\xB7\xB0", "\xEF\xB7\xB0"},
        {"\xC0\xAF", "%C0%AF"},         // an overlong '/'
        {"\xE0\x82\xA9", "%E0%82%A9"},  // an overlong copyright sign in three bytes
        {"\xE0\x9F\xBF", "%E0%9F%BF"},  // the longest overlong one; the first real one stays
        {"\xE0\xA0\x80", "\xE0\xA0\x80"},
        {"\xED\xA0\x80", "%ED%A0%80"},  // a surrogate
        {"\xF0\x9F\x98", "%F0%9F%98"},  // cut short
        {"", ""},
    };
    for (const level_case& c : cases) {
        EXPECT_EQ(serial_topic_level(c.serial), c.level) << c.level;
        EXPECT_EQ(decoded(serial_topic_level(c.serial)), c.serial) << c.level;
    }
}

TEST(serial_topic_level, gives_any_bytes_a_level_of_their_own_that_the_broker_takes) {
    std::mt19937 random(7);
    std::set<std::string> serials, levels;
    for (int n = 0; n < 20000; ++n) {
        std::string serial(random() % 6, '\0');
        // Mostly bytes that matter: the escaped ones and the edges of UTF-8.
        static const char pool[] = {'A',    '1',    '%',    '/',    '+',    '#',    '$',
                                    '\0',   '\x7F', '\x80', '\xC3', '\xA9', '\xE9', '\xED',
                                    '\xEF', '\xBF', '\xF0', '\xFF', ' '};
        for (char& c : serial) c = pool[random() % sizeof pool];
        if (!serials.insert(serial).second) continue;
        const std::string level = serial_topic_level(serial);
        EXPECT_TRUE(levels.insert(level).second) << level;
        EXPECT_EQ(decoded(level), serial) << level;
        EXPECT_EQ(level.find_first_of(std::string("/+#\0", 4)), std::string::npos) << level;
        // UTF-8, nothing the broker refuses.
        if (!level.empty()) {
            EXPECT_NO_THROW(check_topic_prefix(level)) << level;
        }
    }
}

struct prefix_case {
    std::string prefix;
    const char* says;  // nullptr: taken
};

TEST(check_topic_prefix, refuses_what_the_broker_would_not_take_with_the_reason) {
    const prefix_case cases[] = {
        {"halvenmark", nullptr},
        {"site/north", nullptr},
        {"Ü/x", nullptr},
        {"", "empty"},
        {"$SYS/x", "starts with '$'"},
        {"site/#", "wildcard"},
        {"a+b", "wildcard"},
        {"/site", "empty level"},
        {"site/", "empty level"},
        {"a//b", "empty level"},
        {"a\xE9", "not UTF-8"},
        {std::string("a\0b", 3), "control character"},
        {"a\tb", "control character"},
        {"a\xEF\xB7\x90", "noncharacter"},
        {"a\xE0\x82\xA9", "not UTF-8"},
        {std::string(longest_topic_prefix, 'x'), nullptr},
        {std::string(longest_topic_prefix + 1, 'x'), "longer than"},
        {std::string(70000, 'x'), "longer than"},
    };
    for (const prefix_case& c : cases) {
        const std::string shown = c.prefix.substr(0, 20);
        if (c.says == nullptr) {
            EXPECT_NO_THROW(check_topic_prefix(c.prefix)) << shown;
            continue;
        }
        try {
            check_topic_prefix(c.prefix, "the topic prefix");
            ADD_FAILURE() << shown << " was taken";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace halvenmark
