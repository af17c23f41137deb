#include "journal.h"

#include <iostream>
#include <limits>
#include <thread>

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
        ending_since_ = std::chrono::steady_clock::now();
    }
    wake_writer_.notify_one();
    writer_.join();
}

bool journal::room_for_line() {
    if (stopped_ || pending_.size() + kept_back_ < most_waiting) return true;
    ++dropped_;
    return false;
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
        if (ending_ && now - ending_since_ >= end_wait) lost = lines_in(batch, pending_, dropped_);
        kept_back_ = batch.size();
    }
    if (!lost.empty())
        throw journal_error(error.code(), std::string(error.what()) + " by another program; " + lost +
                                              " of the last moments could not be written");
    if (!waiting_)
        say("Journal waiting: " + path_ + " is locked by another program (" + error.what() +
            "); readings wait in memory and are written once it is free");
    waiting_ = true;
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
    locks_ = std::make_unique<session_locks>(path_);
    for (;;) {
        try {
            std::string note;
            db_ = open_journal_for_writing(path_, time_.now(), note);
            if (!note.empty()) say("Journal: " + note);
            store_ = std::make_unique<journal_store>(*db_, *locks_);
            apply_limits();
            resumed();
            {
                std::lock_guard lock(mutex_);
                opened_ = true;
            }
            written_.notify_all();
            return true;
        } catch (const journal_error& error) {
            store_.reset();
            db_.reset();
            if (!error.busy()) {
                stop_with(path_ + ": " + error.what());
                return false;
            }
            try {
                wait_for_lock(error, journal_batch{});
            } catch (const journal_error& gave_up) {
                stop_with(path_ + ": " + gave_up.what());
                return false;
            }
        } catch (const std::exception& error) {
            store_.reset();
            db_.reset();
            stop_with(path_ + ": " + error.what());
            return false;
        }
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
        if (ending_ || flush_wanted_ || batch_due(pending_.size(), oldest, steady::now())) break;
        wake_writer_.wait_until(lock, oldest + batch_age);
    }
    flush_wanted_ = false;
    if (batch.empty())
        std::swap(batch, pending_);
    else
        batch.absorb(pending_);
    kept_back_ = batch.size();
    through = handed_in_;
    return true;
}

void journal::write(journal_batch& batch, uint64_t through) {
    try {
        store_->write(batch);
    } catch (const journal_error& error) {
        // Another program writing the same journal may hold it longer than the wait; the
        // batch is tried again with the next.
        if (!error.busy()) throw;
        wait_for_lock(error, batch);
        return;
    }
    batch.clear();
    {
        std::lock_guard lock(mutex_);
        kept_back_ = 0;
        done_ = through;
    }
    written_.notify_all();
    resumed();
    if (std::chrono::steady_clock::now() - last_retention_ >= retention_interval ||
        journal_used_bytes(*db_) > limits_.max_bytes)
        apply_limits();
}

void journal::apply_limits() {
    last_retention_ = std::chrono::steady_clock::now();
    const double now = time_.now();
    try {
        const std::vector<int64_t> removed =
            apply_retention(*db_, limits_, now, store_->current_session(), *locks_);
        if (!removed.empty()) {
            std::string numbers;
            for (int64_t id : removed) numbers += (numbers.empty() ? "" : ", ") + std::to_string(id);
            say("Journal: removed session" + std::string(removed.size() > 1 ? "s " : " ") + numbers +
                " to stay within " + limits_.text());
        }
        trim_current_session(now);
    } catch (const journal_error& error) {
        // Another program is writing: the next round removes them.
        if (!error.busy()) throw;
    }
}

void journal::trim_current_session(double now) {
    removed_lines total;
    for (;;) {
        const bool too_large = journal_used_bytes(*db_) > limits_.max_bytes;
        const double older_than =
            too_large ? std::numeric_limits<double>::infinity() : limits_.oldest_kept(now);
        const removed_lines removed = store_->remove_oldest_lines(trim_lines, older_than);
        total.lines += removed.lines;
        total.readings += removed.readings;
        if (removed.lines < trim_lines && !too_large) break;
        if (removed.lines == 0) break;
    }
    if (total.lines > 0)
        say("Journal: removed the oldest " + std::to_string(total.lines) + " lines (" +
            std::to_string(total.readings) + " readings) of session " +
            std::to_string(store_->current_session()) + " to stay within " + limits_.text());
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
