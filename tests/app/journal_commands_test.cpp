/*
 * Exercises the sessions and export commands against journals built through the recording classes.
 * A fixture gives each test its own folder, forces UTC and runs commands in-process, keeping their
 * output and error text; other tests launch the built program through the shell so real
 * descriptors, pipes and redirections are involved. Exports are compared byte for byte in the CSV
 * and JSON-lines forms, and every refusal is checked for its status, its message and an empty
 * output. Several tests check that no output name reaching the journal or its SQLite side files is
 * accepted, and that no temporary files are left behind.
 */
#include "journal_commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>

#include "command_line.h"
#include "journal.h"
#include "payloads.h"
#include "reading_report.h"
#include "sqlite_db.h"

namespace halvenmark {
namespace {

constexpr double noon = 1706702400.0;  // 31 January 2024, 12:00:00 UTC

// Reads in binary mode so bytes compare exactly, including the escaped carriage returns of the raw
// stream.
std::string file_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct journal_commands : ::testing::Test {
    // Named after the running test, so tests never share files.
    std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) /
        ("journal_commands_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::string journal_path = (folder / "journal.sqlite").string();
    // Output and error text of the last run, read by the assertions.
    std::string out_text, err_text;

    journal_commands() {
        // tzset makes the new TZ take effect, so listings print +00:00; one test sets another zone
        // the same way.
        setenv("TZ", "UTC", 1);
        tzset();
        // Clears whatever an earlier run of the same test left before recreating the folder.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }

    // Two sessions: the first closed, the second left unfinished as a crash leaves it.
    void make_journal() {
        // A clock fixed at noon; every event below also passes its own time as noon plus seconds.
        virtual_clock time(noon);
        journal book(journal_path, {}, time);
        // The 3000, 500 and 500 reappear in the CSV header as Height, Width and Length.
        const tank_setting tank{3000, 500, 500, 300, "cyclindrical", true, 589.0};
        book.session_started(session_start{noon, "0 - KD0161 Quillaro - S1", "S1", "KD0161 Quillaro",
                                           "KD0161", "Tank1", "V1.2.1",
                                           unit_setting{display_unit::millimetres, "millimeters"}, tank});
        // The only accepted reading: it becomes the single Range Data row and the 1 in the
        // Readings column of the listing.
        book.reading_accepted(accepted_reading{noon + 1, noon + 1, int64_t{1500}, int64_t{1500},
                                               display_unit::millimetres, 353.43, "R01500 T80\r", ""});
        // A raw line that is no accepted reading still lands in the Raw Serial Stream at noon+2,
        // printed as 45322.50002.
        book.line_received(noon + 2, "A00FF\r");
        book.session_ended(noon + 60);
        // Started an hour later with no nickname and never ended, so the listing shows it as
        // unfinished with zero readings.
        book.session_started(
            session_start{noon + 3600, "0 - KD0161 Quillaro - S2", "S2", "KD0161 Quillaro", "KD0161", "",
                          "V1.2.1", unit_setting{display_unit::millimetres, "millimeter"}, tank_setting{}});
        // Writes pending records so a reader opening the file separately sees both sessions.
        book.flush();
    }

    // Parses the arguments as the program would, so usage errors reach the command exactly as from
    // a shell.
    int run(std::vector<std::string> arguments, const std::string& path) {
        std::ostringstream out, err;
        const int status = run_journal_command(parse_command_line(arguments), path, out, err);
        out_text = out.str();
        err_text = err.str();
        return status;
    }
};

// Times print in local time with their offset; session 1 ends at noon+60, hence 12:01:00, and the
// sensor shows as its name with the short id in parentheses.
TEST_F(journal_commands, sessions_lists_number_start_end_or_unfinished_sensor_nickname_and_readings) {
    make_journal();
    EXPECT_EQ(run({"sessions"}, journal_path), 0);
    EXPECT_EQ(out_text,
              "Session\tStart\tEnd\tSensor\tNickname\tReadings\n"
              "1\t2024-01-31 12:00:00+00:00\t2024-01-31 12:01:00+00:00\tKD0161 Quillaro (S1)\tTank1\t1\n"
              "2\t2024-01-31 13:00:00+00:00\tunfinished\tKD0161 Quillaro (S2)\t\t0\n");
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
    // Only the accepted reading is exported; the raw line received at noon+2 does not appear in
    // this form.
    EXPECT_EQ(
        file_text(jsonl),
        "{\"sensor\":\"S1\",\"seq\":1,\"time\":\"2024-01-31T12:00:01.000Z\",\"range\":1500,\"unit\":\"mm\","
        "\"target\":true,\"teach_confidence\":80,\"temperature_k\":null,\"fill_percent\":60.0,"
        "\"volume_l\":353.43}\n");
    // Nothing else is left beside them.
    std::set<std::string> names;
    // Names starting with journal.sqlite are skipped so the journal and any side files SQLite
    // keeps may remain; anything else would be a leftover.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("journal.sqlite", 0) != 0)
            names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"session.csv", "session.jsonl"}));
}

