#include "headless_dialogs.h"

namespace halvenmark {

namespace {

// How the link's question after a lost device begins.
constexpr std::string_view retry_question = "The sensor was disconnected.";

// A dialog's text on one line: its lines joined with " / ", blank ones left out.
std::string one_line(std::string_view text) {
    std::string out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view part = text.substr(start, end - start);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\r')) part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\r')) part.remove_suffix(1);
        if (!part.empty()) out += (out.empty() ? "" : " / ") + std::string(part);
        start = end + 1;
    }
    return out;
}

// The question ends with the failure's own text, after the bytes collected so far.
std::string_view last_line(std::string_view text) {
    const size_t newline = text.rfind('\n');
    return newline == std::string_view::npos ? text : text.substr(newline + 1);
}

}  // namespace

void headless_dialogs::error_box(const std::string& title, const std::string& text) {
    out_.log(title + ": " + one_line(text));
}

bool headless_dialogs::ask_yes_no(const std::string& title, const std::string& text) {
    if (closing_.signalled()) return false;
    if (!std::string_view(text).starts_with(retry_question)) {
        out_.log(title + ": " + one_line(text) + " - answered no");
        return false;
    }
    sensor_.lost(last_line(text), retry_after_);
    time_.sleep_unless_woken(closing_, retry_after_);
    return !closing_.signalled();
}

std::optional<std::string> headless_dialogs::ask_save_file_name(const save_file_request&) {
    return std::nullopt;
}

std::optional<int64_t> headless_dialogs::ask_integer(const std::string&, const std::string&) {
    return std::nullopt;
}

}  // namespace halvenmark
