#include "Vst3/ControllerState.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarrabel {
namespace {

using Steinberg::int32;
using Steinberg::uint32;

// Layout: tag, version and payload length N as little-endian 32-bit words, then N bytes of
// the preset codec's encoding; N = 0 when no user preset is remembered.
constexpr std::size_t headerWords = 3;
using Header = std::array<uint8_t, 4 * headerWords>;

Header makeHeader(uint32 length) {
    const std::array<uint32, headerWords> words{controllerStateTag, controllerStateVersion, length};
    Header header{};
    for (std::size_t k = 0; k < header.size(); ++k)
        header[k] = static_cast<uint8_t>(words[k / 4] >> (8 * (k % 4)));
    return header;
}

uint32 headerWord(const Header& header, std::size_t word) {
    uint32 value = 0;
    for (std::size_t k = 4; k-- > 0;) value = value << 8 | header[4 * word + k];
    return value;
}

// The stream's own calls; only the number of bytes moved counts, not the result code.
bool readAll(Steinberg::IBStream* stream, void* buffer, int32 count, int32& delivered) {
    delivered = 0;
    stream->read(buffer, count, &delivered);
    return delivered == count;
}

bool writeAll(Steinberg::IBStream* stream, void* buffer, int32 count) {
    int32 written = 0;
    stream->write(buffer, count, &written);
    return written == count;
}

}  // namespace

bool readControllerState(Steinberg::IBStream* stream, UserPreset& preset) {
    if (stream == nullptr) return false;
    Header header{};
    int32 delivered = 0;
    if (!readAll(stream, header.data(), static_cast<int32>(header.size()), delivered)) {
        if (delivered != 0) return false;
        preset = UserPreset{};  // an empty state: nothing remembered
        return true;
    }
    const uint32 length = headerWord(header, 2);
    if (headerWord(header, 0) != controllerStateTag ||
        headerWord(header, 1) != controllerStateVersion || length > maxPresetBytes)
        return false;
    if (length == 0) {
        preset = UserPreset{};
        return true;
    }
    std::vector<uint8_t> payload(length);
    if (!readAll(stream, payload.data(), static_cast<int32>(length), delivered)) return false;
    std::string error;
    return decodePreset(payload, preset, error);
}

Steinberg::tresult writeControllerState(Steinberg::IBStream* stream, const UserPreset& preset) {
    if (stream == nullptr) return Steinberg::kInvalidArgument;
    std::vector<uint8_t> payload;
    if (!preset.name.empty()) {
        std::string error;
        if (!encodePreset(preset, payload, error)) return Steinberg::kResultFalse;
    }
    const auto length = static_cast<uint32>(payload.size());
    Header header = makeHeader(length);
    if (!writeAll(stream, header.data(), static_cast<int32>(header.size())))
        return Steinberg::kResultFalse;
    if (length > 0 && !writeAll(stream, payload.data(), static_cast<int32>(length)))
        return Steinberg::kResultFalse;
    return Steinberg::kResultOk;
}

}  // namespace tarrabel
