#include "session_locks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvenmark {

namespace {

struct flock byte_of(int64_t session, int type) {
    struct flock range {};
    range.l_type = static_cast<short>(type);
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(session);
    range.l_len = 1;
    return range;
}

// Whoever may write the journal must be able to lock: the file takes the journal's mode, as
// the database's own files beside it do, whatever the umask. One made before by this user with
// another mode is given the journal's.
int open_lock_file(const std::string& journal_path) {
    struct stat journal {};
    const mode_t mode = ::stat(journal_path.c_str(), &journal) == 0 ? journal.st_mode & 0777 : 0644;
    const int fd = ::open((journal_path + "-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
    struct stat lock {};
    if (fd >= 0 && ::fstat(fd, &lock) == 0 && lock.st_uid == ::geteuid() && (lock.st_mode & 0777) != mode)
        ::fchmod(fd, mode);
    return fd;
}

}  // namespace

session_locks::session_locks(const std::string& journal_path) : fd_(open_lock_file(journal_path)) {}

session_locks::~session_locks() {
    if (fd_ >= 0) ::close(fd_);
}

void session_locks::hold(int64_t session) {
    if (fd_ < 0) return;
    if (held_ != 0) {
        struct flock release = byte_of(held_, F_UNLCK);
        ::fcntl(fd_, F_OFD_SETLK, &release);
    }
    // A session number is new to the journal, so no other writer holds it.
    struct flock take = byte_of(session, F_WRLCK);
    held_ = session != 0 && ::fcntl(fd_, F_OFD_SETLK, &take) == 0 ? session : 0;
}

bool session_locks::held_elsewhere(int64_t session) const {
    if (fd_ < 0) return true;
    struct flock probe = byte_of(session, F_WRLCK);
    if (::fcntl(fd_, F_OFD_GETLK, &probe) != 0) return true;
    return probe.l_type != F_UNLCK;
}

}  // namespace halvenmark
