#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "recording_log.h"
#include "recording_sink.h"

namespace halvenmark {

enum class journal_entry_kind : uint8_t {
    session_start,
    reading,
    line,
    skipped_line,
    unit,
    tank,
    session_end
};

// One thing the director recorded, waiting to be written. Lines and readings, which come
// many times a second, are plain values with their text in the batch's shared bytes; the
// rare events keep their settings beside.
struct journal_entry {
    double time = 0;      // a line's arrival, or when the event happened
    double recorded = 0;  // a reading: when its record was made
    double range_mm = 0;
    double volume = 0;
    uint32_t text_begin = 0;
    uint32_t text_size = 0;
    uint32_t setting = 0;  // session starts, unit and tank changes: the index of their setting
    journal_entry_kind kind = journal_entry_kind::line;
    display_unit unit = display_unit::millimetres;
    bool range_whole = true;
    bool volume_whole = true;

    number_value range_mm_value() const;
    number_value volume_value() const;
};

// Whose readings a session holds, with its texts owned.
struct session_identity {
    std::string connection_name;
    std::string serial_number;
    std::string description;
    std::string part_number;
    std::string nickname;
    std::string program_version;

    static session_identity of(const session_start& start);
};

// A session start, a unit or a tank change, with its texts owned.
struct journal_setting {
    session_identity identity;  // of a session start
    display_unit unit = display_unit::millimetres;
    std::string unit_text;
    double height = 0;
    double width = 0;
    double length = 0;
    double max_fill = 0;  // the offset, as the director holds it
    std::string tank_type;
    bool tank_mode = false;
    double tank_volume = 0;
};

// The journal stores the max fill height as it was given; the director holds the offset
// (height minus max fill height). Whole millimetres come back exactly.
inline double max_fill_height(const journal_setting& setting) { return setting.height - setting.max_fill; }

// What the director handed the journal since the last commit, in order. Adding a line or a
// reading allocates nothing once the batch has grown to its usual size: clear() keeps the
// room.
class journal_batch {
public:
    void add_start(const session_start& start);
    void add_reading(const accepted_reading& reading);
    void add_line(double time, std::string_view line);
    void add_skipped(double time, std::string_view line);
    void add_unit(double time, const unit_setting& unit);
    void add_tank(double time, const tank_setting& tank);
    void add_end(double time);
    // Moves everything of `later` to the end of this batch and empties it.
    void absorb(journal_batch& later);
    void clear();

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<journal_entry>& entries() const { return entries_; }
    std::string_view text(const journal_entry& entry) const {
        return std::string_view(text_).substr(entry.text_begin, entry.text_size);
    }
    const journal_setting& setting(const journal_entry& entry) const { return settings_[entry.setting]; }

private:
    journal_entry& add(journal_entry_kind kind, double time);
    void keep_text(journal_entry& entry, std::string_view text);
    journal_setting& add_setting(journal_entry& entry);

    std::vector<journal_entry> entries_;
    std::string text_;
    std::vector<journal_setting> settings_;
};

}  // namespace halvenmark
