// The reading parser on any text, with each unit ratio and part number the director passes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "fuzz_require.h"
#include "range_reading.h"
#include "sensor.h"

namespace {

using halvenmark::fuzzing::require;

using namespace halvenmark;

bool equal(const number_value& a, const number_value& b) { return a == b; }

}  // namespace

// The first byte picks the unit ratio and the part number; the rest is the reading text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const number_value ratios[] = {int64_t{1}, int64_t{10}, 25.4};
    const char* const parts[] = {"KD0161", lidar_part_number, ""};
    const number_value& ratio = ratios[data[0] % 3];
    const std::string part = parts[data[0] / 3 % 3];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    const range_reading reading(text, "Freerun", ratio, part);
    require(reading.raw_data == text && reading.part_number == part && reading.test_phase == "Freerun");
    if (!reading.parsing_succeeded) {
        // The failure values, whatever was read before the failure.
        require(equal(reading.best_guess_range, int64_t{0}) && reading.raw_range == 0 &&
                reading.teach_confidence == 0 && reading.debug_range == -1 &&
                equal(reading.temperature, int64_t{-1}) && reading.best_guess_strength == 0);
        return 0;
    }
    // The best guess is one of the two ranges, the first on a tie, in the ratio's kind.
    const bool first = reading.lr_confidence >= reading.sr_confidence;
    require(equal(reading.best_guess_range, first ? reading.lr_range : reading.sr_range));
    require(reading.lr_range.index() == ratio.index());
    if (part != lidar_part_number) require(reading.best_guess_strength == 0);
    return 0;
}
