// The envelope decoding on any line.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "envelope_line.h"
#include "fuzz_require.h"

namespace {

using halvenmark::fuzzing::require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const halvenmark::envelope_read read = halvenmark::read_envelope_line(line);
    for (const int64_t sample : read.samples) require(sample >= 0 && sample <= 255);
    // One sample per pair read; a line is read to its last whole pair unless a pair stops it.
    const size_t pairs = size >= 1 ? (size - 1) / 2 : 0;
    if (read.stopped_at)
        require(*read.stopped_at == 1 + 2 * read.samples.size() && read.samples.size() < pairs);
    else
        require(read.samples.size() == pairs);
    return 0;
}
