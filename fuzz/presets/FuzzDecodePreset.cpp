// Feeds arbitrary bytes to the preset decoder. A rejection must leave the destination
// alone and say why; whatever it accepts must re-encode, and the re-encoding must
// decode to the same name and the same sound, bit for bit.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "UserPresets/PresetCodec.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

bool sameBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace tarrabel;
    const std::vector<uint8_t> bytes(data, data + size);
    UserPreset preset{"untouched", {}};
    preset.values.fill(0.25);
    std::string error = "stale";
    if (!decodePreset(bytes, preset, error)) {
        require(!error.empty() && error != "stale");
        require(preset.name == "untouched");
        for (double v : preset.values) require(sameBits(v, 0.25));
        return 0;
    }
    require(error.empty());
    const SoundValues defaults = defaultSound();
    for (unsigned i = soundParamCount; i < paramCount; ++i) require(preset.values[i] == defaults[i]);

    std::vector<uint8_t> encoded;
    require(encodePreset(preset, encoded, error));
    require(encoded.size() == 588 + preset.name.size());
    UserPreset again;
    require(decodePreset(encoded, again, error));
    require(again.name == preset.name);
    for (unsigned i = 0; i < soundParamCount; ++i)
        require(sameBits(again.values[i], preset.values[i]));
    require(sameSound(again.values, preset.values));
    return 0;
}
