// The receive path of an ultrasonic sensor fed any byte stream.
#include "receive_path_fuzz.h"

namespace {

using namespace halvenmark;

// A carriage return ends a line unless the line starts with "A"; a line feed always does.
// A line longer than the longest a sensor sends is never handed out.
std::vector<std::string> lines_of(std::string_view stream) {
    std::vector<std::string> lines;
    std::string current;
    for (const char byte : stream) {
        current.push_back(byte);
        const bool ends = byte == '\n' || (byte == '\r' && current.front() != 'A');
        if (!ends) continue;
        if (current.size() <= longest_sensor_line) lines.push_back(current);
        current.clear();
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::feed_receive_path(data, size, "KD0161 Quillaro", lines_of);
    return 0;
}
