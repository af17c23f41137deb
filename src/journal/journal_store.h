#pragma once

#include <cstdint>

#include "journal_batch.h"
#include "session_locks.h"
#include "sqlite_db.h"
#include "summary_accumulator.h"
#include "summary_table.h"

namespace halvenmark {

// Writes batches into an open journal, each in one transaction, and marks the session it
// writes in `locks` as this program's. A session's summaries are written with its readings,
// in the same transaction.
class journal_store {
public:
    journal_store(sqlite_db& db, session_locks& locks);

    // All or nothing: on failure the transaction is rolled back, the store is as before the
    // call, and the journal_error is thrown on.
    void write(const journal_batch& batch);
    // The session being written; 0 when none.
    int64_t current_session() const { return state_.session; }

private:
    // What the store knows of the session it writes, kept across batches.
    struct session_state {
        int64_t session = 0;
        int64_t first_line = 0;  // 0 until its first line
        int64_t last_line = 0;
        int64_t line_count = 0;
        int64_t reading_count = 0;
        double last_time = 0;
        int64_t readings_written = 0;  // since its start, removed ones too: the next one's number
        bool lidar = false;
    };

    void write_entries(const journal_batch& batch);
    void start_session(const journal_entry& entry, const journal_setting& setting);
    void insert_line(const journal_batch& batch, const journal_entry& entry);
    void summarise(const journal_entry& entry, std::string_view line);
    void insert_unit(double time, const journal_setting& setting);
    void insert_tank(double time, const journal_setting& setting);
    void load_counts();
    void save_counts();
    void end_session(double time);

    // Runs `body` in one transaction; on failure the store is as before and the error thrown on.
    template <typename Body>
    void in_transaction(Body body);

    sqlite_db& db_;
    session_locks& locks_;
    sqlite_statement insert_session_;
    sqlite_statement insert_line_;
    sqlite_statement insert_unit_;
    sqlite_statement insert_tank_;
    sqlite_statement load_counts_;
    sqlite_statement update_counts_;
    sqlite_statement end_session_;
    summary_table summaries_;
    summary_accumulator open_buckets_;
    bool open_buckets_stale_ = false;  // after a rollback
    session_state state_;
};

}  // namespace halvenmark
