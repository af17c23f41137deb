#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "director.h"
#include "file_replace.h"
#include "file_set_aside.h"
#include "nickname_file.h"

namespace halvenmark {

void directorClass::load_sensor_nicknames() {
    std::ifstream file(ctx.nickname_file, std::ios::binary);
    if (!file) {
        // No file yet: no nicknames, silently. One that is there but cannot be opened is
        // unreadable as well.
        std::error_code unknown;
        nickname_file_unreadable = std::filesystem::exists(ctx.nickname_file, unknown);
        return;
    }
    std::ostringstream text;
    text << file.rdbuf();
    loaded_nicknames loaded = read_nickname_file(text.str());
    *sensor_nicknames = std::move(loaded.entries);
    nickname_file_unreadable = loaded.unreadable;
}

void directorClass::assign_sensor_nickname(const std::string& sn, const std::string& name) {
    bool matched = false;
    for (nlohmann::json& entry : *sensor_nicknames) {
        if (is_nickname_entry(entry) && entry["SN"] == sn) {
            entry["Nickname"] = name;
            matched = true;
        }
    }
    if (!matched) sensor_nicknames->push_back({{"SN", sn}, {"Nickname", name}});
    write_sensor_nicknames();
}

void directorClass::write_sensor_nicknames() {
    std::string error = set_unreadable_nickname_file_aside();
    if (error.empty())
        error = replace_file_contents(ctx.nickname_file, nickname_file_text(*sensor_nicknames));
    if (error.empty()) return;
    // The change stays in memory; the next successful write stores it.
    std::cout << "Error writing to disk!" << std::endl;
    show_technical_error(
        "There was an error while attempting to write to disk.\n"
        "After this one, a messagebox will appear with the technical error message.\n",
        error);
}

// A typo in a hand edit or a truncated copy would otherwise lose every nickname in the file.
std::string directorClass::set_unreadable_nickname_file_aside() {
    if (!nickname_file_unreadable) return {};
    const set_aside_result aside = set_file_aside(ctx.nickname_file, ctx.time.now());
    if (!aside.error.empty()) return aside.error;
    if (!aside.path.empty())
        std::cout << "Nickname file could not be read; moved it to " << aside.path << std::endl;
    nickname_file_unreadable = false;
    return {};
}

std::optional<std::string> directorClass::nickname_of(const std::string& sn) const {
    std::optional<std::string> found;
    for (const nlohmann::json& entry : *sensor_nicknames)
        if (is_nickname_entry(entry) && entry.at("SN") == sn) found = entry.at("Nickname").get<std::string>();
    return found;
}

}  // namespace halvenmark
