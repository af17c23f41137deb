/*
 * Keeps the summary buckets and build progress of each session in SQLite tables of a chosen
 * schema, and reads a session's accepted readings from its lines. summary_table prepares every
 * statement once, with the schema put in for "{}". Each method binds its statement, steps it and
 * then resets it, so the next call can bind it again. Bucket rows pass between SQL and
 * reading_bucket through one column list, whose order bucket_of reads by position. line_readings
 * picks one of its two queries for each session and steps that one.
 */
#include "summary_table.h"

#include <limits>

#include "lidar_brightness.h"
#include "sensor.h"

namespace halvenmark {

namespace {

// docs/journal.md describes the columns. A bucket is found by its session, level and number
// without a table of its own (WITHOUT ROWID: the key is the row). Minima, maxima and sums
// are REAL, which SQLite stores as a small integer when whole: most ranges are whole
// millimetres. A session that is no lidar leaves the brightness empty.
constexpr const char* summary_tables = R"(
CREATE TABLE IF NOT EXISTS {}.reading_summaries(
    session INTEGER NOT NULL,
    level INTEGER NOT NULL,
    bucket INTEGER NOT NULL,
    first_line INTEGER NOT NULL,
    last_line INTEGER NOT NULL,
    first_time REAL NOT NULL,
    last_time REAL NOT NULL,
    count INTEGER NOT NULL,
    range_min REAL NOT NULL,
    range_max REAL NOT NULL,
    range_sum REAL NOT NULL,
    range_m2 REAL NOT NULL,
    brightness_count INTEGER NOT NULL,
    brightness_min REAL,
    brightness_max REAL,
    brightness_sum REAL,
    brightness_m2 REAL,
    PRIMARY KEY(session, level, bucket)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS {}.summary_builds(
    session INTEGER PRIMARY KEY,
    through_line INTEGER NOT NULL,
    readings INTEGER NOT NULL,
    counted INTEGER);
)";

// Columns 0 to 15 that bucket_of reads, and put's parameters 2 to 17 after the session, follow
// this order.
constexpr const char* bucket_columns =
    "level, bucket, first_line, last_line, first_time, last_time, count, range_min, range_max, range_sum, "
    "range_m2, brightness_count, brightness_min, brightness_max, brightness_sum, brightness_m2";

// `text` with every "{}" replaced by `schema`.
std::string in_schema(std::string text, const std::string& schema) {
    // The search resumes past the inserted text: with "temp", "{}.x" becomes "temp.x" and the next
    // search starts at index 4.
    for (size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at + schema.size()))
        text.replace(at, 2, schema);
    return text;
}

reading_bucket bucket_of(const sqlite_statement& row) {
    reading_bucket bucket;
    bucket.level = static_cast<int>(row.whole(0));
    bucket.index = row.whole(1);
    bucket.first_line = row.whole(2);
    bucket.last_line = row.whole(3);
    bucket.first_time = row.real(4);
    bucket.last_time = row.real(5);
    bucket.range = value_summary{row.whole(6), row.real(7), row.real(8), row.real(9), row.real(10)};
    // The brightness summary keeps its default when brightness_count is 0, as it is for a session
    // that is no lidar.
    if (row.whole(11) > 0)
        bucket.brightness =
            value_summary{row.whole(11), row.real(12), row.real(13), row.real(14), row.real(15)};
    return bucket;
}

}  // namespace

// IF NOT EXISTS means that a second call leaves tables already there as they are.
void create_summary_tables(sqlite_db& db, const std::string& schema) {
    db.exec(in_schema(summary_tables, schema).c_str());
}

