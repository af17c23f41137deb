/*
 * Runs the journal's commands without a window. run_journal_command checks the command word and
 * its arguments and checks that the journal is readable. It then opens a journal_reader and passes
 * it to list_sessions or export_one. Argument mistakes give status 2; trouble with the journal or
 * the output gives 1.
 */
#include "journal_commands.h"

#include <cstdio>

#include "entry_reading.h"
#include "journal_export.h"
#include "output_file.h"
#include "session_listing.h"

namespace halvenmark {

namespace {

constexpr int done = 0, failed = 1, not_understood = 2;

// The fields of a row apart by tabs.
void put_row(std::ostream& out, const std::vector<std::string>& fields) {
    // A tab comes before every field but the first, so fields a, b, c give "a\tb\tc\n".
    for (size_t i = 0; i < fields.size(); ++i) out << (i == 0 ? "" : "\t") << fields[i];
    out << '\n';
}

// One line per session under a line that names the fields.
int list_sessions(journal_reader& journal, std::ostream& out) {
    put_row(out, session_headings());
    for (const session_summary& s : journal.sessions()) put_row(out, session_fields(s));
    out << std::flush;
    // The stream's state after the flush decides the status, so a failed write anywhere in the
    // listing gives 1.
    return out ? done : failed;
}

int export_one(journal_reader& journal, const program_options& options, const std::string& journal_path,
               std::ostream& err) {
    // command[0] is "export", so exactly one number must follow; "export" alone or "export 3 4"
    // give status 2.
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
    // Every format other than "jsonl", "csv" included, takes the range history form.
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

int run_journal_command(const program_options& options, const std::string& journal_path, std::ostream& out,
                        std::ostream& err) {
    // Needs a non-empty command; main calls this only when one is present.
    const std::string& word = options.command.front();
    if (word != "sessions" && word != "export") {
        err << "halvenmark: unknown command " << word << "\nTry 'halvenmark --help'.\n";
        return not_understood;
    }
    if (word == "sessions" && options.command.size() > 1) {
        err << "halvenmark: sessions takes no argument\n";
        return not_understood;
    }
    // An unreadable journal is reported before any reader is built; journal_error thrown later by
    // the reader still gives status 1.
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
