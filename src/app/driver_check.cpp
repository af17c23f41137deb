/*
 * Loads the D2XX library. When loading throws, it explains the failure on standard output and in
 * two error boxes, then hands back a null driver.
 */
#include "driver_check.h"

#include <iostream>

#include "d2xx_library.h"
#include "web_addresses.h"

namespace halvenmark {

std::unique_ptr<ftdi_driver> load_driver_or_explain(const std::string& path, dialogs& ask) {
    try {
        return std::make_unique<d2xx_library>(path);
    } catch (const std::exception& error) {
        std::cout << error.what() << std::endl;
        ask.error_box("ERROR", std::string("We were unable to successfully load the FTD2xx driver.\n") +
                                   " This is required to operate Velmoran USB Sensors.\n" + "Please visit " +
                                   driver_download_address + " to install these drivers.\n" +
                                   " A message box with the technical error message will be displayed after "
                                   "this one. Then the software will exit.\n");
        ask.error_box("ERROR", std::string("Exception:\n") + error.what());
        return nullptr;
    }
}

}  // namespace halvenmark
