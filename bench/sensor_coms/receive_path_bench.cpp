// How fast the receive path and the parser work through a recorded stream of range lines,
// on one core, next to what a 921600-baud line can carry. Prints figures; asserts nothing.
#include <chrono>
#include <cstdio>
#include <string>

#include "memory_device.h"
#include "message_queue.h"
#include "range_reading.h"
#include "sensor.h"

namespace {

using namespace halvenmark;

constexpr double link_bytes_per_second = 921600 / 10.0;  // 10 bits per byte on the wire
constexpr int lines_per_run = 2'000'000;
constexpr int runs = 5;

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

class no_dialogs final : public dialogs {
public:
    void error_box(const std::string&, const std::string&) override {}
    bool ask_yes_no(const std::string&, const std::string&) override { return false; }
    std::optional<std::string> ask_save_file_name(const save_file_request&) override { return std::nullopt; }
    std::optional<int64_t> ask_integer(const std::string&, const std::string&) override {
        return std::nullopt;
    }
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
figures timed(double bytes_per_line, Body body) {
    double best = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        body();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (run == 0 || elapsed.count() < best) best = elapsed.count();
    }
    return {best, bytes_per_line * lines_per_run, lines_per_run};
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

    std::printf(
        "best of %d runs of %d lines of %.1f bytes on average; a 921600-baud line carries %.0f bytes/s = "
        "%.0f lines/s\n",
        runs, lines_per_run, bytes_per_line, link_bytes_per_second, link_bytes_per_second / bytes_per_line);
    print("bare framer, one read per byte", floor);
    print("report_range_reading", receive);
    print("range_reading", parse);
    print("report_range_reading + range_reading", both);
    std::printf("(check %llu)\n", static_cast<unsigned long long>(check));
    return 0;
}
