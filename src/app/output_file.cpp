#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "file_replace.h"
#include "owned_fd.h"

namespace halvenmark {

namespace {

std::string cannot_write(const std::string& path, const std::string& why) {
    return "cannot write " + path + ": " + why;
}

std::string cannot_write(const std::string& path) { return cannot_write(path, std::strerror(errno)); }

std::optional<struct stat> status_of(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return status;
}

bool same_file(const struct stat& a, const std::optional<struct stat>& b) {
    return b && a.st_dev == b->st_dev && a.st_ino == b->st_ino;
}

std::string folder_of(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

std::string name_in_folder(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The path with every link resolved, or empty text.
std::string real_path(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

// The journal's own files: beside the journal as it is named, where the session locks are
// made, and beside the file a link to it leads to, where SQLite keeps its log and its shared
// memory.
struct journal_files {
    std::string journal_path;
    std::vector<std::string> names;

    explicit journal_files(const std::string& path) : journal_path(path) {
        std::vector<std::string> bases = {path};
        const std::string real = real_path(path);
        if (!real.empty() && real != path) bases.push_back(real);
        for (const std::string& base : bases)
            for (const char* suffix : {"", "-wal", "-shm", "-lock"}) names.push_back(base + suffix);
    }

    // The same file as one of the journal's, by device and inode, however it was reached.
    bool hold(const struct stat& opened) const {
        for (const std::string& name : names)
            if (same_file(opened, status_of(name))) return true;
        return false;
    }

    // A file not made yet is one of the journal's when it would be made under one of their
    // names.
    bool would_hold(const std::string& path) const {
        const auto folder = status_of(folder_of(path));
        for (const std::string& name : names)
            if (folder && name_in_folder(path) == name_in_folder(name) &&
                same_file(*folder, status_of(folder_of(name))))
                return true;
        return false;
    }

    std::string refusal(const std::string& path) const {
        return cannot_write(path, "it is the journal " + journal_path);
    }
};

std::optional<int> descriptor_number(const std::string& name) {
    if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(name);
}

// The descriptor of this process that `path` names through /dev/fd, /dev/stdout and the like,
// or /proc/self/fd. The path's links are followed one at a time: an entry of the descriptor
// folder leads straight to the file, and that it was a descriptor would be lost.
std::optional<int> own_descriptor_named(std::string path) {
    const std::string own[] = {real_path("/proc/self/fd"), real_path("/proc/thread-self/fd")};
    for (int link = 0; link < 40; ++link) {
        const std::string folder = real_path(folder_of(path));
        if (folder.empty()) return std::nullopt;
        if (folder == own[0] || folder == own[1]) return descriptor_number(name_in_folder(path));
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<size_t>(length) == sizeof target) return std::nullopt;
        const std::string next(target, static_cast<size_t>(length));
        path = next.front() == '/' ? next : folder + "/" + next;
    }
    return std::nullopt;
}

using export_writer = std::function<void(export_file&)>;

// The export into `fd`, from where it stands; `fd` is closed afterwards.
std::string write_through(int fd, const std::string& path, const export_writer& write) {
    std::unique_ptr<std::FILE, decltype(&std::fclose)> stream(::fdopen(fd, "wb"), &std::fclose);
    if (!stream) {
        const std::string error = cannot_write(path);
        ::close(fd);
        return error;
    }
    std::string error;
    {
        export_file file(stream.get(), path);
        write(file);
        error = file.finish();
    }
    if (std::fclose(stream.release()) != 0 && error.empty()) error = cannot_write(path);
    return error;
}

std::string replace_with_export(const std::string& target, const std::string& path,
                                const export_writer& write, std::optional<mode_t> mode = std::nullopt) {
    return replace_file(
        target,
        [&](std::FILE* stream) {
            export_file file(stream, path);
            write(file);
            return file.finish();
        },
        mode);
}

std::string write_to_own_descriptor(int fd, const std::string& path, const journal_files& journal,
                                    const export_writer& write) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return cannot_write(path);
    // Checked before a copy of the descriptor is made: closing a copy of the journal's would
    // drop the locks SQLite holds on it.
    if (journal.hold(status)) return journal.refusal(path);
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return cannot_write(path);
    return write_through(copy, path, write);
}

// The descriptor's entry in /proc, through which the file it holds is reached again.
std::string descriptor_entry(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// What `opened` holds decides how the export gets there.
std::string write_to_opened(int opened, const std::string& path, const journal_files& journal,
                            const export_writer& write) {
    struct stat status {};
    if (::fstat(opened, &status) != 0) return cannot_write(path);
    if (journal.hold(status)) return journal.refusal(path);
    if (S_ISDIR(status.st_mode)) return cannot_write(path, "it is a folder");
    if (S_ISREG(status.st_mode)) {
        const std::string target = real_path(descriptor_entry(opened));
        if (target.empty()) return cannot_write(path);
        return replace_with_export(target, path, write, status.st_mode & 07777);
    }
    if (!S_ISCHR(status.st_mode) && !S_ISFIFO(status.st_mode))
        return cannot_write(path, "only a file, a character device or a FIFO takes an export");
    const int fd = ::open(descriptor_entry(opened).c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return cannot_write(path);
    return write_through(fd, path, write);
}

std::string write_new_file(const std::string& path, const journal_files& journal,
                           const export_writer& write) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        return cannot_write(path, "a symbolic link to a file that does not exist");
    if (journal.would_hold(path)) return journal.refusal(path);
    return replace_with_export(path, path, write);
}

}  // namespace

std::string write_output_file(const std::string& path, const std::string& journal_path,
                              const export_writer& write) {
    const journal_files journal(journal_path);
    if (const std::optional<int> fd = own_descriptor_named(path))
        return write_to_own_descriptor(*fd, path, journal, write);
    // A descriptor that only points at the file (O_PATH): opening it waits for no FIFO's
    // reader, and closing it drops none of the journal's locks.
    const owned_fd opened(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (opened.get() < 0) return errno == ENOENT ? write_new_file(path, journal, write) : cannot_write(path);
    return write_to_opened(opened.get(), path, journal, write);
}

}  // namespace halvenmark
