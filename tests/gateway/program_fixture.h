#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "journal_reader.h"

namespace halvenmark::testing {

namespace fs = std::filesystem;

// One simulated ultrasonic tank sensor at 20 lines a second, and the events given.
inline std::string tank_scenario(const std::string& serial, const std::string& events = "") {
    return R"({"devices": [{"type": "ultrasonic", "part_number": "KD0161", "serial": ")" + serial +
           R"(", "lines_per_second": 20, "target": {"tank": {"empty_mm": 3000, "full_mm": 600, "period_s": 60}}}],
               "events": [)" +
           events + "]}";
}

// A reading as the journal holds it.
struct journalled_reading {
    double time;
    number_value range_mm;
};

// The built program, run as an operator runs it: in a folder of its own with a Data folder,
// on the simulated sensors of a scenario, its output in a file.
class program_run {
public:
    explicit program_run(const std::string& name)
        : folder_(fs::path(::testing::TempDir()) /
                  ("halvenmark_" + name + "_" + std::to_string(::getpid()))) {
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "Data");
    }
    ~program_run() {
        process_.reset();
        fs::remove_all(folder_);
    }

    void start(const std::vector<std::string>& arguments, const std::string& scenario) {
        std::ofstream(folder_ / "scenario.json") << scenario;
        process_ = std::make_unique<child_process>(
            HALVENMARK_PROGRAM, arguments, folder_,
            std::vector<std::string>{"HALVENMARK_SIM_SCENARIO=" + (folder_ / "scenario.json").string()},
            folder_ / "output.txt");
    }
    const fs::path& folder() const { return folder_; }

    std::string output() const {
        std::ifstream file(folder_ / "output.txt");
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::vector<std::string> output_lines() const {
        std::vector<std::string> lines;
        std::istringstream text(output());
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }
    // How often `part` occurs in the output.
    size_t count(const std::string& part) const {
        const std::string text = output();
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    // The reading lines of the text form from the scenarios' sensors (millimetres, with a
    // teach confidence).
    size_t reading_lines() const { return count(" mm teach "); }
    bool wait_for(const std::function<bool()>& condition, double seconds) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }
    bool wait_for_output(const std::string& part, size_t times = 1, double seconds = 30) const {
        return wait_for([&] { return count(part) >= times; }, seconds);
    }

    // The exit status once it has ended by itself, or none while it runs after `seconds`.
    std::optional<int> wait(double seconds = 30) { return process_->wait(seconds); }
    // Sends the signal and gives the exit status (128 plus a signal's number when one ended it).
    std::optional<int> stop(int signal, double seconds = 30) {
        process_->send(signal);
        return process_->wait(seconds);
    }

    std::string journal_path() const { return (folder_ / "Data" / "journal.sqlite").string(); }
    std::vector<journalled_reading> journalled_readings() const {
        journal_reader journal(journal_path());
        std::vector<journalled_reading> out;
        for (const session_summary& session : journal.sessions()) {
            session_lines readings(journal, session, true);
            while (readings.next()) out.push_back({readings.recorded(), readings.range_mm()});
        }
        return out;
    }
    // How many readings the journal holds; none while the program has not made it yet.
    size_t journalled_count() const {
        try {
            return journalled_readings().size();
        } catch (const journal_error&) {
            return 0;
        }
    }
    std::string integrity() const {
        journal_reader journal(journal_path());
        return journal.db().query_text("PRAGMA integrity_check");
    }

private:
    fs::path folder_;
    std::unique_ptr<child_process> process_;
};

}  // namespace halvenmark::testing
