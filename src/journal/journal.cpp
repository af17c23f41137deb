/*
 * Implements both sides of the journal. The sink calls append to pending_ under mutex_ and wake
 * the writer. The writer thread, started by the constructor, runs run(): open() retries while the
 * file is busy, then next_work() loops, handing over a due batch or choosing a removal or catch-up
 * step. done_, removing_ and catching_up_ change under the same mutex and are announced on
 * written_, which flush() waits on. Any failure other than a busy file goes to stop_with(), after
 * which entries are dropped.
 */
#include "journal.h"

#include <sqlite3.h>

#include <iostream>
#include <optional>
#include <thread>

#include "journal_catch_up.h"
#include "journal_file.h"
#include "journal_store.h"
#include "sqlite_db.h"

namespace halvenmark {

namespace {

// A line of its own, written at once: the director thread writes to standard output too.
void say(const std::string& text) { std::cout << (text + "\n") << std::flush; }

}  // namespace

journal::journal(std::string path, journal_limits limits, clock& time, removal_step_size step)
    : path_(std::move(path)), limits_(limits), time_(time), step_(step), writer_([this] { run(); }) {}

journal::~journal() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
        ending_since_ = std::chrono::steady_clock::now();
        // Only a catch-up step sets interruptible_, so only it is cut short; a write or a removal
        // step runs to its end.
        if (interruptible_) sqlite3_interrupt(interruptible_);
    }
    wake_writer_.notify_one();
    writer_.join();
}

bool journal::room_for_line() {
    // Once stopped, each line is let through for added() to discard. Otherwise lines are refused
    // once waiting and kept-back entries together reach most_waiting.
    if (stopped_ || pending_.size() + kept_back_ < most_waiting) return true;
    ++dropped_;
    return false;
}

void journal::added() {
    if (stopped_) {
        // Entries after a stop go uncounted, so handed_in_ stays equal to done_ and flush() never
        // waits on them.
        pending_.clear();
        return;
    }
    ++handed_in_;
    // The first entry starts the batch's age and wakes the writer to set its deadline; reaching
    // batch_entries wakes it to write at once.
    if (pending_.size() == 1) {
        oldest_pending_ = std::chrono::steady_clock::now();
        wake_writer_.notify_one();
    } else if (pending_.size() == batch_entries) {
        wake_writer_.notify_one();
    }
}

// Starts, unit and tank settings and ends bypass room_for_line, so they are queued however many
// lines already wait.
void journal::session_started(const session_start& start) {
    std::lock_guard lock(mutex_);
    pending_.add_start(start);
    added();
}

void journal::reading_accepted(const accepted_reading& reading) {
    std::lock_guard lock(mutex_);
    if (!room_for_line()) return;
    pending_.add_reading(reading);
    added();
}

void journal::line_received(double time, std::string_view line) {
    std::lock_guard lock(mutex_);
    if (!room_for_line()) return;
    pending_.add_line(time, line);
    added();
}

void journal::line_skipped(double time, std::string_view line) {
    std::lock_guard lock(mutex_);
    if (!room_for_line()) return;
    pending_.add_skipped(time, line);
    added();
}

void journal::unit_changed(double time, const unit_setting& unit) {
    std::lock_guard lock(mutex_);
    pending_.add_unit(time, unit);
    added();
}

void journal::tank_changed(double time, const tank_setting& tank) {
    std::lock_guard lock(mutex_);
    pending_.add_tank(time, tank);
    added();
}

void journal::session_ended(double time) {
    std::lock_guard lock(mutex_);
    pending_.add_end(time);
    added();
}

void journal::flush() {
    std::unique_lock lock(mutex_);
    // Only what was handed in before the call is waited for; later entries do not keep it waiting.
    const uint64_t target = handed_in_;
    flush_wanted_ = true;
    wake_writer_.notify_one();
    written_.wait(lock,
                  [&] { return (opened_ && done_ >= target && !removing_ && !catching_up_) || stopped_; });
}

std::string journal::failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

void journal::stop_with(const std::string& why) {
    say("Journal off: " + why + "; readings are kept in memory only");
    std::lock_guard lock(mutex_);
    stopped_ = true;
    failure_ = why;
    pending_.clear();
    // done_ catches up with handed_in_ and stopped_ is set, so every flush() that is waiting
    // returns.
    done_ = handed_in_;
    written_.notify_all();
}

