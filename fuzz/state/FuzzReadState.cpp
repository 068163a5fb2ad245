// Feeds arbitrary bytes to the component state reader. Whatever it accepts must be a
// complete sound of values in 0..1 with the transient controls at rest, and must
// survive a write and a second read unchanged.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Core/ComponentState.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace tarrabel;
    SoundValues values;
    values.fill(0.25);
    const SoundValues before = values;
    if (!readComponentState(data, size, values)) {
        require(values == before);
        return 0;
    }
    const SoundValues defaults = defaultSound();
    for (unsigned i = 0; i < paramCount; ++i) require(values[i] >= 0.0 && values[i] <= 1.0);
    for (unsigned i : {pitchBendIndex, auditionTriggerIndex, allSoundsOffIndex})
        require(values[i] == defaults[i]);

    const std::vector<uint8_t> rewritten = componentStateBytes(values);
    require(rewritten.size() == componentStateSize);
    SoundValues again;
    require(readComponentState(rewritten.data(), rewritten.size(), again));
    require(again == values);
    return 0;
}
