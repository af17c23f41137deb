// The journal's cost: time per reading on the director thread, bytes per reading on disk,
// and the export's speed; then the same per line for the lidar at 1000 frames a second,
// whose lines the window mostly passes over and the journal keeps all. Figures only; nothing
// is asserted.
//
// One million readings go through the director's routing (route_line), as in the director's
// own benchmark, once without a sink and once into the journal; the difference is the
// journal's share of the director's time. The clock is virtual but ticks a microsecond on
// every reading of it, as a real one would, so that a reading's record and stream times
// differ as they do in a running program.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cpu_time.h"
#include "director.h"
#include "fake_driver.h"
#include "journal.h"
#include "journal_export.h"
#include "scripted_dialogs.h"

namespace {

using namespace halvenmark;
using steady = std::chrono::steady_clock;

class ticking_clock final : public clock {
public:
    double now() const override { return now_ += 1e-6; }
    double steady() const override { return now(); }
    void sleep(double seconds) override { now_ += seconds; }
    void sleep_unless_woken(wake_signal& wake, double seconds) override {
        if (!wake.signalled()) sleep(seconds);
    }

private:
    mutable double now_ = 1706702400.0;
};

// Times each call into the journal, as the director makes it.
class timed_sink final : public recording_sink {
public:
    explicit timed_sink(recording_sink& inner) : inner_(inner) {}
    std::vector<double> reading_seconds;

    void session_started(const session_start& s) override { inner_.session_started(s); }
    void reading_accepted(const accepted_reading& r) override {
        const auto start = steady::now();
        inner_.reading_accepted(r);
        reading_seconds.push_back(std::chrono::duration<double>(steady::now() - start).count());
    }
    void line_received(double t, std::string_view l) override { inner_.line_received(t, l); }
    void unit_changed(double t, const unit_setting& u) override { inner_.unit_changed(t, u); }
    void tank_changed(double t, const tank_setting& k) override { inner_.tank_changed(t, k); }
    void session_ended(double t) override { inner_.session_ended(t); }

private:
    recording_sink& inner_;
};

struct run_result {
    double seconds;
    double thread_cpu_seconds;  // the director thread's own, whatever else the machine runs
};

// A sensor's lines as the benchmark sends them, `interval` seconds apart.
struct line_source {
    const char* part_number;
    const char* format;  // of one line, with one number
    double interval;
};

// A millimetre sensor in tank mode at its usual rate: every line a reading.
constexpr line_source ultrasonic{"KD0161", "R%05d T80\r", 0.06};
// The lidar at its fastest: one line in a hundred is a reading, the rest are skipped.
constexpr line_source fast_lidar{"KD0214", "L%04d4567", 0.001};

// Routes `count` lines of `source`.
run_result route(long count, std::vector<recording_sink*> sinks, const line_source& source = ultrasonic) {
    message_queue to_ui, from_ui;
    testing::empty_driver driver;
    ticking_clock time;
    testing::scripted_dialogs ask;  // nothing is asked
    directorClass director(director_context{to_ui, from_ui, driver, time, ask,
                                            "/nonexistent/sensor_memory.json", std::move(sinks)});
    director.tank_height = 3000;
    director.max_fill = 300;
    director.tank_type = "cyclindrical";
    director.tank_volume = 589.0486225;
    director.tank_flag = true;
    director.part_number = source.part_number;
    director.conn_name = "0 - KD0161 Quillaro - BENCH1";
    director.sinks.start_session(session_start{time.now(), director.conn_name, "BENCH1", "KD0161 Quillaro",
                                               "KD0161", "", viewer_verison, director.current_unit_setting(),
                                               director.current_tank_setting()});
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, source.format, 500 + i * 7 % 2500);
        lines.emplace_back(line);
    }
    const auto start = steady::now();
    const double cpu_start = bench::thread_cpu_seconds();
    for (long i = 0; i < count; ++i) {
        time.sleep(source.interval);
        director.route_line(lines[static_cast<size_t>(i) % lines.size()]);
        if (i % 1024 == 0)
            while (to_ui.try_pop()) {
            }
    }
    const double seconds = std::chrono::duration<double>(steady::now() - start).count();
    const double cpu_seconds = bench::thread_cpu_seconds() - cpu_start;
    director.sinks.end_session(time.now());
    return {seconds, cpu_seconds};
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1))];
}

struct rate {
    double per_second;      // on the wall clock
    double per_cpu_second;  // on the processor: what a busy machine does not change
};

rate export_rate(journal_reader& reader, const session_summary& session, export_format format,
                 const std::string& path) {
    const auto start = steady::now();
    const std::clock_t cpu_start = std::clock();
    export_file file(path);
    export_session(reader, session, format, file);
    if (!file.finish().empty()) std::fprintf(stderr, "export failed\n");
    const double seconds = std::chrono::duration<double>(steady::now() - start).count();
    const double cpu_seconds = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    std::filesystem::remove(path);
    const auto readings = static_cast<double>(session.reading_count);
    return {readings / seconds, readings / cpu_seconds};
}

struct journalled_result {
    double close_seconds;        // how long the writer still took after the routing
    double process_cpu_seconds;  // of the director's thread and the journal's writer together
};

