#include "file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

#include "owned_fd.h"

namespace halvenmark {

namespace {

std::string failure(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// A new file beside `path` under a name nobody else uses, made as any new file is (the umask
// narrows 0666), so a caller without a mode of its own need not read the umask.
int create_beside(const std::string& path, std::string& name) {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::mt19937 pick(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = path + ".tmp-";
        for (int i = 0; i < 6; ++i) name += letters[pick() % (sizeof letters - 1)];
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// A renamed file's new name reaches the disk with its folder, not with the file.
bool sync_folder_of(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const owned_fd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

// Removes the temporary file unless it has taken the old one's place.
struct temporary_name {
    std::string name;
    bool renamed = false;
    ~temporary_name() {
        if (!name.empty() && !renamed) ::unlink(name.c_str());
    }
};

struct file_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string replace_file(const std::string& path, const file_filler& fill, std::optional<mode_t> mode) {
    temporary_name temporary;
    const int fd = create_beside(path, temporary.name);
    if (fd < 0) {
        temporary.name.clear();
        return failure("cannot write", path);
    }
    if (mode && ::fchmod(fd, *mode) != 0) {
        ::close(fd);
        return failure("cannot set the mode of", path);
    }
    std::unique_ptr<std::FILE, file_closer> file(::fdopen(fd, "wb"));
    if (!file) {
        ::close(fd);
        return failure("cannot write", path);
    }
    std::string error = fill(file.get());
    if (error.empty() && std::fflush(file.get()) != 0) error = failure("cannot write", path);
    if (error.empty() && ::fsync(fd) != 0) error = failure("cannot sync", path);
    if (std::fclose(file.release()) != 0 && error.empty()) error = failure("cannot write", path);
    if (!error.empty()) return error;
    if (std::rename(temporary.name.c_str(), path.c_str()) != 0) return failure("cannot replace", path);
    temporary.renamed = true;
    if (!sync_folder_of(path)) return failure("cannot sync the folder of", path);
    return {};
}

std::string replace_file_contents(const std::string& path, std::string_view content) {
    return replace_file(path, [&](std::FILE* file) -> std::string {
        if (std::fwrite(content.data(), 1, content.size(), file) != content.size())
            return failure("cannot write", path);
        return {};
    });
}

}  // namespace halvenmark