// Status 1 marks a condition met at run time, status 2 a command-line mistake, and no row may
// write anything to standard output.
TEST_F(journal_commands, refusals_say_why_and_end_with_a_non_zero_status) {
    make_journal();
    const std::string damaged = (folder / "damaged.sqlite").string();
    // Five thousand bytes of x carry no SQLite header, so opening it reports that the file is not
    // a database.
    std::ofstream(damaged) << std::string(5000, 'x');
    struct row {
        std::vector<std::string> arguments;
        std::string journal;
        int status;
        std::string said;
    };
    // Data was never created, so the journal is absent rather than unreadable.
    const std::string missing = (folder / "Data" / "journal.sqlite").string();
    const std::string loop = (folder / "loop.sqlite").string();
    // A link that names itself, so any attempt to open it fails with the error about too many
    // levels of symbolic links.
    std::filesystem::create_symlink("loop.sqlite", loop);
    const std::string unreadable =
        "halvenmark: cannot read " + loop + ": Too many levels of symbolic links\n";
    std::vector<row> rows = {
        {{"sessions"}, missing, 1, "halvenmark: no journal at " + missing + "\n"},
        {{"export", "1"}, missing, 1, "halvenmark: no journal at " + missing + "\n"},
        {{"sessions"}, loop, 1, unreadable},
        {{"export", "1"}, loop, 1, unreadable},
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
    // A folder that may not be searched, as another user's; the superuser searches any.
    const auto closed = folder / "closed";
    std::filesystem::create_directory(closed);
    // Reading without search permission lets the folder be listed but not entered, so opening the
    // journal inside it fails with Permission denied.
    std::filesystem::permissions(closed, std::filesystem::perms::owner_read);
    // The superuser passes that check, so the row would not fail and is added only for other
    // users.
    if (geteuid() != 0)
        rows.push_back(
            {{"sessions"},
             (closed / "journal.sqlite").string(),
             1,
             "halvenmark: cannot read " + (closed / "journal.sqlite").string() + ": Permission denied\n"});
    for (const row& r : rows) {
        // The first argument is streamed to say which row failed.
        EXPECT_EQ(run(r.arguments, r.journal), r.status) << r.arguments.front();
        EXPECT_EQ(err_text, r.said);
        // Even refusals must leave standard output empty.
        EXPECT_EQ(out_text, "");
    }
}

// The built program, with no display and no driver in its environment.
TEST_F(journal_commands, the_program_lists_and_exports_without_a_display) {
    make_journal();
    // The built program is given no journal path, so it looks for Data/journal.sqlite under its
    // working folder; the rename puts the journal there.
    std::filesystem::create_directories(folder / "Data");
    std::filesystem::rename(journal_path, folder / "Data" / "journal.sqlite");
    // HALVENMARK_PROGRAM is supplied by the build as the path of the executable.
    const std::string program = HALVENMARK_PROGRAM;
    // env -i starts each run with an empty environment, so no display and no library variable
    // reach the program.
    const std::string command = "cd '" + folder.string() + "' && env -i TZ=UTC '" + program +
                                "' sessions > sessions.txt 2>&1 && env -i '" + program +
                                "' export 1 --format jsonl > export.jsonl 2> errors.txt";
    // On failure sessions.txt is shown, since it holds the first command's errors as well.
    EXPECT_EQ(std::system(command.c_str()), 0) << file_text(folder / "sessions.txt");
    const std::string listed = file_text(folder / "sessions.txt");
    // The header and the two sessions make three lines.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 3) << listed;
    EXPECT_EQ(file_text(folder / "export.jsonl").rfind("{\"sensor\":\"S1\",\"seq\":1,", 0), 0u);
    EXPECT_EQ(file_text(folder / "errors.txt"), "");
}

// Regression: `--output /dev/stdout >> all.csv` replaced all.csv, and a pipe or a process
// substitution behind /dev/fd was refused. A descriptor the shell hands over is written as it
// stands: appended to where it appends, into the pipe where it is one.
TEST_F(journal_commands, an_export_to_a_descriptor_of_the_shell_goes_where_the_descriptor_goes) {
    make_journal();
    // An in-process export to a plain file is the reference every row is compared with.
    ASSERT_EQ(run({"export", "1", "--output", (folder / "plain.csv").string()}, journal_path), 0) << err_text;
    const std::string exported = file_text(folder / "plain.csv");
    std::filesystem::create_directories(folder / "Data");
    std::filesystem::rename(journal_path, folder / "Data" / "journal.sqlite");
    struct row {
        std::string redirected;  // what follows `halvenmark export 1 --output`
        std::string file;
        std::string expected;
    };
    const std::string earlier = "earlier lines\n";
    // Appending redirections must keep the earlier line, truncating ones, the pipe and the process
    // substitution must hold only the export.
    const row rows[] = {
        {"/dev/stdout >> all.csv", "all.csv", earlier + exported},
        {"/dev/fd/3 3>> fd3.csv", "fd3.csv", earlier + exported},
        {"/proc/self/fd/1 >> self.csv", "self.csv", earlier + exported},
        {"/dev/stdout > new.csv", "new.csv", exported},
        {"/dev/stdout | cat > piped.csv", "piped.csv", exported},
        {">(cat > substituted.csv); wait $!", "substituted.csv", exported},
    };
    const std::string program = HALVENMARK_PROGRAM;
    for (const row& r : rows) {
        // Each target is seeded with a line first, so writing over it and appending to it can be
        // told apart.
        std::ofstream(folder / r.file) << earlier;
        // Through bash, which makes the process substitution; its script in single quotes.
        const std::string command = "cd '" + folder.string() + "' && bash -c '\"" + program +
                                    "\" export 1 --output " + r.redirected + "' 2> errors.txt";
        EXPECT_EQ(std::system(command.c_str()), 0)
            << r.redirected << ": " << file_text(folder / "errors.txt");
        EXPECT_EQ(file_text(folder / r.file), r.expected) << r.redirected;
    }
}

// The journal reached through a link: SQLite keeps its log and shared memory beside the file
// the link leads to, the session locks go beside the link.
TEST_F(journal_commands, an_export_onto_the_log_files_of_a_linked_journal_is_refused) {
    make_journal();
    std::filesystem::create_directories(folder / "elsewhere");
    std::filesystem::rename(journal_path, folder / "elsewhere" / "journal.sqlite");
    // From here the journal path is a link into elsewhere, so SQLite's side files sit beside the
    // real file.
    std::filesystem::create_symlink("elsewhere/journal.sqlite", journal_path);
    const std::string real = (folder / "elsewhere" / "journal.sqlite").string();
    // The real file, its -wal and -shm, the -lock beside the link and a spelling through "." must
    // all be refused, whether or not they exist yet.
    const std::string outputs[] = {real, real + "-wal", real + "-shm", journal_path + "-lock",
                                   (folder / "elsewhere" / "." / "journal.sqlite-wal").string()};
    const auto refuse_all = [&] {
        for (const std::string& output : outputs) {
            // The message names the journal by the path it was given, not by the file the link
            // leads to.
            EXPECT_EQ(run({"export", "1", "--output", output}, journal_path), 1) << output;
            EXPECT_EQ(err_text,
                      "halvenmark: cannot write " + output + ": it is the journal " + journal_path + "\n");
        }
    };
    // First while the side files do not exist yet.
    refuse_all();
    virtual_clock time(noon + 7200);
    // The recorder stays open to the end of the test, so its side files still exist during the
    // second round of refusals.
    journal recorder(journal_path, {}, time);
    recorder.session_started(session_start{noon + 7200, "0 - KD0161 Quillaro - S3", "S3", "KD0161 Quillaro",
                                           "KD0161", "", "V1.2.1"});
    recorder.flush();
    ASSERT_TRUE(std::filesystem::exists(real + "-wal"));
    ASSERT_TRUE(std::filesystem::exists(journal_path + "-lock"));
    refuse_all();
}

// What the device tells about itself may hold anything; a damaged journal may hold any time.
TEST_F(journal_commands,
       sessions_escapes_what_the_device_told_gives_the_zone_offset_and_calls_absurd_times_invalid) {
    // In POSIX TZ syntax this zone is five and a half hours ahead of UTC, so noon prints as
    // 17:30:00+05:30.
    setenv("TZ", "IST-5:30", 1);
    tzset();
    {
        virtual_clock time(noon);
        journal book(journal_path, {}, time);
        // Escape, tab, newline and bell characters in what the device reports must reach the
        // listing as \x1b, \x09, \n and \x07, so the terminal is never driven by them.
        book.session_started(session_start{noon, "0 - KD0161\x1b[2J Quillaro\tLevel\n - S\a1", "S\a1",
                                           "KD0161\x1b[2J Quillaro\tLevel\n", "KD0161", "", "V1.2.1"});
        book.session_ended(noon + 60);
        book.session_started(session_start{noon + 120, "0 - KD0161 Quillaro - S2", "S2", "KD0161 Quillaro",
                                           "KD0161", "", "V1.2.1"});
        book.session_ended(noon + 180);
        book.flush();
    }
    {
        // The scope closes this connection before the command opens the file.
        sqlite_db db(journal_path, sqlite_db::mode::read_write_create);
        // Puts session 2's times far outside any printable date; both must come out as invalid
        // rather than failing the listing.
        db.exec("UPDATE sessions SET started = -6.9e15, ended = 1e300 WHERE id = 2");
    }
    EXPECT_EQ(run({"sessions"}, journal_path), 0);
    EXPECT_EQ(out_text,
              "Session\tStart\tEnd\tSensor\tNickname\tReadings\n"
              "1\t2024-01-31 17:30:00+05:30\t2024-01-31 17:31:00+05:30\tKD0161\\x1b[2J Quillaro\\x09Level\\n "
              "(S\\x071)\t\t0\n"
              "2\tinvalid\tinvalid\tKD0161 Quillaro (S2)\t\t0\n");
}

// Each reading is told to the journal and, as a publisher is told it, to a reporter; the
// export must give the very objects the broker got, numbered from 1 in each session.
TEST_F(journal_commands, the_jsonl_export_gives_each_reading_the_object_the_broker_gets) {
    // For each session, the objects reading_json made for its readings, in order.
    std::vector<std::vector<std::string>> published;
    {
        virtual_clock time(noon);
        journal book(journal_path, {}, time);
        reading_reporter live;
        const auto start = [&](const session_start& start) {
            book.session_started(start);
            // A fresh reporter for each session, so sequence numbers restart at 1.
            live = reading_reporter();
            live.session_started(start);
            published.emplace_back();
        };
        const auto reading = [&](const accepted_reading& reading) {
            book.reading_accepted(reading);
            published.back().push_back(reading_json(live.report(reading)));
        };
        // Tank changes go to both the journal and the reporter, so both work from the same tank
        // setting for later readings.
        const auto tank = [&](double at, const tank_setting& tank) {
            book.tank_changed(at, tank);
            live.tank_changed(tank);
        };
        const unit_setting mm{display_unit::millimetres, "millimeter"},
            cm{display_unit::centimetres, "centimeters"};
        start(session_start{noon, "0 - KD0161 Quillaro - S1", "S1", "KD0161 Quillaro", "KD0161", "", "V1.2.1",
                            mm, tank_setting{3000, 500, 500, 300, "cyclindrical", true, 589.0}});
        reading({noon + 1, noon + 1.25, int64_t{1500}, int64_t{1500}, display_unit::millimetres, 353.43,
                 "R01500 T80\r", "", 80, int64_t{-1}, true});
        tank(noon + 2, tank_setting{2000, 500, 500, 600, "cyclindrical", true, 392.7});
        // The unit change goes to the journal alone; each reading passes its own unit.
        book.unit_changed(noon + 3, cm);
        // Readings here mix fractional and integer ranges, a zero volume and a false last flag, so
        // the export must reproduce each field's form exactly.
        reading({noon + 4, noon + 4, 123.4, int64_t{1234}, display_unit::centimetres, 151.24, "R01234 T75\r",
                 "", 75, int64_t{-1}, true});
        reading({noon + 5, noon + 5, 1650.0, int64_t{16500}, display_unit::centimetres, int64_t{0},
                 "R16500 T00\r", "", 0, int64_t{-1}, false});
        tank(noon + 6, tank_setting{2000, 500, 500, 600, "cyclindrical", false, 392.7});
        reading({noon + 7, noon + 7, 100.0, int64_t{1000}, display_unit::centimetres, 0.0, "R01000\r", "", 0,
                 int64_t{-1}, true});
        book.session_ended(noon + 8);
        start(session_start{noon + 10, "1 - KD0214 Quillaro Lidar - L1", "L1", "KD0214 Quillaro Lidar",
                            "KD0214", "", "V1.2.1", mm, tank_setting{}});
        reading({noon + 11, noon + 11, int64_t{1230}, int64_t{1230}, display_unit::millimetres, int64_t{0},
                 "L01234567\r", "4567\r", 0, int64_t{-1}, true});
        reading({noon + 12, noon + 12, int64_t{5000}, int64_t{5000}, display_unit::millimetres, int64_t{0},
                 "L05000000\r", "000\r", 0, int64_t{-1}, false});
        book.session_ended(noon + 13);
        book.flush();
    }
    for (size_t session = 0; session < published.size(); ++session) {
        // Sessions are indexed from 0 here, numbered from 1 by the export command.
        const auto file = folder / ("session" + std::to_string(session) + ".jsonl");
        ASSERT_EQ(run({"export", std::to_string(session + 1), "--format", "jsonl", "--output", file.string()},
                      journal_path),
                  0)
            << err_text;
        std::string expected;
        for (const std::string& object : published[session]) expected += object + "\n";
        EXPECT_EQ(file_text(file), expected);
    }
    // One object is pinned literally, so a reporter and an export that were wrong in the same way
    // could not pass together.
    EXPECT_EQ(
        published[1][0],
        "{\"sensor\":\"L1\",\"seq\":1,\"time\":\"2024-01-31T12:00:11.000Z\",\"range\":1230,\"unit\":\"mm\","
        "\"target\":true,\"brightness\":4567}");
}

// Whatever names the journal's files (another spelling, a hard or a symbolic link), while
// the journal is closed and while a recorder holds it open with its log and its session
// locks beside it.
TEST_F(journal_commands, an_export_onto_the_journal_or_its_log_files_is_refused_and_the_journal_kept) {
    make_journal();
    std::filesystem::create_directories(folder / "sub");
    // A hard link is another name for the same file, and a symbolic link named .csv leads to it
    // too.
    std::filesystem::create_hard_link(journal_path, folder / "alias.sqlite");
    std::filesystem::create_symlink(journal_path, folder / "link.csv");
    // Every way of naming the journal or its side files, including spellings through sub/.., must
    // be refused.
    const std::string outputs[] = {journal_path,
                                   (folder / "sub" / ".." / "journal.sqlite").string(),
                                   (folder / "alias.sqlite").string(),
                                   (folder / "link.csv").string(),
                                   journal_path + "-wal",
                                   (folder / "sub" / ".." / "journal.sqlite-shm").string(),
                                   journal_path + "-lock"};
    const auto refuse_all = [&] {
        for (const std::string& output : outputs) {
            EXPECT_EQ(run({"export", "1", "--output", output}, journal_path), 1) << output;
            EXPECT_EQ(err_text,
                      "halvenmark: cannot write " + output + ": it is the journal " + journal_path + "\n");
        }
    };
    refuse_all();
    {
        virtual_clock time(noon + 7200);
        // The recorder lives only inside this block, so its side files exist during the second
        // round and are released afterwards.
        journal recorder(journal_path, {}, time);
        recorder.session_started(session_start{noon + 7200, "0 - KD0161 Quillaro - S3", "S3",
                                               "KD0161 Quillaro", "KD0161", "", "V1.2.1"});
        recorder.flush();
        ASSERT_TRUE(std::filesystem::exists(journal_path + "-wal"));
        refuse_all();
    }
    EXPECT_EQ(run({"sessions"}, journal_path), 0) << err_text;
    // A header and three sessions make four lines, showing the refusals left the journal whole and
    // the third session recorded.
    EXPECT_EQ(std::count(out_text.begin(), out_text.end(), '\n'), 4) << out_text;
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("journal.sqlite", 0) != 0)
            names.insert(entry.path().filename());
    // Only the two links and sub may remain: no temporary file and no file named after a refused
    // output.
    EXPECT_EQ(names, (std::set<std::string>{"alias.sqlite", "link.csv", "sub"}));
}

