#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "headless_settings.h"
#include "publishing.h"

namespace halvenmark {

// Which driver reaches the sensors: the D2XX library, the kernel's serial ports, or the
// D2XX library when it loads and the serial ports otherwise.
enum class driver_choice { automatic, d2xx, serial };

// What the command line asks for. Without arguments the program opens its window on the
// D2XX library, as it always has; every option is a departure from that which must be asked
// for.
struct program_options {
    bool show_help = false;
    bool show_version = false;
    bool simulate = false;
    bool use_data_folder = false;
    driver_choice driver = driver_choice::automatic;
    // A command word with its arguments ("sessions", "export 3"); empty for the window.
    std::vector<std::string> command;
    // How much of the past the journal keeps.
    uint64_t journal_max_bytes = uint64_t{1} << 30;
    double journal_max_age_days = 90;
    // Where "export" writes (empty: standard output), and in which form: "csv" or "jsonl".
    std::string output_file;
    std::string export_format = "csv";
    // What "plot" draws, as written: its checks say what is wrong with them in their own words.
    struct plot_options {
        std::optional<std::string> from, to, size;
    } plot;
    // Without a window, on the sensor `headless_mode.serial`; there --output names the form
    // of the reading lines instead of a file.
    bool headless = false;
    headless_settings headless_mode;
    // Publishing to a broker, in either front end.
    publish_options mqtt;
    // A session of the journal played in place of a sensor, in either front end, at
    // `replay_speed` times its recorded pace (none given: 1).
    std::optional<int64_t> replay_session;
    std::optional<double> replay_speed;
};

class command_line_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the program's own options ("--name" or "--name=value", "--name value" for those that
// take a value). Arguments with a single dash are left for the GUI toolkit. Throws
// command_line_error for an unknown option or a missing value.
program_options parse_command_line(const std::vector<std::string>& arguments);
program_options parse_command_line(int argc, char** argv);

// The text of --help.
std::string help_text();
// The text of --version.
std::string version_text();

}  // namespace halvenmark
