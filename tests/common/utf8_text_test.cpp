#include "utf8_text.h"

#include <gtest/gtest.h>

namespace halvenmark {
namespace {

TEST(utf8_text, well_formed_text_without_zero_bytes_only) {
    struct row {
        std::string_view bytes;
        bool text;
    };
    using namespace std::string_view_literals;
    for (const row& r : {row{"R01234 T80\r"sv, true}, row{""sv, true}, row{"caf\xc3\xa9"sv, true},
                         row{"\xe2\x82\xac 5"sv, true}, row{"\xf0\x9f\x98\x80"sv, true},
                         row{"YY\x10\x00"sv, false},        // a lidar frame with a zero byte
                         row{"\xff\xfe"sv, false},          // no lead byte
                         row{"caf\xe9"sv, false},           // ISO 8859-1
                         row{"\xc3"sv, false},              // cut short
                         row{"\xc0\xaf"sv, false},          // overlong
                         row{"\xe0\x82\xa9"sv, false},      // overlong in three bytes
                         row{"\xf0\x82\x82\xac"sv, false},  // and in four
                         row{"\xed\xa0\x80"sv, false},      // a surrogate
                         row{"\xf4\x90\x80\x80"sv, false},  // past U+10FFFF
                         row{"\xe2\x28\xa1"sv, false}})     // a continuation missing
        EXPECT_EQ(is_utf8_text(r.bytes), r.text) << testing::PrintToString(std::string(r.bytes));
}

}  // namespace
}  // namespace halvenmark
