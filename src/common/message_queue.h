#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "queue_message.h"

namespace halvenmark {

// Unbounded first-in-first-out queue between the two threads. Neither side ever waits on
// it: the lock is held only to move one message in or out.
//
// A consumer that has nothing to do may sleep instead of looking again and again: it sets a
// waker once, and before each sleep asks for one wake-up (`wake_on_next_push`). The next push
// then runs the waker on the producer's thread, under the queue's lock, so the waker must
// only hand the news on (post an event, signal a condition) and never touch the queue.
class message_queue {
public:
    void push(queue_message message) {
        std::lock_guard lock(mutex_);
        messages_.push_back(std::move(message));
        if (watch_) watch_(messages_.back());
        if (wake_wanted_ && waker_) {
            wake_wanted_ = false;
            waker_();
        }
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

    // Replaces the waker; an empty one stops the wake-ups (the consumer is going away).
    void set_waker(std::function<void()> waker) {
        std::lock_guard lock(mutex_);
        waker_ = std::move(waker);
    }

    // For what the consumer must hear of the moment it is posted, before its turn comes: runs
    // `watch` over the messages waiting now and then over every one pushed, on the producer's
    // thread under the queue's lock, so it must only look and hand the news on. An empty one
    // stops it.
    void set_push_watch(std::function<void(const queue_message&)> watch) {
        std::lock_guard lock(mutex_);
        watch_ = std::move(watch);
        if (watch_)
            for (const queue_message& waiting : messages_) watch_(waiting);
    }

    // Asks for the waker to run at the next push. False when messages already wait: the
    // consumer should not sleep then, and no wake-up is armed.
    bool wake_on_next_push() {
        std::lock_guard lock(mutex_);
        wake_wanted_ = messages_.empty();
        return wake_wanted_;
    }

private:
    mutable std::mutex mutex_;
    std::deque<queue_message> messages_;
    std::function<void()> waker_;
    std::function<void(const queue_message&)> watch_;
    bool wake_wanted_ = false;
};

}  // namespace halvenmark
