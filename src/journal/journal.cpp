#include "journal.h"

#include <iostream>

#include "journal_file.h"
#include "journal_store.h"
#include "sqlite_db.h"

namespace halvenmark {

namespace {

// A line of its own, written at once: the director thread writes to standard output too.
void say(const std::string& text) { std::cout << (text + "\n") << std::flush; }

}  // namespace

journal::journal(std::string path, journal_limits limits, clock& time)
    : path_(std::move(path)), limits_(limits), time_(time), writer_([this] { run(); }) {}

journal::~journal() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_writer_.notify_one();
    writer_.join();
}

void journal::added() {
    if (stopped_) {
        pending_.clear();
        return;
    }
    ++handed_in_;
    if (pending_.size() == 1) {
        oldest_pending_ = std::chrono::steady_clock::now();
        wake_writer_.notify_one();
    } else if (pending_.size() == batch_entries) {
        wake_writer_.notify_one();
    }
}

void journal::session_started(const session_start& start) {
    std::lock_guard lock(mutex_);
    pending_.add_start(start);
    added();
}

void journal::reading_accepted(const accepted_reading& reading) {
    std::lock_guard lock(mutex_);
    pending_.add_reading(reading);
    added();
}

void journal::line_received(double time, std::string_view line) {
    std::lock_guard lock(mutex_);
    pending_.add_line(time, line);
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
    const uint64_t target = handed_in_;
    flush_wanted_ = true;
    wake_writer_.notify_one();
    written_.wait(lock, [&] { return (opened_ && done_ >= target) || stopped_; });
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
    done_ = handed_in_;
    written_.notify_all();
}

bool journal::open() {
    try {
        std::string note;
        db_ = open_journal_for_writing(path_, time_.now(), note);
        if (!note.empty()) say("Journal: " + note);
        store_ = std::make_unique<journal_store>(*db_);
        retire_old_sessions();
        {
            std::lock_guard lock(mutex_);
            opened_ = true;
        }
        written_.notify_all();
        return true;
    } catch (const std::exception& error) {
        store_.reset();
        db_.reset();
        stop_with(path_ + ": " + error.what());
        return false;
    }
}

bool journal::take_batch(journal_batch& batch, uint64_t& through) {
    using steady = std::chrono::steady_clock;
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopped_) return false;
        if (pending_.empty() && batch.empty()) {
            if (ending_) return false;
            wake_writer_.wait(lock);
            continue;
        }
        // A batch kept back by a busy file counts from the failed attempt.
        steady::time_point oldest = batch.empty() ? oldest_pending_ : kept_since_;
        if (!batch.empty() && !pending_.empty()) oldest = std::min(oldest, oldest_pending_);
        const steady::time_point due = oldest + batch_age;
        if (ending_ || flush_wanted_ || pending_.size() >= batch_entries || steady::now() >= due) break;
        wake_writer_.wait_until(lock, due);
    }
    flush_wanted_ = false;
    if (batch.empty())
        std::swap(batch, pending_);
    else
        batch.absorb(pending_);
    through = handed_in_;
    return true;
}

void journal::write(journal_batch& batch, uint64_t through) {
    try {
        store_->write(batch);
    } catch (const journal_error& error) {
        // Another program writing the same journal may hold it longer than the wait; the
        // batch is tried again with the next, unless the journal is closing.
        bool ending;
        {
            std::lock_guard lock(mutex_);
            ending = ending_;
        }
        if (!error.busy() || ending) throw;
        kept_since_ = std::chrono::steady_clock::now();
        return;
    }
    batch.clear();
    {
        std::lock_guard lock(mutex_);
        done_ = through;
    }
    written_.notify_all();
    if (std::chrono::steady_clock::now() - last_retention_ >= retention_interval) retire_old_sessions();
}

void journal::retire_old_sessions() {
    last_retention_ = std::chrono::steady_clock::now();
    try {
        apply_retention(*db_, limits_, time_.now(), store_->current_session());
    } catch (const journal_error& error) {
        // Another program is writing: the next round removes them.
        if (!error.busy()) throw;
    }
}

void journal::run() {
    if (!open()) return;
    journal_batch batch;
    uint64_t through = 0;
    try {
        while (take_batch(batch, through)) write(batch, through);
    } catch (const std::exception& error) {
        stop_with(path_ + ": " + error.what());
    }
    store_.reset();
    db_.reset();
}

}  // namespace halvenmark
