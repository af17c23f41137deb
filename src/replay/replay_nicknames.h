#pragma once

#include <filesystem>
#include <string>

namespace halvenmark {

// A nickname file of the replay's own, in a temporary folder that goes with it: the director
// shows the replayed sensor under the nickname its session recorded, and a nickname given
// during a replay changes none of the operator's files. Throws std::runtime_error when the
// folder cannot be made.
class replay_nicknames {
public:
    replay_nicknames(const std::string& serial, const std::string& nickname);
    ~replay_nicknames();
    replay_nicknames(const replay_nicknames&) = delete;
    replay_nicknames& operator=(const replay_nicknames&) = delete;

    std::string path() const { return (folder_ / "sensor_memory.json").string(); }

private:
    std::filesystem::path folder_;
};

}  // namespace halvenmark
