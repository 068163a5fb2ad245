#include "Vst3/ComponentState.h"

#include "Vst3/StreamAdapter.h"

namespace tarrabel {

bool readState(Steinberg::IBStream* stream, SoundValues& values) {
    if (stream == nullptr) return false;
    StreamReader reader(*stream);
    return readComponentState(reader, values);
}

Steinberg::tresult writeState(Steinberg::IBStream* stream, const SoundValues& values) {
    if (stream == nullptr) return Steinberg::kInvalidArgument;
    StreamWriter writer(*stream);
    return writeComponentState(writer, values) ? Steinberg::kResultOk : Steinberg::kResultFalse;
}

}  // namespace tarrabel
