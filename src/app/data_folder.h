#pragma once

#include <filesystem>
#include <string>

namespace halvenmark {

// The user's own folder for the program's data: $XDG_DATA_HOME/halvenmark, or
// ~/.local/share/halvenmark when that is unset, empty or not absolute (as the XDG rules say);
// empty when neither names a folder.
std::filesystem::path user_data_folder(const char* xdg_data_home, const char* home);

// Makes the user's data folder (and its Data/ folder) the working folder, creating them when
// missing, so nicknames and exports land there. Returns an explanation when that failed; the
// program then stays in the folder it was started in.
std::string enter_user_data_folder();

}  // namespace halvenmark
