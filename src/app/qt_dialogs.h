#pragma once

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "dialogs.h"

namespace halvenmark {

// Dialogs on the UI thread for callers on any thread. A caller on another thread waits
// until the operator answers, or until the window starts closing, which answers
// "cancelled"/"no" at once so shut-down can never hang on a dialog nobody will see.
class qt_dialogs final : public dialogs {
public:
    void set_parent(QWidget* parent) { parent_ = parent; }
    // From the UI thread, when the window closes.
    void shut_down() override;
    bool is_shut_down() const { return closing_; }

    void error_box(const std::string& title, const std::string& text) override;
    bool ask_yes_no(const std::string& title, const std::string& text) override;
    std::optional<std::string> ask_save_file_name(const save_file_request& request) override;
    std::optional<int64_t> ask_integer(const std::string& title, const std::string& text) override;
    std::optional<std::size_t> ask_choice(const choice_request& request) override;

private:
    // Runs `show` on the UI thread and waits for it; false when closing came first.
    bool run_on_ui_thread(const std::function<void()>& show);

    QPointer<QWidget> parent_;
    std::atomic<bool> closing_{false};
    std::mutex mutex_;
    std::condition_variable answered_;
};

}  // namespace halvenmark
