#pragma once

#include <memory>
#include <string>

#include "dialogs.h"
#include "ftdi_driver.h"

namespace halvenmark {

// Loads the D2XX library at `path`. On failure writes the reason to standard output, shows
// the two error boxes (the install text, then "Exception:" with the reason) and returns
// nothing; the caller then ends the program with a failure status.
std::unique_ptr<ftdi_driver> load_driver_or_explain(const std::string& path, dialogs& ask);

}  // namespace halvenmark
