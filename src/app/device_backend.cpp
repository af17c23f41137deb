/*
 * Decides how the sensors are reached and builds that route. plan_backend turns the options and
 * the environment into a route without loading anything. open_backend then builds one of three
 * device_backend classes, and each owns everything its driver refers to. The caller therefore
 * holds one object whose lifetime covers the driver.
 */
#include "device_backend.h"

#include <iostream>

#include "d2xx_library.h"
#include "driver_check.h"
#include "pty_simulator.h"
#include "scenario.h"
#include "serial_port_driver.h"
#include "trace_file.h"
#include "usb_port_listing.h"

namespace halvenmark {

namespace {

class d2xx_backend final : public device_backend {
public:
    explicit d2xx_backend(std::unique_ptr<ftdi_driver> library) : library_(std::move(library)) {}
    ftdi_driver& driver() override { return *library_; }

private:
    std::unique_ptr<ftdi_driver> library_;
};

class serial_backend final : public device_backend {
public:
    // driver_ is built from listing_, which is declared before it and so already constructed;
    // swapping the two declarations would hand the driver an unbuilt listing.
    serial_backend() : driver_(listing_) {}
    ftdi_driver& driver() override { return driver_; }

private:
    usb_port_listing listing_;
    serial_port_driver driver_;
};

// The simulated sensors of the scenario (or the demo) on pseudo-terminals, reached through
// the same serial port code as real ones.
class simulated_serial_backend final : public device_backend {
public:
    simulated_serial_backend() {
        sim::attach_scenario_from_environment(bus_, "halvenmark simulated serial ports");
        sim::trace_to_file_from_environment(bus_);
        ports_ = std::make_unique<sim::pty_simulator>(bus_);
        driver_ = std::make_unique<serial_port_driver>(*ports_);
    }
    ftdi_driver& driver() override { return *driver_; }

private:
    // Declared in dependency order: time_, then bus_, ports_ and driver_, so each is built after,
    // and destroyed before, what it uses.
    wall_clock time_;
    sim::device_bus bus_{time_};
    std::unique_ptr<sim::pty_simulator> ports_;
    std::unique_ptr<serial_port_driver> driver_;
};

}  // namespace

backend_plan plan_backend(const program_options& options, const std::string& executable_dir,
                          const char* environment_library) {
    using route = backend_plan::route;
    // --simulate with --driver serial gives the simulated ports, while --driver serial alone gives
    // the real ones; neither looks for a library.
    if (options.simulate && options.driver == driver_choice::serial) return {route::simulated_serial, ""};
    if (options.driver == driver_choice::serial) return {route::serial, ""};
    const std::string library = choose_d2xx_library(options.simulate, executable_dir, environment_library);
    // A library is asked for under --simulate or when the environment variable is set and not
    // empty; its load failure is then fatal instead of falling back. For example, an automatic
    // driver with the variable empty gives d2xx_else_serial.
    const bool library_asked_for =
        options.simulate || (environment_library != nullptr && *environment_library != '\0');
    if (options.driver == driver_choice::d2xx || library_asked_for) return {route::d2xx, library};
    return {route::d2xx_else_serial, library};
}

std::unique_ptr<device_backend> open_backend(const backend_plan& plan, dialogs& ask) {
    using route = backend_plan::route;
    switch (plan.way) {
        case route::d2xx: {
            std::unique_ptr<ftdi_driver> library = load_driver_or_explain(plan.library, ask);
            if (!library) return nullptr;
            return std::make_unique<d2xx_backend>(std::move(library));
        }
        case route::d2xx_else_serial:
            try {
                // Only d2xx_load_error turns into the serial fallback; any other exception from
                // loading goes on to the caller.
                auto backend = std::make_unique<d2xx_backend>(std::make_unique<d2xx_library>(plan.library));
                std::cout << "Sensors through the D2XX library " << plan.library << std::endl;
                return backend;
            } catch (const d2xx_load_error& error) {
                std::cout << "Sensors through the kernel's serial ports (the D2XX library did not load: "
                          << error.what() << ")" << std::endl;
                return std::make_unique<serial_backend>();
            }
        case route::serial:
            return std::make_unique<serial_backend>();
        case route::simulated_serial:
            return std::make_unique<simulated_serial_backend>();
    }
    // Reached only for a route value outside the listed enumerators.
    return nullptr;
}

}  // namespace halvenmark
