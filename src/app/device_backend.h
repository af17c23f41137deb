#pragma once

#include <memory>
#include <string>

#include "command_line.h"
#include "dialogs.h"
#include "ftdi_driver.h"

namespace halvenmark {

// How the program will reach its sensors, decided from the command line and the environment
// before anything is loaded.
struct backend_plan {
    enum class route {
        d2xx,              // the D2XX library at `library`; when it fails to load, two boxes and exit
        d2xx_else_serial,  // the D2XX library at `library` when it loads, else the serial ports
        serial,            // the kernel's serial ports
        simulated_serial,  // the simulated sensors on pseudo-terminals, through the serial ports' code
    };
    route way = route::d2xx;
    std::string library;  // for the D2XX routes
    bool operator==(const backend_plan&) const = default;
};

// --simulate keeps the simulated D2XX library unless the serial route is asked for; a library
// named in HALVENMARK_D2XX_LIBRARY (`environment_library`) is asked for as --driver d2xx is.
backend_plan plan_backend(const program_options& options, const std::string& executable_dir,
                          const char* environment_library);

// The driver with everything behind it (a loaded library, a port listing, a simulator),
// kept alive together.
class device_backend {
public:
    virtual ~device_backend() = default;
    virtual ftdi_driver& driver() = 0;
};

// Opens the planned backend. The automatic route writes one line on standard output naming
// the backend it took. No value when the D2XX route failed: the two error boxes have been
// shown and the program ends.
std::unique_ptr<device_backend> open_backend(const backend_plan& plan, dialogs& ask);

}  // namespace halvenmark
