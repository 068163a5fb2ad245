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
#include "Vst3/ProgramList.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"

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

    for (const UnitRow& row : unitRows) {
        const ProgramListID programs =
            row.id == kRootUnitId ? factoryProgramListId : kNoProgramListId;
        addUnit(new Unit(UString128(row.name), row.id, row.parent, programs));
    }
    auto* factory =
        new ProgramList(UString128("Factory presets"), factoryProgramListId, kRootUnitId);
    for (const FactoryPreset& preset : presets()) factory->addProgram(UString128(preset.name));
    addProgramList(factory);

    for (unsigned i = 0; i < paramCount; ++i) {
        const ParamSpec& spec = specs[i];
        parameters.addParameter(UString128(paramTitle(i).c_str()), UString128(spec.unit),
                                spec.stepCount, normalized(i, spec.defaultValue), hostFlags(i),
                                static_cast<int32>(i), spec.unitId, nullptr);
    }
    // The host's preset box: not automatable, in no state (the sound is the 51 values).
    parameters.addParameter(UString128("Factory preset"), nullptr, programCount - 1, 0.0,
                            ParameterInfo::kIsProgramChange | ParameterInfo::kIsList,
                            programChangeId, kRootUnitId, nullptr);
    return kResultOk;
}

tresult PLUGIN_API Controller::setParamNormalized(ParamID id, ParamValue value) {
    const tresult result = EditControllerEx1::setParamNormalized(id, value);
    if (id != programChangeId || result != kResultOk) return result;
    // The host chose a program: its values as host edits, as the editor's menu loads it
    // (hosts that pass only edits to the processor then play it; the processor plays the
    // change of this parameter itself too). A host restoring a project may set it first and
    // these edits reach the processor late: Ardour 7.3 sends the project's own values after
    // them.
    const FactoryPreset& preset = presets()[static_cast<std::size_t>(programOf(value))];
    presetSession.forget();
    startGroupEdit();
    for (unsigned i = 0; i < soundParamCount; ++i) {
        beginEdit(i);
        EditControllerEx1::setParamNormalized(i, preset.values[i]);
        performEdit(i, preset.values[i]);
        endEdit(i);
    }
    finishGroupEdit();
    programEditsSent = true;
    return kResultOk;
}

void Controller::announceFactoryPreset() {
    const int index = presetSession.remembersUserPreset() ? -1 : presetIndex();
    if (index < 0) return;
    EditControllerEx1::setParamNormalized(programChangeId, programValue(index));
    if (FUnknownPtr<IUnitHandler> units(componentHandler); units)
        units->notifyProgramListChange(factoryProgramListId, index);
}

tresult PLUGIN_API Controller::setComponentState(IBStream* state) {
    if (state == nullptr) return kResultFalse;
    SoundValues values{};
    if (!readState(state, values)) return kResultFalse;
    for (unsigned i = 0; i < paramCount; ++i) setParamNormalized(i, values[i]);
    presetSession.forget();
    // A host restoring a project may set the program first and the state after it (Ardour
    // 7.3 does): the program's edits would then reach the host's own values, and through
    // them the processor, after the state, and a sound changed after its preset would come
    // back as the preset. The state's values follow them as edits of their own.
    if (programEditsSent) {
        programEditsSent = false;
        startGroupEdit();
        for (unsigned i = 0; i < soundParamCount; ++i) {
            beginEdit(i);
            performEdit(i, values[i]);
            endEdit(i);
        }
        finishGroupEdit();
    }
    return kResultOk;
}

tresult PLUGIN_API Controller::getState(IBStream* state) {
    return writeControllerState(state, presetSession.userPreset());
}

tresult PLUGIN_API Controller::setState(IBStream* state) {
    if (state == nullptr) return kInvalidArgument;
    UserPreset remembered = presetSession.userPreset();
    if (!readControllerState(state, remembered)) return kResultFalse;
    presetSession.remember(remembered);
    return kResultOk;
}

tresult PLUGIN_API Controller::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                     String128 string) {
    if (string == nullptr) return kResultFalse;
    if (id == programChangeId) {
        UString(string, 128).fromAscii(presets()[programOf(valueNormalized)].name);
        return kResultOk;
    }
    if (id >= paramCount) return kResultFalse;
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
    if (id == programChangeId) return programOf(valueNormalized);
    return id < paramCount ? plain(id, valueNormalized) : valueNormalized;
}

ParamValue PLUGIN_API Controller::plainParamToNormalized(ParamID id, ParamValue plainValue) {
    if (id == programChangeId) return programValue(programOf(plainValue / (programCount - 1)));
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
