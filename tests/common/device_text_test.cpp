/*
 * Checks device_text against a table of inputs and the text they must show. Valid UTF-8 other than
 * control characters passes unchanged. Control bytes, C1 controls, the backslash and each byte of
 * any invalid or cut-off UTF-8 sequence come out escaped.
 */
#include "device_text.h"

#include <gtest/gtest.h>

namespace halvenmark {
namespace {

TEST(device_text, control_characters_and_bytes_that_are_no_utf8_are_escaped_the_rest_kept) {
    struct row {
        std::string_view text;
        std::string_view shown;
    };
    // An escape is \x with two lower-case hex digits, except \r, \n and the doubled backslash; a
    // tab becomes \x09, not \t.
    const row rows[] = {
        {"KD0161 Quillaro Level", "KD0161 Quillaro Level"},
        {"", ""},
        {"Niveau d\xc3\xa9p\xc3\xb4t \xe2\x82\xac \xf0\x9f\x9b\xa2",
         "Niveau d\xc3\xa9p\xc3\xb4t \xe2\x82\xac \xf0\x9f\x9b\xa2"},
        {"A\x1b[2JB", "A\\x1b[2JB"},
        {"line\r\nnext\tcell", "line\\r\\nnext\\x09cell"},
        {std::string_view("S\0"
                          "1",
                          3),
         "S\\x001"},
        {"DEL\x7f", "DEL\\x7f"},
        {"back\\slash", "back\\\\slash"},
        {"C1 \xc2\x9b"
         "31m",
         "C1 \\xc2\\x9b31m"},  // a control character written in UTF-8
        {"C1 \x9b"
         "31m",
         "C1 \\x9b31m"},  // and as a bare byte (ISO 8859-1)
        {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},
        {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong
        {"\xe0\x82\xa9", "\\xe0\\x82\\xa9"},           // overlong in three bytes
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
        {"cut \xe2\x82", "cut \\xe2\\x82"},
    };
    for (const row& r : rows) EXPECT_EQ(device_text(r.text), r.shown) << r.text;
}

}  // namespace
}  // namespace halvenmark
