/*
 * Checks that a library path that cannot be loaded yields no driver and exactly two error dialogs,
 * in order: first the fixed explanation with its title, then a technical box that starts with
 * "Exception:" and names the failing path.
 */
#include "driver_check.h"

#include <gtest/gtest.h>

#include "scripted_dialogs.h"

namespace halvenmark {
namespace {

TEST(driver_check, a_missing_library_shows_two_error_boxes_in_order) {
    testing::scripted_dialogs ask;
    auto driver = load_driver_or_explain("/nonexistent/libftd2xx.so", ask);
    EXPECT_EQ(driver, nullptr);
    auto shown = ask.log();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, "error");
    EXPECT_EQ(shown[0].title, "ERROR");
    EXPECT_EQ(shown[0].text,
              "We were unable to successfully load the FTD2xx driver.\n"
              " This is required to operate Velmoran USB Sensors.\n"
              "Please visit https://ftdichip.com/drivers/d2xx-drivers/ to install these drivers.\n"
              " A message box with the technical error message will be displayed after this one. "
              "Then the software will exit.\n");
    EXPECT_EQ(shown[1].title, "ERROR");
    // rfind with position 0 tests a prefix, so the second box must begin with the exception header
    // rather than merely contain it somewhere.
    EXPECT_EQ(shown[1].text.rfind("Exception:\n", 0), 0u);
    EXPECT_NE(shown[1].text.find("/nonexistent/libftd2xx.so"), std::string::npos);
}

}  // namespace
}  // namespace halvenmark
