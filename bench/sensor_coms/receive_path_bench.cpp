// How fast the receive path and the parser work through a recorded stream of range lines and
// of lidar frames, on one core, next to what a 921600-baud line can carry; and what the receive
// path costs at the lidar's 1000 frames a second from the simulated chip, whose reads cost what
// a driver call costs. Prints figures; asserts nothing.
#include <chrono>
#include <cstdio>
#include <string>

#include "lidar_device.h"
#include "memory_device.h"
#include "message_queue.h"
#include "range_reading.h"
#include "sensor.h"
#include "sim_bus.h"

namespace {

using namespace halvenmark;

constexpr double link_bytes_per_second = 921600 / 10.0;  // 10 bits per byte on the wire
constexpr int lines_per_run = 2'000'000;
constexpr int runs = 5;
constexpr int lidar_frames_per_second = 1000;
constexpr double simulated_seconds = 60;

// Range lines as a commandable sensor streams them, with varying ranges and confidences.
std::string recorded_stream() {
    std::string stream;
    char line[32];
    for (int i = 0; i < 100'000; ++i) {
        std::snprintf(line, sizeof line, "R%04d T%02d\r", (i * 37) % 10000, (i * 7) % 100);
        stream += line;
    }
    return stream;
}

// Lidar frames with varying distances and strengths, as the lidar streams them.
std::string recorded_lidar_stream() {
    std::string stream;
    for (int i = 0; i < 100'000; ++i) {
        const auto frame = sim::lidar_device::data_frame(static_cast<uint16_t>((i * 37) % 1200),
                                                         static_cast<uint16_t>((i * 7) % 9000), 25);
        stream.append(frame.begin(), frame.end());
    }
    return stream;
}

class no_dialogs final : public dialogs {
public:
    void error_box(const std::string&, const std::string&) override {}
    bool ask_yes_no(const std::string&, const std::string&) override { return false; }
    std::optional<std::string> ask_save_file_name(const save_file_request&) override { return std::nullopt; }
    std::optional<int64_t> ask_integer(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::size_t> ask_choice(const choice_request&) override { return std::nullopt; }
};

struct figures {
    double seconds = 0;
    double bytes = 0;
    double lines = 0;
};

void print(const char* name, const figures& f) {
    const double bytes_per_second = f.bytes / f.seconds;
    const double lines_per_second = f.lines / f.seconds;
    std::printf("%-34s %8.1f MB/s %8.2f M lines/s  %7.0f x a 921600-baud line\n", name,
                bytes_per_second / 1e6, lines_per_second / 1e6, bytes_per_second / link_bytes_per_second);
}

// The best of a few runs, so that other work on the machine disturbs the figure less.
template <class Body>
figures timed(double bytes_per_line, Body body, int lines = lines_per_run) {
    double best = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        body();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (run == 0 || elapsed.count() < best) best = elapsed.count();
    }
    return {best, bytes_per_line * lines, static_cast<double>(lines)};
}

}  // namespace

int main() {
    const std::string stream = recorded_stream();
    const double bytes_per_line = static_cast<double>(stream.size()) / 100'000;

    virtual_clock time;
    no_dialogs ask;
    message_queue queue;
    testing::memory_driver driver;
    auto line = driver.attach("KD0161 Quillaro", "BENCH", nullptr);
    line->incoming = stream;
    line->repeat = true;
    sensor link(true, {driver, time, ask, queue});
    if (!link.connected) {
        std::puts("the in-memory sensor did not open");
        return 1;
    }

    // The floor: one virtual read per byte and a bare framer, no parsing.
    testing::memory_device bare(line);
    uint64_t check = 0;
    const figures floor = timed(bytes_per_line, [&] {
        std::string current;
        for (int n = 0; n < lines_per_run;) {
            uint8_t byte;
            bare.read(&byte, 1);
            current.push_back(static_cast<char>(byte));
            if (byte == '\r') {
                check += current.size();
                current.clear();
                ++n;
            }
        }
    });

    const figures receive = timed(bytes_per_line, [&] {
        for (int n = 0; n < lines_per_run; ++n) check += link.report_range_reading()->size();
    });

    // As the director passes them: its own part number and phase label.
    const std::string part_number = "KD0161";
    const std::string phase = "Freerun";
    const std::string sample = "R1234 T80\r";
    const figures parse = timed(bytes_per_line, [&] {
        for (int n = 0; n < lines_per_run; ++n)
            check += range_reading(sample, phase, int64_t{1}, part_number).raw_range;
    });

    const figures both = timed(bytes_per_line, [&] {
        for (int n = 0; n < lines_per_run; ++n) {
            const range_reading reading(*link.report_range_reading(), phase, int64_t{1}, part_number);
            check += reading.teach_confidence;
        }
    });

    // The lidar's frames from memory: a frame is a reading.
    testing::memory_driver lidar_driver;
    auto lidar_line = lidar_driver.attach("KD0214 Quillaro", "BENCHL", nullptr);
    lidar_line->incoming = recorded_lidar_stream();
    lidar_line->repeat = true;
    sensor lidar_link(false, {lidar_driver, time, ask, queue});
    lidar_link.baud_scanned = true;  // no scan: the stream is frames from the first byte on
    if (!lidar_link.attempt_connection(0)) {
        std::puts("the in-memory lidar did not open");
        return 1;
    }
    const figures lidar = timed(9, [&] {
        for (int n = 0; n < lines_per_run;) {
            if (auto text = lidar_link.report_range_reading()) {
                check += text->size();
                ++n;
            }
        }
    });

    // The lidar at its fastest rate through the simulated chip, on the virtual clock: the call
    // waits (virtually) for the next packet when nothing is waiting, as the director's does.
    virtual_clock sim_time;
    sim::device_bus bus(sim_time);
    bus.attach_lidar({.serial = "BENCHS", .frame_rate = lidar_frames_per_second});
    sensor sim_link(true, {bus, sim_time, ask, queue});
    const int sim_frames = static_cast<int>(simulated_seconds * lidar_frames_per_second);
    double sim_seconds = 0;
    const figures simulated = timed(
        9,
        [&] {
            const double start = sim_time.steady();
            for (int n = 0; n < sim_frames;)
                if (sim_link.report_range_reading()) ++n;
            sim_seconds = sim_time.steady() - start;
        },
        sim_frames);

    std::printf(
        "best of %d runs of %d lines of %.1f bytes on average; a 921600-baud line carries %.0f bytes/s = "
        "%.0f lines/s\n",
        runs, lines_per_run, bytes_per_line, link_bytes_per_second, link_bytes_per_second / bytes_per_line);
    print("bare framer, one read per byte", floor);
    print("report_range_reading", receive);
    print("range_reading", parse);
    print("report_range_reading + range_reading", both);
    print("lidar: report_range_reading", lidar);
    print("lidar via the simulated chip", simulated);
    std::printf("  %.0f frames/s of the lidar took %.3f %% of a core (the simulated chip's work included)\n",
                lidar_frames_per_second * 1.0, 100 * simulated.seconds / sim_seconds);
    std::printf("(check %llu)\n", static_cast<unsigned long long>(check));
    return 0;
}
