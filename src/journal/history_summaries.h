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

    // Builds what is missing; the table that holds the session's summaries then.
    summary_table& ready();

private:
    struct kept {
        summary_table table;
        summary_builder builder;
        kept(sqlite_db& db, const char* schema) : table(db, schema), builder(table) {}
    };

    bool journal_has_tables();
    bool built_in_journal();
    summary_table& built_here();

    sqlite_db& reader_;
    int64_t session_;
    std::unique_ptr<kept> journal_;
    std::unique_ptr<kept> own_;
    bool journal_unwritable_ = false;  // building them there failed
};

}  // namespace halvenmark
