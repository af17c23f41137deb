#pragma once

#include <string>
#include <vector>

#include "message_queue.h"

namespace halvenmark::testing {

// Every message posted on the queue so far, oldest first; the queue is left empty.
inline std::vector<queue_message> drain(message_queue& queue) {
    std::vector<queue_message> out;
    while (auto message = queue.try_pop()) out.push_back(std::move(*message));
    return out;
}

inline std::vector<std::string> kinds(const std::vector<queue_message>& messages) {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(m.cmd);
    return out;
}

}  // namespace halvenmark::testing
