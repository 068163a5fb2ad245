#include "Vst3/Controller.h"

#include <array>
#include <cstring>
#include <memory>
#include <utility>

#include "Core/ParamRoles.h"
#include "Core/ParamText.h"
#include "Vst3/AuditionMessage.h"
#include "Vst3/ComponentState.h"
#include "Vst3/ControllerState.h"
#include "Vst3/EditorPlugView.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

namespace tarrabel {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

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

int32 hostFlags(unsigned index) {
    if (hiddenFromHosts(index)) return ParameterInfo::kIsHidden;
    if (index == bypassIndex) return ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass;
    return ParameterInfo::kCanAutomate;
}

}  // namespace

FUnknown* Controller::createInstance(void* context) {
    return static_cast<IEditController*>(
        new Controller(static_cast<const EditorFactory*>(context)));
}

IPlugView* PLUGIN_API Controller::createView(FIDString name) {
    if (name == nullptr || std::strcmp(name, ViewType::kEditor) != 0) return nullptr;
    if (editors == nullptr || editors->create == nullptr) return nullptr;
    std::unique_ptr<EmbeddedEditor> editor = editors->create(model);
    if (!editor) return nullptr;
    return new EditorPlugView(this, std::move(editor), editors->counts);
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
        parameters.addParameter(UString128(paramTitle(i).c_str()), UString128(spec.unit),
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
    presets.forget();
    return kResultOk;
}

tresult PLUGIN_API Controller::getState(IBStream* state) {
    return writeControllerState(state, presets.userPreset());
}

tresult PLUGIN_API Controller::setState(IBStream* state) {
    if (state == nullptr) return kInvalidArgument;
    UserPreset remembered = presets.userPreset();
    if (!readControllerState(state, remembered)) return kResultFalse;
    presets.remember(remembered);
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

bool Controller::sendAudition(double value) {
    IPtr<IMessage> message = owned(allocateMessage());
    if (!message) return false;
    message->setMessageID(auditionMessageId);
    IAttributeList* attributes = message->getAttributes();
    if (attributes == nullptr || attributes->setFloat(auditionValueAttribute, value) != kResultOk)
        return false;
    return sendMessage(message) == kResultOk;
}

tresult Controller::beginEdit(ParamID id) {
    if (id < paramCount && openGestures[id]++ > 0) return kResultOk;
    return EditControllerEx1::beginEdit(id);
}

tresult Controller::endEdit(ParamID id) {
    if (id < paramCount && openGestures[id] > 0 && --openGestures[id] > 0) return kResultOk;
    return EditControllerEx1::endEdit(id);
}

tresult PLUGIN_API Controller::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
    if (paramIndex < 0 || paramIndex >= getParameterCount()) return kResultFalse;
    return EditControllerEx1::getParameterInfo(paramIndex, info);
}

tresult PLUGIN_API Controller::getUnitInfo(int32 unitIndex, UnitInfo& info) {
    if (unitIndex < 0 || unitIndex >= getUnitCount()) return kResultFalse;
    return EditControllerEx1::getUnitInfo(unitIndex, info);
}

}  // namespace tarrabel
