#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "clock.h"
#include "journal_batch.h"
#include "journal_removal.h"
#include "journal_retention.h"
#include "recording_sink.h"
#include "session_locks.h"

struct sqlite3;

namespace halvenmark {

class sqlite_db;
class journal_store;
class journal_catch_up;

// Beside the nickname file.
inline constexpr const char* default_journal_file = "./Data/journal.sqlite";

// Every reading and every line the sensor sends, kept on disk in a database, so that a crash
// or a power cut loses at most the last second. The director thread only appends to a batch
// in memory; the journal's own thread opens the file, writes each batch in one transaction
// when its oldest entry is three quarters of a second old (sooner when many entries wait)
// and, in the time between, keeps the file within its limits a bounded step at a time
// (journal_removal): a batch does not wait for a step as a rule, an end waits for one at
// most. What an older journal lacks (journal_catch_up) is added the same way once removal is
// done and the first batch is written; an end cuts even its one long step, the index of an
// older journal's readings, short at once, and it is done again at the next start. While another program
// holds the file's lock, what comes waits in memory (up to `most_waiting` entries; lines beyond are dropped
// and counted) and the journal tries again; it says in one line when it starts waiting and when it resumes.
// At the end it waits `end_wait` at most for such a lock and then says what could not be written. When the
// file cannot be opened or written for any other reason, the journal says why in one line on
// standard output and from then on drops what it is given: the director's in-memory records
// are untouched either way.
class journal final : public recording_sink {
public:
    // `time` gives the date that old sessions are measured against, and the hour between
    // rounds of removal.
    journal(std::string path, journal_limits limits, clock& time, removal_step_size step = {});
    // Writes what waits, ends the thread and closes the file.
    ~journal() override;
    journal(const journal&) = delete;
    journal& operator=(const journal&) = delete;

    void session_started(const session_start& start) override;
    void reading_accepted(const accepted_reading& reading) override;
    void line_received(double time, std::string_view line) override;
    void line_skipped(double time, std::string_view line) override;
    void unit_changed(double time, const unit_setting& unit) override;
    void tank_changed(double time, const tank_setting& tank) override;
    void session_ended(double time) override;

    // Waits until everything handed in so far is written and neither removal nor catching up
    // is under way, or the journal has stopped.
    void flush();
    // Empty while the journal works; why it stopped otherwise.
    std::string failure() const;

    // A batch is written once its oldest entry has waited this long, or once this many
    // entries wait: a quarter of the second that a crash may lose is left for the commit
    // itself and for a busy machine. A commit costs the writer more than the lines it
    // carries, so the fewer the better.
    static constexpr std::chrono::milliseconds batch_age{750};
    static constexpr size_t batch_entries = 4096;
    // The rule above, for `waiting` entries the oldest of which came at `oldest`.
    static bool batch_due(size_t waiting, std::chrono::steady_clock::time_point oldest,
                          std::chrono::steady_clock::time_point now) {
        return waiting >= batch_entries || now >= oldest + batch_age;
    }
    // Old sessions are looked for at the start and then this often, on the steady time of the
    // journal's clock; the size after every commit. A reader that keeps the log from being
    // copied into the file holds removal back this long each time.
    static constexpr double retention_interval_seconds = 3600;
    static constexpr std::chrono::milliseconds log_in_use_retry{200};
    // A removal step starts only this long or longer before the next batch falls due, so
    // that the batch does not wait for it (a step takes some 60 ms on a busy machine).
    static constexpr std::chrono::milliseconds removal_room{150};
    // While the file is locked by another program: how often it is tried again, how much
    // waits in memory (some 40 MB; minutes of a lidar at its fastest, hours of the others),
    // and how long the end waits for it.
    static constexpr std::chrono::seconds busy_retry{1};
    static constexpr size_t most_waiting = size_t{1} << 19;
    static constexpr std::chrono::seconds end_wait{10};

private:
    // Called with the lock held: whether a line may wait, and after something was added.
    bool room_for_line();
    void added();
    void run();
    bool open();
    enum class work { write, remove, catch_up, end };
    // Waits for the next batch, or for a moment free for a removal step while one is under
    // way; `end` when the journal is to end and nothing waits.
    work next_work(journal_batch& batch, uint64_t& through);
    void write(journal_batch& batch, uint64_t through);
    // A busy file: says so once, and throws when the end has waited long enough.
    void wait_for_lock(const journal_error& error, const journal_batch& batch);
    // After a write: says that the journal is written again, and what was dropped.
    void resumed();
    // Called with the lock held.
    void start_removal();
    void removal_step();
    // Says what the removal took out, and that it is over.
    void finish_removal();
    void catch_up_step();
    // Runs `step` so that an end request interrupts it.
    template <typename Step>
    void interruptible(Step step);
    void finish_catching_up();
    void stop_with(const std::string& why);
    void close();

    const std::string path_;
    const journal_limits limits_;
    clock& time_;
    const removal_step_size step_;

    mutable std::mutex mutex_;
    std::condition_variable wake_writer_;
    std::condition_variable written_;
    journal_batch pending_;
    std::chrono::steady_clock::time_point oldest_pending_;
    uint64_t handed_in_ = 0;  // entries added since the start
    uint64_t done_ = 0;       // entries written or dropped
    bool opened_ = false;     // the file was opened, or found unusable
    bool flush_wanted_ = false;
    bool ending_ = false;
    std::chrono::steady_clock::time_point ending_since_;
    size_t kept_back_ = 0;  // entries of a batch the writer holds for a busy file
    uint64_t dropped_ = 0;  // lines and readings beyond `most_waiting`
    bool stopped_ = false;  // the file cannot be used: entries are dropped
    std::string failure_;
    bool removing_ = false;             // a removal is under way; set by the writer thread only
    bool catching_up_ = false;          // likewise for catching up
    sqlite3* interruptible_ = nullptr;  // the writer's connection while a step may be interrupted

    // The writer thread's own.
    std::unique_ptr<session_locks> locks_;
    std::unique_ptr<sqlite_db> db_;
    std::unique_ptr<journal_store> store_;
    std::unique_ptr<journal_removal> removal_;
    std::unique_ptr<journal_catch_up> catch_up_;
    bool written_once_ = false;  // a batch was written since the start
    bool waiting_ = false;       // said that the file is busy
    double last_round_ = 0;      // when removal was last started, on the clock's steady time
    std::chrono::steady_clock::time_point removal_not_before_;  // while a reader holds the log
    std::chrono::steady_clock::time_point kept_since_;          // of a batch a busy file sent back
    std::thread writer_;
};

}  // namespace halvenmark
