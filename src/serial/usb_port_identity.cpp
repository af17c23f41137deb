/*
 * Works out from sysfs which of its USB device's serial ports a terminal is, and builds listing
 * entries named the way D2XX names ports. find_usb_port_position resolves the terminal to its
 * interface directory and reads that interface's number. It then collects the numbers of each
 * sibling interface with a tty below it. The port's index is its rank in that sorted list, and
 * usb_port_entry turns the index into the port letter and the low byte of the location.
 */
#include "usb_port_identity.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace halvenmark {

namespace fs = std::filesystem;

namespace {

constexpr const char* interface_number_file = "bInterfaceNumber";

// The folders in `folder` whose names start with `prefix`; what cannot be read is passed over.
std::vector<fs::path> folders_in(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    std::error_code error;
    // The error_code overloads keep an unreadable or vanishing folder from throwing; the loop just
    // stops at the first error.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code unknown;
        if (entry->is_directory(unknown) && entry->path().filename().string().starts_with(prefix))
            found.push_back(entry->path());
    }
    return found;
}

// An interface that carries a serial port has a terminal below it (ttyUSB0 for the FTDI
// driver, tty/ for CDC ACM).
bool carries_a_port(const fs::path& interface) { return !folders_in(interface, "tty").empty(); }

std::optional<unsigned> interface_number(const fs::path& interface) {
    std::ifstream in(interface / interface_number_file);
    unsigned number = 0;
    // sysfs writes the interface number in hexadecimal, so the text 0a reads as 10.
    if (!(in >> std::hex >> number)) return std::nullopt;
    return number;
}

}  // namespace

std::optional<usb_port_position> find_usb_port_position(const fs::path& sysfs_root,
                                                        const std::string& tty_name) {
    std::error_code error;
    fs::path place = fs::canonical(sysfs_root / "class" / "tty" / tty_name / "device", error);
    if (error) return std::nullopt;
    // The FTDI driver puts a port directory below the interface; CDC ACM uses the interface.
    if (!fs::exists(place / interface_number_file, error)) place = place.parent_path();
    const std::optional<unsigned> own = interface_number(place);
    if (!own) return std::nullopt;

    const fs::path device = place.parent_path();
    // Interface folders carry the device's name followed by a colon, such as 1-2:1.0 under device
    // 1-2.
    const std::string interface_prefix = device.filename().string() + ":";
    std::vector<unsigned> ports;
    for (const fs::path& interface : folders_in(device, interface_prefix)) {
        const std::optional<unsigned> number = interface_number(interface);
        if (number && carries_a_port(interface)) ports.push_back(*number);
    }
    std::sort(ports.begin(), ports.end());
    const auto at = std::find(ports.begin(), ports.end(), *own);
    // If the terminal's own interface is not among those carrying a port, the result is the
    // default of index 0 of 1. Interfaces 0 and 1 both with a tty, with the terminal on 1, give
    // index 1 of 2.
    if (at == ports.end()) return usb_port_position{};
    return usb_port_position{static_cast<unsigned>(at - ports.begin()), static_cast<unsigned>(ports.size())};
}

serial_port_entry usb_port_entry(const usb_port_facts& facts) {
    serial_port_entry entry;
    entry.path = facts.path;
    entry.description = facts.product;
    entry.serial = facts.serial;
    // A single-port device keeps its names unchanged. Index 1 appends B, so serial number XY12
    // becomes XY12B.
    if (facts.position.count > 1) {
        const char letter = static_cast<char>('A' + facts.position.index);
        entry.description += letter;
        entry.serial += letter;
    }
    entry.vendor_id = facts.vendor_id;
    entry.product_id = facts.product_id;
    // Bus in bits 16 and up, address in bits 8 to 15, port index in bits 0 to 7: bus 3, address 5
    // and index 1 give 0x00030501.
    entry.location = static_cast<uint32_t>(facts.bus & 0xFFFF) << 16 |
                     static_cast<uint32_t>(facts.address & 0xFF) << 8 | (facts.position.index & 0xFF);
    return entry;
}

}  // namespace halvenmark
