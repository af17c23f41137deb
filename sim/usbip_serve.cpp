// halvenmark_usbip_sim: the simulated sensors of a scenario (HALVENMARK_SIM_SCENARIO, else the
// demo) as FT232R chips on the kernel's USB/IP virtual host controller, until SIGINT or SIGTERM.
// Needs vhci-hcd loaded and the right to attach to it (root); the kernel's FTDI driver then
// makes a ttyUSB port of each chip, and the scenario's unplug and plug events unplug and plug
// the chips.
#include <poll.h>

#include <csignal>
#include <iostream>

#include "scenario.h"
#include "usbip_chip.h"

int main() {
    using namespace halvenmark;
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // Blocked before any thread starts, so only the wait below takes them.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    wall_clock time;
    sim::device_bus bus(time);
    sim::attach_scenario_from_environment(bus, "halvenmark_usbip_sim");
    try {
        sim::usbip_simulator chips(bus);
        std::cout << "serving " << bus.create_device_info_list() << " simulated chips" << std::endl;
        int signal = 0;
        sigwait(&stop, &signal);
    } catch (const std::exception& error) {
        std::cerr << "halvenmark_usbip_sim: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
