/*
 * Lists the system's USB serial ports through libserialport and turns each into a
 * serial_port_entry. Ports on another transport, or whose vendor and product ids cannot be read,
 * are skipped. Each remaining port gets its place among its device's ports from sysfs, and the
 * result is sorted by device name. A failure of the listing itself becomes a d2xx_error carrying
 * libserialport's message.
 */
#include "usb_port_listing.h"

#include <libserialport.h>

#include <algorithm>
#include <memory>

#include "ftdi_driver.h"
#include "usb_port_identity.h"

namespace halvenmark {

namespace {

std::string text_or_empty(const char* text) { return text == nullptr ? std::string() : std::string(text); }

[[noreturn]] void listing_failed() {
    char* why = sp_last_error_message();
    const std::string detail = text_or_empty(why);
    sp_free_error_message(why);
    throw d2xx_error(d2xx_status::other_error, "list serial ports", detail);
}

// ttyUSB2 before ttyUSB10.
bool in_name_order(const serial_port_entry& a, const serial_port_entry& b) {
    // Shorter names go first: ttyUSB2 is shorter than ttyUSB10, so it sorts first, where plain
    // text order would put ttyUSB10 first.
    if (a.path.size() != b.path.size()) return a.path.size() < b.path.size();
    return a.path < b.path;
}

}  // namespace

std::vector<serial_port_entry> usb_port_listing::ports() {
    sp_port** found = nullptr;
    if (sp_list_ports(&found) != SP_OK) listing_failed();
    // The port list is freed on every exit, including a throw while an entry is built.
    const std::unique_ptr<sp_port*, void (*)(sp_port**)> owned(found, sp_free_port_list);

    std::vector<serial_port_entry> entries;
    for (sp_port** port = found; *port != nullptr; ++port) {
        if (sp_get_port_transport(*port) != SP_TRANSPORT_USB) continue;
        usb_port_facts facts;
        facts.path = text_or_empty(sp_get_port_name(*port));
        int vendor = 0, product = 0;
        if (sp_get_port_usb_vid_pid(*port, &vendor, &product) != SP_OK) continue;
        facts.vendor_id = static_cast<uint16_t>(vendor);
        facts.product_id = static_cast<uint16_t>(product);
        sp_get_port_usb_bus_address(*port, &facts.bus, &facts.address);
        facts.product = text_or_empty(sp_get_port_usb_product(*port));
        facts.serial = text_or_empty(sp_get_port_usb_serial(*port));
        const std::string name = std::filesystem::path(facts.path).filename().string();
        facts.position = find_usb_port_position(sysfs_root_, name).value_or(usb_port_position{});
        entries.push_back(usb_port_entry(facts));
    }
    std::sort(entries.begin(), entries.end(), in_name_order);
    return entries;
}

}  // namespace halvenmark
