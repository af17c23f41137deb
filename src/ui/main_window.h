#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui_context.h"

namespace halvenmark {

// The main window. Owns every widget and the window state; lives on the UI thread.
class main_window : public QWidget {
public:
    explicit main_window(ui_context context);

    // Arms the poll 5 ms from now; each poll re-arms itself.
    void start_polling();
    // The poll routine: periodic work, at most one director message, the control groups.
    void handle_commands();
    std::optional<queue_message> read_from_queue();

    // Run when the operator asks to close the window (closing_cbk).
    std::function<void()> on_close_request;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ui_context ctx_;
    QTimer poll_timer_;
};

}  // namespace halvenmark
