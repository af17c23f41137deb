#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvenmark {

struct file_type_choice {
    std::string label;    // "All Files"
    std::string pattern;  // "*.*"
};

struct save_file_request {
    std::string suggested_name;
    std::string default_extension;  // ".csv", added when the chosen name has none
    std::vector<file_type_choice> file_types;
};

// A table to choose one row from.
struct choice_request {
    std::string title;
    std::string text;
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> rows;  // each with a field per heading
};

// Asking the operator. The director thread calls these and waits for the answer; the
// window's implementation shows them on the UI thread and answers "cancelled"/"no" at once
// once the window is closing, so shut-down never hangs on a dialog nobody will see.
class dialogs {
public:
    virtual ~dialogs() = default;
    virtual void error_box(const std::string& title, const std::string& text) = 0;
    virtual bool ask_yes_no(const std::string& title, const std::string& text) = 0;
    // The chosen path, or no value when cancelled.
    virtual std::optional<std::string> ask_save_file_name(const save_file_request& request) = 0;
    // A whole number, or no value when cancelled.
    virtual std::optional<int64_t> ask_integer(const std::string& title, const std::string& text) = 0;
    // The chosen row, or no value when cancelled.
    virtual std::optional<std::size_t> ask_choice(const choice_request& request) = 0;
    // The window is closing: from now on every call, and every call still waiting, is
    // answered at once with "cancelled"/"no".
    virtual void shut_down() {}
};

}  // namespace halvenmark
