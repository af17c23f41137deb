/*
 * Moves an existing file out of the way by renaming it to its path plus the local date and time,
 * adding a number when that name is taken. A missing file is no failure: both the path and the
 * error come back empty. A failed existence check or rename is returned as text.
 */
#include "file_set_aside.h"

#include <cmath>
#include <ctime>
#include <filesystem>

namespace halvenmark {

namespace {

std::string local_date_and_time(double time) {
    const std::time_t whole = static_cast<std::time_t>(std::floor(time));
    std::tm local{};
    // Local time is used, and fractions of a second are dropped by the floor above.
    localtime_r(&whole, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
    return text;
}

std::string free_name(const std::string& stem) {
    std::string candidate = stem;
    std::error_code unknown;  // a name that cannot be checked is tried, and the move then says why
    // If the stem and stem-2 both exist, stem-3 is returned. An existence check that fails counts
    // as free.
    for (int n = 2; std::filesystem::exists(candidate, unknown); ++n)
        candidate = stem + "-" + std::to_string(n);
    return candidate;
}

}  // namespace

set_aside_result set_file_aside(const std::string& path, double time) {
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return {.path = {}, .error = error ? error.message() + ": '" + path + "'" : ""};
    const std::string aside = free_name(path + "." + local_date_and_time(time));
    std::filesystem::rename(path, aside, error);
    if (error)
        return {.path = {}, .error = "Cannot move '" + path + "' to '" + aside + "': " + error.message()};
    return {.path = aside, .error = {}};
}

}  // namespace halvenmark
