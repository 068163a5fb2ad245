/*
 * Refuses a null stream, otherwise wraps it in a reader or writer that lives for the call and
 * leaves the coding to the format-free overload of the same name.
 */
#include "Vst3/ControllerState.h"

#include "Vst3/StreamAdapter.h"

namespace tarrabel {

bool readControllerState(Steinberg::IBStream* stream, UserPreset& preset) {
    if (stream == nullptr) return false;
    StreamReader reader(*stream);
    return readControllerState(reader, preset);
}

Steinberg::tresult writeControllerState(Steinberg::IBStream* stream, const UserPreset& preset) {
    if (stream == nullptr) return Steinberg::kInvalidArgument;
    StreamWriter writer(*stream);
    return writeControllerState(writer, preset) ? Steinberg::kResultOk : Steinberg::kResultFalse;
}

}  // namespace tarrabel
