// The nickname file as a hand editor might leave it: loaded by a director, a nickname
// assigned and saved, and the file loaded again by a new director. Nothing may crash, and
// what was loaded comes back whole and in order, the assignment applied to the entries that
// name a sensor (text SN and Nickname).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "director.h"
#include "fake_driver.h"
#include "fuzz_require.h"
#include "nlohmann/json.hpp"
#include "scripted_dialogs.h"

namespace {

using halvenmark::fuzzing::require;

using namespace halvenmark;
using nlohmann::json;

bool usable(const json& entry) {
    return entry.is_object() && entry.contains("SN") && entry["SN"].is_string() &&
           entry.contains("Nickname") && entry["Nickname"].is_string();
}

json usable_entries(const json& entries) {
    json kept = json::array();
    for (const json& entry : entries)
        if (usable(entry)) kept.push_back(entry);
    return kept;
}

// The assignment as the operator expects it: every entry of the serial renamed, or a new
// entry at the end; elements that name no sensor are left as they are.
void assign(json& entries, const std::string& sn, const std::string& name) {
    bool matched = false;
    for (json& entry : entries) {
        if (!usable(entry) || entry["SN"] != sn) continue;
        entry["Nickname"] = name;
        matched = true;
    }
    if (!matched) entries.push_back({{"SN", sn}, {"Nickname", name}});
}

// A folder of its own, on a memory file system when there is one (every input is saved),
// removed at exit.
struct scratch_folder {
    std::filesystem::path path =
        std::filesystem::path(std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp") /
        ("halvenmark_nickname_fuzz_" + std::to_string(::getpid()));
    ~scratch_folder() { std::filesystem::remove_all(path); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const scratch_folder scratch;
    const std::filesystem::path& folder = scratch.path;
    std::filesystem::remove_all(folder);  // whatever the last input left, files set aside included
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "sensor_memory.json").string();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    message_queue to_ui, from_ui;
    testing::empty_driver driver;
    virtual_clock time;
    testing::scripted_dialogs ask;
    const director_context context{to_ui, from_ui, driver, time, ask, file};

    directorClass first(context);
    json expected = *first.sensor_nicknames;
    const json loaded = usable_entries(expected);
    // A serial of the file when it has one, so that entries are changed as well as added.
    const std::string sn =
        loaded.empty() ? std::string("FUZZ0001") : loaded[size % loaded.size()]["SN"].get<std::string>();
    const std::string name = "Tank \xC3\xA9 \"7\"\t\xF0\x9F\x92\xA7";
    first.assign_sensor_nickname(sn, name);
    require(ask.errors().empty());
    assign(expected, sn, name);

    const directorClass reloaded(context);
    require(*reloaded.sensor_nicknames == expected);
    require(reloaded.nickname_of(sn) == name);
    return 0;
}
