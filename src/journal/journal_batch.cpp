/*
 * Collects what was recorded since the last commit into three stores: a vector of fixed-size
 * entries, one shared text buffer that each entry points into by offset and size, and a vector of
 * settings that session starts, unit changes and tank changes point to by index. Each public add
 * method appends an entry through add, then links its text through keep_text or its setting
 * through add_setting. absorb appends another batch by shifting those offsets and indexes, and
 * clear empties all three stores.
 */
#include "journal_batch.h"

namespace halvenmark {

namespace {

// Shared by session starts and unit changes so both store the unit the same way.
void set_unit(journal_setting& setting, const unit_setting& unit) {
    setting.unit = unit.unit;
    setting.unit_text = unit.text;
}

void set_tank(journal_setting& setting, const tank_setting& tank) {
    setting.height = tank.height;
    setting.width = tank.width;
    setting.length = tank.length;
    setting.max_fill = tank.max_fill;
    setting.tank_type = tank.type;
    setting.tank_mode = tank.tank_mode;
    setting.tank_volume = tank.volume;
}

}  // namespace

session_identity session_identity::of(const session_start& start) {
    return session_identity{std::string(start.connection_name), std::string(start.serial_number),
                            std::string(start.description),     std::string(start.part_number),
                            std::string(start.nickname),        std::string(start.program_version)};
}

// Rebuilds the number from the double and the whole flag that add_reading saved.
number_value journal_entry::range_mm_value() const { return number_of(range_mm, range_whole); }

number_value journal_entry::volume_value() const { return number_of(volume, volume_whole); }

// The returned reference points into entries_ and is valid only until the next append, so each
// caller fills the entry before adding another.
journal_entry& journal_batch::add(journal_entry_kind kind, double time) {
    journal_entry& entry = entries_.emplace_back();
    entry.kind = kind;
    entry.time = time;
    return entry;
}

// The offset is taken before appending: with 10 bytes already held, a 5-byte line gets text_begin
// 10 and text_size 5.
void journal_batch::keep_text(journal_entry& entry, std::string_view text) {
    entry.text_begin = static_cast<uint32_t>(text_.size());
    entry.text_size = static_cast<uint32_t>(text.size());
    text_.append(text);
}

journal_setting& journal_batch::add_setting(journal_entry& entry) {
    // The index is taken before emplace_back, so it names the element about to be added.
    entry.setting = static_cast<uint32_t>(settings_.size());
    return settings_.emplace_back();
}

void journal_batch::add_start(const session_start& start) {
    journal_entry& entry = add(journal_entry_kind::session_start, start.time);
    journal_setting& setting = add_setting(entry);
    setting.identity = session_identity::of(start);
    set_unit(setting, start.unit);
    set_tank(setting, start.tank);
}

void journal_batch::add_reading(const accepted_reading& reading) {
    // The entry's time is the arrival, and recorded is the reading's own time; each number keeps
    // whether it was whole, so the variant can be rebuilt exactly.
    journal_entry& entry = add(journal_entry_kind::reading, reading.arrival);
    entry.recorded = reading.time;
    entry.range_mm = as_double(reading.range_mm);
    entry.range_whole = std::holds_alternative<int64_t>(reading.range_mm);
    entry.volume = as_double(reading.volume);
    entry.volume_whole = std::holds_alternative<int64_t>(reading.volume);
    entry.unit = reading.unit;
    keep_text(entry, reading.line);
}

void journal_batch::add_line(double time, std::string_view line) {
    keep_text(add(journal_entry_kind::line, time), line);
}

void journal_batch::add_skipped(double time, std::string_view line) {
    keep_text(add(journal_entry_kind::skipped_line, time), line);
}

void journal_batch::add_unit(double time, const unit_setting& unit) {
    journal_entry& entry = add(journal_entry_kind::unit, time);
    set_unit(add_setting(entry), unit);
}

void journal_batch::add_tank(double time, const tank_setting& tank) {
    journal_entry& entry = add(journal_entry_kind::tank, time);
    set_tank(add_setting(entry), tank);
}

// A session end carries only its kind and time, with no text and no setting.
void journal_batch::add_end(double time) { add(journal_entry_kind::session_end, time); }

void journal_batch::absorb(journal_batch& later) {
    // Offsets are read before anything is appended: with 100 text bytes and 3 settings here, a
    // later entry with text_begin 4 and setting 1 becomes 104 and 4.
    const auto text_offset = static_cast<uint32_t>(text_.size());
    const auto setting_offset = static_cast<uint32_t>(settings_.size());
    // Each entry is copied, so later stays intact until its clear below.
    for (journal_entry entry : later.entries_) {
        entry.text_begin += text_offset;
        entry.setting += setting_offset;
        entries_.push_back(entry);
    }
    text_.append(later.text_);
    // Settings are moved rather than copied, since later is emptied right after.
    for (journal_setting& setting : later.settings_) settings_.push_back(std::move(setting));
    later.clear();
}

void journal_batch::clear() {
    entries_.clear();
    text_.clear();
    settings_.clear();
}

}  // namespace halvenmark
