#pragma once

#include "ftdi_driver.h"

namespace halvenmark::sim {

// Carries a line setting the host made over to the simulated chip. A setting the chip refuses
// leaves the old one in force, as on the chip; only a lost device stops the carrying.
template <class F>
void follow(F&& setting) {
    try {
        setting();
    } catch (const d2xx_error& error) {
        if (error.status() == d2xx_status::io_error) throw;
    }
}

}  // namespace halvenmark::sim
