/*
 * Reads a journal through a read-only connection. The constructor checks the version and requires
 * a sessions table. sessions and session build summaries from one shared column list,
 * final_setting and tank_changes read unit and tank rows, and session_lines walks one session's
 * lines with a statement chosen by readings_only and the file's version. journal_unreadable tells
 * why a path cannot be opened, before any connection is tried.
 */
#include "journal_reader.h"

#include <sqlite3.h>

#include <filesystem>

#include "journal_schema.h"
#include "journal_units.h"

namespace halvenmark {

namespace {

constexpr const char* session_columns =
    "SELECT id, started, ended, last_time, connection_name, serial_number, description, part_number, "
    "nickname, program_version, line_count, reading_count, first_line, last_line FROM sessions";

// Columns are read by position and must match the order in session_columns. A null end stays
// empty, a null last time falls back to the start, and null line bounds stay empty.
session_summary summary_of(const sqlite_statement& row) {
    session_summary s;
    s.id = row.whole(0);
    s.started = row.real(1);
    if (!row.is_null(2)) s.ended = row.real(2);
    s.last_time = row.is_null(3) ? s.started : row.real(3);
    s.identity =
        session_identity{std::string(row.text(4)), std::string(row.text(5)), std::string(row.text(6)),
                         std::string(row.text(7)), std::string(row.text(8)), std::string(row.text(9))};
    s.line_count = row.whole(10);
    s.reading_count = row.whole(11);
    if (!row.is_null(12)) s.first_line = row.whole(12);
    if (!row.is_null(13)) s.last_line = row.whole(13);
    return s;
}

// time comes last so that take_tank's columns 0 to 6 line up with the setting's fields;
// tank_changes reads column 7.
constexpr const char* tank_columns =
    "SELECT height, width, length, max_fill, type, tank_mode, volume, time FROM tank_changes";

void take_tank(const sqlite_statement& row, int64_t version, journal_setting& setting) {
    setting.height = row.real(0);
    setting.width = row.real(1);
    setting.length = row.real(2);
    // The first form held the offset itself.
    setting.max_fill = version >= 2 ? setting.height - row.real(3) : row.real(3);
    setting.tank_type = row.text(4);
    setting.tank_mode = row.whole(5) != 0;
    setting.tank_volume = row.real(6);
}

}  // namespace

journal_reader::journal_reader(const std::string& path) : db_(path, sqlite_db::mode::read_only) {
    check_journal_version(db_);
    // version_ is read after the check and decides both the max fill conversion and which lines
    // query is used.
    version_ = db_.query_whole("PRAGMA user_version");
    // An export reads the session twice from end to end: mapped pages spare the copies.
    db_.exec("PRAGMA mmap_size=1073741824");
    // A file that passes the version check but lacks the sessions table is refused here, so later
    // queries do not fail one by one.
    if (db_.query_whole("SELECT count(*) FROM sqlite_schema WHERE name = 'sessions'") == 0)
        throw journal_error(SQLITE_NOTFOUND, path + " holds no journal");
}

std::vector<session_summary> journal_reader::sessions() {
    sqlite_statement rows(db_, (std::string(session_columns) + " ORDER BY id").c_str());
    std::vector<session_summary> all;
    while (rows.step()) all.push_back(summary_of(rows));
    return all;
}

std::optional<session_summary> journal_reader::session(int64_t id) {
    sqlite_statement row(db_, (std::string(session_columns) + " WHERE id = ?").c_str());
    row.bind(1, id);
    // An unknown id gives no row and therefore nullopt, not an error.
    if (!row.step()) return std::nullopt;
    return summary_of(row);
}

journal_setting journal_reader::final_setting(int64_t id) {
    journal_setting setting;
    // The unit and the tank are each taken from their own latest row. Without a unit row,
    // millimetres and empty text stay. Without a tank row, every tank field stays zero.
    sqlite_statement unit(
        db_, "SELECT unit, unit_text FROM unit_changes WHERE session = ? ORDER BY id DESC LIMIT 1");
    unit.bind(1, id);
    if (unit.step()) {
        // A unit code the program does not know is read as millimetres.
        setting.unit = unit_of_code(unit.whole(0)).value_or(display_unit::millimetres);
        setting.unit_text = unit.text(1);
    }
    sqlite_statement tank(
        db_, (std::string(tank_columns) + " WHERE session = ? ORDER BY id DESC LIMIT 1").c_str());
    tank.bind(1, id);
    if (tank.step()) take_tank(tank, version_, setting);
    return setting;
}

std::vector<std::pair<double, journal_setting>> journal_reader::tank_changes(int64_t id) {
    // Ordering by id keeps the order the changes were written in.
    sqlite_statement rows(db_, (std::string(tank_columns) + " WHERE session = ? ORDER BY id").c_str());
    rows.bind(1, id);
    std::vector<std::pair<double, journal_setting>> changes;
    while (rows.step()) {
        journal_setting setting;
        take_tank(rows, version_, setting);
        changes.emplace_back(rows.real(7), std::move(setting));
    }
    return changes;
}

namespace {

const char* lines_query(const journal_reader& journal, bool readings_only) {
    // Readings are the rows with a range. Otherwise a file from version 2 on leaves out skipped
    // lines, and one of the first form takes every line.
    if (readings_only)
        return "SELECT time, line, range_mm, unit, volume, recorded_after FROM lines "
               "WHERE id BETWEEN ?1 AND ?2 AND session = ?3 AND range_mm NOT NULL";
    // The first form had no skipped lines.
    if (journal.version() < 2)
        return "SELECT time, line, range_mm, unit, volume, recorded_after FROM lines "
               "WHERE id BETWEEN ?1 AND ?2 AND session = ?3";
    return "SELECT time, line, range_mm, unit, volume, recorded_after FROM lines "
           "WHERE id BETWEEN ?1 AND ?2 AND session = ?3 AND skipped = 0";
}

}  // namespace

session_lines::session_lines(journal_reader& journal, const session_summary& session, bool readings_only)
    : statement_(journal.db(), lines_query(journal, readings_only)) {
    // A session without lines has no range: nothing matches.
    statement_.bind(1, session.first_line.value_or(1))
        .bind(2, session.last_line.value_or(0))
        .bind(3, session.id);
}

display_unit session_lines::unit() const {
    // An unknown unit code falls back to millimetres, as in final_setting.
    return unit_of_code(statement_.whole(3)).value_or(display_unit::millimetres);
}

std::string journal_unreadable(const std::string& journal_path) {
    std::error_code unreadable;
    const std::filesystem::file_status journal_status = std::filesystem::status(journal_path, unreadable);
    // A missing path is checked first, so it gets its own message rather than the error text.
    if (journal_status.type() == std::filesystem::file_type::not_found)
        return "no journal at " + journal_path;
    // A folder of another user on the way, a loop of links.
    if (unreadable) return "cannot read " + journal_path + ": " + unreadable.message();
    // Any other type of file, even one that is no journal, passes here and is left to the open to
    // refuse.
    return {};
}

}  // namespace halvenmark
