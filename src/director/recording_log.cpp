/*
 * Stores sensor lines compactly and rebuilds reading numbers. stream_log packs line texts end to
 * end into 64 KiB blocks and keeps only each line's time and start offset. A line's end is found
 * from the next line's start or from the block's fill. reading_record keeps a number as a double
 * plus a whole flag, which number_of turns back into a variant.
 */
#include "recording_log.h"

#include <algorithm>
#include <cstring>

namespace halvenmark {

reading_record reading_record::make(double time, const number_value& range, const number_value& volume) {
    reading_record record;
    record.time = time;
    record.range = as_double(range);
    record.range_is_whole = std::holds_alternative<int64_t>(range);
    record.volume = as_double(volume);
    record.volume_is_whole = std::holds_alternative<int64_t>(volume);
    return record;
}

number_value reading_record::range_value() const { return number_of(range, range_is_whole); }

number_value reading_record::volume_value() const { return number_of(volume, volume_is_whole); }

void stream_log::append(double time, std::string_view data) {
    // A line never straddles two blocks; one longer than a block gets a block of its own.
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < data.size()) {
        // A 70000-byte line gets a block of exactly 70000 bytes; since that block is then full,
        // the next line starts a new block.
        const size_t capacity = std::max(block_size, data.size());
        blocks_.push_back(
            block{std::make_unique_for_overwrite<char[]>(capacity), capacity, 0, times_.size()});
    }
    block& last = blocks_.back();
    if (!data.empty()) std::memcpy(last.bytes.get() + last.used, data.data(), data.size());
    times_.push_back(time);
    offsets_.push_back(static_cast<uint32_t>(last.used));
    last.used += data.size();
}

const stream_log::block& stream_log::block_of(size_t index) const {
    // Finds the first block that starts after the index, then steps back one: with blocks starting
    // at 0 and 900, index 950 lands in the second.
    auto after = std::upper_bound(blocks_.begin(), blocks_.end(), index,
                                  [](size_t i, const block& b) { return i < b.first_entry; });
    return *(after - 1);
}

stream_entry stream_log::operator[](size_t index) const {
    const block& b = block_of(index);
    const size_t begin = offsets_[index];
    // A line ends where the next one in its block begins, or at the block's fill.
    const bool next_in_block =
        index + 1 < times_.size() && (&b == &blocks_.back() || index + 1 < (&b + 1)->first_entry);
    const size_t end = next_in_block ? offsets_[index + 1] : b.used;
    return stream_entry{times_[index], std::string_view(b.bytes.get() + begin, end - begin)};
}

void stream_log::clear() {
    times_.clear();
    times_.shrink_to_fit();
    offsets_.clear();
    offsets_.shrink_to_fit();
    blocks_.clear();
    blocks_.shrink_to_fit();
}

}  // namespace halvenmark
