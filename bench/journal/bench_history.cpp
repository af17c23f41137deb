// What drawing a session from the journal costs: session_history's views of a session at
// 1000 pixel columns, the first one (which builds the summaries a session lacks), again from a
// new reader, each step of a zoom and a pan, the memory the reader adds and the disk the
// summaries take; and, for a journal of the second form, how long a program that opens it
// takes to bring it up to date, and how soon an end cuts that short. Figures only.
//
// Usage: bench_history view JOURNAL SESSION
//        bench_history migrate JOURNAL   (JOURNAL is changed: made a journal of the second form)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "clock.h"
#include "cpu_time.h"
#include "journal.h"
#include "journal_schema.h"
#include "session_history.h"

namespace {

using namespace halvenmark;
using steady = std::chrono::steady_clock;

// The process's resident memory in MiB: its own (heap and stacks) and the journal's pages
// it maps, which are the page cache's and shared.
std::pair<double, double> resident_mib() {
    std::ifstream status("/proc/self/status");
    double own = 0, mapped = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("RssAnon:", 0) == 0) own = std::atof(line.c_str() + 8) / 1024;
        if (line.rfind("RssFile:", 0) == 0) mapped = std::atof(line.c_str() + 8) / 1024;
    }
    return {own, mapped};
}

struct timed {
    double wall_ms;
    double cpu_ms;
};

template <typename Body>
timed time_of(Body body) {
    const auto start = steady::now();
    const double cpu = bench::process_cpu_seconds();
    body();
    return {std::chrono::duration<double, std::milli>(steady::now() - start).count(),
            (bench::process_cpu_seconds() - cpu) * 1e3};
}

void print_view(const char* what, const timed& t, const history_view& view) {
    std::printf("%-44s %8.1f ms (%7.1f ms CPU), %6zu spans%s\n", what, t.wall_ms, t.cpu_ms, view.spans.size(),
                view.raw ? ", raw readings" : "");
}

double summary_mib(const std::string& path) {
    sqlite_db db(path, sqlite_db::mode::read_only);
    return static_cast<double>(db.query_whole("SELECT coalesce(sum(pgsize), 0) FROM dbstat WHERE name IN "
                                              "('reading_summaries', 'summary_builds')")) /
           1048576.0;
}

int view(const std::string& path, int64_t session) {
    constexpr int columns = 1000;
    const auto [own_start, mapped_start] = resident_mib();
    const auto file_mib = static_cast<double>(std::filesystem::file_size(path)) / 1048576.0;
    {
        journal_reader reader(path);
        session_history history(reader, session);
        std::printf("session %lld: %lld readings, %.0f MiB journal\n", static_cast<long long>(session),
                    static_cast<long long>(history.session().reading_count), file_mib);
        std::optional<std::pair<double, double>> times;
        history_view whole;
        const timed first = time_of([&] {
            times = history.reading_times();
            whole = history.view(times->first, times->second, columns);
        });
        print_view("whole session, first view (builds summaries)", first, whole);
    }
    journal_reader reader(path);
    session_history history(reader, session);
    std::optional<std::pair<double, double>> times;
    history_view shown;
    print_view("whole session, a new reader's first view", time_of([&] {
                   times = history.reading_times();
                   shown = history.view(times->first, times->second, columns);
               }),
               shown);
    timed best{1e9, 1e9};
    for (int i = 0; i < 5; ++i) {
        const timed t = time_of([&] { shown = history.view(times->first, times->second, columns); });
        if (t.wall_ms < best.wall_ms) best = t;
    }
    print_view("whole session, again (best of 5)", best, shown);
    double from = times->first, to = times->second;
    double slowest = 0;
    for (int step = 1; step <= 16; ++step) {
        const double middle = (from + to) / 2, half = (to - from) / 4;
        from = middle - half;
        to = middle + half;
        const timed t = time_of([&] { shown = history.view(from, to, columns); });
        slowest = std::max(slowest, t.wall_ms);
        char what[64];
        std::snprintf(what, sizeof what, "zoom in x2, step %d (%.3g s in view)", step, to - from);
        print_view(what, t, shown);
    }
    for (double width = to - from; to - from < times->second - times->first; width = to - from) {
        from -= width / 2;
        to += width / 2;
        const timed t = time_of([&] { shown = history.view(from, to, columns); });
        slowest = std::max(slowest, t.wall_ms);
    }
    std::printf("%-44s %8.1f ms at most\n", "zooming out again, 16 steps", slowest);
    from = times->first;
    to = from + (times->second - times->first) / 8;
    slowest = 0;
    for (int step = 0; step < 20; ++step) {
        from += (to - from) / 4;
        to += (to - from) / 4 * 4 / 3;
        const timed t = time_of([&] { shown = history.view(from, to, columns); });
        slowest = std::max(slowest, t.wall_ms);
    }
    std::printf("%-44s %8.1f ms at most\n", "pan by a quarter of an eighth, 20 steps", slowest);
    const auto [own_end, mapped_end] = resident_mib();
    std::printf("memory the views added: %.1f MiB of its own, %.1f MiB of the journal mapped\n",
                own_end - own_start, mapped_end - mapped_start);
    const double summaries = summary_mib(path);
    std::printf("summaries on disk: %.1f MiB of %.0f MiB before them (%.2f %%)\n", summaries, file_mib,
                100 * summaries / file_mib);
    return 0;
}

// Back to the second form: without the index of readings by time and without summaries.
void make_second_form(const std::string& path) {
    sqlite_db db(path, sqlite_db::mode::read_write_create);
    db.exec(
        "DROP INDEX IF EXISTS lines_readings_by_time; DROP TABLE IF EXISTS reading_summaries; "
        "DROP TABLE IF EXISTS summary_builds; PRAGMA user_version=2");
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

int migrate(const std::string& path) {
    wall_clock time;
    const journal_limits no_removal{uint64_t{1} << 50, 100000};
    make_second_form(path);
    ::sync();
    auto opened = std::make_unique<journal>(path, no_removal, time);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const timed ended = time_of([&] { opened.reset(); });
    {
        sqlite_db db(path, sqlite_db::mode::read_only);
        std::printf("end asked 2 s into the migration: ended in %.1f ms; index there afterwards: %s\n",
                    ended.wall_ms, has_readings_index(db) ? "yes" : "no");
    }
    make_second_form(path);
    ::sync();
    const timed whole = time_of([&] {
        journal book(path, no_removal, time);
        book.flush();
    });
    sqlite_db db(path, sqlite_db::mode::read_only);
    std::printf("migration from the second form, index and summaries: %.1f s (%.1f s CPU); index there: %s\n",
                whole.wall_ms / 1e3, whole.cpu_ms / 1e3, has_readings_index(db) ? "yes" : "no");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "view" && argc == 4) return view(argv[2], std::atoll(argv[3]));
        if (mode == "migrate" && argc == 3) return migrate(argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: bench_history view JOURNAL SESSION | migrate JOURNAL\n");
    return 2;
}
