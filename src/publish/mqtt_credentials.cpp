/*
 * Reads the broker's user name and password from a small key=value file, and refuses the file
 * unless it is a private regular file owned by the running user or by root. read_private_file
 * opens the file once, checks its kind, owner, mode and size on the open descriptor, and reads all
 * of it. read_credentials_file then splits that text into lines and takes each key at most once.
 */
#include "mqtt_credentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "owned_fd.h"

namespace halvenmark {

namespace {

// A credentials file is a few lines; anything larger is not one.
constexpr off_t largest_file = 64 * 1024;

// Shows the permission bits as four octal digits, including the set-id and sticky bits: a mode of
// 0100644 shows as 0644.
std::string mode_text(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// The file's kind, owner and mode are checked on the opened file itself, so it cannot be
// swapped in between. Opening does not block (a FIFO would wait for a writer for ever) and
// does not follow a symbolic link at the end of the path.
std::string read_private_file(const std::string& path) {
    const owned_fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    // With O_NOFOLLOW, a symbolic link as the last path component makes open fail with ELOOP, so
    // that case gets its own message.
    if (file.get() < 0 && errno == ELOOP) throw credentials_error(path + " is a symbolic link: refused");
    if (file.get() < 0) throw credentials_error(path + ": " + std::strerror(errno));
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) throw credentials_error(path + ": " + std::strerror(errno));
    if (!S_ISREG(status.st_mode)) throw credentials_error(path + " is not a regular file");
    // Root's, for a file that the service manager hands over.
    if (status.st_uid != ::geteuid() && status.st_uid != 0)
        throw credentials_error(path + " belongs to another user (uid " + std::to_string(status.st_uid) +
                                "): refused");
    // Only the group and other read or write bits refuse the file, and execute bits do not: 0610
    // is accepted, 0640 is not.
    if ((status.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0)
        throw credentials_error(path + " may be read or written by others (mode " +
                                mode_text(status.st_mode) + "): refused; make it private with chmod 600 " +
                                path);
    if (status.st_size > largest_file) throw credentials_error(path + " is too large for a credentials file");
    std::string content(static_cast<size_t>(status.st_size), '\0');
    size_t done = 0;
    // Reads up to the size fstat gave. A read cut short by a signal is retried, and an early end
    // of file stops the loop, after which resize keeps only what was read.
    while (done < content.size()) {
        const ssize_t got = ::read(file.get(), content.data() + done, content.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw credentials_error(path + ": " + std::strerror(errno));
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    content.resize(done);
    return content;
}

}  // namespace

mqtt_credentials read_credentials_file(const std::string& path) {
    const std::string content = read_private_file(path);
    mqtt_credentials credentials;
    bool have_user = false, have_password = false;
    std::string_view rest = content;
    // The count includes blank and comment lines, so an error names the line as an editor shows
    // it. A last line without a newline still ends the loop, because rest becomes empty.
    for (int number = 1; !rest.empty(); ++number) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const std::string where = path + " line " + std::to_string(number);
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            throw credentials_error(where + ": expected username=... or password=...");
        // The split is at the first '=', and neither side is trimmed: "password=a=b " gives "a=b
        // ", and " username" is an unknown key.
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        bool* seen = nullptr;
        std::string* field = nullptr;
        if (key == "username") {
            seen = &have_user;
            field = &credentials.user_name;
        } else if (key == "password") {
            seen = &have_password;
            field = &credentials.password;
        } else {
            throw credentials_error(where + ": unknown key (username and password are known)");
        }
        if (*seen) throw credentials_error(where + ": " + std::string(key) + " given twice");
        *seen = true;
        *field = std::string(value);
    }
    // A password may be absent or empty, but a username must be present and not empty.
    if (!have_user || credentials.user_name.empty()) throw credentials_error(path + " names no username");
    return credentials;
}

}  // namespace halvenmark
