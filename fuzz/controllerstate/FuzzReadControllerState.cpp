// Feeds arbitrary bytes to the controller state reader. A rejection must leave the preset
// alone; whatever it accepts must write back and read again as the same preset.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "UserPresets/ControllerState.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

bool same(const tarrabel::UserPreset& a, const tarrabel::UserPreset& b) {
    if (a.name != b.name) return false;
    for (std::size_t i = 0; i < a.values.size(); ++i)
        if (std::bit_cast<uint64_t>(a.values[i]) != std::bit_cast<uint64_t>(b.values[i]))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace tarrabel;
    UserPreset untouched{"untouched", {}};
    untouched.values.fill(0.25);
    UserPreset preset = untouched;
    MemoryReader reader(data, size);
    if (!readControllerState(reader, preset)) {
        require(same(preset, untouched));
        return 0;
    }
    MemoryWriter writer;
    require(writeControllerState(writer, preset));
    UserPreset again = untouched;
    MemoryReader rereader(writer.bytes.data(), writer.bytes.size());
    require(readControllerState(rereader, again));
    require(same(again, preset));
    return 0;
}
