#include "Plugin/Controller.h"

#include <array>
#include <cstdint>
#include <vector>

#include "Plugin/ComponentState.h"
#include "Plugin/ParamText.h"
#include "base/source/fstreamer.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

namespace tarrabel {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr uint32 controllerStateTag = 0x54524243;  // "TRBC", bytes 43 42 52 54
constexpr uint32 controllerStateVersion = 1;
constexpr uint32 controllerHeaderBytes = 12;
constexpr uint32 maxPayloadBytes = 65536;

struct UnitRow {
    UnitID id;
    const char* name;
    UnitID parent;
};

constexpr std::array<UnitRow, 5> unitRows{{
    {kRootUnitId, "Tarrabel", kNoParentUnitId},
    {kickAUnit, "Kick A", kRootUnitId},
    {kickBUnit, "Kick B", kRootUnitId},
    {driveUnit, "Drive and crusher", kRootUnitId},
    {rumbleUnit, "Rumble", kRootUnitId},
}};

std::string hostTitle(unsigned index) {
    const char* prefix = index < layerBaseB ? "A " : index < 2 * layerParamCount ? "B " : "";
    return std::string(prefix) + specs[index].name;
}

int32 hostFlags(unsigned index) {
    switch (index) {
        case pitchBendIndex:
        case auditionTriggerIndex:
        case allSoundsOffIndex:
            return ParameterInfo::kIsHidden;
        case bypassIndex:
            return ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass;
        default:
            return ParameterInfo::kCanAutomate;
    }
}

uint32 littleEndianWord(const uint8_t* bytes) {
    return uint32(bytes[0]) | uint32(bytes[1]) << 8 | uint32(bytes[2]) << 16 |
           uint32(bytes[3]) << 24;
}

// The stream's own read; only the number of delivered bytes counts, not its result code.
int32 readBytes(IBStream* stream, void* buffer, int32 count) {
    int32 delivered = 0;
    stream->read(buffer, count, &delivered);
    return delivered;
}

}  // namespace

FUnknown* Controller::createInstance(void* /*context*/) {
    return static_cast<IEditController*>(new Controller);
}

tresult PLUGIN_API Controller::initialize(FUnknown* context) {
    // The base refuses a second initialize only when it was given a context; without one
    // the units and parameters would be registered twice.
    if (getParameterCount() > 0 || getUnitCount() > 0) return kResultFalse;
    const tresult result = EditControllerEx1::initialize(context);
    if (result != kResultOk) return result;

    for (const UnitRow& row : unitRows)
        addUnit(new Unit(UString128(row.name), row.id, row.parent, kNoProgramListId));

    for (unsigned i = 0; i < paramCount; ++i) {
        const ParamSpec& spec = specs[i];
        parameters.addParameter(UString128(hostTitle(i).c_str()), UString128(spec.unit),
                                spec.stepCount, normalized(i, spec.defaultValue), hostFlags(i),
                                static_cast<int32>(i), spec.unitId, nullptr);
    }
    return kResultOk;
}

tresult PLUGIN_API Controller::setComponentState(IBStream* state) {
    if (state == nullptr) return kResultFalse;
    SoundValues values{};
    if (!readState(state, values)) return kResultFalse;
    for (unsigned i = 0; i < paramCount; ++i) setParamNormalized(i, values[i]);
    forgetUserPreset();
    return kResultOk;
}

tresult PLUGIN_API Controller::getState(IBStream* state) {
    if (state == nullptr) return kInvalidArgument;
    std::vector<uint8_t> payload;
    if (!userPreset.name.empty()) {
        std::string error;
        if (!encodePreset(userPreset, payload, error)) return kResultFalse;
    }
    IBStreamer streamer(state, kLittleEndian);
    const auto length = static_cast<uint32>(payload.size());
    if (!streamer.writeInt32u(controllerStateTag) ||
        !streamer.writeInt32u(controllerStateVersion) || !streamer.writeInt32u(length))
        return kResultFalse;
    if (length > 0 &&
        streamer.writeRaw(payload.data(), static_cast<int32>(length)) != static_cast<TSize>(length))
        return kResultFalse;
    return kResultOk;
}

tresult PLUGIN_API Controller::setState(IBStream* state) {
    if (state == nullptr) return kInvalidArgument;
    uint8_t header[controllerHeaderBytes] = {};
    const int32 delivered = readBytes(state, header, controllerHeaderBytes);
    if (delivered == 0) {  // an empty state: nothing remembered
        forgetUserPreset();
        return kResultOk;
    }
    if (delivered < static_cast<int32>(controllerHeaderBytes)) return kResultFalse;
    const uint32 length = littleEndianWord(header + 8);
    if (littleEndianWord(header) != controllerStateTag ||
        littleEndianWord(header + 4) != controllerStateVersion || length > maxPayloadBytes)
        return kResultFalse;
    if (length == 0) {
        forgetUserPreset();
        return kResultOk;
    }
    std::vector<uint8_t> payload(length);
    if (readBytes(state, payload.data(), static_cast<int32>(length)) < static_cast<int32>(length))
        return kResultFalse;
    UserPreset decoded;
    std::string error;
    if (!decodePreset(payload, decoded, error)) return kResultFalse;
    userPreset = std::move(decoded);
    return kResultOk;
}

tresult PLUGIN_API Controller::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                     String128 string) {
    if (id >= paramCount || string == nullptr) return kResultFalse;
    UString(string, 128).fromAscii(display(id, valueNormalized).c_str());
    return kResultOk;
}

tresult PLUGIN_API Controller::getParamValueByString(ParamID id, TChar* string,
                                                     ParamValue& valueNormalized) {
    static_assert(sizeof(TChar) == sizeof(char16_t));
    return parseParamText(id, reinterpret_cast<const char16_t*>(string), valueNormalized)
               ? kResultOk
               : kResultFalse;
}

ParamValue PLUGIN_API Controller::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
    return id < paramCount ? plain(id, valueNormalized) : valueNormalized;
}

ParamValue PLUGIN_API Controller::plainParamToNormalized(ParamID id, ParamValue plainValue) {
    return id < paramCount ? normalized(id, plainValue) : plainValue;
}

tresult PLUGIN_API Controller::getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                           CtrlNumber midiControllerNumber,
                                                           ParamID& id) {
    if (busIndex != 0 || channel != 0) return kResultFalse;
    switch (midiControllerNumber) {
        case kCtrlAllSoundsOff:
        case kCtrlAllNotesOff:
            id = allSoundsOffIndex;
            return kResultOk;
        case kPitchBend:
            id = pitchBendIndex;
            return kResultOk;
        default:
            return kResultFalse;
    }
}

void Controller::forgetUserPreset() { userPreset = UserPreset{}; }

}  // namespace tarrabel
