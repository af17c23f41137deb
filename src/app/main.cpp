// Start-up and shut-down: the command line, then the device backend, the window, the queues and
// the director thread; the process ends when the window has closed and the director has
// returned.
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <cstdlib>
#include <iostream>

#include "application.h"
#include "command_line.h"
#include "data_folder.h"
#include "device_backend.h"
#include "journal.h"
#include "journal_commands.h"
#include "qt_dialogs.h"

using namespace halvenmark;

namespace {

// "Velmoran.ico" from the working directory when it is there, else the program's own icon.
QIcon window_icon() {
    if (QFileInfo::exists("Velmoran.ico")) {
        QIcon icon("Velmoran.ico");
        if (!icon.isNull()) return icon;
    }
    return QIcon(":/halvenmark/velmoran_icon.png");
}

int run_window(int argc, char** argv, const program_options& options) {
    QApplication qt(argc, argv);
    qt_dialogs ask;

    const backend_plan plan = plan_backend(options, QCoreApplication::applicationDirPath().toStdString(),
                                           std::getenv("HALVENMARK_D2XX_LIBRARY"));
    std::unique_ptr<device_backend> backend = open_backend(plan, ask);
    if (!backend) return 0;

    QApplication::setWindowIcon(window_icon());
    wall_clock time;
    // Opened on its own thread; it outlives the director, which writes to it to the end.
    journal book(default_journal_file,
                 journal_limits{options.journal_max_bytes, options.journal_max_age_days}, time);
    application program(backend->driver(), time, ask);
    program.add_recording_sink(book);
    ask.set_parent(program.window());
    program.start();
    program.run_event_loop();
    program.join_director();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    program_options options;
    try {
        options = parse_command_line(argc, argv);
    } catch (const command_line_error& error) {
        std::cerr << "halvenmark: " << error.what() << "\nTry 'halvenmark --help'." << std::endl;
        return 2;
    }
    if (options.show_help) {
        std::cout << help_text();
        return 0;
    }
    if (options.show_version) {
        std::cout << version_text();
        return 0;
    }
    if (options.use_data_folder) {
        const std::string failure = enter_user_data_folder();
        // Standard output may be carrying an export.
        if (!failure.empty())
            (options.command.empty() ? std::cout : std::cerr)
                << "Staying in the current folder: " << failure << std::endl;
    }
    // The journal's commands need no window, no display and no driver.
    if (!options.command.empty())
        return run_journal_command(options, default_journal_file, std::cout, std::cerr);
    return run_window(argc, argv, options);
}
