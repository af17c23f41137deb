#include "command_line.h"

#include <cmath>
#include <functional>
#include <sstream>

#include "entry_reading.h"
#include "version.h"

namespace halvenmark {

namespace {

struct option_row {
    const char* name;
    const char* value_name;  // nullptr: a flag
    const char* help;
    std::function<void(program_options&, const std::string&)> apply;
};

driver_choice read_driver_choice(const std::string& value) {
    if (value == "d2xx") return driver_choice::d2xx;
    if (value == "serial") return driver_choice::serial;
    if (value == "auto") return driver_choice::automatic;
    throw command_line_error("--driver takes d2xx, serial or auto, not '" + value + "'");
}

// Bytes, or a number of K, M, G or T (powers of 1024): "1G", "500M", "1073741824".
uint64_t read_size(const std::string& name, const std::string& text) {
    static const std::string units = "KMGT";
    std::string digits = text;
    double factor = 1;
    if (!digits.empty()) {
        const auto unit =
            units.find(static_cast<char>(std::toupper(static_cast<unsigned char>(digits.back()))));
        if (unit != std::string::npos) {
            factor = std::pow(1024.0, static_cast<double>(unit + 1));
            digits.pop_back();
        }
    }
    const entry_read<double> number = read_number(digits);
    if (!number || *number <= 0 || *number * factor >= 1.8e19)
        throw command_line_error(name + " needs a size such as 500M or 2G, not '" + text + "'");
    return static_cast<uint64_t>(*number * factor);
}

double read_days(const std::string& name, const std::string& text) {
    const entry_read<double> number = read_number(text);
    if (!number || *number <= 0)
        throw command_line_error(name + " needs a number of days, not '" + text + "'");
    return *number;
}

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
         "keep nicknames and exports in $XDG_DATA_HOME/halvenmark (default ~/.local/share/halvenmark) "
         "instead of the current folder",
         [](program_options& o, const std::string&) { o.use_data_folder = true; }},
        {"--journal-max-size", "SIZE",
         "remove the oldest sessions from the journal (Data/journal.sqlite) once it is larger than SIZE: "
         "bytes, or K, M, G, T (default 1G)",
         [](program_options& o, const std::string& v) {
             o.journal_max_bytes = read_size("--journal-max-size", v);
         }},
        {"--journal-max-age", "DAYS", "remove sessions that ended more than DAYS days ago (default 90)",
         [](program_options& o, const std::string& v) {
             o.journal_max_age_days = read_days("--journal-max-age", v);
         }},
        {"--output", "FILE", "export: write to FILE instead of standard output",
         [](program_options& o, const std::string& v) { o.output_file = v; }},
        {"--format", "FORM",
         "export: csv, the range-history file that Save History writes (the default), or jsonl, one "
         "JSON object per reading",
         [](program_options& o, const std::string& v) {
             if (v != "csv" && v != "jsonl")
                 throw command_line_error("--format is csv or jsonl, not '" + v + "'");
             o.export_format = v;
         }},
    };
    return rows;
}

const option_row* find_option(const std::string& name) {
    for (const option_row& row : option_table())
        if (name == row.name) return &row;
    return nullptr;
}

// The option's name in a column of its own, its help wrapped beside it.
void write_help_row(std::ostream& out, const option_row& row) {
    constexpr size_t column = 24, width = 79;
    std::string line = std::string("  ") + row.name;
    if (row.value_name != nullptr) line += std::string(" ") + row.value_name;
    std::istringstream words(row.help);
    std::string word;
    bool first_word = true;
    while (words >> word) {
        if (first_word || line.size() + 1 + word.size() > width) {
            if (line.size() >= column) {
                out << line << "\n";
                line.clear();
            }
            line.resize(column, ' ');
            line += word;
        } else {
            line += " " + word;
        }
        first_word = false;
    }
    out << line << "\n";
}

}  // namespace

program_options parse_command_line(const std::vector<std::string>& arguments) {
    program_options options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.rfind("--", 0) != 0) {
            // Single-dash arguments belong to the toolkit, and so do their values.
            if (argument.size() > 1 && argument[0] == '-') continue;
            options.command.push_back(argument);
            continue;
        }
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const option_row* row = find_option(name);
        if (row == nullptr) throw command_line_error("unknown option " + name);
        std::string value;
        if (row->value_name == nullptr) {
            if (equals != std::string::npos) throw command_line_error(name + " takes no value");
        } else if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            throw command_line_error(name + " needs a value (" + row->value_name + ")");
        }
        row->apply(options, value);
    }
    return options;
}

program_options parse_command_line(int argc, char** argv) {
    return parse_command_line(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}

std::string help_text() {
    std::ostringstream out;
    out << "Usage: halvenmark [OPTION]...\n"
        << "  or:  halvenmark sessions\n"
        << "  or:  halvenmark export SESSION [--output FILE] [--format FORM]\n"
        << "Watches and configures Velmoran range sensors behind FTDI USB-serial chips.\n"
        << "Every reading is also kept in a journal, Data/journal.sqlite; \"sessions\" lists what it holds\n"
        << "and \"export\" writes one session out, both without a window.\n\n"
        << "Options:\n";
    for (const option_row& row : option_table()) write_help_row(out, row);
    return out.str();
}

std::string version_text() { return std::string("halvenmark ") + program_version + "\n"; }

}  // namespace halvenmark
