/*
 * Checks that write_output_file, given an output path, a journal path and a writer callback,
 * leaves nothing beside the output when the callback throws or the writes fail, and does not touch
 * a file already there. Each case runs twice, once with no file at the output path and once over a
 * file holding "kept". After each run the test compares the folder's listing and the old file's
 * text.
 */
#include "output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace halvenmark {
namespace {

namespace fs = std::filesystem;

// Bare file names, not full paths, so the expected sets can be written as plain names whatever the
// temporary folder is.
std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

std::string file_text(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Regression: an export that threw midway (the journal failing to read) left its temporary
// file beside the output.
TEST(output_file, an_export_that_fails_midway_leaves_the_old_file_whole_and_nothing_beside_it) {
    const fs::path folder = fs::path(::testing::TempDir()) / "output_file_midway";
    // Removing the folder first keeps leftovers from an earlier run from counting as files left
    // beside the output.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path output = folder / "night.csv";
    const std::string journal = (folder / "journal.sqlite").string();
    // 100,000 characters, far past the 16-byte limit set below, so the writes cannot fit.
    const std::string many_lines(100000, 'x');
    const auto half_then_throw = [&](export_file& file) {
        file << many_lines;
        throw std::runtime_error("the journal could not be read");
    };
    const auto whole = [&](export_file& file) { file << many_lines; };
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over a file" : "a new file");
        if (existing) std::ofstream(output) << "kept";
        EXPECT_THROW(write_output_file(output.string(), journal, half_then_throw), std::runtime_error);
        // A file-size limit makes the writes fail after a few bytes, as a full disk would.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old_limit{};
        getrlimit(RLIMIT_FSIZE, &old_limit);
        rlimit small = old_limit;
        small.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &small);
        const std::string error = write_output_file(output.string(), journal, whole);
        // The old limit goes back before any expectation runs, so a failing check cannot leave the
        // rest of the binary limited to 16 bytes.
        setrlimit(RLIMIT_FSIZE, &old_limit);
        EXPECT_NE(error, "");
        // Only an earlier output may remain; with none, the folder must end empty.
        EXPECT_EQ(names_in(folder), existing ? std::set<std::string>{"night.csv"} : std::set<std::string>{});
        if (existing) {
            EXPECT_EQ(file_text(output), "kept");
        }
    }
}

}  // namespace
}  // namespace halvenmark
