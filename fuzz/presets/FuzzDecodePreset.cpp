// Feeds arbitrary bytes to the preset decoder. A rejection must leave the destination
// alone and say why; whatever it accepts must re-encode, and the re-encoding must
// decode to the same name and the same sound, bit for bit.
#include <zlib.h>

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

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// Random bytes almost never carry a matching checksum, which would hide the name and
// record checks behind it; three mutants in four get their last four bytes repaired.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (size >= 24 && seed % 4 != 0) {
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(size - 4));
        for (int k = 0; k < 4; ++k) data[size - 4 + k] = static_cast<uint8_t>(crc >> (8 * k));
    }
    return size;
}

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
    for (unsigned i = soundParamCount; i < paramCount; ++i)
        require(preset.values[i] == defaults[i]);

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
