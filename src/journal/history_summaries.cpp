#include "history_summaries.h"

#include <sqlite3.h>

#include <string>

#include "journal_catch_up.h"

namespace halvenmark {

history_summaries::history_summaries(sqlite_db& reader, int64_t session)
    : reader_(reader), session_(session) {}

history_summaries::~history_summaries() = default;

summary_table& history_summaries::ready() {
    while (!build_step().done) {
    }
    return *built_;
}

summary_progress history_summaries::build_step() {
    built_ = nullptr;
    if (journal_has_tables()) {
        if (!journal_) journal_ = std::make_unique<kept>(reader_, "main");
        if (journal_->builder.ready(session_)) {
            writer_.reset();
            built_ = &journal_->table;
            return {true, 1};
        }
        // Where the journal could not be written once, each step would try again in vain.
        if (!journal_unwritable_) {
            if (const std::optional<summary_progress> progress = step_in_journal()) return *progress;
            journal_unwritable_ = true;
        }
    }
    return step_here();
}

bool history_summaries::journal_has_tables() {
    // A journal that no program of this version has written yet lacks them.
    sqlite_statement tables(reader_,
                            "SELECT count(*) FROM main.sqlite_schema WHERE name = 'reading_summaries'");
    return tables.step() && tables.whole(0) != 0;
}

// A step of the build in the journal itself; none where this program may not write it.
std::optional<summary_progress> history_summaries::step_in_journal() {
    const char* path = sqlite3_db_filename(reader_.handle(), "main");
    if (path == nullptr || *path == '\0') return std::nullopt;
    try {
        if (!writer_) {
            writer_ = std::make_unique<writer>(path);
            if (sqlite3_db_readonly(writer_->db.handle(), "main") != 0) {
                writer_.reset();
                return std::nullopt;
            }
        }
        const summary_progress progress =
            writer_->summaries.builder.step(session_, journal_catch_up::step_lines);
        // The reader sees the finished build at the next step, as every later reader does.
        if (progress.done) return summary_progress{false, 1};
        return progress;
    } catch (const journal_error& error) {
        writer_.reset();
        // Not ours to write (its permissions, a read-only medium), or held by a long removal.
        if (error.damaged_file()) throw;
        return std::nullopt;
    }
}

summary_progress history_summaries::step_here() {
    if (!own_) {
        create_summary_tables(reader_, "temp");
        own_ = std::make_unique<kept>(reader_, "temp");
    }
    const summary_progress progress = own_->builder.step(session_, journal_catch_up::step_lines);
    if (progress.done) built_ = &own_->table;
    return progress;
}

}  // namespace halvenmark
