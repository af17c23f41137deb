#include "utf8_text.h"

#include <cstdint>

namespace halvenmark {

namespace {

// The number of bytes of the sequence that `lead` begins, with the smallest and largest
// second byte allowed (which excludes overlong forms, surrogates and code points past
// U+10FFFF); 0 when `lead` begins none.
struct utf8_lead {
    int length;
    uint8_t second_min;
    uint8_t second_max;
};

utf8_lead lead_of(uint8_t lead) {
    if (lead >= 0xc2 && lead <= 0xdf) return {2, 0x80, 0xbf};
    if (lead == 0xe0) return {3, 0xa0, 0xbf};
    if (lead == 0xed) return {3, 0x80, 0x9f};
    if (lead >= 0xe1 && lead <= 0xef) return {3, 0x80, 0xbf};
    if (lead == 0xf0) return {4, 0x90, 0xbf};
    if (lead >= 0xf1 && lead <= 0xf3) return {4, 0x80, 0xbf};
    if (lead == 0xf4) return {4, 0x80, 0x8f};
    return {0, 0, 0};
}

}  // namespace

bool is_utf8_text(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        if (byte == 0) return false;
        if (byte < 0x80) {
            ++i;
            continue;
        }
        const utf8_lead lead = lead_of(byte);
        if (lead.length == 0 || i + static_cast<size_t>(lead.length) > bytes.size()) return false;
        const auto second = static_cast<uint8_t>(bytes[i + 1]);
        if (second < lead.second_min || second > lead.second_max) return false;
        for (int k = 2; k < lead.length; ++k)
            if ((static_cast<uint8_t>(bytes[i + static_cast<size_t>(k)]) & 0xc0) != 0x80) return false;
        i += static_cast<size_t>(lead.length);
    }
    return true;
}

}  // namespace halvenmark