// Opens a journal at `path`, lets `run` route into it, and closes it, with everything on disk.
template <class Run>
journalled_result journalled_run(const std::string& path, Run&& run) {
    const double cpu_start = bench::process_cpu_seconds();
    ticking_clock journal_time;
    auto book = std::make_unique<journal>(path, journal_limits{}, journal_time);
    run(*book);
    const auto start = steady::now();
    book->flush();
    const double close_seconds = std::chrono::duration<double>(steady::now() - start).count();
    book.reset();
    return {close_seconds, bench::process_cpu_seconds() - cpu_start};
}

// Every line of the lidar at 1000 frames a second into the journal: the cost per line on
// the director thread, the bytes per line on disk, and whether the writer keeps up.
void fast_lidar_figures(long count, const std::string& path) {
    const run_result bare = route(count, {}, fast_lidar);
    run_result journalled{};
    const double close_seconds = journalled_run(path, [&](journal& book) {
                                     journalled = route(count, {&book}, fast_lidar);
                                 }).close_seconds;
    const double bytes = static_cast<double>(std::filesystem::file_size(path));
    journal_reader reader(path);
    const session_summary session = reader.sessions().at(0);
    const auto per_line_us = [&](double seconds) { return seconds / static_cast<double>(count) * 1e6; };
    std::printf("lidar at 1000 frames/s, lines routed:  %ld (%lld journalled, %lld of them readings)\n",
                count, static_cast<long long>(session.line_count),
                static_cast<long long>(session.reading_count));
    std::printf(
        "journal's cost per line, director:     %.2f us, %.2f us of its thread's CPU (1000 us per line)\n",
        per_line_us(journalled.seconds - bare.seconds),
        per_line_us(journalled.thread_cpu_seconds - bare.thread_cpu_seconds));
    std::printf("journal's writer:                      %.0f lines/s written (%.3f s behind at the end)\n",
                static_cast<double>(session.line_count) / (journalled.seconds + close_seconds),
                close_seconds);
    std::printf("on disk per line:                      %.1f bytes (%.0f MB a day at 1000 lines/s)\n",
                bytes / static_cast<double>(session.line_count),
                bytes / static_cast<double>(session.line_count) * 86400 * 1000 / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::stol(argv[1]) : 1'000'000;
    const auto folder = std::filesystem::temp_directory_path() / "bench_journal";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "journal.sqlite").string();

    const run_result bare = route(count, {});
    run_result journalled{};
    std::vector<double> call_seconds;
    const journalled_result run = journalled_run(path, [&](journal& book) {
        timed_sink timed(book);
        journalled = route(count, {&timed});
        call_seconds = std::move(timed.reading_seconds);
    });
    const double close_seconds = run.close_seconds;
    const double bytes = static_cast<double>(std::filesystem::file_size(path));

    journal_reader reader(path);
    const session_summary session = reader.sessions().at(0);
    const rate csv_rate =
        export_rate(reader, session, export_format::range_history, (folder / "out.csv").string());
    const rate jsonl_rate =
        export_rate(reader, session, export_format::jsonl, (folder / "out.jsonl").string());

    const auto per_reading_us = [&](double seconds) { return seconds / static_cast<double>(count) * 1e6; };
    std::printf("readings routed:                       %ld (%lld journalled)\n", count,
                static_cast<long long>(session.reading_count));
    std::printf("director per reading, no sink:         %.2f us (%.2f us of its thread's CPU)\n",
                per_reading_us(bare.seconds), per_reading_us(bare.thread_cpu_seconds));
    std::printf("director per reading, with journal:    %.2f us (%.2f us of its thread's CPU)\n",
                per_reading_us(journalled.seconds), per_reading_us(journalled.thread_cpu_seconds));
    std::printf(
        "journal's cost on the director thread: %.2f us per reading, %.2f us of its CPU (target <= 20)\n",
        per_reading_us(journalled.seconds - bare.seconds),
        per_reading_us(journalled.thread_cpu_seconds - bare.thread_cpu_seconds));
    std::printf(
        "journal call per reading:              mean %.3f us, p99 %.3f us, p99.99 %.1f us, max %.1f us\n",
        [&] {
            double sum = 0;
            for (double s : call_seconds) sum += s;
            return sum / static_cast<double>(call_seconds.size()) * 1e6;
        }(),
        percentile(call_seconds, 0.99) * 1e6, percentile(call_seconds, 0.9999) * 1e6,
        *std::max_element(call_seconds.begin(), call_seconds.end()) * 1e6);
    std::printf("writing what was left at the end:      %.3f s\n", close_seconds);
    std::printf("journal's writer thread:               %.2f us of its CPU per reading\n",
                per_reading_us(run.process_cpu_seconds - journalled.thread_cpu_seconds));
    std::printf("on disk:                               %.1f MB, %.1f bytes per reading (target <= 80)\n",
                bytes / 1e6, bytes / static_cast<double>(session.reading_count));
    std::printf(
        "export, range-history form:            %.0f readings/s, %.0f per CPU second (target >= 1000000)\n",
        csv_rate.per_second, csv_rate.per_cpu_second);
    std::printf("export, JSON lines:                    %.0f readings/s, %.0f per CPU second\n",
                jsonl_rate.per_second, jsonl_rate.per_cpu_second);
    // Routed far faster than the lidar sends, the lines would pile up in memory past what the
    // journal lets wait: fewer of them, all kept.
    fast_lidar_figures(std::min<long>(count, 400'000), (folder / "lidar.sqlite").string());
    std::filesystem::remove_all(folder);
    return 0;
}