namespace {

// What the batches hold that was received from the sensor, with the lines dropped before.
std::string lines_in(const journal_batch& kept, const journal_batch& pending, uint64_t dropped) {
    uint64_t lines = dropped, readings = 0;
    for (const journal_batch* batch : {&kept, &pending})
        for (const journal_entry& entry : batch->entries()) {
            lines += entry.kind == journal_entry_kind::reading || entry.kind == journal_entry_kind::line ||
                     entry.kind == journal_entry_kind::skipped_line;
            readings += entry.kind == journal_entry_kind::reading;
        }
    return std::to_string(lines) + " lines (" + std::to_string(readings) + " readings)";
}

}  // namespace

void journal::wait_for_lock(const journal_error& error, const journal_batch& batch) {
    const auto now = std::chrono::steady_clock::now();
    std::string lost;
    {
        std::lock_guard lock(mutex_);
        // Once the end has waited end_wait, lost is never empty, even as "0 lines (0 readings)",
        // so the throw below ends the wait.
        if (ending_ && now - ending_since_ >= end_wait) lost = lines_in(batch, pending_, dropped_);
        // The held batch counts against most_waiting through room_for_line while it waits.
        kept_back_ = batch.size();
    }
    if (!lost.empty())
        throw journal_error(error.code(), std::string(error.what()) + " by another program; " + lost +
                                              " of the last moments could not be written");
    if (!waiting_)
        say("Journal waiting: " + path_ + " is locked by another program (" + error.what() +
            "); readings wait in memory and are written once it is free");
    waiting_ = true;
    // After the one-second sleep below, this age is already past batch_age, so next_work hands the
    // batch back for a retry at once.
    kept_since_ = now;
    // A busy attempt takes the database's own wait; one that fails at once is given as long.
    std::this_thread::sleep_for(busy_retry);
}

void journal::resumed() {
    uint64_t dropped;
    {
        std::lock_guard lock(mutex_);
        dropped = dropped_;
        dropped_ = 0;
    }
    const std::string missing =
        dropped > 0 ? std::to_string(dropped) + " lines that did not fit in memory meanwhile are missing"
                    : "";
    if (waiting_)
        say("Journal resumes: " + path_ + " is written again" + (missing.empty() ? "" : "; " + missing));
    else if (!missing.empty())
        say("Journal: " + missing);
    waiting_ = false;
}

bool journal::open() {
    for (;;) {
        try {
            std::string note;
            db_ = open_journal_for_writing(path_, time_.now(), note);
            if (!note.empty()) say("Journal: " + note);
            // Once the journal is there, whose mode the lock file takes.
            locks_ = std::make_unique<session_locks>(path_);
            store_ = std::make_unique<journal_store>(*db_, *locks_);
            removal_ = std::make_unique<journal_removal>(*db_, limits_, step_);
            catch_up_ = std::make_unique<journal_catch_up>(*db_, *locks_);
            resumed();
            {
                std::lock_guard lock(mutex_);
                opened_ = true;
                start_removal();
                catching_up_ = !catch_up_->done();
            }
            written_.notify_all();
            return true;
        } catch (const journal_error& error) {
            close();
            // Only a busy file is waited for and retried; any other error stops the journal for
            // good.
            if (!error.busy()) {
                stop_with(path_ + ": " + error.what());
                return false;
            }
            try {
                // An empty batch means nothing is held back, and at the end the loss counts only
                // what waits in pending_.
                wait_for_lock(error, journal_batch{});
            } catch (const journal_error& gave_up) {
                stop_with(path_ + ": " + gave_up.what());
                return false;
            }
        } catch (const std::exception& error) {
            close();
            stop_with(path_ + ": " + error.what());
            return false;
        }
    }
}

void journal::close() {
    catch_up_.reset();
    removal_.reset();
    store_.reset();
    db_.reset();
}

journal::work journal::next_work(journal_batch& batch, uint64_t& through) {
    using steady = std::chrono::steady_clock;
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopped_) return work::end;
        const steady::time_point now = steady::now();
        std::optional<steady::time_point> wake;
        if (!pending_.empty() || !batch.empty()) {
            // A batch kept back by a busy file counts from the failed attempt.
            steady::time_point oldest = batch.empty() ? oldest_pending_ : kept_since_;
            if (!batch.empty() && !pending_.empty()) oldest = std::min(oldest, oldest_pending_);
            if (ending_ || flush_wanted_ || batch_due(pending_.size(), oldest, now)) break;
            wake = oldest + batch_age;
        } else if (ending_) {
            // The end comes only with nothing waiting; a removal or catch-up under way is left
            // where it stands.
            return work::end;
        }
        // Removal, and then catching up, have the time until the next batch falls due; the
        // first batch, the session's start, goes before catching up's long step.
        const bool room = !wake || now + removal_room <= *wake;
        if (removing_ && room) {
            if (now >= removal_not_before_) return work::remove;
            wake = std::min(wake.value_or(removal_not_before_), removal_not_before_);
        } else if (!removing_ && catching_up_ && room && (written_once_ || !wake)) {
            return work::catch_up;
        }
        if (wake)
            wake_writer_.wait_until(lock, *wake);
        else
            wake_writer_.wait(lock);
    }
    flush_wanted_ = false;
    if (batch.empty())
        std::swap(batch, pending_);
    else
        batch.absorb(pending_);
    // pending_ is now empty, so the batch is counted here to keep room_for_line's limit while it
    // is written.
    kept_back_ = batch.size();
    through = handed_in_;
    return work::write;
}

