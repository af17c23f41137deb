// Records one million readings through the director's routing and writes the range-history
// file, printing the director's memory per recorded reading and the writing speed.
//
// The lines are fed to the routing directly (route_line), not read from a simulated device:
// that isolates the director's own cost, which is what the figures are about. The clock is
// virtual, stepping 0.06 s per line so that every reading is accepted.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "director.h"

namespace {

using namespace halvenmark;

class no_devices final : public ftdi_driver {
public:
    uint32_t create_device_info_list() override { return 0; }
    ftdi_device_info device_info_detail(uint32_t) override {
        throw d2xx_error(d2xx_status::device_not_found, "FT_GetDeviceInfoDetail");
    }
    std::unique_ptr<ftdi_device> open_by_serial_number(const std::string&) override {
        throw d2xx_error(d2xx_status::device_not_found, "FT_OpenEx");
    }
};

// Saves to one fixed path; nothing else is asked.
class save_to final : public dialogs {
public:
    explicit save_to(std::string path) : path_(std::move(path)) {}
    void error_box(const std::string& title, const std::string& text) override {
        std::fprintf(stderr, "%s: %s", title.c_str(), text.c_str());
    }
    bool ask_yes_no(const std::string&, const std::string&) override { return false; }
    std::optional<std::string> ask_save_file_name(const save_file_request&) override { return path_; }
    std::optional<int64_t> ask_integer(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::size_t> ask_choice(const choice_request&) override { return std::nullopt; }

private:
    std::string path_;
};

double resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    double pages_total = 0, pages_resident = 0;
    statm >> pages_total >> pages_resident;
    return pages_resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

void drain(message_queue& queue) {
    while (queue.try_pop()) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    const long readings = argc > 1 ? std::stol(argv[1]) : 1'000'000;
    const std::string path = (std::filesystem::temp_directory_path() / "bench_director_history.csv").string();

    message_queue to_ui, from_ui;
    no_devices driver;
    virtual_clock time(1706702400.0);
    save_to ask(path);
    directorClass director(
        director_context{to_ui, from_ui, driver, time, ask, "/nonexistent/sensor_memory.json"});
    director.tank_flag = true;  // the widest file: a volume per reading

    // Lines made beforehand, so the figures hold the routing alone.
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i) lines.push_back("R" + std::to_string(1000 + i * 7 % 9000) + "\r");

    const double memory_before = resident_bytes();
    const auto route_start = std::chrono::steady_clock::now();
    for (long i = 0; i < readings; ++i) {
        time.advance(0.06);
        director.route_line(lines[static_cast<size_t>(i) % lines.size()]);
        if (i % 1024 == 0) drain(to_ui);  // the window takes the messages as they come
    }
    drain(to_ui);
    const double route_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - route_start).count();
    const double memory_after = resident_bytes();

    const auto write_start = std::chrono::steady_clock::now();
    director.save_range_history(tank_data{"3000", "500", "500", "2700", 1706702400.0, time.now()});
    const double write_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - write_start).count();
    const double file_bytes = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);

    std::printf("readings recorded:              %zu\n", director.data_to_log.size());
    std::printf("routing:                        %.0f readings/s\n", readings / route_seconds);
    std::printf("memory per recorded reading:    %.1f bytes (resident growth %.1f MB)\n",
                (memory_after - memory_before) / readings, (memory_after - memory_before) / 1e6);
    std::printf("range-history file:             %.1f MB in %.3f s\n", file_bytes / 1e6, write_seconds);
    std::printf("writing speed:                  %.0f readings/s, %.1f MB/s\n", readings / write_seconds,
                file_bytes / 1e6 / write_seconds);
    return 0;
}
