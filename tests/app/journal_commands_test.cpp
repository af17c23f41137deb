#include "journal_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "command_line.h"
#include "journal.h"

namespace halvenmark {
namespace {

constexpr double noon = 1706702400.0;  // 31 January 2024, 12:00:00 UTC

std::string file_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct journal_commands : ::testing::Test {
    std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) /
        ("journal_commands_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::string journal_path = (folder / "journal.sqlite").string();
    std::string out_text, err_text;

    journal_commands() {
        setenv("TZ", "UTC", 1);
        tzset();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }

    // Two sessions: the first closed, the second left unfinished as a crash leaves it.
    void make_journal() {
        virtual_clock time(noon);
        journal book(journal_path, {}, time);
        const tank_setting tank{3000, 500, 500, 300, "cyclindrical", true, 589.0};
        book.session_started(session_start{noon, "0 - KD0161 Quillaro - S1", "S1", "KD0161 Quillaro",
                                           "KD0161", "Tank1", "V1.2.1",
                                           unit_setting{display_unit::millimetres, "millimeters"}, tank});
        book.reading_accepted(accepted_reading{noon + 1, noon + 1, int64_t{1500}, int64_t{1500},
                                               display_unit::millimetres, 353.43, "R01500 T80\r", ""});
        book.line_received(noon + 2, "A00FF\r");
        book.session_ended(noon + 60);
        book.session_started(
            session_start{noon + 3600, "0 - KD0161 Quillaro - S2", "S2", "KD0161 Quillaro", "KD0161", "",
                          "V1.2.1", unit_setting{display_unit::millimetres, "millimeter"}, tank_setting{}});
        book.flush();
    }

    int run(std::vector<std::string> arguments, const std::string& path) {
        std::ostringstream out, err;
        const int status = run_journal_command(parse_command_line(arguments), path, out, err);
        out_text = out.str();
        err_text = err.str();
        return status;
    }
};

TEST_F(journal_commands, sessions_lists_number_start_end_or_unfinished_sensor_nickname_and_readings) {
    make_journal();
    EXPECT_EQ(run({"sessions"}, journal_path), 0);
    EXPECT_EQ(out_text,
              "Session\tStart\tEnd\tSensor\tNickname\tReadings\n"
              "1\t2024-01-31 12:00:00\t2024-01-31 12:01:00\tKD0161 Quillaro (S1)\tTank1\t1\n"
              "2\t2024-01-31 13:00:00\tunfinished\tKD0161 Quillaro (S2)\t\t0\n");
    EXPECT_EQ(err_text, "");
}

TEST_F(journal_commands, export_writes_the_range_history_form_or_json_lines_to_the_output_file) {
    make_journal();
    const auto csv = folder / "session.csv";
    EXPECT_EQ(run({"export", "1", "--output", csv.string()}, journal_path), 0);
    EXPECT_EQ(
        file_text(csv),
        "Start Timestamp:,45322.5,Units are millimeters\n"
        "End Timestamp:,45322.50069,All times are in Excel time format,Use m/d/yyyy h:mm:ss to display these "
        "as numbers in Excel\n"
        "Halvenmark Version:,V1.2.1\nSensor:, 0 - KD0161 Quillaro - S1\n"
        "Tank Parameters:\nHeight:, 3000\nWidth:, 500\nLength:, 500\nMax Fill:, 2700\n\n"
        "Range Data:\nTimestamp,Range,Volume\n45322.50001,1500,353.43\n\n\n"
        "Raw Serial Stream:\nTimestamp,Serial\n45322.50001,R01500 T80\\r\n45322.50002,A00FF\\r\n\n\n"
        "End of Log\n");
    const auto jsonl = folder / "session.jsonl";
    EXPECT_EQ(run({"export", "1", "--format", "jsonl", "--output", jsonl.string()}, journal_path), 0);
    EXPECT_EQ(file_text(jsonl),
              "{\"time\":1706702401.0,\"range\":1500,\"unit\":\"mm\",\"volume\":353.43,\"line\":\"R01500 "
              "T80\\r\"}\n");
    // Nothing else is left beside them.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("journal.sqlite", 0) != 0)
            names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"session.csv", "session.jsonl"}));
}

TEST_F(journal_commands, refusals_say_why_and_end_with_a_non_zero_status) {
    make_journal();
    const std::string damaged = (folder / "damaged.sqlite").string();
    std::ofstream(damaged) << std::string(5000, 'x');
    struct row {
        std::vector<std::string> arguments;
        std::string journal;
        int status;
        std::string said;
    };
    const std::string missing = (folder / "Data" / "journal.sqlite").string();
    const row rows[] = {
        {{"sessions"}, missing, 1, "halvenmark: no journal at " + missing + "\n"},
        {{"export", "1"}, missing, 1, "halvenmark: no journal at " + missing + "\n"},
        {{"export", "7"}, journal_path, 1, "halvenmark: no session 7 in " + journal_path + "\n"},
        {{"export", "1", "--output", (folder / "no" / "x.csv").string()},
         journal_path,
         1,
         "halvenmark: cannot write " + (folder / "no" / "x.csv").string() + ": No such file or directory\n"},
        {{"sessions"}, damaged, 1, "halvenmark: " + damaged + ": file is not a database\n"},
        {{"export"},
         journal_path,
         2,
         "halvenmark: export needs one session number (halvenmark sessions lists them)\n"},
        {{"export", "one"}, journal_path, 2, "halvenmark: 'one' is no session number\n"},
        {{"sessions", "1"}, journal_path, 2, "halvenmark: sessions takes no argument\n"},
        {{"replay"}, journal_path, 2, "halvenmark: unknown command replay\nTry 'halvenmark --help'.\n"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(run(r.arguments, r.journal), r.status) << r.arguments.front();
        EXPECT_EQ(err_text, r.said);
        EXPECT_EQ(out_text, "");
    }
}

// The built program, with no display and no driver in its environment.
TEST_F(journal_commands, the_program_lists_and_exports_without_a_display) {
    make_journal();
    std::filesystem::create_directories(folder / "Data");
    std::filesystem::rename(journal_path, folder / "Data" / "journal.sqlite");
    const std::string program = HALVENMARK_PROGRAM;
    const std::string command = "cd '" + folder.string() + "' && env -i TZ=UTC '" + program +
                                "' sessions > sessions.txt 2>&1 && env -i '" + program +
                                "' export 1 --format jsonl > export.jsonl 2> errors.txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << file_text(folder / "sessions.txt");
    const std::string listed = file_text(folder / "sessions.txt");
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 3) << listed;
    EXPECT_EQ(file_text(folder / "export.jsonl").rfind("{\"time\":1706702401.0,", 0), 0u);
    EXPECT_EQ(file_text(folder / "errors.txt"), "");
}

}  // namespace
}  // namespace halvenmark
