#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "number_text.h"

struct sqlite3;
struct sqlite3_stmt;

namespace halvenmark {

// A failed database call: SQLite's result code and its message.
class journal_error : public std::runtime_error {
public:
    journal_error(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }
    // The file is damaged or is no database at all.
    bool damaged_file() const;
    // Another program holds the write lock; the same write may succeed later.
    bool busy() const;
    // Cut short by sqlite3_interrupt.
    bool interrupted() const;

private:
    int code_;
};

// One connection to a database file. Every failure throws journal_error.
class sqlite_db {
public:
    enum class mode { read_only, read_write_create };
    sqlite_db(const std::string& path, mode how);
    ~sqlite_db();
    sqlite_db(const sqlite_db&) = delete;
    sqlite_db& operator=(const sqlite_db&) = delete;

    void exec(const char* sql);
    // The first column of the first row of a one-value query, as a whole number.
    int64_t query_whole(const char* sql);
    std::string query_text(const char* sql);
    int64_t last_insert_rowid() const;
    // How long a call waits for another program's lock before it fails as busy.
    void wait_when_busy(int milliseconds);
    // Copies what the write-ahead log holds into the file without waiting for anyone; true
    // when all of it went, so that the next write starts the log anew.
    bool checkpoint();
    sqlite3* handle() const { return db_; }
    [[noreturn]] void fail(int code) const;

private:
    sqlite3* db_ = nullptr;
};

// A prepared statement, bound and stepped again and again.
class sqlite_statement {
public:
    sqlite_statement(sqlite_db& db, const char* sql);
    ~sqlite_statement();
    sqlite_statement(const sqlite_statement&) = delete;
    sqlite_statement& operator=(const sqlite_statement&) = delete;

    // Parameters count from 1.
    sqlite_statement& bind(int index, int64_t value);
    sqlite_statement& bind(int index, double value);
    sqlite_statement& bind(int index, std::string_view text);
    sqlite_statement& bind_blob(int index, std::string_view bytes);
    sqlite_statement& bind_null(int index);
    // A whole number as an integer, a fractional one as a real: the column keeps the kind.
    sqlite_statement& bind(int index, const number_value& value);

    // True while a row is there to read; false when done.
    bool step();
    // Runs a statement that returns no row, then makes it ready for the next binding.
    void run();
    void reset();

    // Columns count from 0.
    bool is_null(int column) const;
    int64_t whole(int column) const;
    double real(int column) const;
    // An integer column as a whole number, a real one as a fractional number.
    number_value number(int column) const;
    std::string_view text(int column) const;

private:
    sqlite_db& db_;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace halvenmark
