#include "d2xx_library.h"

#include <gtest/gtest.h>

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

TEST(d2xx_error, carries_status_and_name) {
    d2xx_error error(4, "FT_Read");
    EXPECT_EQ(error.status(), 4u);
    EXPECT_STREQ(error.what(), "FT_Read failed: I/O error (4)");
    EXPECT_EQ(d2xx_error::status_name(19), "device list not ready");
    EXPECT_EQ(d2xx_error::status_name(99), "unknown status");
}

}  // namespace
}  // namespace halvenmark
