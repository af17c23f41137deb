#include "journal_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "entry_reading.h"
#include "journal_export.h"

namespace halvenmark {

namespace {

constexpr int done = 0, failed = 1, not_understood = 2;

std::string local_time_text(double seconds) {
    const auto whole = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&whole, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// One line per session, its fields apart by tabs, under a line that names them.
int list_sessions(journal_reader& journal, std::ostream& out) {
    out << "Session\tStart\tEnd\tSensor\tNickname\tReadings\n";
    for (const session_summary& s : journal.sessions()) {
        out << s.id << '\t' << local_time_text(s.started) << '\t'
            << (s.ended ? local_time_text(*s.ended) : "unfinished") << '\t' << s.identity.description << " ("
            << s.identity.serial_number << ")\t" << s.identity.nickname << '\t' << s.reading_count << '\n';
    }
    out << std::flush;
    return out ? done : failed;
}

// The session goes to a new file beside the chosen one, which takes its name only when
// complete: a failed export neither leaves half a file nor spoils one that was there.
std::string export_to_file(journal_reader& journal, const session_summary& session, export_format format,
                           const std::string& path) {
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return "cannot write " + path + ": " + std::strerror(errno);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    std::string error;
    {
        export_file file(temporary);
        export_session(journal, session, format, file);
        error = file.finish();
    }
    if (error.empty() && std::rename(temporary.c_str(), path.c_str()) != 0)
        error = "cannot write " + path + ": " + std::strerror(errno);
    if (!error.empty()) std::remove(temporary.c_str());
    return error;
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
        error = export_to_file(journal, *session, format, options.output_file);
    }
    if (error.empty()) return done;
    err << "halvenmark: " << error << "\n";
    return failed;
}

}  // namespace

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
    if (!std::filesystem::exists(journal_path)) {
        err << "halvenmark: no journal at " << journal_path << "\n";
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
