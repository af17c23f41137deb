#include "journal_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "journal_schema.h"

namespace halvenmark {

namespace {

std::unique_ptr<sqlite_db> open_and_prepare(const std::string& path) {
    auto db = std::make_unique<sqlite_db>(path, sqlite_db::mode::read_write_create);
    prepare_journal(*db);
    return db;
}

// "20240131-120000" for the file's last change.
std::string date_of(const std::string& path) {
    struct stat status {};
    std::time_t changed = ::stat(path.c_str(), &status) == 0 ? status.st_mtime : std::time(nullptr);
    std::tm local{};
    localtime_r(&changed, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Renames without ever replacing `to`; false when `to` exists.
bool rename_without_replacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS)
        throw journal_error(SQLITE_IOERR, "cannot rename " + from + ": " + std::strerror(errno));
    // A file system that cannot refuse to replace: look first.
    if (std::filesystem::exists(to)) return false;
    if (std::rename(from.c_str(), to.c_str()) != 0)
        throw journal_error(SQLITE_IOERR, "cannot rename " + from + ": " + std::strerror(errno));
    return true;
}

}  // namespace

std::string move_aside(const std::string& path) {
    const std::filesystem::path file(path);
    const std::string start = (file.parent_path() / file.stem()).string() + "-damaged-" + date_of(path);
    const std::string extension = file.extension().string();
    for (int attempt = 1;; ++attempt) {
        const std::string name = start + (attempt > 1 ? "-" + std::to_string(attempt) : "") + extension;
        // The log and the shared memory go with the file: a log left behind could be
        // replayed into the new journal.
        bool companions_free = true;
        for (const char* suffix : {"-wal", "-shm"})
            if (std::filesystem::exists(name + suffix)) companions_free = false;
        if (!companions_free || !rename_without_replacing(path, name)) continue;
        for (const char* suffix : {"-wal", "-shm"})
            if (std::filesystem::exists(path + suffix))
                rename_without_replacing(path + suffix, name + suffix);
        return name;
    }
}

std::unique_ptr<sqlite_db> open_journal_for_writing(const std::string& path, std::string& note) {
    try {
        return open_and_prepare(path);
    } catch (const journal_error& error) {
        if (!error.damaged_file()) throw;
        const std::string moved = move_aside(path);
        note = path + " was damaged (" + error.what() + "); it was moved to " + moved +
               " and a new journal was started";
        return open_and_prepare(path);
    }
}

}  // namespace halvenmark