// What the path is stays what it was: a device, a FIFO, a link; a file keeps its mode.
TEST_F(journal_commands,
       output_to_a_device_a_fifo_or_a_link_goes_through_and_a_replaced_file_keeps_its_mode) {
    namespace fs = std::filesystem;
    make_journal();
    ASSERT_EQ(run({"export", "1", "--output", (folder / "plain.csv").string()}, journal_path), 0) << err_text;
    const std::string exported = file_text(folder / "plain.csv");
    // Only the permission bits are compared.
    const auto mode_of = [](const fs::path& path) {
        return fs::status(path).permissions() & fs::perms::mask;
    };

    const fs::path kept = folder / "kept.csv", target = folder / "target.csv", link = folder / "link.csv";
    std::ofstream(kept) << "old";
    // kept starts with mode 0600 and target with 0640, so a replacement that took a default mode
    // would show.
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
    std::ofstream(target) << "old";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A relative link: writing through it must fill target.csv and leave the link a link.
    fs::create_symlink("target.csv", link);
    for (const fs::path& output : {kept, link})
        EXPECT_EQ(run({"export", "1", "--output", output.string()}, journal_path), 0) << err_text;
    EXPECT_EQ(file_text(kept), exported);
    EXPECT_EQ(mode_of(kept), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(file_text(target), exported);
    EXPECT_EQ(mode_of(target), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading blocks until a writer opens it, so the reader runs on another
    // thread before the export starts.
    auto through_fifo = std::async(std::launch::async, [&] { return file_text(fifo); });
    EXPECT_EQ(run({"export", "1", "--output", fifo.string()}, journal_path), 0) << err_text;
    // Ten seconds bound the wait in case the export never wrote to the FIFO.
    if (through_fifo.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // The export never opened the FIFO: a writer of nothing lets the reader out of its open,
        // which would otherwise hold the test.
        const int release = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        if (release >= 0) ::close(release);
        FAIL() << "the export did not go through the FIFO";
    }
    EXPECT_EQ(through_fifo.get(), exported);
    EXPECT_TRUE(fs::is_fifo(fifo));

    EXPECT_EQ(run({"export", "1", "--output", "/dev/null"}, journal_path), 0) << err_text;
    // The device must still be a device afterwards, not replaced by a regular file.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    const fs::path dangling = folder / "dangling.csv";
    fs::create_symlink("missing.csv", dangling);
    // A link to a missing file is refused, and its target must not be created.
    EXPECT_EQ(run({"export", "1", "--output", dangling.string()}, journal_path), 1);
    EXPECT_EQ(err_text, "halvenmark: cannot write " + dangling.string() +
                            ": a symbolic link to a file that does not exist\n");
    EXPECT_FALSE(fs::exists(folder / "missing.csv"));
    // A folder is refused by name as well.
    EXPECT_EQ(run({"export", "1", "--output", folder.string()}, journal_path), 1);
    EXPECT_EQ(err_text, "halvenmark: cannot write " + folder.string() + ": it is a folder\n");

    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("journal.sqlite", 0) != 0)
            names.insert(entry.path().filename());
    // The final names show no temporary file was left by any export, including the refused ones.
    EXPECT_EQ(names, (std::set<std::string>{"dangling.csv", "fifo", "kept.csv", "link.csv", "plain.csv",
                                            "target.csv"}));
}

}  // namespace
}  // namespace halvenmark
