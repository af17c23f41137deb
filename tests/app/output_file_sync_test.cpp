// The order in which a replaced file reaches the disk, seen from the calls the program makes.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file_replace.h"
#include "output_file.h"

namespace {

bool watching = false;
std::vector<std::string> calls;

std::string path_of(int fd) {
    char path[PATH_MAX];
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : "?";
}

template <class F>
F* next_definition(const char* name) {
    return reinterpret_cast<F*>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

// The program's own calls land here before they reach the C library: an executable's
// definitions come first.
extern "C" int fsync(int fd) {
    static auto* const real = next_definition<int(int)>("fsync");
    if (watching) calls.push_back("fsync " + path_of(fd));
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    static auto* const real = next_definition<int(const char*, const char*)>("rename");
    if (watching) calls.push_back("rename " + std::string(from) + " " + to);
    return real(from, to);
}

namespace halvenmark {
namespace {

namespace fs = std::filesystem;

// Regression: an export took its file's name before its data was on the disk, so a power cut
// could leave an empty or partial file where the old one had been.
TEST(file_replace, the_new_file_is_synced_then_renamed_then_its_folder_synced) {
    fs::path folder = fs::path(::testing::TempDir()) / "output_file_sync";
    fs::remove_all(folder);
    fs::create_directories(folder);
    folder = fs::canonical(folder);  // as the kernel names it
    const std::string file = (folder / "night.csv").string();
    const struct {
        const char* writer;
        std::function<std::string()> write;
    } writers[] = {
        {"export",
         [&] {
             return write_output_file(file, (folder / "journal.sqlite").string(),
                                      [](export_file& out) { out << "Range Data:\n"; });
         }},
        {"nicknames", [&] { return replace_file_contents(file, "[]"); }},
    };
    for (const auto& w : writers) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string(w.writer) + (existing ? " over a file" : " into a new file"));
            fs::remove(file);
            if (existing) std::ofstream(file) << "old";
            calls.clear();
            watching = true;
            const std::string error = w.write();
            watching = false;
            ASSERT_EQ(error, "");
            ASSERT_EQ(calls.size(), 3u) << testing::PrintToString(calls);
            const std::string temporary = calls[0].substr(std::string("fsync ").size());
            EXPECT_EQ(temporary.rfind(file + ".", 0), 0u) << temporary;
            EXPECT_EQ(calls[1], "rename " + temporary + " " + file);
            EXPECT_EQ(calls[2], "fsync " + folder.string());
        }
    }
}

}  // namespace
}  // namespace halvenmark
