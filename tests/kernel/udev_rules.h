#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace halvenmark::testing {

// What udevd makes of a rules file for one device on one event, so the guest tests follow the
// package's rule as it is written (udevd itself is not on the machine). Only the keys, operators
// and substitutions the package uses are understood; anything else is refused with an exception
// naming it, so a rule the rig cannot follow fails the test instead of being skipped.
struct udev_outcome {
    std::set<std::string> tags;
    // The RUN programs in order, substitutions made.
    std::vector<std::string> run;
};

// `device` is the device's folder in sysfs; `action` the event's ("add").
udev_outcome apply_udev_rules(const std::filesystem::path& rules, const std::filesystem::path& device,
                              const std::string& action);

// The environment udevd gives a RUN program, and nothing else: the device's properties.
std::vector<std::string> udev_environment(const std::filesystem::path& device, const std::string& action);

// A RUN program as udevd runs it, without a shell: split at white space.
std::vector<std::string> udev_arguments(const std::string& run);

}  // namespace halvenmark::testing
