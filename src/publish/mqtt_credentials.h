#pragma once

#include <stdexcept>
#include <string>

namespace halvenmark {

// The broker's user name and password. They come from a file only, never from the command
// line, and are never written anywhere.
struct mqtt_credentials {
    std::string user_name;
    std::string password;
};

class credentials_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a credentials file:
//
//   # comment lines and blank lines are skipped
//   username=gateway-7
//   password=the rest of the line, exactly
//
// The file must be a regular file, not a symbolic link, owned by the running user or by
// root, that neither the group nor others may read or write (chmod 600). Throws credentials_error with the
// reason; the reason never holds the file's content.
mqtt_credentials read_credentials_file(const std::string& path);

}  // namespace halvenmark