// Sessions are always read from main, whatever the schema. ?2 compares part_number with the lidar
// part number, which gives the lidar flag in column 4.
summary_table::summary_table(sqlite_db& db, std::string schema)
    : db_(db),
      schema_(std::move(schema)),
      session_(db,
               "SELECT id, first_line, last_line, reading_count, part_number = ?2 FROM main.sessions WHERE "
               "id = ?1"),
      put_(db, in_schema(std::string("INSERT OR REPLACE INTO {}.reading_summaries(session, ") +
                             bucket_columns + ") VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         schema_)
                   .c_str()),
      get_(db, in_schema(std::string("SELECT ") + bucket_columns +
                             " FROM {}.reading_summaries WHERE session = ? AND level = ? AND bucket = ?",
                         schema_)
                   .c_str()),
      range_(db,
             in_schema(
                 std::string("SELECT ") + bucket_columns +
                     " FROM {}.reading_summaries WHERE session = ? AND level = ? AND bucket BETWEEN ? AND ? "
                     "ORDER BY bucket",
                 schema_)
                 .c_str()),
      total_(db,
             in_schema(
                 "SELECT coalesce(sum(count), 0) FROM {}.reading_summaries WHERE session = ? AND level = ?",
                 schema_)
                 .c_str()),
      // Each of its own, so that each reads one end of the level rather than all of it.
      bounds_(db,
              in_schema(
                  "SELECT (SELECT min(bucket) FROM {}.reading_summaries WHERE session = ?1 AND level = ?2), "
                  "(SELECT max(bucket) FROM {}.reading_summaries WHERE session = ?1 AND level = ?2)",
                  schema_)
                  .c_str()),
      times_(db, in_schema(
                     "SELECT min(first_time), max(last_time) FROM {}.reading_summaries WHERE session = ? AND "
                     "level = ?",
                     schema_)
                     .c_str()),
      erase_(
          db,
          in_schema(
              "DELETE FROM {}.reading_summaries WHERE session = ? AND level = ? AND bucket BETWEEN ? AND ?",
              schema_)
              .c_str()),
      erase_session_(db, in_schema("DELETE FROM {}.reading_summaries WHERE session = ?", schema_).c_str()),
      build_state_(
          db, in_schema("SELECT through_line, readings, counted FROM {}.summary_builds WHERE session = ?",
                        schema_)
                  .c_str()),
      put_build_state_(db,
                       in_schema("INSERT OR REPLACE INTO {}.summary_builds(session, through_line, readings, "
                                 "counted) VALUES(?, ?, ?, ?)",
                                 schema_)
                           .c_str()),
      erase_build_state_(db, in_schema("DELETE FROM {}.summary_builds WHERE session = ?", schema_).c_str()) {}

std::optional<summarised_session> summary_table::session(int64_t id) {
    session_.bind(1, id).bind(2, std::string_view(lidar_part_number));
    std::optional<summarised_session> found;
    if (session_.step()) {
        found = summarised_session{id, 1, 0, session_.whole(3), session_.whole(4) != 0};
        // A session whose line bounds are NULL keeps first_line 1 and last_line 0, an empty range,
        // so a later loop over its lines does nothing.
        if (!session_.is_null(1) && !session_.is_null(2)) {
            found->first_line = session_.whole(1);
            found->last_line = session_.whole(2);
        }
    }
    // SQLite refuses new bindings on a statement left partway through its steps, so every lookup
    // resets before it returns.
    session_.reset();
    return found;
}

void summary_table::put(int64_t session, const reading_bucket& bucket) {
    // INSERT OR REPLACE on the key (session, level, bucket) means that writing an open bucket
    // again overwrites its earlier row instead of adding one.
    put_.bind(1, session)
        .bind(2, int64_t{bucket.level})
        .bind(3, bucket.index)
        .bind(4, bucket.first_line)
        .bind(5, bucket.last_line)
        .bind(6, bucket.first_time)
        .bind(7, bucket.last_time)
        .bind(8, bucket.range.count)
        .bind(9, bucket.range.min)
        .bind(10, bucket.range.max)
        .bind(11, bucket.range.sum)
        .bind(12, bucket.range.m2)
        .bind(13, bucket.brightness.count);
    if (bucket.brightness.count > 0)
        put_.bind(14, bucket.brightness.min)
            .bind(15, bucket.brightness.max)
            .bind(16, bucket.brightness.sum)
            .bind(17, bucket.brightness.m2);
    put_.run();
}

std::optional<reading_bucket> summary_table::get(int64_t session, int level, int64_t index) {
    get_.bind(1, session).bind(2, int64_t{level}).bind(3, index);
    std::optional<reading_bucket> found;
    // At most one row, since session, level and bucket make up the primary key.
    if (get_.step()) found = bucket_of(get_);
    get_.reset();
    return found;
}

void summary_table::range(int64_t session, int level, int64_t first, int64_t last,
                          std::vector<reading_bucket>& out) {
    // BETWEEN includes both ends; with `first` greater than `last`, nothing is appended.
    range_.bind(1, session).bind(2, int64_t{level}).bind(3, first).bind(4, last);
    while (range_.step()) out.push_back(bucket_of(range_));
    range_.reset();
}

int64_t summary_table::total(int64_t session) {
    total_.bind(1, session).bind(2, int64_t{top_summary_level});
    // coalesce turns the NULL sum of a session without rows into 0.
    const int64_t readings = total_.step() ? total_.whole(0) : 0;
    total_.reset();
    return readings;
}

std::optional<std::pair<int64_t, int64_t>> summary_table::bounds(int64_t session, int level) {
    bounds_.bind(1, session).bind(2, int64_t{level});
    std::optional<std::pair<int64_t, int64_t>> found;
    // min and max over no rows give NULL, which marks an empty level.
    if (bounds_.step() && !bounds_.is_null(0)) found = std::pair{bounds_.whole(0), bounds_.whole(1)};
    bounds_.reset();
    return found;
}

std::optional<std::pair<double, double>> summary_table::reading_times(int64_t session) {
    times_.bind(1, session).bind(2, int64_t{top_summary_level});
    std::optional<std::pair<double, double>> found;
    if (times_.step() && !times_.is_null(0)) found = std::pair{times_.real(0), times_.real(1)};
    times_.reset();
    return found;
}

std::optional<reading_bucket> summary_table::erase_through(int64_t session, int level, int64_t through) {
    range_.bind(1, session)
        .bind(2, int64_t{level})
        .bind(3, int64_t{0})
        .bind(4, std::numeric_limits<int64_t>::max());
    std::optional<int64_t> first_gone, last_gone;
    std::optional<reading_bucket> left;
    while (range_.step()) {
        reading_bucket bucket = bucket_of(range_);
        // The first bucket that reaches past `through` ends the scan; it and every bucket after it
        // stay.
        if (bucket.last_line > through) {
            left = std::move(bucket);
            break;
        }
        if (!first_gone) first_gone = bucket.index;
        last_gone = bucket.index;
    }
    // range_ finishes its read before the delete on the same table runs.
    range_.reset();
    // Nothing is deleted when the first bucket already reaches past `through`.
    if (first_gone)
        erase_.bind(1, session).bind(2, int64_t{level}).bind(3, *first_gone).bind(4, *last_gone).run();
    return left;
}

void summary_table::erase_session(int64_t session) {
    // The build state goes too, so a later build starts from nothing instead of resuming.
    erase_session_.bind(1, session).run();
    erase_build_state(session);
}

std::optional<summary_build_state> summary_table::build_state(int64_t session) {
    build_state_.bind(1, session);
    std::optional<summary_build_state> state;
    if (build_state_.step()) {
        state = summary_build_state{build_state_.whole(0), build_state_.whole(1), std::nullopt};
        if (!build_state_.is_null(2)) state->counted = build_state_.whole(2);
    }
    build_state_.reset();
    return state;
}

void summary_table::put_build_state(int64_t session, const summary_build_state& state) {
    put_build_state_.bind(1, session).bind(2, state.through_line).bind(3, state.readings);
    if (state.counted) put_build_state_.bind(4, *state.counted);
    put_build_state_.run();
}

void summary_table::erase_build_state(int64_t session) { erase_build_state_.bind(1, session).run(); }

// The two queries differ only in also reading the line text, which brightness_in needs for a lidar
// session. Lines with no range_mm are not readings.
line_readings::line_readings(sqlite_db& db)
    // "+session": by the lines' own order, not through the index of readings by session and
    // time, which would read all of the session's readings.
    : plain_(db,
             "SELECT id, time + recorded_after, range_mm FROM main.lines WHERE id BETWEEN ?1 AND ?2 AND "
             "+session = ?3 AND range_mm IS NOT NULL ORDER BY id"),
      with_line_(
          db,
          "SELECT id, time + recorded_after, range_mm, line FROM main.lines WHERE id BETWEEN ?1 AND ?2 "
          "AND +session = ?3 AND range_mm IS NOT NULL ORDER BY id") {}

bool line_readings::next(summary_reading& reading) {
    if (!current_->step()) return false;
    reading.line = current_->whole(0);
    reading.time = current_->real(1);
    reading.range_mm = current_->real(2);
    // Cleared first, so that a line without a brightness does not keep the one from the line
    // before.
    reading.brightness.reset();
    if (current_ == &with_line_)
        if (const std::optional<int64_t> brightness = brightness_in(current_->text(3)))
            reading.brightness = static_cast<double>(*brightness);
    return true;
}

}  // namespace halvenmark
