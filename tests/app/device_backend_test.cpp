// Which backend the program takes, and what it says and shows on the way.
#include "device_backend.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "d2xx_library.h"
#include "scripted_dialogs.h"

namespace halvenmark {
namespace {

using route = backend_plan::route;

// Builds program options that differ only in the driver choice and the simulation flag, so each
// table row below states just what it varies while every other option keeps its default.
program_options with(driver_choice driver, bool simulate = false) {
    program_options options;
    options.driver = driver;
    options.simulate = simulate;
    return options;
}

// The third argument is the environment value: null and empty both leave the automatic route with
// a serial fallback, a named path pins the D2XX route to that path, the serial choice ignores it,
// and simulation swaps any path for the simulated library found from the program folder.
TEST(backend_plan, follows_the_driver_option_the_simulation_and_a_named_library) {
    const std::string simulated = simulated_d2xx_library_path("/opt/hm/bin");
    const struct {
        program_options options;
        const char* environment;
        backend_plan expected;
    } rows[] = {
        {with(driver_choice::automatic), nullptr, {route::d2xx_else_serial, "libftd2xx.so"}},
        {with(driver_choice::automatic), "", {route::d2xx_else_serial, "libftd2xx.so"}},
        {with(driver_choice::automatic), "/x/libd2xx.so", {route::d2xx, "/x/libd2xx.so"}},
        {with(driver_choice::d2xx), nullptr, {route::d2xx, "libftd2xx.so"}},
        {with(driver_choice::d2xx), "/x/libd2xx.so", {route::d2xx, "/x/libd2xx.so"}},
        {with(driver_choice::serial), "/x/libd2xx.so", {route::serial, ""}},
        {with(driver_choice::automatic, true), nullptr, {route::d2xx, simulated}},
        {with(driver_choice::d2xx, true), "/x/libd2xx.so", {route::d2xx, simulated}},
        {with(driver_choice::serial, true), nullptr, {route::simulated_serial, ""}},
    };
    // All rows share one assertion, so the streamed row index is what identifies the failing
    // entry.
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(plan_backend(rows[i].options, "/opt/hm/bin", rows[i].environment), rows[i].expected)
            << "row " << i;
}

// On the automatic route a library that does not load is no error: no dialog is logged, the driver
// is not the D2XX one, and standard output gets exactly one line, the serial-port notice.
TEST(open_backend, automatic_route_without_the_library_takes_the_serial_ports_without_a_box) {
    testing::scripted_dialogs ask;
    ::testing::internal::CaptureStdout();
    auto backend = open_backend({route::d2xx_else_serial, "/nonexistent/libftd2xx.so"}, ask);
    const std::string said = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(dynamic_cast<d2xx_library*>(&backend->driver()), nullptr);
    EXPECT_TRUE(ask.log().empty());
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind("Sensors through the kernel's serial ports", 0), 0u) << said;
}

// SIM_LIBRARY_PATH is supplied by the build as a library that does load, and the printed line must
// name that exact path.
TEST(open_backend, automatic_route_takes_a_library_that_loads) {
    testing::scripted_dialogs ask;
    ::testing::internal::CaptureStdout();
    auto backend = open_backend({route::d2xx_else_serial, SIM_LIBRARY_PATH}, ask);
    const std::string said = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(backend, nullptr);
    EXPECT_NE(dynamic_cast<d2xx_library*>(&backend->driver()), nullptr);
    EXPECT_EQ(said, std::string("Sensors through the D2XX library ") + SIM_LIBRARY_PATH + "\n");
}

// When D2XX is demanded a load failure gives a null backend after the two error boxes; standard
// output is captured only to keep it out of the test log.
TEST(open_backend, d2xx_route_without_the_library_shows_the_two_boxes_and_gives_nothing) {
    testing::scripted_dialogs ask;
    ::testing::internal::CaptureStdout();
    auto backend = open_backend({route::d2xx, "/nonexistent/libftd2xx.so"}, ask);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(backend, nullptr);
    EXPECT_EQ(ask.errors().size(), 2u);
}

}  // namespace
}  // namespace halvenmark
