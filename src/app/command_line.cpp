/*
 * Reads the program's arguments into program_options through one table of options, which also
 * produces the help text. parse_command_line walks the arguments once. Double-dash arguments are
 * looked up in option_table and their value is handed to the row's apply. Single-dash arguments
 * are skipped as the toolkit's, and the rest collect as the command. Only after all arguments are
 * read does check_combinations reject options that need or exclude others and set the headless
 * reading form from --output. Errors that the unit, tank, broker and topic readers raise as
 * std::invalid_argument are rethrown as command_line_error.
 */
#include "command_line.h"

#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "entry_reading.h"
#include "journal_retention.h"
#include "version.h"

namespace halvenmark {

namespace {

// Each row serves both parsing and help, so an option added here appears in both.
struct option_row {
    const char* name;
    const char* value_name;  // nullptr: a flag
    const char* help;
    std::function<void(program_options&, const std::string&)> apply;
    // The value may be left out: then the option stands alone and `apply` gets an empty one.
    bool value_optional = false;
};

// Only these three exact words are accepted, so case matters: "Serial" is refused.
driver_choice read_driver_choice(const std::string& value) {
    if (value == "d2xx") return driver_choice::d2xx;
    if (value == "serial") return driver_choice::serial;
    if (value == "auto") return driver_choice::automatic;
    throw command_line_error("--driver takes d2xx, serial or auto, not '" + value + "'");
}

// Bytes, or a number of K, M, G or T (powers of 1024): "1G", "500M", "1073741824".
uint64_t read_size(const std::string& name, const std::string& text) {
    // The unit letter's position gives the power. K at 0 is 1024^1 and G at 2 is 1024^3, so 2G is
    // 2147483648 bytes.
    static const std::string units = "KMGT";
    std::string digits = text;
    double factor = 1;
    if (!digits.empty()) {
        // Only the last character may be a unit, in either case. A text with no unit letter keeps
        // a factor of 1.
        const auto unit =
            units.find(static_cast<char>(std::toupper(static_cast<unsigned char>(digits.back()))));
        if (unit != std::string::npos) {
            factor = std::pow(1024.0, static_cast<double>(unit + 1));
            digits.pop_back();
        }
    }
    // The unit letter is already removed, so "500M" reads 500. read_number decides which texts
    // count as numbers.
    const entry_read<double> number = read_number(digits);
    // Decimals are allowed, as in 1.5G. Zero, negative and unreadable texts fail, as do products
    // at or past 1.8e19.
    if (!number || *number <= 0 || *number * factor >= 1.8e19)
        throw command_line_error(name + " needs a size such as 500M or 2G, not '" + text + "'");
    // A size this small is a slip, most often a unit left out, and would empty the journal.
    if (*number * factor < static_cast<double>(journal_limits::least_bytes))
        throw command_line_error(name + " needs at least 1M (one mebibyte), not '" + text +
                                 "': a unit such as M or G may be missing");
    // A fractional size is truncated to whole bytes, so 1.5G gives 1610612736.
    return static_cast<uint64_t>(*number * factor);
}

// A whole number of at least 1.
size_t read_count(const std::string& name, const std::string& text) {
    // read_whole_number decides what counts as whole. Zero and negatives are refused here.
    const entry_read<int64_t> number = read_whole_number(text);
    if (!number || *number < 1)
        throw command_line_error(name + " needs a whole number above 0, not '" + text + "'");
    return static_cast<size_t>(*number);
}

// The value an option's own reader makes of its text; its complaint as a command line error.
template <class T, class Reader>
T converted(Reader read) {
    // Only std::invalid_argument is translated. Any other exception from the reader passes through
    // as it is.
    try {
        return read();
    } catch (const std::invalid_argument& error) {
        throw command_line_error(error.what());
    }
}

double read_days(const std::string& name, const std::string& text) {
    const entry_read<double> number = read_number(text);
    if (!number || *number <= 0)
        throw command_line_error(name + " needs a number of days, not '" + text + "'");
    // A positive value under journal_limits::least_age_days gets its own message. Fractions above
    // that limit pass unchanged.
    if (*number < journal_limits::least_age_days)
        throw command_line_error(name + " needs at least 1 day, not '" + text + "'");
    return *number;
}

// A replay's speed: a number, and not so small that the program's own short waits, slowed
// down as much, would leave it deaf to the operator for seconds.
double read_speed(const std::string& text) {
    constexpr double slowest = 0.01;
    const entry_read<double> number = read_number(text);
    // isfinite turns away infinity and NaN, which the comparison alone would let through.
    if (!number || !std::isfinite(*number) || *number < slowest)
        throw command_line_error(
            "--speed needs a number from 0.01 up (2 plays twice as fast, 0.5 half as fast), not '" + text +
            "'");
    return *number;
}

// The table is built once on first use and returned by reference, so the pointers find_option
// hands out stay valid. Its order is the order of the options in --help.
const std::vector<option_row>& option_table() {
    static const std::vector<option_row> rows = {
        {"--help", nullptr, "print this text and exit",
         [](program_options& o, const std::string&) { o.show_help = true; }},
        {"--version", nullptr, "print the program's version and exit",
         [](program_options& o, const std::string&) { o.show_version = true; }},
        {"--simulate", nullptr, "use the simulated sensors instead of real ones",
         [](program_options& o, const std::string&) { o.simulate = true; }},
        {"--driver", "d2xx|serial|auto",
         "reach the sensors through the D2XX library, through the kernel's serial ports, or (auto, the "
         "default) through the D2XX library when it loads and the serial ports otherwise; with --simulate, "
         "serial serves the simulated sensors on pseudo-terminals",
         [](program_options& o, const std::string& value) { o.driver = read_driver_choice(value); }},
        {"--data-folder", nullptr,
         "keep the journal, nicknames and exports in $XDG_DATA_HOME/halvenmark (default "
         "~/.local/share/halvenmark) instead of the current folder",
         [](program_options& o, const std::string&) { o.use_data_folder = true; }},
        {"--journal-max-size", "SIZE",
         "remove the oldest sessions from the journal (Data/journal.sqlite) once it is larger than SIZE: "
         "bytes, or K, M, G, T (default 1G, at least 1M)",
         [](program_options& o, const std::string& v) {
             o.journal_max_bytes = read_size("--journal-max-size", v);
         }},
        {"--journal-max-age", "DAYS",
         "remove sessions that ended more than DAYS days ago (default 90, at least 1)",
         [](program_options& o, const std::string& v) {
             o.journal_max_age_days = read_days("--journal-max-age", v);
         }},
        {"--output", "FILE|FORM",
         "export: write to FILE instead of standard output; plot: the picture, PNG or SVG by FILE's ending "
         "(.png, .svg); --headless: the form of the reading lines, text (the default) or jsonl (the JSON "
         "object the broker gets)",
         [](program_options& o, const std::string& v) { o.output_file = v; }},
        {"--format", "FORM",
         "export: csv, the range-history file that Save History writes (the default), or jsonl, the "
         "JSON object the broker gets for each reading",
         [](program_options& o, const std::string& v) {
             // This is checked at once, unlike --output, whose meaning waits for --headless in
             // check_combinations.
             if (v != "csv" && v != "jsonl")
                 throw command_line_error("--format is csv or jsonl, not '" + v + "'");
             o.export_format = v;
         }},
        {"--from", "TIME",
         "plot: from TIME on (default the session's first reading); TIME as 2026-12-18T14:05:00Z, with an "
         "offset such as +01:00, or local as 2026-12-18 14:05",
         [](program_options& o, const std::string& v) { o.plot.from = v; }},
        {"--to", "TIME", "plot: up to TIME (default the session's last reading)",
         [](program_options& o, const std::string& v) { o.plot.to = v; }},
        {"--size", "WIDTHxHEIGHT", "plot: the picture's size in pixels (default 1200x600)",
         [](program_options& o, const std::string& v) { o.plot.size = v; }},
        {"--headless", nullptr,
         "run without a window or display on the sensor given by --sensor (or the session given by "
         "--replay): "
         "one line per reading on "
         "standard output, reconnecting by itself when the sensor comes back; SIGINT, SIGTERM or SIGHUP end "
         "it",
         [](program_options& o, const std::string&) { o.headless = true; }},
        {"--sensor", "SERIAL", "--headless: the serial number of the sensor to use",
         [](program_options& o, const std::string& v) { o.headless_mode.serial = v; }},
        {"--unit", "mm|cm|in", "--headless: the unit of the ranges (default mm)",
         [](program_options& o, const std::string& v) {
             // A bad unit reaches the caller as a command_line_error by way of converted.
             o.headless_mode.unit = converted<display_unit>([&] { return parse_unit_option(v); });
         }},
        {"--tank", "SHAPE[,KEY=MM]...",
         "--headless: tank mode; SHAPE is cylinder or rectangular, KEY is height (of the sensor above the "
         "floor), width (the diameter of a cylinder), length or max-fill (the highest level that counts as "
         "full), all in millimetres; defaults height=3000,width=500,length=500,max-fill=2700",
         [](program_options& o, const std::string& v) {
             o.headless_mode.tank = converted<tank_option>([&] { return parse_tank_option(v); });
         }},
        {"--replay", "SESSION",
         "run on session SESSION of the journal (halvenmark sessions lists them) instead of a sensor, in the "
         "window or with --headless: its lines come as they were recorded; nothing is journalled or "
         "published",
         [](program_options& o, const std::string& v) {
             // Zero and negative numbers pass here, unlike --mqtt-buffer's count.
             const entry_read<int64_t> session = read_whole_number(v);
             if (!session) throw command_line_error("--replay needs a session number, not '" + v + "'");
             o.replay_session = *session;
         }},
        {"--speed", "FACTOR",
         "--replay: play the session FACTOR times as fast as it was recorded (default 1; 0.5 is half as "
         "fast, "
         "at least 0.01)",
         [](program_options& o, const std::string& v) { o.replay_speed = read_speed(v); }},
        {"--mqtt", "URL",
         "publish every reading to the MQTT broker at mqtt://HOST[:PORT] or mqtts://HOST[:PORT] (TLS, the "
         "broker's certificate always verified)",
         [](program_options& o, const std::string& v) {
             // The URL is parsed as the option is read, so a bad one fails during parsing.
             o.mqtt.broker = converted<broker_address>([&] { return parse_broker_address(v); });
         }},
        {"--mqtt-prefix", "PREFIX", "the first level of the topics (default halvenmark)",
         [](program_options& o, const std::string& v) {
             // converted is used only for its error translation. The true it returns is dropped,
             // and the prefix is stored only once it has been checked.
             converted<bool>([&] {
                 check_topic_prefix(v, "the topic prefix");
                 return true;
             });
             o.mqtt.topic_prefix = v;
         }},
        {"--mqtt-buffer", "COUNT",
         "readings kept for the broker while it is away (default 100000); past that the oldest are dropped "
         "and counted",
         [](program_options& o, const std::string& v) {
             o.mqtt.buffer_capacity = read_count("--mqtt-buffer", v);
         }},
        {"--mqtt-credentials", "FILE",
         "the broker's user name and password, as lines username=NAME and password=SECRET in FILE, which "
         "only its owner may read (chmod 600)",
         [](program_options& o, const std::string& v) { o.mqtt.credentials_file = v; }},
        {"--mqtt-ca", "FILE", "the CA certificates (PEM) that vouch for the broker, instead of the system's",
         [](program_options& o, const std::string& v) { o.mqtt.ca_file = v; }},
        {"--mqtt-discovery", "[PREFIX]",
         "announce each sensor to Home Assistant through MQTT discovery, under PREFIX (default "
         "homeassistant)",
         [](program_options& o, const std::string& v) {
             // --mqtt-discovery given alone, or followed by another option, gets the default
             // prefix. "--mqtt-discovery=" with nothing after it was already refused during
             // parsing.
             const std::string prefix = v.empty() ? "homeassistant" : v;
             converted<bool>([&] {
                 check_topic_prefix(prefix, "the discovery prefix");
                 return true;
             });
             o.mqtt.discovery_prefix = prefix;
         },
         true},
    };
    return rows;
}

// A replay plays a recording instead of a sensor, and tells the world nothing of it.
void check_replay(const program_options& options) {
    // --speed without --replay is refused. With --replay, the checks below keep out live sensors,
    // publishing and commands.
    if (!options.replay_session) {
        if (options.replay_speed) throw command_line_error("--speed is for --replay");
        return;
    }
    // Names the first sensor option given, in this order, for the message. --driver counts only
    // when it is not left at auto.
    const char* sensor_option = !options.headless_mode.serial.empty()        ? "--sensor"
                                : options.simulate                           ? "--simulate"
                                : options.driver != driver_choice::automatic ? "--driver"
                                                                             : nullptr;
    if (sensor_option)
        throw command_line_error(
            std::string("--replay plays a recorded session instead of a sensor: leave out ") + sensor_option);
    if (options.mqtt.broker)
        throw command_line_error(
            "--replay publishes nothing, so that no recording passes for live readings: "
            "leave out --mqtt");
    if (!options.command.empty()) throw command_line_error("--replay runs no command");
}

// The options that only make sense together, checked once all are read.
void check_combinations(program_options& options) {
    // Replay's rules come first, so a replay with --sensor is refused for that reason and not as
    // misuse of --headless.
    check_replay(options);
    const bool headless_options =
        !options.headless_mode.serial.empty() || options.headless_mode.unit || options.headless_mode.tank;
    if (options.headless) {
        if (options.headless_mode.serial.empty() && !options.replay_session)
            throw command_line_error("--headless needs --sensor SERIAL or --replay SESSION");
        if (!options.command.empty()) throw command_line_error("--headless runs no command");
        // With --headless, --output names the reading form, not a file. jsonl sets the form, while
        // text or nothing keeps the default. The field is emptied afterwards in every accepted
        // case.
        if (options.output_file == "jsonl") {
            options.headless_mode.form = reading_form::jsonl;
        } else if (!options.output_file.empty() && options.output_file != "text") {
            throw command_line_error("with --headless, --output is text or jsonl, not '" +
                                     options.output_file + "'");
        }
        options.output_file.clear();
    } else if (headless_options) {
        throw command_line_error("--sensor, --unit and --tank are for --headless");
    }
    const publish_options defaults;
    // An --mqtt-... option counts as given when its field differs from a default publish_options.
    // So one set to its default value, such as --mqtt-buffer 100000, passes unnoticed without
    // --mqtt.
    const bool mqtt_options = options.mqtt.topic_prefix != defaults.topic_prefix ||
                              options.mqtt.buffer_capacity != defaults.buffer_capacity ||
                              !options.mqtt.credentials_file.empty() || !options.mqtt.ca_file.empty() ||
                              !options.mqtt.discovery_prefix.empty();
    if (!options.mqtt.broker && mqtt_options)
        throw command_line_error("the --mqtt-... options need --mqtt URL");
    if (options.mqtt.broker && !options.command.empty()) throw command_line_error("--mqtt runs no command");
    // plot is recognised only as the first word of the command.
    const bool plotting = !options.command.empty() && options.command.front() == "plot";
    if (!plotting && (options.plot.from || options.plot.to || options.plot.size))
        throw command_line_error("--from, --to and --size are for plot");
}

// The toolkit's own options that take the next argument as their value (QGuiApplication,
// QApplication and the X11 platform), as in `-platform offscreen` or `-style fusion`.
bool is_toolkit_option_with_value(const std::string& argument) {
    static const std::set<std::string> with_value = {"-platform",
                                                     "-platformpluginpath",
                                                     "-platformtheme",
                                                     "-plugin",
                                                     "-qwindowgeometry",
                                                     "-geometry",
                                                     "-qwindowtitle",
                                                     "-title",
                                                     "-qwindowicon",
                                                     "-icon",
                                                     "-session",
                                                     "-style",
                                                     "-stylesheet",
                                                     "-display",
                                                     "-name",
                                                     "-visual"};
    return with_value.contains(argument);
}

const option_row* find_option(const std::string& name) {
    // A linear search over the table. Names must match exactly, so an abbreviation such as --hel
    // is unknown.
    for (const option_row& row : option_table())
        if (name == row.name) return &row;
    return nullptr;
}

// The option's name in a column of its own, its help wrapped beside it.
void write_help_row(std::ostream& out, const option_row& row) {
    // Names shorter than the 24-character column get their help on the same line. Longer names end
    // their line, and the help starts on the next one, indented to the column.
    constexpr size_t column = 24, width = 79;
    std::string line = std::string("  ") + row.name;
    if (row.value_name != nullptr) line += std::string(" ") + row.value_name;
    std::istringstream words(row.help);
    std::string word;
    bool first_word = true;
    while (words >> word) {
        // A word that would pass 79 characters starts a new line at the column. The first word
        // always goes to the column, which pads the name out to it.
        if (first_word || line.size() + 1 + word.size() > width) {
            if (line.size() >= column) {
                out << line << "\n";
                line.clear();
            }
            // resize pads with blanks up to the column and never cuts here, since the line is
            // either shorter than the column or was just emptied.
            line.resize(column, ' ');
            line += word;
        } else {
            line += " " + word;
        }
        first_word = false;
    }
    // The last line, which always holds at least the option's name.
    out << line << "\n";
}

}  // namespace

program_options parse_command_line(const std::vector<std::string>& arguments) {
    program_options options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Arguments without a leading "--" belong either to the toolkit or to the command, such as
        // "export 1". A lone "-" is a command word.
        if (argument.rfind("--", 0) != 0) {
            // Single-dash arguments belong to the toolkit, and so do their values.
            if (argument.size() > 1 && argument[0] == '-') {
                // Skips the value too, so "-style fusion" does not add fusion to the command.
                if (is_toolkit_option_with_value(argument)) ++i;
                continue;
            }
            options.command.push_back(argument);
            continue;
        }
        // Splits "--name=value". With no "=", equals is npos and substr takes the whole argument
        // as the name.
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const option_row* row = find_option(name);
        // The message names the option without any "=value".
        if (row == nullptr) throw command_line_error("unknown option " + name);
        std::string value;
        if (row->value_name == nullptr) {
            // "--help=yes" is refused rather than ignored.
            if (equals != std::string::npos) throw command_line_error(name + " takes no value");
        } else if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
            // An optional value may be left out, but it may not be given empty after "=".
            if (row->value_optional && value.empty()) throw command_line_error(name + "= needs a value");
        } else if (row->value_optional) {
            // The next argument is its value unless it is an option of its own.
            if (i + 1 < arguments.size() && !arguments[i + 1].starts_with("-")) value = arguments[++i];
        } else if (i + 1 < arguments.size()) {
            // A required value is taken whatever it looks like, so "--output --help" writes to a
            // file named "--help".
            value = arguments[++i];
        } else {
            throw command_line_error(name + " needs a value (" + row->value_name + ")");
        }
        // apply runs in argument order, so a repeated option's later value replaces the earlier
        // one.
        row->apply(options, value);
    }
    // Combinations are checked only after every argument is read, so options may come in any
    // order.
    check_combinations(options);
    return options;
}

