#pragma once

#include <cctype>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "director.h"
#include "headless_dialogs.h"
#include "headless_front_end.h"
#include "line_output.h"
#include "reading_printer.h"

namespace halvenmark::testing {

// Every line the director handles, in order, with what it made of it: "reading", "skipped" or
// "line", as the journal's lines_view names them.
struct line_order final : recording_sink {
    std::vector<std::pair<std::string, std::string>> lines;
    size_t readings = 0;

    void session_started(const session_start&) override {}
    void reading_accepted(const accepted_reading& reading) override {
        lines.emplace_back(reading.line, "reading");
        ++readings;
    }
    void line_received(double, std::string_view line) override { lines.emplace_back(line, "line"); }
    void line_skipped(double, std::string_view line) override { lines.emplace_back(line, "skipped"); }
    void unit_changed(double, const unit_setting&) override {}
    void tank_changed(double, const tank_setting&) override {}
    void session_ended(double) override {}
};

// Headless mode on one thread, as the front end's own tests run it: a director cycle with its
// idle wait, then the front end takes what the director posted and does what is due.
struct headless_run {
    headless_run(ftdi_driver& driver, clock& time, const headless_settings& settings,
                 const std::string& nickname_file, std::vector<recording_sink*> sinks)
        : time(time),
          out(printed, time),
          sensor(out),
          ask(time, out, sensor),
          printer(settings.form, out, sensor),
          front(settings, to_director, out, time) {
        sinks.push_back(&printer);
        director = std::make_unique<directorClass>(director_context{to_front, to_director, driver, time, ask,
                                                                    nickname_file, std::move(sinks), false});
        front.start();
    }

    void cycle() {
        director->read_range();
        director->wait_while_idle();
        while (auto message = to_front.try_pop()) front.take(*message);
        if (auto due = front.next_duty(); due && time.steady() >= *due) front.tick();
    }
    // Cycles until `done`; false when it did not come within `most` cycles.
    bool run_until(const std::function<bool()>& done, int most = 1000000) {
        for (int i = 0; i < most; ++i) {
            if (done()) return true;
            cycle();
        }
        return done();
    }
    // As a signal ends headless mode.
    void end() {
        to_director.push(queue_message("end_immediately"));
        cycle();
    }
    bool connected() const { return director->sensor_link && director->sensor_link->connected; }

    // The reading lines printed for `serial`, each without its time.
    std::vector<std::string> readings(const std::string& serial) const {
        std::vector<std::string> found;
        std::istringstream text(printed.str());
        for (std::string line; std::getline(text, line);) {
            const size_t after_time = line.find(' ') + 1;
            const std::string rest = line.substr(after_time);
            if (rest.starts_with(serial + " ") &&
                std::isdigit(static_cast<unsigned char>(rest[serial.size() + 1])))
                found.push_back(rest);
        }
        return found;
    }

    clock& time;
    std::ostringstream printed;
    line_output out;
    sensor_log sensor;
    headless_dialogs ask;
    reading_printer printer;
    message_queue to_front;
    message_queue to_director;
    headless_front_end front;
    std::unique_ptr<directorClass> director;
};

}  // namespace halvenmark::testing
