#pragma once

#include <deque>
#include <mutex>
#include <optional>

#include "queue_message.h"

namespace halvenmark {

// Unbounded first-in-first-out queue between the two threads. Neither side ever waits on
// it: the lock is held only to move one message in or out.
class message_queue {
public:
    void push(queue_message message) {
        std::lock_guard lock(mutex_);
        messages_.push_back(std::move(message));
    }

    std::optional<queue_message> try_pop() {
        std::lock_guard lock(mutex_);
        if (messages_.empty()) return std::nullopt;
        queue_message front = std::move(messages_.front());
        messages_.pop_front();
        return front;
    }

    size_t size() const {
        std::lock_guard lock(mutex_);
        return messages_.size();
    }

private:
    mutable std::mutex mutex_;
    std::deque<queue_message> messages_;
};

}  // namespace halvenmark
