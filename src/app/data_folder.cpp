/*
 * Finds the program's data folder from the environment and makes it the working folder, creating
 * it and its Data subfolder first.
 */
#include "data_folder.h"

#include <cstdlib>
#include <system_error>

namespace halvenmark {

std::filesystem::path user_data_folder(const char* xdg_data_home, const char* home) {
    if (xdg_data_home != nullptr && xdg_data_home[0] == '/')
        return std::filesystem::path(xdg_data_home) / "halvenmark";
    if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".local/share/halvenmark";
    return {};
}

std::string enter_user_data_folder() {
    const std::filesystem::path folder = user_data_folder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (folder.empty()) return "neither XDG_DATA_HOME nor HOME names a folder";
    std::error_code error;
    std::filesystem::create_directories(folder / "Data", error);
    // The folder is entered only when creating it succeeded; either failure leaves `error` set and
    // the working folder unchanged.
    if (!error) std::filesystem::current_path(folder, error);
    if (error) return folder.string() + ": " + error.message();
    return {};
}

}  // namespace halvenmark
