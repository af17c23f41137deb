#pragma once

#include <cstdint>
#include <memory>

#include "sqlite_db.h"
#include "summary_build.h"
#include "summary_table.h"

namespace halvenmark {

// The summaries of one session for a reader of the journal. The journal's own serve where
// they hold the session's readings. Where they do not (a session recorded by an older
// version, rows another program added or removed), they are built: in the journal, through a
// connection of their own, where this program may write it, so that every later reader
// finds them; else in the reader's temporary tables, for it alone.
class history_summaries {
public:
    history_summaries(sqlite_db& reader, int64_t session);
    ~history_summaries();

    // Builds a bounded step of what is missing, each step kept as it is made, so that a build
    // left off goes on where it stopped; how far it is.
    summary_progress build_step();
    // Builds what is missing; the table that holds the session's summaries then.
    summary_table& ready();

private:
    struct kept {
        summary_table table;
        summary_builder builder;
        kept(sqlite_db& db, const char* schema) : table(db, schema), builder(table) {}
    };
    // The journal opened for writing while a build in it goes on.
    struct writer {
        sqlite_db db;
        kept summaries;
        explicit writer(const char* path)
            : db(path, sqlite_db::mode::read_write_create), summaries(db, "main") {}
    };

    bool journal_has_tables();
    std::optional<summary_progress> step_in_journal();
    summary_progress step_here();

    sqlite_db& reader_;
    int64_t session_;
    std::unique_ptr<kept> journal_;
    std::unique_ptr<writer> writer_;
    std::unique_ptr<kept> own_;
    summary_table* built_ = nullptr;   // where the session's summaries are whole
    bool journal_unwritable_ = false;  // building them there failed
};

}  // namespace halvenmark
