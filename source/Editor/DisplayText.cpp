#include "Editor/DisplayText.h"

#include <cstdint>

namespace tarrabel {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// The length of the valid sequence at `at`, or 0 when it is invalid; `invalidLength` then
// holds the length of its maximal invalid prefix (at least 1).
std::size_t validSequence(std::string_view s, std::size_t at, std::size_t& invalidLength) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t lead = byte(at);
    invalidLength = 1;
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (at + k >= s.size()) return 0;
        const std::uint8_t next = byte(at + k);
        const std::uint8_t min = k == 1 ? low : 0x80;
        const std::uint8_t max = k == 1 ? high : 0xBF;
        if (next < min || next > max) return 0;
        invalidLength = k + 1;
    }
    return length;
}

}  // namespace

std::string displayableUtf8(std::string_view bytes) {
    std::string shown;
    shown.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t invalidLength = 1;
        const std::size_t length = validSequence(bytes, at, invalidLength);
        if (length > 0) {
            shown.append(bytes.substr(at, length));
            at += length;
        } else {
            shown.append(replacement);
            at += invalidLength;
        }
    }
    return shown;
}

}  // namespace tarrabel
