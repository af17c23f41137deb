/*
 * Answers every dialogs call without showing anything, so tests can run code that asks the user.
 * Each call appends an asked entry to the log, and each call that returns a value pops the front
 * of its public answer queue, or returns a fixed fallback when that queue is empty. Tests fill the
 * queues before acting and read log() or errors() afterwards. One mutex guards the log and the
 * queues.
 */
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dialogs.h"

namespace halvenmark::testing {

// Dialogs answered from a script; records what was asked, in order.
class scripted_dialogs final : public dialogs {
public:
    struct asked {
        std::string kind;  // "error", "yes_no", "save_file", "integer", "choice"
        std::string title;
        std::string text;
        // Filled only in save_file entries, as choice is only in choice entries; other entries
        // leave them default-constructed.
        save_file_request save_request;
        choice_request choice;
    };

    std::deque<bool> yes_no_answers;                        // empty: "no"
    std::deque<std::optional<std::string>> save_answers;    // empty: cancelled
    std::deque<std::optional<int64_t>> integer_answers;     // empty: cancelled
    std::deque<std::optional<std::size_t>> choice_answers;  // empty: cancelled

    void error_box(const std::string& title, const std::string& text) override {
        record({"error", title, text, {}});
    }
    bool ask_yes_no(const std::string& title, const std::string& text) override {
        record({"yes_no", title, text, {}});
        return take(yes_no_answers, false);
    }
    std::optional<std::string> ask_save_file_name(const save_file_request& request) override {
        // The request carries its own fields, so title and text stay empty here.
        record({"save_file", "", "", request});
        return take(save_answers, std::optional<std::string>());
    }
    std::optional<int64_t> ask_integer(const std::string& title, const std::string& text) override {
        record({"integer", title, text, {}});
        return take(integer_answers, std::optional<int64_t>());
    }
    std::optional<std::size_t> ask_choice(const choice_request& request) override {
        record({"choice", request.title, request.text, {}, request});
        return take(choice_answers, std::optional<std::size_t>());
    }

    std::vector<asked> log() const {
        std::lock_guard lock(mutex_);
        return log_;
    }
    std::vector<asked> errors() const {
        std::vector<asked> out;
        for (const auto& a : log())
            if (a.kind == "error") out.push_back(a);
        return out;
    }

private:
    void record(asked a) {
        std::lock_guard lock(mutex_);
        log_.push_back(std::move(a));
    }
    // Each call consumes one answer in queue order: with yes_no_answers {true, false}, three asks
    // return true, then false, then the fallback false.
    template <class T>
    T take(std::deque<T>& answers, T fallback) {
        std::lock_guard lock(mutex_);
        if (answers.empty()) return fallback;
        T value = answers.front();
        answers.pop_front();
        return value;
    }

    // Mutable so the const log() can lock it.
    mutable std::mutex mutex_;
    std::vector<asked> log_;
};

}  // namespace halvenmark::testing
