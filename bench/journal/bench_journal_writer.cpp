// The journal writer's own cost per reading: journal_store writing batches as the journal's
// thread hands them over, each in its transaction on a journal opened as the program opens
// it, for three kinds of the lidar's traffic (its readings carry a brightness, which the
// summaries keep too): every line a reading at ten a second, as a tank sensor sends them (a
// batch of 8 at the batch's age), the lidar at 1000 frames a second (one line in a hundred a
// reading, 750 lines a batch) and a full batch of readings (4096, the most a batch holds).
// Prints the writer thread's processor time per reading (what other load on the machine changes
// least), its wall time (with the commits' syncs) and the file's bytes per reading.
// Figures only.
//
// Built twice: bench_journal_writer with the journal as it is, and
// bench_journal_writer_no_summaries, linked with an accumulator that keeps nothing
// (no_summaries.cpp), so that the difference between the two is what the summaries cost.
//
// Usage: bench_journal_writer [FOLDER [KIND [READINGS]]]   (default: the temporary folder, all
// three kinds, each its own number of readings; KIND 1 to 3 runs one, as a profiler wants)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include "journal_batch.h"
#include "journal_file.h"
#include "journal_store.h"
#include "sensor.h"
#include "session_locks.h"
#include "sqlite_db.h"

namespace {

using namespace halvenmark;
using steady = std::chrono::steady_clock;

struct traffic {
    const char* name;
    long readings;        // in the run
    int batch;            // entries a commit
    int lines_a_reading;  // every this many lines one is a reading, the others skipped
};

constexpr traffic kinds[] = {
    {"every line a reading, 10/s (8 a batch)", 40'000, 8, 1},
    {"lidar at 1000 frames/s (750 lines a batch)", 40'000, 750, 100},
    {"full batches of readings (4096 a batch)", 2'000'000, 4096, 1},
};

// The thread's processor time so far: in the program, and in the system on its behalf (the
// log's writes and syncs).
struct cpu_seconds {
    double user = 0;
    double system = 0;
};

cpu_seconds thread_cpu() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

void run(traffic kind, const std::filesystem::path& folder, long readings_asked) {
    if (readings_asked > 0) kind.readings = readings_asked;
    const std::string path = (folder / "journal.sqlite").string();
    for (const char* suffix : {"", "-wal", "-shm", "-lock"}) std::filesystem::remove(path + suffix);
    double now = 1797570000.0;
    std::string note;
    const auto db = open_journal_for_writing(path, now, note);
    session_locks locks(path);
    journal_store store(*db, locks);

    journal_batch batch;
    batch.add_start(session_start{now,
                                  "0 - KD0214 Quillaro - KD214B01",
                                  "KD214B01",
                                  "KD0214 Quillaro",
                                  lidar_part_number,
                                  "",
                                  "bench",
                                  {},
                                  {}});
    char text[16];
    long readings = 0, lines = 0;
    cpu_seconds cpu;
    double wall = 0;
    while (readings < kind.readings) {
        now += 0.001;
        const int range = 600 + static_cast<int>(lines * 7 % 2400);
        std::snprintf(text, sizeof text, "L%04d%04d", range / 10, 4000 + static_cast<int>(lines % 997));
        if (++lines % kind.lines_a_reading == 0) {
            accepted_reading reading;
            reading.arrival = now;
            reading.time = now + 3e-6;
            reading.range = reading.range_mm = int64_t{range};
            reading.line = text;
            reading.brightness = std::string_view(text).substr(5);
            batch.add_reading(reading);
            ++readings;
        } else {
            batch.add_skipped(now, text);
        }
        if (static_cast<int>(batch.size()) < kind.batch && readings < kind.readings) continue;
        const cpu_seconds cpu_start = thread_cpu();
        const auto start = steady::now();
        store.write(batch);
        wall += std::chrono::duration<double>(steady::now() - start).count();
        const cpu_seconds cpu_end = thread_cpu();
        cpu.user += cpu_end.user - cpu_start.user;
        cpu.system += cpu_end.system - cpu_start.system;
        batch.clear();
    }
    db->exec("PRAGMA wal_checkpoint(TRUNCATE)");
    const auto per_reading = static_cast<double>(readings);
    const auto per_reading_us = [&](double seconds) { return seconds / per_reading * 1e6; };
    std::printf(
        "%-44s %7.2f us CPU per reading (%6.2f of it in the system), %7.2f us wall, %6.1f bytes on disk "
        "per reading\n",
        kind.name, per_reading_us(cpu.user + cpu.system), per_reading_us(cpu.system), per_reading_us(wall),
        static_cast<double>(std::filesystem::file_size(path)) / per_reading);
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder =
        std::filesystem::path(argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string()) /
        "bench_journal_writer";
    std::filesystem::create_directories(folder);
    try {
        const int only = argc > 2 ? std::atoi(argv[2]) : 0;
        const long readings = argc > 3 ? std::atol(argv[3]) : 0;
        for (int k = 1; k <= static_cast<int>(std::size(kinds)); ++k)
            if (only == 0 || only == k) run(kinds[k - 1], folder, readings);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        std::filesystem::remove_all(folder);
        return 1;
    }
    std::filesystem::remove_all(folder);
    return 0;
}
