#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "director_fixture.h"
#include "nickname_file.h"

namespace halvenmark {
namespace {

struct nicknames : testing::director_fixture {
    std::filesystem::path data = folder / "Data";
    std::filesystem::path file = data / "sensor_memory.json";

    void write_file(const std::string& text) {
        std::filesystem::create_directories(data);
        std::ofstream(file, std::ios::binary) << text;
    }
    // A director started anew, reading the file as it is now.
    std::unique_ptr<directorClass> restarted() {
        return std::make_unique<directorClass>(
            director_context{to_ui, from_ui, driver, time, ask, nickname_file});
    }
};

TEST_F(nicknames, without_a_data_folder_two_error_boxes_and_the_name_stays_in_memory) {
    director.assign_sensor_nickname("A100", "Tank1");
    auto errors = ask.errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].title, "ERROR");
    EXPECT_EQ(errors[0].text,
              "There was an error while attempting to write to disk.\n"
              "After this one, a messagebox will appear with the technical error message.\n");
    EXPECT_EQ(errors[1].title, "ERROR");
    EXPECT_FALSE(errors[1].text.empty());
    EXPECT_EQ(errors[1].text.back(), '\n');
    EXPECT_EQ(director.nickname_of("A100"), "Tank1");
    EXPECT_FALSE(std::filesystem::exists(data));
}

TEST_F(nicknames, one_entry_is_written_in_the_six_line_form) {
    std::filesystem::create_directories(data);
    director.assign_sensor_nickname("A100", "Tank1");
    EXPECT_TRUE(ask.errors().empty());
    EXPECT_EQ(testing::file_text(file), "[\n  {\n    \"Nickname\": \"Tank1\",\n    \"SN\": \"A100\"\n  }\n]");
    EXPECT_FALSE(std::filesystem::exists(data / "sensor_memory.json.tmp"));
}

TEST_F(nicknames, every_entry_of_a_serial_changes_a_new_serial_is_appended_other_keys_kept) {
    write_file(
        R"([{"SN":"B7","Nickname":"one","Site":"north"},{"SN":"C1","Nickname":"x"},{"SN":"B7","Nickname":"two"}])");
    auto d = restarted();
    d->assign_sensor_nickname("B7", "Pump");
    d->assign_sensor_nickname("Z9", "New");
    auto reloaded = restarted();
    const auto& entries = *reloaded->sensor_nicknames;
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0]["Nickname"], "Pump");
    EXPECT_EQ(entries[0]["Site"], "north");
    EXPECT_EQ(entries[1]["Nickname"], "x");
    EXPECT_EQ(entries[2]["Nickname"], "Pump");
    EXPECT_EQ(entries[3]["SN"], "Z9");
    EXPECT_EQ(reloaded->nickname_of("B7"), "Pump");
    EXPECT_EQ(reloaded->nickname_of("nobody"), std::nullopt);
}

TEST_F(nicknames, the_last_entry_of_a_serial_names_it) {
    write_file(R"([{"SN":"B7","Nickname":"first"},{"SN":"B7","Nickname":""}])");
    EXPECT_EQ(restarted()->nickname_of("B7"), "");
}

TEST_F(nicknames, e_acute_is_written_as_an_escape_and_read_back) {
    std::filesystem::create_directories(data);
    director.assign_sensor_nickname("A100", "Caf\xC3\xA9");
    EXPECT_NE(testing::file_text(file).find(R"("Caf\u00e9")"), std::string::npos);
    EXPECT_EQ(restarted()->nickname_of("A100"), "Caf\xC3\xA9");
}

TEST_F(nicknames, a_hand_edited_latin1_file_is_read_as_such) {
    write_file("[{\"SN\":\"A100\",\"Nickname\":\"Caf\xE9\"}]");
    EXPECT_EQ(restarted()->nickname_of("A100"), "Caf\xC3\xA9");
}

TEST(nickname_file, unusable_content_keeps_what_can_be_used) {
    struct row {
        const char* text;
        size_t entries;
    };
    const row table[] = {
        {"not json", 0},
        {"42", 0},
        {R"({"SN":"A","Nickname":"x"})", 1},
        {R"({"A100":"Tank1"})", 0},
        {R"([{"SN":"A","Nickname":"x"}, 5, {"SN":"B"}, {"SN":7,"Nickname":"y"}, {"SN":"C","Nickname":"z"}])",
         2},
        {"[]", 0},
    };
    for (const row& r : table) EXPECT_EQ(usable_nickname_entries(r.text).size(), r.entries) << r.text;
}

TEST_F(nicknames, a_write_that_fails_midway_leaves_the_old_file_whole) {
    write_file(R"([{"SN":"A100","Nickname":"Tank1"}])");
    auto d = restarted();
    const std::string before = testing::file_text(file);

    // A file-size limit makes the write fail after a few bytes, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
    d->assign_sensor_nickname("A100", std::string(200, 'x'));
    setrlimit(RLIMIT_FSIZE, &old_limit);

    EXPECT_EQ(ask.errors().size(), 2u);
    EXPECT_EQ(testing::file_text(file), before);
    EXPECT_FALSE(std::filesystem::exists(data / "sensor_memory.json.tmp"));
    EXPECT_EQ(d->nickname_of("A100"), std::string(200, 'x'));
}

}  // namespace
}  // namespace halvenmark
