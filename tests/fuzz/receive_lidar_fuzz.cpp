// The receive path of the lidar fed any byte stream.
#include <cstdio>

#include "receive_path_fuzz.h"

namespace {

using namespace halvenmark;

// A frame starts at 59 59 and holds 9 bytes; bytes outside frames are skipped. Its text is
// "L", the distance and the strength, each with at least four digits.
std::vector<std::string> texts_of(std::string_view stream) {
    std::vector<std::string> texts;
    const auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<uint8_t>(stream[i])); };
    for (size_t at = 0; at + 1 < stream.size();) {
        if (byte(at) != 0x59 || byte(at + 1) != 0x59) {
            ++at;
            continue;
        }
        if (at + 9 > stream.size()) break;
        char text[16];
        std::snprintf(text, sizeof text, "L%04u%04u", byte(at + 2) | byte(at + 3) << 8,
                      byte(at + 4) | byte(at + 5) << 8);
        texts.emplace_back(text);
        at += 9;
    }
    return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::feed_receive_path(data, size, "KD0214 Quillaro", texts_of);
    return 0;
}
