#include <fstream>
#include <iostream>
#include <sstream>

#include "director.h"
#include "file_replace.h"
#include "nickname_file.h"

namespace halvenmark {

void directorClass::load_sensor_nicknames() {
    std::ifstream file(ctx.nickname_file, std::ios::binary);
    if (!file) return;  // no file yet: no nicknames, silently
    std::ostringstream text;
    text << file.rdbuf();
    *sensor_nicknames = usable_nickname_entries(text.str());
}

void directorClass::assign_sensor_nickname(const std::string& sn, const std::string& name) {
    bool matched = false;
    for (nlohmann::json& entry : *sensor_nicknames) {
        if (entry["SN"] == sn) {
            entry["Nickname"] = name;
            matched = true;
        }
    }
    if (!matched) sensor_nicknames->push_back({{"SN", sn}, {"Nickname", name}});
    write_sensor_nicknames();
}

void directorClass::write_sensor_nicknames() {
    const std::string error = replace_file_contents(ctx.nickname_file, nickname_file_text(*sensor_nicknames));
    if (error.empty()) return;
    // The change stays in memory; the next successful write stores it.
    std::cout << "Error writing to disk!" << std::endl;
    ctx.ask.error_box("ERROR",
                      "There was an error while attempting to write to disk.\n"
                      "After this one, a messagebox will appear with the technical error message.\n");
    ctx.ask.error_box("ERROR", error + "\n");
}

std::optional<std::string> directorClass::nickname_of(const std::string& sn) const {
    std::optional<std::string> found;
    for (const nlohmann::json& entry : *sensor_nicknames)
        if (entry.at("SN") == sn) found = entry.at("Nickname").get<std::string>();
    return found;
}

}  // namespace halvenmark
