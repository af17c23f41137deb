/*
 * Writes each batch of journal entries in one immediate transaction. in_transaction first reloads
 * the current session's row into state_, because removal may have trimmed it since the last batch.
 * It then runs the entries and saves the counts back. start_session and end_session bracket a
 * session, and the lock held through locks_ follows state_.session. Lines and changes that arrive
 * with no session are dropped. Each reading line is also added to the open summary buckets.
 */
#include "journal_store.h"

#include <sqlite3.h>

#include "journal_units.h"
#include "lidar_brightness.h"
#include "sensor.h"
#include "utf8_text.h"

namespace halvenmark {

journal_store::journal_store(sqlite_db& db, session_locks& locks)
    : db_(db),
      locks_(locks),
      insert_session_(
          db,
          "INSERT INTO sessions(started, connection_name, serial_number, description, part_number, "
          "nickname, program_version) VALUES(?, ?, ?, ?, ?, ?, ?)"),
      insert_line_(db,
                   "INSERT INTO lines(session, time, line, range_mm, unit, volume, recorded_after, skipped) "
                   "VALUES(?, ?, ?, ?, ?, ?, ?, ?)"),
      insert_unit_(db, "INSERT INTO unit_changes(session, time, unit, unit_text) VALUES(?, ?, ?, ?)"),
      insert_tank_(
          db,
          "INSERT INTO tank_changes(session, time, height, width, length, max_fill, type, tank_mode, "
          "volume) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      load_counts_(db, "SELECT first_line, last_line, line_count, reading_count FROM sessions WHERE id = ?"),
      update_counts_(db,
                     "UPDATE sessions SET last_time = ?, first_line = ?, last_line = ?, line_count = ?, "
                     "reading_count = ? WHERE id = ?"),
      end_session_(db, "UPDATE sessions SET ended = ? WHERE id = ?"),
      summaries_(db, "main") {}

template <typename Body>
void journal_store::in_transaction(Body body) {
    // The state before the batch is kept, so that a failure can return to it.
    const session_state before = state_;
    db_.exec("BEGIN IMMEDIATE");
    try {
        // The reload must come before the entries, so that new lines extend the range that removal
        // left.
        load_counts();
        body();
        save_counts();
        db_.exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        state_ = before;
        // The buckets may hold the rolled-back readings, so the next load starts them again from
        // the database.
        open_buckets_stale_ = true;
        // If the failed batch started a new session, the lock goes back to the session before it.
        locks_.hold(state_.session);
        throw;
    }
}

void journal_store::write(const journal_batch& batch) {
    in_transaction([&] { write_entries(batch); });
}

void journal_store::write_entries(const journal_batch& batch) {
    for (const journal_entry& entry : batch.entries()) {
        switch (entry.kind) {
            case journal_entry_kind::session_start:
                start_session(entry, batch.setting(entry));
                break;
            case journal_entry_kind::reading:
            case journal_entry_kind::line:
            case journal_entry_kind::skipped_line:
                insert_line(batch, entry);
                break;
            case journal_entry_kind::unit:
                insert_unit(entry.time, batch.setting(entry));
                break;
            case journal_entry_kind::tank:
                insert_tank(entry.time, batch.setting(entry));
                break;
            case journal_entry_kind::session_end:
                end_session(entry.time);
                break;
        }
    }
}

void journal_store::start_session(const journal_entry& entry, const journal_setting& setting) {
    // The director ends a session before it starts the next; this holds after a lost end too.
    if (state_.session != 0) end_session(entry.time);
    insert_session_.bind(1, entry.time)
        .bind(2, setting.identity.connection_name)
        .bind(3, setting.identity.serial_number)
        .bind(4, setting.identity.description)
        .bind(5, setting.identity.part_number)
        .bind(6, setting.identity.nickname)
        .bind(7, setting.identity.program_version)
        .run();
    state_ = session_state{};
    state_.session = db_.last_insert_rowid();
    // Only a lidar session has brightness taken from its reading lines.
    state_.lidar = setting.identity.part_number == lidar_part_number;
    locks_.hold(state_.session);
    open_buckets_.start(summaries_, state_.session, 0);
    state_.last_time = entry.time;
    // Every session's rows start with the unit and tank in force at its start.
    insert_unit(entry.time, setting);
    insert_tank(entry.time, setting);
}

void journal_store::insert_line(const journal_batch& batch, const journal_entry& entry) {
    // Lines that arrive outside a session are dropped.
    if (state_.session == 0) return;
    const std::string_view line = batch.text(entry);
    insert_line_.bind(1, state_.session).bind(2, entry.time);
    // Text where it is text, so that a reader sees the line rather than its bytes in hex.
    if (is_utf8_text(line))
        insert_line_.bind(3, line);
    else
        insert_line_.bind_blob(3, line);
    // skipped is 1 only for a skipped_line entry.
    insert_line_.bind(8, int64_t{entry.kind == journal_entry_kind::skipped_line});
    if (entry.kind == journal_entry_kind::reading) {
        // The difference of two close times is exact, so adding it back gives the recorded
        // time to the last bit.
        insert_line_.bind(4, entry.range_mm_value())
            .bind(5, unit_code(entry.unit))
            .bind(6, entry.volume_value())
            .bind(7, entry.recorded - entry.time);
        ++state_.reading_count;
    }
    insert_line_.run();
    // This runs before summarise, which needs the new line's id.
    state_.last_line = db_.last_insert_rowid();
    if (entry.kind == journal_entry_kind::reading) summarise(entry, line);
    // The first line written into an empty range sets first_line.
    if (state_.first_line == 0) state_.first_line = state_.last_line;
    ++state_.line_count;
    state_.last_time = entry.time;
}

void journal_store::insert_unit(double time, const journal_setting& setting) {
    if (state_.session == 0) return;
    insert_unit_.bind(1, state_.session)
        .bind(2, time)
        .bind(3, unit_code(setting.unit))
        .bind(4, setting.unit_text)
        .run();
}

void journal_store::insert_tank(double time, const journal_setting& setting) {
    if (state_.session == 0) return;
    insert_tank_.bind(1, state_.session)
        .bind(2, time)
        .bind(3, setting.height)
        .bind(4, setting.width)
        .bind(5, setting.length)
        .bind(6, max_fill_height(setting))
        .bind(7, setting.tank_type)
        .bind(8, int64_t{setting.tank_mode})
        .bind(9, setting.tank_volume)
        .run();
}

void journal_store::summarise(const journal_entry& entry, std::string_view line) {
    // As the views compute the reading's time from what is stored: to the last bit.
    summary_reading reading{state_.last_line, entry.time + (entry.recorded - entry.time), entry.range_mm, {}};
    // Brightness is set only for a lidar session, and only when brightness_in finds it in the
    // line.
    if (state_.lidar)
        if (const std::optional<int64_t> brightness = brightness_in(line))
            reading.brightness = static_cast<double>(*brightness);
    open_buckets_.add(summaries_, reading);
    ++state_.readings_written;
}

// Removal takes the oldest lines of the session being written between batches: its row, not
// what the store last wrote, says where its lines begin and how many there are, and its open
// buckets are taken up again as removal left them.
void journal_store::load_counts() {
    if (state_.session == 0) return;
    // This is kept to tell whether removal moved the start of the range.
    const int64_t first_line = state_.first_line;
    load_counts_.bind(1, state_.session);
    if (load_counts_.step()) {
        // first_line is NULL while the session has no lines, which is held here as 0.
        state_.first_line = load_counts_.is_null(0) ? 0 : load_counts_.whole(0);
        state_.last_line = load_counts_.is_null(1) ? 0 : load_counts_.whole(1);
        state_.line_count = load_counts_.whole(2);
        state_.reading_count = load_counts_.whole(3);
    }
    load_counts_.reset();
    // The buckets restart when a rollback left them stale or removal moved the first line, passing
    // readings_written along.
    if (open_buckets_stale_ || state_.first_line != first_line)
        open_buckets_.start(summaries_, state_.session, state_.readings_written);
    open_buckets_stale_ = false;
}

void journal_store::save_counts() {
    if (state_.session == 0) return;
    open_buckets_.save(summaries_);
    update_counts_.bind(1, state_.last_time).bind(6, state_.session);
    // The range is written only once the session has a line.
    if (state_.first_line != 0) update_counts_.bind(2, state_.first_line).bind(3, state_.last_line);
    update_counts_.bind(4, state_.line_count).bind(5, state_.reading_count).run();
}

void journal_store::end_session(double time) {
    if (state_.session == 0) return;
    // The counts are saved first, because the state is reset below.
    save_counts();
    end_session_.bind(1, time).bind(2, state_.session).run();
    state_ = session_state{};
    // Holding 0 gives up the lock on the session that just ended.
    locks_.hold(0);
}

}  // namespace halvenmark
