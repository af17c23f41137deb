#include "journal_file.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "file_set_aside.h"
#include "journal_schema.h"

namespace halvenmark {

namespace {

std::unique_ptr<sqlite_db> open_and_prepare(const std::string& path) {
    auto db = std::make_unique<sqlite_db>(path, sqlite_db::mode::read_write_create);
    // The journal tries again by itself, and meanwhile hears when it is to end.
    db->wait_when_busy(writer_busy_wait_ms);
    prepare_journal(*db);
    return db;
}

// The log and the shared memory go with the file: a log left behind would be replayed into
// the new journal.
std::string set_journal_aside(const std::string& path, double now) {
    const set_aside_result aside = set_file_aside(path, now);
    if (!aside.error.empty()) throw journal_error(SQLITE_IOERR, aside.error);
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code error;
        if (!std::filesystem::exists(path + suffix, error)) continue;
        if (!std::filesystem::exists(aside.path + suffix, error))
            std::filesystem::rename(path + suffix, aside.path + suffix, error);
        // One that cannot be checked is taken as still there.
        if (error || std::filesystem::exists(path + suffix, error) || error)
            throw journal_error(SQLITE_IOERR, "cannot move " + path + suffix + " beside " + aside.path);
    }
    return aside.path;
}

// Why a file that SQLite would open is no database at all, or empty text. SQLite is not let
// near such a file: closing it would delete the log beside it.
std::string foreign_header(const std::string& path) {
    static constexpr char magic[] = "SQLite format 3";  // with its terminating zero: 16 bytes
    std::ifstream file(path, std::ios::binary);
    char header[sizeof magic] = {};
    if (!file.read(header, sizeof header) && file.gcount() == 0)
        return {};  // missing or empty: a new journal
    return std::memcmp(header, magic, sizeof magic) == 0 ? std::string() : "file is not a database";
}

}  // namespace

std::unique_ptr<sqlite_db> open_journal_for_writing(const std::string& path, double now, std::string& note) {
    std::string damage = foreign_header(path);
    if (damage.empty()) {
        try {
            return open_and_prepare(path);
        } catch (const journal_error& error) {
            if (!error.damaged_file()) throw;
            damage = error.what();
        }
    }
    const std::string moved = set_journal_aside(path, now);
    note =
        path + " was damaged (" + damage + "); it was moved to " + moved + " and a new journal was started";
    return open_and_prepare(path);
}

}  // namespace halvenmark