program_options parse_command_line(int argc, char** argv) {
    // argv[0], the program's name, is left out. With argc 0 the range is empty.
    return parse_command_line(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}

// The usage lines come first, then one wrapped row per option in table order.
std::string help_text() {
    std::ostringstream out;
    out << "Usage: halvenmark [OPTION]...\n"
        << "  or:  halvenmark --headless --sensor SERIAL [OPTION]...\n"
        << "  or:  halvenmark [--headless] --replay SESSION [--speed FACTOR] [OPTION]...\n"
        << "  or:  halvenmark sessions\n"
        << "  or:  halvenmark export SESSION [--output FILE] [--format FORM]\n"
        << "  or:  halvenmark plot SESSION --output FILE [--from TIME] [--to TIME]\n"
        << "                        [--size WIDTHxHEIGHT]\n"
        << "Watches and configures Velmoran range sensors behind FTDI USB-serial chips.\n"
        << "Every reading is also kept in a journal, Data/journal.sqlite; \"sessions\" lists what it holds,\n"
        << "\"export\" writes one session out and \"plot\" draws one as a picture, all without a window.\n"
        << "--headless runs on one sensor without a window, for a service; --mqtt publishes every reading\n"
        << "to a broker, with or without the window. --replay runs the program on a session of the\n"
        << "journal as if its sensor were attached again.\n\n"
        << "Options:\n";
    for (const option_row& row : option_table()) write_help_row(out, row);
    return out.str();
}

// Ends in a newline, ready to print as it is.
std::string version_text() { return std::string("halvenmark ") + program_version + "\n"; }

}  // namespace halvenmark
