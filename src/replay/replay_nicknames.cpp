/*
 * Makes a private temporary folder and writes a nickname file in it holding the recorded sensor's
 * nickname, or an empty array when it had none; the destructor removes the folder and everything
 * in it, ignoring errors.
 */
#include "replay_nicknames.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "file_replace.h"
#include "nickname_file.h"

namespace halvenmark {

replay_nicknames::replay_nicknames(const std::string& serial, const std::string& nickname) {
    std::string name = (std::filesystem::temp_directory_path() / "halvenmark-replay-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so `name` then holds the created folder's
    // path.
    if (::mkdtemp(name.data()) == nullptr)
        throw std::runtime_error("cannot make a folder for the replay's nicknames: " +
                                 std::string(std::strerror(errno)));
    folder_ = name;
    nlohmann::json entries = nlohmann::json::array();
    if (!nickname.empty()) entries.push_back({{"SN", serial}, {"Nickname", nickname}});
    const std::string failure = replace_file_contents(path(), nickname_file_text(entries));
    if (!failure.empty()) {
        // A throwing constructor never runs the destructor, so the folder is removed here.
        std::filesystem::remove_all(folder_);
        throw std::runtime_error("cannot write the replay's nicknames: " + failure);
    }
}

replay_nicknames::~replay_nicknames() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

}  // namespace halvenmark
