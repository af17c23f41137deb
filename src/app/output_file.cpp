#include "output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

namespace halvenmark {

namespace {

std::string cannot_write(const std::string& path, const std::string& why) {
    return "cannot write " + path + ": " + why;
}

std::optional<struct stat> status_of(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return status;
}

bool same_file(const std::optional<struct stat>& a, const std::optional<struct stat>& b) {
    return a && b && a->st_dev == b->st_dev && a->st_ino == b->st_ino;
}

std::string folder_of(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// The same file as one of the journal's, by device and inode, however the paths are spelled
// (other folder names, hard links). A log, shared-memory or session-lock file that does not
// exist yet is the one of that name in the journal's folder, where it would be made.
bool is_journal_file(const std::string& target, const std::string& journal_path) {
    const auto target_status = status_of(target);
    const std::string name = std::filesystem::path(target).filename().string();
    const std::string journal_name = std::filesystem::path(journal_path).filename().string();
    for (const char* suffix : {"", "-wal", "-shm", "-lock"}) {
        if (same_file(target_status, status_of(journal_path + suffix))) return true;
        if (!target_status && name == journal_name + suffix &&
            same_file(status_of(folder_of(target)), status_of(folder_of(journal_path))))
            return true;
    }
    return false;
}

// The export into a new file beside `path` with `mode`, renamed over `path` once complete.
std::string replace_whole(const std::string& path, mode_t mode,
                          const std::function<void(export_file&)>& write) {
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return cannot_write(path, std::strerror(errno));
    ::fchmod(fd, mode);
    ::close(fd);
    std::string error;
    {
        export_file file(temporary);
        write(file);
        error = file.finish();
    }
    if (error.empty() && std::rename(temporary.c_str(), path.c_str()) != 0)
        error = cannot_write(path, std::strerror(errno));
    if (!error.empty()) std::remove(temporary.c_str());
    return error;
}

std::string write_through(const std::string& path, const std::function<void(export_file&)>& write) {
    export_file file(path);
    write(file);
    return file.finish();
}

mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string write_output_file(const std::string& path, const std::string& journal_path,
                              const std::function<void(export_file&)>& write) {
    std::string target = path;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (!resolved)
            return cannot_write(path, errno == ENOENT ? "a symbolic link to a file that does not exist"
                                                      : std::string(std::strerror(errno)));
        target = resolved;
        std::free(resolved);
    }
    if (is_journal_file(target, journal_path)) return cannot_write(path, "it is the journal " + journal_path);
    const auto status = status_of(target);
    if (!status) return replace_whole(target, new_file_mode(), write);
    if (S_ISREG(status->st_mode)) return replace_whole(target, status->st_mode & 07777, write);
    if (S_ISCHR(status->st_mode) || S_ISFIFO(status->st_mode)) return write_through(target, write);
    if (S_ISDIR(status->st_mode)) return cannot_write(path, "it is a folder");
    return cannot_write(path, "only a file, a character device or a FIFO takes an export");
}

}  // namespace halvenmark
