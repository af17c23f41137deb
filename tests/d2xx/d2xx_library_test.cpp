#include "d2xx_library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace halvenmark {
namespace {

TEST(d2xx_library, a_library_that_cannot_be_loaded_is_a_load_failure) {
    EXPECT_THROW(d2xx_library("/nonexistent/libftd2xx.so"), d2xx_load_error);
}

TEST(d2xx_library, a_library_without_the_functions_is_a_load_failure) {
    // The C library loads but holds none of the D2XX functions.
    try {
        d2xx_library library("libc.so.6");
        FAIL() << "loaded";
    } catch (const d2xx_load_error& error) {
        EXPECT_NE(std::string(error.what()).find("FT_CreateDeviceInfoList"), std::string::npos);
    }
}

TEST(d2xx_library, choice_of_library) {
    EXPECT_EQ(choose_d2xx_library(true, "/opt/hm/bin", "/x/lib.so"), "/opt/hm/bin/libhalvenmark_sim_d2xx.so");
    EXPECT_EQ(choose_d2xx_library(false, "/opt/hm/bin", "/x/lib.so"), "/x/lib.so");
    EXPECT_EQ(choose_d2xx_library(false, "/opt/hm/bin", nullptr), "libftd2xx.so");
    EXPECT_EQ(choose_d2xx_library(false, "/opt/hm/bin", ""), "libftd2xx.so");
}

// Installed, the program sits in bin/ and its simulated library in its private library
// folder; in the build tree both sit in one folder, which wins when both exist.
TEST(d2xx_library, simulated_library_is_found_from_the_executables_folder) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("hm_layout_" + std::to_string(getpid()));
    const fs::path bin = root / "usr/bin";
    fs::create_directories(bin);
    const std::string build_tree = bin.string() + "/libhalvenmark_sim_d2xx.so";
    EXPECT_EQ(simulated_d2xx_library_path(bin.string()), build_tree) << "named even when missing";

    // The private folder is lib/<multiarch>/halvenmark or lib/halvenmark, as the build decides.
    for (const char* folder : {"usr/lib/halvenmark", "usr/lib/x86_64-linux-gnu/halvenmark"}) {
        fs::create_directories(root / folder);
        std::ofstream(root / folder / "libhalvenmark_sim_d2xx.so");
    }
    const std::string installed = simulated_d2xx_library_path(bin.string());
    ASSERT_TRUE(fs::exists(installed));
    EXPECT_EQ(fs::canonical(installed).parent_path().filename(), "halvenmark");

    std::ofstream{build_tree};
    EXPECT_EQ(simulated_d2xx_library_path(bin.string()), build_tree);
    fs::remove_all(root);
}

TEST(d2xx_error, carries_status_and_name) {
    d2xx_error error(4, "FT_Read");
    EXPECT_EQ(error.status(), 4u);
    EXPECT_STREQ(error.what(), "FT_Read failed: I/O error (4)");
    EXPECT_EQ(d2xx_error::status_name(19), "device list not ready");
    EXPECT_EQ(d2xx_error::status_name(99), "unknown status");
}

}  // namespace
}  // namespace halvenmark
