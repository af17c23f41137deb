#include "history_summaries.h"

#include <sqlite3.h>

#include <string>

#include "journal_catch_up.h"

namespace halvenmark {

history_summaries::history_summaries(sqlite_db& reader, int64_t session)
    : reader_(reader), session_(session) {}

history_summaries::~history_summaries() = default;

summary_table& history_summaries::ready() {
    if (journal_has_tables()) {
        if (!journal_) journal_ = std::make_unique<kept>(reader_, "main");
        if (journal_->builder.ready(session_)) return journal_->table;
        // Where the journal could not be written once, each view would try again in vain.
        if (!journal_unwritable_) {
            if (built_in_journal()) return journal_->table;
            journal_unwritable_ = true;
        }
    }
    return built_here();
}

bool history_summaries::journal_has_tables() {
    // A journal that no program of this version has written yet lacks them.
    sqlite_statement tables(reader_,
                            "SELECT count(*) FROM main.sqlite_schema WHERE name = 'reading_summaries'");
    return tables.step() && tables.whole(0) != 0;
}

bool history_summaries::built_in_journal() {
    const char* path = sqlite3_db_filename(reader_.handle(), "main");
    if (path == nullptr || *path == '\0') return false;
    try {
        sqlite_db writer(path, sqlite_db::mode::read_write_create);
        if (sqlite3_db_readonly(writer.handle(), "main") != 0) return false;
        summary_table table(writer, "main");
        summary_builder builder(table);
        while (!builder.step(session_, journal_catch_up::step_lines).done) {
        }
        return true;
    } catch (const journal_error& error) {
        // Not ours to write (its permissions, a read-only medium), or held by a long removal.
        if (error.damaged_file()) throw;
        return false;
    }
}

summary_table& history_summaries::built_here() {
    if (!own_) {
        create_summary_tables(reader_, "temp");
        own_ = std::make_unique<kept>(reader_, "temp");
    }
    while (!own_->builder.step(session_, journal_catch_up::step_lines).done) {
    }
    return own_->table;
}

}  // namespace halvenmark
