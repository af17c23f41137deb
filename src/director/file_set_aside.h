#pragma once

#include <string>

namespace halvenmark {

struct set_aside_result {
    std::string path;   // where the file went; empty when there was none to move
    std::string error;  // the failure's text, or empty text on success
};

// Moves the file at `path` aside in its own folder, under its name with the local date and
// time of `time` (seconds since the epoch) appended: "sensor_memory.json.2024-01-31_12-00-00",
// then "...-2", "...-3" while a name is taken, so nothing set aside before is written over.
set_aside_result set_file_aside(const std::string& path, double time);

}  // namespace halvenmark
