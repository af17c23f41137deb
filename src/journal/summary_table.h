#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "reading_bucket.h"
#include "sqlite_db.h"

namespace halvenmark {

// Creates the tables of the summaries in `schema`: "main" for the journal's own, "temp" for
// those a view builds for itself where it cannot write the journal.
void create_summary_tables(sqlite_db& db, const std::string& schema);

// Where a build of a session's summaries stands (a row of `summary_builds`).
struct summary_build_state {
    int64_t through_line = 0;        // its lines up to here are summarised
    int64_t readings = 0;            // readings summarised so far: the next one's number
    std::optional<int64_t> counted;  // once whole: the session's reading_count at the time
};

// A session as its summaries need it.
struct summarised_session {
    int64_t id = 0;
    int64_t first_line = 1;  // an empty range for a session without lines
    int64_t last_line = 0;
    int64_t reading_count = 0;
    bool lidar = false;  // its lines carry a brightness
};

// The summary rows of one schema, read and written a bucket at a time.
class summary_table {
public:
    summary_table(sqlite_db& db, std::string schema);

    const std::string& schema() const { return schema_; }
    sqlite_db& db() { return db_; }
    std::optional<summarised_session> session(int64_t id);

    void put(int64_t session, const reading_bucket& bucket);
    std::optional<reading_bucket> get(int64_t session, int level, int64_t index);
    // The buckets of a level numbered `first` to `last`, in order, appended to `out`.
    void range(int64_t session, int level, int64_t first, int64_t last, std::vector<reading_bucket>& out);
    // The readings that the top level counts.
    int64_t total(int64_t session);
    // The first and last bucket number of a level; none while it has none.
    std::optional<std::pair<int64_t, int64_t>> bounds(int64_t session, int level);
    // The time of the session's first and last reading; none without readings.
    std::optional<std::pair<double, double>> reading_times(int64_t session);
    // Deletes the buckets of a level that hold no line after `through` (the oldest ones);
    // gives the first one left.
    std::optional<reading_bucket> erase_through(int64_t session, int level, int64_t through);
    // The summaries of the session and the state of their build.
    void erase_session(int64_t session);

    std::optional<summary_build_state> build_state(int64_t session);
    void put_build_state(int64_t session, const summary_build_state& state);
    void erase_build_state(int64_t session);

private:
    sqlite_db& db_;
    const std::string schema_;
    sqlite_statement session_;
    sqlite_statement put_;
    sqlite_statement get_;
    sqlite_statement range_;
    sqlite_statement total_;
    sqlite_statement bounds_;
    sqlite_statement times_;
    sqlite_statement erase_;
    sqlite_statement erase_session_;
    sqlite_statement build_state_;
    sqlite_statement put_build_state_;
    sqlite_statement erase_build_state_;
};

// The accepted readings of a session among its lines, in the order they were journalled.
class line_readings {
public:
    explicit line_readings(sqlite_db& db);
    // Calls `take` with each reading of `session` whose line lies in `first`..`last`.
    template <typename Take>
    void each(const summarised_session& session, int64_t first, int64_t last, Take take);

private:
    bool next(summary_reading& reading);

    sqlite_statement plain_;
    sqlite_statement with_line_;
    sqlite_statement* current_ = nullptr;
};

template <typename Take>
void line_readings::each(const summarised_session& session, int64_t first, int64_t last, Take take) {
    current_ = session.lidar ? &with_line_ : &plain_;
    current_->bind(1, first).bind(2, last).bind(3, session.id);
    summary_reading reading;
    try {
        while (next(reading)) take(reading);
    } catch (...) {
        current_->reset();
        throw;
    }
    current_->reset();
}

}  // namespace halvenmark
