#include "file_replace.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace halvenmark {

namespace {

std::string failure(const std::string& what, const std::string& path) {
    return what + ": " + std::strerror(errno) + ": '" + path + "'";
}

}  // namespace

std::string replace_file_contents(const std::string& path, std::string_view content) {
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return failure("Cannot open", temporary);

    std::string error;
    if (std::fwrite(content.data(), 1, content.size(), file) != content.size() || std::fflush(file) != 0)
        error = failure("Cannot write", temporary);
    else if (::fsync(::fileno(file)) != 0)
        error = failure("Cannot sync", temporary);
    if (std::fclose(file) != 0 && error.empty()) error = failure("Cannot close", temporary);
    if (error.empty() && std::rename(temporary.c_str(), path.c_str()) != 0)
        error = failure("Cannot replace", path);

    if (!error.empty()) std::remove(temporary.c_str());
    return error;
}

}  // namespace halvenmark
