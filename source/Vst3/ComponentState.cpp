#include "Vst3/ComponentState.h"

#include <cmath>

#include "Core/Constants.h"
#include "base/source/fstreamer.h"

namespace tarrabel {

using Steinberg::IBStreamer;
using Steinberg::uint32;

bool readState(Steinberg::IBStream* stream, SoundValues& values) {
    if (stream == nullptr) return false;
    IBStreamer streamer(stream, kLittleEndian);
    uint32 tag = 0;
    uint32 version = 0;
    uint32 count = 0;
    if (!streamer.readInt32u(tag) || !streamer.readInt32u(version) || !streamer.readInt32u(count))
        return false;
    if (tag != stateTag || version != stateVersion) return false;
    if (count > paramCount) return false;

    // Built apart so that a stream rejected halfway leaves the caller's values alone.
    SoundValues read = defaultSound();
    for (uint32 k = 0; k < count; ++k) {
        double value = 0.0;
        if (!streamer.readDouble(value)) return false;
        if (!std::isfinite(value)) return false;
        read[k] = clampUnit(value);
    }
    // A restored project never replays a bend, an audition hit or an "All sounds off".
    const SoundValues defaults = defaultSound();
    for (unsigned i : {pitchBendIndex, auditionTriggerIndex, allSoundsOffIndex})
        read[i] = defaults[i];
    values = read;
    return true;
}

Steinberg::tresult writeState(Steinberg::IBStream* stream, const SoundValues& values) {
    if (stream == nullptr) return Steinberg::kInvalidArgument;
    IBStreamer streamer(stream, kLittleEndian);
    if (!streamer.writeInt32u(stateTag) || !streamer.writeInt32u(stateVersion) ||
        !streamer.writeInt32u(paramCount))
        return Steinberg::kResultFalse;
    for (double value : values)
        if (!streamer.writeDouble(value)) return Steinberg::kResultFalse;
    return Steinberg::kResultOk;
}

}  // namespace tarrabel
