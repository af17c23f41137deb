#include "message_buffer.h"

#include <algorithm>

namespace halvenmark {

namespace {

bool is_reading(const message_buffer::entry& e) { return e.message.kind == outgoing_message::topic::reading; }

bool same_topic(const outgoing_message& a, const outgoing_message& b) {
    if (a.kind != b.kind) return false;
    return a.kind == outgoing_message::topic::discovery ? a.discovery_topic == b.discovery_topic
                                                        : a.serial == b.serial;
}

}  // namespace

void message_buffer::push(outgoing_message message) {
    const bool reading = message.kind == outgoing_message::topic::reading;
    if (reading && readings_ >= capacity_) drop_oldest_reading();
    if (!reading) drop_superseded(message);
    entries_.push_back(entry{next_id_++, std::move(message)});
    if (reading) ++readings_;
}

void message_buffer::drop_superseded(const outgoing_message& newer) {
    // One handed out stays: the library may be sending it, and it counts in its window.
    const auto waiting = entries_.begin() + static_cast<std::ptrdiff_t>(sent_);
    entries_.erase(
        std::remove_if(waiting, entries_.end(), [&](const entry& e) { return same_topic(e.message, newer); }),
        entries_.end());
}

void message_buffer::drop_oldest_reading() {
    // Only a reading not handed out yet: one that is may still arrive, and the library counts
    // it in its window until the broker answers. With every reading handed out the buffer
    // holds one more for a while, at most the window's worth.
    const auto victim =
        std::find_if(entries_.begin() + static_cast<std::ptrdiff_t>(sent_), entries_.end(), is_reading);
    if (victim == entries_.end()) return;
    ++dropped_[victim->message.serial];
    entries_.erase(victim);
    --readings_;
}

std::optional<message_buffer::entry> message_buffer::take_next() {
    if (sent_ >= entries_.size()) return std::nullopt;
    return entries_[sent_++];
}

const outgoing_message* message_buffer::next() const {
    return sent_ < entries_.size() ? &entries_[sent_].message : nullptr;
}

void message_buffer::acknowledge(uint64_t id) {
    const auto end = entries_.begin() + static_cast<std::ptrdiff_t>(sent_);
    const auto found = std::find_if(entries_.begin(), end, [id](const entry& e) { return e.id == id; });
    if (found == end) return;
    if (is_reading(*found)) --readings_;
    entries_.erase(found);
    --sent_;
}

void message_buffer::send_again() { sent_ = 0; }

uint64_t message_buffer::dropped(const std::string& serial) const {
    const auto found = dropped_.find(serial);
    return found == dropped_.end() ? 0 : found->second;
}

void message_buffer::clear() {
    entries_.clear();
    sent_ = 0;
    readings_ = 0;
}

}  // namespace halvenmark
