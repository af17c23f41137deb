#include "window_program.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <cstdlib>
#include <iostream>

#include "application.h"
#include "device_backend.h"
#include "journal.h"
#include "journal_history_library.h"
#include "publishing.h"

namespace halvenmark {

namespace {

constexpr int closed = 0, no_driver = 1;

// "Velmoran.ico" from the working directory when it is there, else the program's own icon.
QIcon window_icon() {
    if (QFileInfo::exists("Velmoran.ico")) {
        QIcon icon("Velmoran.ico");
        if (!icon.isNull()) return icon;
    }
    return QIcon(":/halvenmark/velmoran_icon.png");
}

// A line for the operator from beside the director: on standard output and in the log pane.
void tell(application& program, const std::string& line) {
    std::cout << (line + "\n") << std::flush;
    program.from_director().push(queue_message("add_log_msg").with("data", line + "\n"));
}

// The chart's "History..." on the journal: the director's recording tells it which sensor is
// connected, the window in which unit to show a session.
class chart_recordings {
public:
    chart_recordings(application& program, const std::string& journal_path)
        : library_(journal_path, sensor_, [&program] { return program.window()->state.unit(); }) {
        program.add_recording_sink(sensor_);
        program.window()->range_graph_display->use_history(library_);
    }

private:
    connected_sensor sensor_;
    journal_history_library library_;
};

// The program built: shows the window and runs until it is closed or `endings` sees a signal.
int run_application(application& program, qt_dialogs& ask, signal_watch& endings) {
    ask.set_parent(program.window());
    program.close_on(endings);
    program.start();
    program.run_event_loop();
    program.join_director();
    return closed;
}

}  // namespace

int run_window_program(const program_options& options, qt_dialogs& ask, signal_watch& endings) {
    const backend_plan plan = plan_backend(options, QCoreApplication::applicationDirPath().toStdString(),
                                           std::getenv("HALVENMARK_D2XX_LIBRARY"));
    std::unique_ptr<device_backend> backend = open_backend(plan, ask);
    if (!backend) return no_driver;

    QApplication::setWindowIcon(window_icon());
    wall_clock time;
    // Opened on its own thread; it outlives the director, which writes to it to the end.
    journal book(default_journal_file,
                 journal_limits{options.journal_max_bytes, options.journal_max_age_days}, time);
    application program(backend->driver(), time, ask);
    program.add_recording_sink(book);
    // What goes wrong with the broker is told on standard output and in the log pane.
    auto publisher =
        start_publishing(options.mqtt, [&program](const std::string& line) { tell(program, line); });
    if (publisher) program.add_recording_sink(*publisher);
    chart_recordings recordings(program, default_journal_file);
    return run_application(program, ask, endings);
}

int run_window_replay(session_replay& replay, qt_dialogs& ask, signal_watch& endings) {
    QApplication::setWindowIcon(window_icon());
    // No journal and no publisher: the director records nowhere but in memory.
    application program(replay.driver(), replay.time(), ask, replay.nickname_file());
    program.window()->show_replay(replay.title_note(), replay.starting_unit(), replay.starting_tank());
    replay.on_end([&program, text = replay.end_text()] { tell(program, text); });
    chart_recordings recordings(program, default_journal_file);
    return run_application(program, ask, endings);
}

}  // namespace halvenmark
