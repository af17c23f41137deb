/*
 * Wraps SQLite. sqlite_db opens a connection and turns any failing result into a journal_error
 * carrying the code and message. sqlite_statement prepares a statement on that connection, binds
 * parameters, steps rows and reads columns. Statements keep a reference to the db, so the db must
 * outlive them. Text and blob binds use SQLITE_STATIC, so the bound bytes must stay alive until
 * the statement is reset.
 */
#include "sqlite_db.h"

#include <sqlite3.h>

namespace halvenmark {

bool journal_error::damaged_file() const {
    // Extended result codes are turned on at open, so the primary code is masked from the low
    // eight bits. An extended busy code still counts as busy this way.
    const int primary = code_ & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool journal_error::busy() const {
    const int primary = code_ & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool journal_error::interrupted() const { return (code_ & 0xff) == SQLITE_INTERRUPT; }

sqlite_db::sqlite_db(const std::string& path, mode how) {
    const int flags =
        how == mode::read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int result = sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (result != SQLITE_OK) {
        // A failed open may still leave a handle that holds the message; without one, only the
        // code's generic text is available. Either way, the handle is closed before throwing.
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(result);
        sqlite3_close(db_);
        db_ = nullptr;
        throw journal_error(result, message);
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another program writing the same journal holds its lock for one commit at most.
    wait_when_busy(5000);
}

sqlite_db::~sqlite_db() { sqlite3_close(db_); }

void sqlite_db::fail(int code) const { throw journal_error(code, sqlite3_errmsg(db_)); }

void sqlite_db::exec(const char* sql) {
    const int result = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) fail(result);
}

int64_t sqlite_db::query_whole(const char* sql) {
    sqlite_statement statement(*this, sql);
    // A query that returns no row gives 0, just as query_text gives an empty string.
    return statement.step() ? statement.whole(0) : 0;
}

std::string sqlite_db::query_text(const char* sql) {
    sqlite_statement statement(*this, sql);
    return statement.step() ? std::string(statement.text(0)) : std::string();
}

void sqlite_db::wait_when_busy(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }

bool sqlite_db::checkpoint() {
    int in_log = 0, copied = 0;
    const int result = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &in_log, &copied);
    // A busy checkpoint is reported as false rather than thrown. The result is true only when
    // every frame in the log was copied.
    if (result == SQLITE_BUSY) return false;
    if (result != SQLITE_OK) fail(result);
    return copied == in_log;
}

int64_t sqlite_db::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

sqlite_statement::sqlite_statement(sqlite_db& db, const char* sql) : db_(db) {
    const int result =
        sqlite3_prepare_v3(db.handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
    if (result != SQLITE_OK) db.fail(result);
}

sqlite_statement::~sqlite_statement() { sqlite3_finalize(statement_); }

namespace {

void check_bind(sqlite_db& db, int result) {
    if (result != SQLITE_OK) db.fail(result);
}

}  // namespace

sqlite_statement& sqlite_statement::bind(int index, int64_t value) {
    check_bind(db_, sqlite3_bind_int64(statement_, index, value));
    return *this;
}

sqlite_statement& sqlite_statement::bind(int index, double value) {
    check_bind(db_, sqlite3_bind_double(statement_, index, value));
    return *this;
}

sqlite_statement& sqlite_statement::bind(int index, std::string_view text) {
    check_bind(db_,
               sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8));
    return *this;
}

sqlite_statement& sqlite_statement::bind_blob(int index, std::string_view bytes) {
    check_bind(db_, sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_STATIC));
    return *this;
}

sqlite_statement& sqlite_statement::bind_null(int index) {
    check_bind(db_, sqlite3_bind_null(statement_, index));
    return *this;
}

sqlite_statement& sqlite_statement::bind(int index, const number_value& value) {
    if (const auto* whole = std::get_if<int64_t>(&value)) return bind(index, *whole);
    return bind(index, std::get<double>(value));
}

bool sqlite_statement::step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    // The statement is reset before throwing, so it is not left mid-step for its next use.
    sqlite3_reset(statement_);
    // fail always throws, so control never falls off the end without a value.
    db_.fail(result);
}

void sqlite_statement::run() {
    // Any row is ignored, and the bindings are cleared for the next use. A failing step throws
    // before reaching reset, but it has already reset the statement itself.
    step();
    reset();
}

void sqlite_statement::reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

bool sqlite_statement::is_null(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

int64_t sqlite_statement::whole(int column) const { return sqlite3_column_int64(statement_, column); }

double sqlite_statement::real(int column) const { return sqlite3_column_double(statement_, column); }

number_value sqlite_statement::number(int column) const {
    // Integer columns come back as int64_t; every other type comes back as a double through
    // SQLite's conversion.
    if (sqlite3_column_type(statement_, column) == SQLITE_INTEGER) return whole(column);
    return real(column);
}

std::string_view sqlite_statement::text(int column) const {
    // The bytes first, then their count, as SQLite asks.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    // NULL gives a null pointer and an empty view. The view points into SQLite's buffer and lasts
    // only until the next step, reset or conversion of that column.
    return bytes ? std::string_view(bytes, static_cast<size_t>(size)) : std::string_view();
}

}  // namespace halvenmark
