// Start-up and shut-down: the command line, then the device backend, the window, the queues and
// the director thread; the process ends when the window has closed and the director has
// returned.
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "command_line.h"
#include "data_folder.h"
#include "device_backend.h"
#include "gateway.h"
#include "journal.h"
#include "journal_commands.h"
#include "plot_command.h"
#include "publishing.h"
#include "qt_dialogs.h"
#include "replay_program.h"
#include "window_program.h"

using namespace halvenmark;

namespace {

int run_window(int argc, char** argv, const program_options& options) {
    // Before Qt starts its threads: they all leave the ending signals to the watch.
    signal_watch endings;
    QApplication qt(argc, argv);
    qt_dialogs ask;
    return run_window_program(options, ask, endings);
}

// The folder of the running program, where the simulated library sits.
std::string program_folder() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
}

// Without a window: the sensor, the journal and the broker as the window has them, the
// headless front end in the window's place.
int run_headless(const program_options& options) {
    // Before any thread starts: they all leave SIGINT and SIGTERM to the watch.
    signal_watch endings;
    wall_clock time;
    line_output out(std::cout, time);
    gateway front(options.headless_mode, out, time);
    const backend_plan plan = plan_backend(options, program_folder(), std::getenv("HALVENMARK_D2XX_LIBRARY"));
    std::unique_ptr<device_backend> backend = open_backend(plan, front.ask());
    if (!backend) return 1;
    journal book(default_journal_file,
                 journal_limits{options.journal_max_bytes, options.journal_max_age_days}, time);
    auto publisher = start_publishing(options.mqtt, [&out](const std::string& line) { out.log(line); });
    std::vector<recording_sink*> sinks = {&book, &front.printer()};
    if (publisher) sinks.push_back(publisher.get());
    out.log("headless on sensor " + options.headless_mode.serial + "; journal " + default_journal_file +
            (publisher ? "; publishing to " + options.mqtt.broker->url() : std::string()));
    return front.run(backend->driver(), std::move(sinks), endings);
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
    if (!options.command.empty() && options.command.front() == "plot")
        return run_plot_command(argc, argv, options, default_journal_file);
    if (!options.command.empty())
        return run_journal_command(options, default_journal_file, std::cout, std::cerr);
    if (options.replay_session) return run_replay(argc, argv, options);
    if (options.headless) return run_headless(options);
    return run_window(argc, argv, options);
}
