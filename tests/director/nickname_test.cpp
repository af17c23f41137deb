/*
 * Tests how the director keeps sensor nicknames in a JSON list under the folder's Data directory.
 * It covers error boxes when the folder is missing, the written layout, updates to every entry of
 * a serial, and entries that are not records kept in place. It also covers text encoding, moving
 * an unreadable file aside under a timestamped name before the first write, and keeping the old
 * file whole when a write fails. restarted builds a new director that reads the file afresh, so a
 * reload checks what reached disk and not what is in memory. read_nickname_file is also tested
 * directly for which entries it keeps and which are usable.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "director_fixture.h"
#include "nickname_file.h"

namespace halvenmark {
namespace {

struct nicknames : testing::director_fixture {
    // The fixture does not create this folder; tests that need it create it themselves.
    std::filesystem::path data = folder / "Data";
    std::filesystem::path file = data / "sensor_memory.json";

    // The file alone: no temporary file is left beside it.
    void expect_the_file_alone() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(data))
            names.push_back(entry.path().filename());
        // Fails if a temporary file or a copy set aside remains next to the nickname file.
        EXPECT_EQ(names, std::vector<std::string>{"sensor_memory.json"});
    }

    // Names of files set aside carry the local time.
    nicknames() { testing::use_utc(); }

    void write_file(const std::string& text) {
        std::filesystem::create_directories(data);
        std::ofstream(file, std::ios::binary) << text;
    }
    // A director started anew, reading the file as it is now.
    std::unique_ptr<directorClass> restarted() {
        // Reads the fixture's nickname_file path, which the tests expect to be the same file as
        // the member above.
        return std::make_unique<directorClass>(
            director_context{to_ui, from_ui, driver, time, ask, nickname_file});
    }
};

// Without the Data folder the write fails. A general box comes first, then a technical one ending
// in a newline, and the new name is still kept in memory. The folder is not created.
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
    // Keys are written in alphabetical order with two-space indentation and no trailing newline.
    EXPECT_EQ(testing::file_text(file), "[\n  {\n    \"Nickname\": \"Tank1\",\n    \"SN\": \"A100\"\n  }\n]");
    expect_the_file_alone();
}

// Both B7 entries take the new name, and the extra key Site survives. C1 is untouched, and the
// unknown Z9 is appended at the end, giving four entries.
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
    // The last entry of a serial decides its name, even when that name is empty.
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
    // A lone Latin-1 byte in a hand-edited file is converted to its UTF-8 form when read.
    write_file("[{\"SN\":\"A100\",\"Nickname\":\"Caf\xE9\"}]");
    EXPECT_EQ(restarted()->nickname_of("A100"), "Caf\xC3\xA9");
}

// Hand-edited entries that name no sensor are passed over by look-up and assignment but
// stay in the file, in their place: the sequence is never shortened.
TEST_F(nicknames, entries_that_are_not_records_are_written_back_unchanged_in_their_place) {
    // None of these four is a usable record, because each is a number, lacks a nickname, has a
    // numeric serial, or is a string. So assigning B9 appends a new seventh entry instead of
    // filling in the bare {"SN":"B9"}.
    const std::string kept[] = {R"(5)", R"({"SN":"B9"})", R"({"Nickname":"y","SN":7})", R"("loose text")"};
    write_file("[" + std::string(kept[0]) + R"(,{"SN":"A100","Nickname":"old"},)" + kept[1] + "," + kept[2] +
               "," + kept[3] + R"(,{"Nickname":"z","SN":"C3"}])");
    auto d = restarted();
    d->assign_sensor_nickname("A100", "Tank1");
    d->assign_sensor_nickname("B9", "Pump");

    const nlohmann::json written = nlohmann::json::parse(testing::file_text(file));
    ASSERT_EQ(written.size(), 7u);
    EXPECT_EQ(written[0], nlohmann::json::parse(kept[0]));
    EXPECT_EQ(written[1], (nlohmann::json{{"SN", "A100"}, {"Nickname", "Tank1"}}));
    EXPECT_EQ(written[2], nlohmann::json::parse(kept[1]));
    EXPECT_EQ(written[3], nlohmann::json::parse(kept[2]));
    EXPECT_EQ(written[4], nlohmann::json::parse(kept[3]));
    EXPECT_EQ(written[5], (nlohmann::json{{"SN", "C3"}, {"Nickname", "z"}}));
    EXPECT_EQ(written[6], (nlohmann::json{{"SN", "B9"}, {"Nickname", "Pump"}}));
    auto reloaded = restarted();
    EXPECT_EQ(reloaded->nickname_of("A100"), "Tank1");
    EXPECT_EQ(reloaded->nickname_of("B9"), "Pump");
    EXPECT_EQ(reloaded->nickname_of("C3"), "z");
}

// A file that does not read as a list of entries starts the run without nicknames, as
// before; the first assignment moves it aside in its folder, says where on standard output,
// and only then writes the new file.
TEST_F(nicknames, an_unreadable_file_is_moved_aside_before_the_first_write_replaces_it) {
    // Three ways to be unreadable: a missing comma, a cut-off file, and an object instead of a
    // list.
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"not json", R"([{"SN":"A100","Nickname":"Tank1"},{"SN":"B7" "Nickname":"Pump"}])"},
        {"truncated", R"([{"SN":"A100","Nickname":"Ta)"},
        {"no list", R"({"A100":"Tank1"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the folder keeps files set aside by the previous case from changing the file
        // count.
        std::filesystem::remove_all(data);
        write_file(c.content);
        auto d = restarted();
        EXPECT_EQ(d->nickname_of("A100"), std::nullopt);
        EXPECT_EQ(testing::file_text(file), c.content) << "nothing is written before an assignment";

        ::testing::internal::CaptureStdout();
        // Two assignments, but the file is moved aside only on the first, so there is one copy and
        // one message.
        d->assign_sensor_nickname("C1", "New");
        d->assign_sensor_nickname("C2", "Newer");
        const std::string out = ::testing::internal::GetCapturedStdout();

        // 31 January 2024, 12:00:00 in local time.
        const std::filesystem::path aside = data / "sensor_memory.json.2024-01-31_12-00-00";
        EXPECT_EQ(testing::file_text(aside), c.content);
        EXPECT_EQ(out, "Nickname file could not be read; moved it to " + aside.string() + "\n");
        EXPECT_TRUE(ask.errors().empty());
        // The new file holds only the two new entries; nothing from the unreadable content is
        // merged in.
        EXPECT_EQ(nlohmann::json::parse(testing::file_text(file)).size(), 2u);
        size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(data)) ++files;
        EXPECT_EQ(files, 2u) << "one file aside, once";
    }
}

TEST_F(nicknames, a_second_file_aside_in_the_same_second_does_not_overwrite_the_first) {
    // Both files are set aside within the same second, so the second copy gets a -2 suffix instead
    // of replacing the first.
    write_file("first broken");
    restarted()->assign_sensor_nickname("C1", "New");
    write_file("second broken");
    ::testing::internal::CaptureStdout();
    restarted()->assign_sensor_nickname("C1", "New");
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::file_text(data / "sensor_memory.json.2024-01-31_12-00-00"), "first broken");
    EXPECT_EQ(testing::file_text(data / "sensor_memory.json.2024-01-31_12-00-00-2"), "second broken");
}

// kept counts the entries retained, and usable counts those with a string serial and a nickname. A
// lone object is kept as a one-entry list, while an object without those keys is unreadable. An
// empty list is readable with nothing in it. The mixed list keeps all five entries, of which two
// are usable.
TEST(nickname_file, unusable_content_keeps_what_can_be_used) {
    struct row {
        const char* text;
        size_t kept;
        size_t usable;
        bool unreadable;
    };
    const row table[] = {
        {"not json", 0, 0, true},
        {"42", 0, 0, true},
        {R"({"SN":"A","Nickname":"x"})", 1, 1, false},
        {R"({"A100":"Tank1"})", 0, 0, true},
        {R"([{"SN":"A","Nickname":"x"}, 5, {"SN":"B"}, {"SN":7,"Nickname":"y"}, {"SN":"C","Nickname":"z"}])",
         5, 2, false},
        {"[]", 0, 0, false},
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.text);
        const loaded_nicknames loaded = read_nickname_file(r.text);
        EXPECT_EQ(loaded.entries.size(), r.kept);
        EXPECT_EQ(std::ranges::count_if(loaded.entries, is_nickname_entry), static_cast<long>(r.usable));
        EXPECT_EQ(loaded.unreadable, r.unreadable);
    }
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
    // A 16-byte limit is smaller than the 200-character name, so the new content cannot be written
    // in full.
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
    d->assign_sensor_nickname("A100", std::string(200, 'x'));
    // The old limit is restored before the checks, so reading the files is not limited.
    setrlimit(RLIMIT_FSIZE, &old_limit);

    EXPECT_EQ(ask.errors().size(), 2u);
    EXPECT_EQ(testing::file_text(file), before);
    expect_the_file_alone();
    // After the failure the old file is unchanged and no temporary file is left, but the new name
    // still holds in memory.
    EXPECT_EQ(d->nickname_of("A100"), std::string(200, 'x'));
}

}  // namespace
}  // namespace halvenmark
