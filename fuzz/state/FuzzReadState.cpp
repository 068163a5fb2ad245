// Feeds arbitrary bytes to the component state reader. Whatever it accepts must be a
// complete sound of values in 0..1 with the transient controls at rest, and must
// survive a write and a second read unchanged.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Vst3/ComponentState.h"
#include "public.sdk/source/common/memorystream.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace tarrabel;
    std::vector<uint8_t> copy(data, data + size);  // the stream wants writable memory
    Steinberg::MemoryStream stream(copy.data(), static_cast<Steinberg::TSize>(copy.size()));
    SoundValues values;
    values.fill(0.25);
    const SoundValues before = values;
    if (!readState(&stream, values)) {
        require(values == before);
        return 0;
    }
    const SoundValues defaults = defaultSound();
    for (unsigned i = 0; i < paramCount; ++i) require(values[i] >= 0.0 && values[i] <= 1.0);
    for (unsigned i : {pitchBendIndex, auditionTriggerIndex, allSoundsOffIndex})
        require(values[i] == defaults[i]);

    Steinberg::MemoryStream rewritten;
    require(writeState(&rewritten, values) == Steinberg::kResultOk);
    require(rewritten.getSize() == 420);
    rewritten.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    SoundValues again;
    require(readState(&rewritten, again));
    require(again == values);
    return 0;
}