void journal::write(journal_batch& batch, uint64_t through) {
    try {
        store_->write(batch);
    } catch (const journal_error& error) {
        // Another program writing the same journal may hold it longer than the wait; the
        // batch is tried again with the next.
        if (!error.busy()) throw;
        // The batch stays whole and is merged with what comes next; next_work sends it again.
        wait_for_lock(error, batch);
        return;
    }
    batch.clear();
    written_once_ = true;
    const bool removal_due = !removing_ && (time_.steady() - last_round_ >= retention_interval_seconds ||
                                            journal_used_bytes(*db_) > limits_.max_bytes);
    {
        std::lock_guard lock(mutex_);
        kept_back_ = 0;
        done_ = through;
        // Together with what is written, so that a flush sees the removal that follows.
        if (removal_due) start_removal();
    }
    written_.notify_all();
    resumed();
}

void journal::start_removal() {
    last_round_ = time_.steady();
    removing_ = true;
    // A zero time point lies in the past, so the first step may start at once.
    removal_not_before_ = {};
}

void journal::removal_step() {
    journal_removal::progress progress;
    try {
        progress = removal_->step(time_.now(), store_->current_session(), *locks_);
    } catch (const journal_error& error) {
        // Another program is writing: the next round removes the rest.
        if (!error.busy()) throw;
        progress = journal_removal::progress::done;
    }
    if (progress == journal_removal::progress::log_in_use)
        removal_not_before_ = std::chrono::steady_clock::now() + log_in_use_retry;
    else if (progress == journal_removal::progress::done)
        finish_removal();
}

void journal::finish_removal() {
    for (const std::string& text : removal_->take_report().texts(limits_)) say("Journal: " + text);
    {
        std::lock_guard lock(mutex_);
        removing_ = false;
    }
    written_.notify_all();
}

template <typename Step>
void journal::interruptible(Step step) {
    {
        std::lock_guard lock(mutex_);
        // An end asked for after next_work chose this step skips it; one asked during the step is
        // interrupted by the destructor through interruptible_.
        if (ending_) return;
        interruptible_ = db_->handle();
    }
    try {
        step();
    } catch (...) {
        std::lock_guard lock(mutex_);
        interruptible_ = nullptr;
        throw;
    }
    std::lock_guard lock(mutex_);
    interruptible_ = nullptr;
}

void journal::catch_up_step() {
    try {
        interruptible([this] { catch_up_->step(); });
    } catch (const journal_error& error) {
        // An end cut it short, or another program is writing: the rest is added next time.
        if (!error.interrupted() && !error.busy()) throw;
        // catching_up_ goes false so flush() no longer waits for it; a later start takes up the
        // rest.
        finish_catching_up();
        return;
    }
    if (catch_up_->done()) finish_catching_up();
}

void journal::finish_catching_up() {
    {
        std::lock_guard lock(mutex_);
        catching_up_ = false;
    }
    written_.notify_all();
}

void journal::run() {
    if (!open()) return;
    journal_batch batch;
    uint64_t through = 0;
    try {
        for (;;) {
            const work next = next_work(batch, through);
            if (next == work::end) break;
            if (next == work::write)
                write(batch, through);
            else if (next == work::remove)
                removal_step();
            else
                catch_up_step();
        }
        // What a removal that the end cut short took out stays out; the rest goes next time.
        finish_removal();
        // This also wakes any flush() still waiting, since the loop may end with catching_up_ set.
        finish_catching_up();
    } catch (const std::exception& error) {
        // Any error not handled lower down, such as a write failure that is not a busy file, turns
        // the journal off.
        stop_with(path_ + ": " + error.what());
    }
    close();
}

}  // namespace halvenmark
