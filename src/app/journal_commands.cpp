#include "journal_commands.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "device_text.h"
#include "entry_reading.h"
#include "journal_export.h"
#include "output_file.h"
#include "reading_report.h"

namespace halvenmark {

namespace {

constexpr int done = 0, failed = 1, not_understood = 2;

// Local time with its offset from UTC, as ISO 8601 has it: 2024-01-31 13:00:00+01:00.
std::string local_time_text(double seconds) {
    if (!plausible_time(seconds)) return "invalid";
    const auto whole = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&whole, &local)) return "invalid";
    char text[48];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    const long offset = std::labs(local.tm_gmtoff) / 60;
    std::snprintf(text + length, sizeof text - length, "%c%02ld:%02ld", local.tm_gmtoff < 0 ? '-' : '+',
                  offset / 60, offset % 60);
    return text;
}

// One line per session, its fields apart by tabs, under a line that names them. What the
// sensor told about itself is shown with its control characters escaped.
int list_sessions(journal_reader& journal, std::ostream& out) {
    out << "Session\tStart\tEnd\tSensor\tNickname\tReadings\n";
    for (const session_summary& s : journal.sessions()) {
        out << s.id << '\t' << local_time_text(s.started) << '\t'
            << (s.ended ? local_time_text(*s.ended) : "unfinished") << '\t'
            << device_text(s.identity.description) << " (" << device_text(s.identity.serial_number) << ")\t"
            << s.identity.nickname << '\t' << s.reading_count << '\n';
    }
    out << std::flush;
    return out ? done : failed;
}

int export_one(journal_reader& journal, const program_options& options, const std::string& journal_path,
               std::ostream& err) {
    if (options.command.size() != 2) {
        err << "halvenmark: export needs one session number (halvenmark sessions lists them)\n";
        return not_understood;
    }
    const entry_read<int64_t> id = read_whole_number(options.command[1]);
    if (!id) {
        err << "halvenmark: '" << options.command[1] << "' is no session number\n";
        return not_understood;
    }
    const std::optional<session_summary> session = journal.session(*id);
    if (!session) {
        err << "halvenmark: no session " << *id << " in " << journal_path << "\n";
        return failed;
    }
    const export_format format =
        options.export_format == "jsonl" ? export_format::jsonl : export_format::range_history;
    std::string error;
    if (options.output_file.empty()) {
        export_file file(stdout, "standard output");
        export_session(journal, *session, format, file);
        error = file.finish();
    } else {
        error = write_output_file(options.output_file, journal_path, [&](export_file& file) {
            export_session(journal, *session, format, file);
        });
    }
    if (error.empty()) return done;
    err << "halvenmark: " << error << "\n";
    return failed;
}

}  // namespace

std::string journal_unreadable(const std::string& journal_path) {
    std::error_code unreadable;
    const std::filesystem::file_status journal_status = std::filesystem::status(journal_path, unreadable);
    if (journal_status.type() == std::filesystem::file_type::not_found)
        return "no journal at " + journal_path;
    // A folder of another user on the way, a loop of links.
    if (unreadable) return "cannot read " + journal_path + ": " + unreadable.message();
    return {};
}

int run_journal_command(const program_options& options, const std::string& journal_path, std::ostream& out,
                        std::ostream& err) {
    const std::string& word = options.command.front();
    if (word != "sessions" && word != "export") {
        err << "halvenmark: unknown command " << word << "\nTry 'halvenmark --help'.\n";
        return not_understood;
    }
    if (word == "sessions" && options.command.size() > 1) {
        err << "halvenmark: sessions takes no argument\n";
        return not_understood;
    }
    if (const std::string unreadable = journal_unreadable(journal_path); !unreadable.empty()) {
        err << "halvenmark: " << unreadable << "\n";
        return failed;
    }
    try {
        journal_reader journal(journal_path);
        return word == "sessions" ? list_sessions(journal, out)
                                  : export_one(journal, options, journal_path, err);
    } catch (const journal_error& error) {
        err << "halvenmark: " << journal_path << ": " << error.what() << "\n";
        return failed;
    }
}

}  // namespace halvenmark
