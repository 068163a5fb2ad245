#include "UserPresets/ControllerState.h"

#include <array>
#include <string>
#include <vector>

namespace tarrabel {
namespace {

constexpr std::size_t headerWords = 3;
using Header = std::array<uint8_t, 4 * headerWords>;

Header makeHeader(std::uint32_t length) {
    const std::array<std::uint32_t, headerWords> words{controllerStateTag, controllerStateVersion,
                                                       length};
    Header header{};
    for (std::size_t k = 0; k < header.size(); ++k)
        header[k] = static_cast<uint8_t>(words[k / 4] >> (8 * (k % 4)));
    return header;
}

std::uint32_t headerWord(const Header& header, std::size_t word) {
    std::uint32_t value = 0;
    for (std::size_t k = 4; k-- > 0;) value = value << 8 | header[4 * word + k];
    return value;
}

}  // namespace

bool readControllerState(ByteReader& stream, UserPreset& preset) {
    Header header{};
    const std::size_t delivered = stream.read(header.data(), header.size());
    if (delivered != header.size()) {
        if (delivered != 0) return false;
        preset = UserPreset{};  // an empty state: nothing remembered
        return true;
    }
    const std::uint32_t length = headerWord(header, 2);
    if (headerWord(header, 0) != controllerStateTag ||
        headerWord(header, 1) != controllerStateVersion || length > maxPresetBytes)
        return false;
    if (length == 0) {
        preset = UserPreset{};
        return true;
    }
    std::vector<uint8_t> payload(length);
    if (stream.read(payload.data(), length) != length) return false;
    std::string error;
    return decodePreset(payload, preset, error);
}

bool writeControllerState(ByteWriter& stream, const UserPreset& preset) {
    std::vector<uint8_t> payload;
    if (!preset.name.empty()) {
        std::string error;
        if (!encodePreset(preset, payload, error)) return false;
    }
    const Header header = makeHeader(static_cast<std::uint32_t>(payload.size()));
    if (stream.write(header.data(), header.size()) != header.size()) return false;
    return payload.empty() || stream.write(payload.data(), payload.size()) == payload.size();
}

}  // namespace tarrabel
