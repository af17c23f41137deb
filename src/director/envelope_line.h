#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace halvenmark {

// The samples of an envelope line ("A", then two hexadecimal digits per sample, then the
// terminator).
struct envelope_read {
    std::vector<int64_t> samples;
    // Where the first pair that is no hexadecimal number starts (normally the terminator);
    // the samples before it are kept.
    std::optional<size_t> stopped_at;
};

// Takes the characters two at a time from the second on, for as long as a pair starts
// before the last character; blanks and line ends around a pair's digits are ignored.
envelope_read read_envelope_line(std::string_view raw_line);

}  // namespace halvenmark
