// A nickname file nested hundreds of thousands deep, as a broken editor or a prank may leave
// it: reading, copying or writing it went one level of the stack per level and ended the
// program, at start or at the next assignment.
#include <gtest/gtest.h>

#include "director_fixture.h"
#include "json_nesting.h"
#include "nlohmann/json.hpp"

namespace halvenmark {
namespace {

TEST(json_nesting, counts_arrays_and_objects_but_not_brackets_in_strings) {
    struct row {
        const char* text;
        size_t depth;
    };
    const row table[] = {
        {"42", 0},
        {"[]", 1},
        {R"([{"SN":"A","Nickname":"x"}])", 2},
        {R"([{"SN":"[[[[","Nickname":"{{"}])", 2},
        {R"(["\"[[", {"a":[[]]}])", 4},
        {"]]]][", 1},
    };
    for (const row& r : table) {
        EXPECT_FALSE(json_nests_deeper_than(r.text, r.depth)) << r.text;
        if (r.depth > 0) {
            EXPECT_TRUE(json_nests_deeper_than(r.text, r.depth - 1)) << r.text;
        }
    }
}

struct deep_nickname_file : testing::director_fixture {
    void write_file(const std::string& text) {
        std::filesystem::create_directories(folder / "Data");
        std::ofstream(nickname_file, std::ios::binary) << text;
    }
};

TEST_F(deep_nickname_file, a_file_nested_too_deep_no_longer_crashes_the_start_or_the_save) {
    const size_t depth = 1'000'000;
    const std::string nested = std::string(depth, '[') + std::string(depth, ']');
    for (const std::string& text : {nested, R"([{"SN":"A100","Nickname":"x","more":)" + nested + "}]"}) {
        write_file(text);
        directorClass started(director_context{to_ui, from_ui, driver, time, ask, nickname_file});
        EXPECT_TRUE(started.sensor_nicknames->empty());
        started.assign_sensor_nickname("A100", "Tank1");
        EXPECT_TRUE(ask.errors().empty());
        EXPECT_EQ(directorClass(director_context{to_ui, from_ui, driver, time, ask, nickname_file})
                      .nickname_of("A100"),
                  "Tank1");
    }
}

}  // namespace
}  // namespace halvenmark
