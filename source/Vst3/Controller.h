// The edit controller: publishes the 51 parameters in five units, converts values to and
// from text, maps MIDI pitch bend and the all-sounds-off controllers, keeps the remembered
// user preset with the host's project and tracks which preset is current.
// The host and the editor call every method on the user-interface thread.
#pragma once

#include <array>
#include <string>

#include "Core/Parameters.h"
#include "EditorModel/EditorModel.h"
#include "EditorModel/EmbeddedEditor.h"
#include "EditorModel/PresetSession.h"
#include "Interface/PresetAccess.h"
#include "UserPresets/PresetCodec.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

namespace tarrabel {

class Controller : public Steinberg::Vst::EditControllerEx1, public Steinberg::Vst::IMidiMapping {
public:
    using tresult = Steinberg::tresult;
    using ParamID = Steinberg::Vst::ParamID;
    using ParamValue = Steinberg::Vst::ParamValue;

    // The controller never names the editor: the module, which joins the two, hands it the
    // editor factory (as the controller class's context), which lives for the module's life.
    // Without one the controller offers no view (hosts then show their own).
    explicit Controller(const EditorFactory* editors = nullptr) : editors(editors) {}

    // Creation function for the class factory; `context` is the module's EditorFactory, or null.
    static Steinberg::FUnknown* createInstance(void* context);

    DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::Vst::IMidiMapping)
    if (Steinberg::FUnknownPrivate::iidEqual(iid, IPresetAccess::iid)) {
        addRef();
        *obj = static_cast<IPresetAccess*>(&presetPort);
        return Steinberg::kResultOk;
    }
    END_DEFINE_INTERFACES(EditControllerEx1)
    REFCOUNT_METHODS(EditControllerEx1)
    OBJ_METHODS(Controller, EditControllerEx1)

    // Units and parameters.
    tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;

    // The processor's sound (component state), then the controller's own state.
    tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
    tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    tresult PLUGIN_API getState(Steinberg::IBStream* state) override;

    tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                             Steinberg::Vst::String128 string) override;
    tresult PLUGIN_API getParamValueByString(ParamID id, Steinberg::Vst::TChar* string,
                                             ParamValue& valueNormalized) override;
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    // The program-change parameter (ProgramList.h) set by the host loads that factory
    // preset's sound as host edits; any other parameter is only set.
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override;

    // "editor": a view over a new editor of the factory's; null for any other name, without
    // a factory, and where the platform has no native window.
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

    // The base reads its parameter and unit lists with at(), which throws for an index
    // outside them; a host asking for one gets kResultFalse instead.
    tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                        Steinberg::Vst::ParameterInfo& info) override;
    tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex,
                                   Steinberg::Vst::UnitInfo& info) override;

    tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex,
                                                   Steinberg::int16 channel,
                                                   Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                   ParamID& id) override;

    // Edit gestures nest here (a preset loaded while a knob is dragged, two views on one
    // parameter); the host sees one beginEdit ... endEdit of a parameter at a time, begun by
    // the first and ended by the last.
    tresult beginEdit(ParamID id) override;
    tresult endEdit(ParamID id) override;

    // --- presets (CurrentPreset.cpp): the preset operations over this controller's model ---
    // Pushes parameters 0..46 of `values` to the host as one group edit; marks the state dirty.
    void applySound(const SoundValues& values) { tarrabel::applySound(model, values); }
    // Factory preset 0..19; any other index is ignored. Forgets the remembered user preset.
    void loadPreset(int index) { loadFactoryPreset(model, index); }
    // When the sound is a factory preset and no user preset is remembered: sets the
    // program-change parameter to it and tells the host (IUnitHandler) that the program
    // list's current program changed, so that its preset box names the preset. The editor
    // model does so after every change of the preset session (a preset loaded or saved).
    void announceFactoryPreset();
    // The current sound: 0..46 as the parameters hold them, 47..50 always at their defaults.
    SoundValues soundValues() const { return currentSound(model); }
    // The first factory preset with the same sound (sameSound), or -1.
    int presetIndex() const { return PresetSession::factoryPresetOf(soundValues()); }
    // Factory preset name, "CUSTOM / MODIFIED", the user preset's name, or that name + " *".
    std::string presetTitle() const { return tarrabel::presetTitle(model); }
    // Makes `preset` the remembered user preset; the parameters stay as they are.
    void rememberUserPreset(const UserPreset& preset) {
        tarrabel::rememberUserPreset(model, preset);
    }
    // Remembers and applies `preset`; false (nothing changes) when validatePreset refuses it.
    bool loadUserPreset(const UserPreset& preset) {
        return tarrabel::loadUserPreset(model, preset);
    }
    // The remembered user preset; an empty name means none (values then at their defaults).
    const UserPreset& userPreset() const { return presetSession.userPreset(); }

    // What the editor uses of this controller: values, gestures, the preset session (with
    // the fine-control page the last view showed, kept for the life of this instance in no
    // state), the audition.
    EditorModel& editorModel() { return model; }

    // The audition trigger's new value to the processor as a message, beside the edit of
    // the parameter itself: hosts that carry only the parameters they list never deliver
    // that edit. False when the host offers no messages or no connection to the processor.
    bool sendAudition(double value);

private:
    // The editor model as a part of this object (CurrentPreset.cpp): the SDK's edit calls
    // under the format-free names, so that the editor reaches nothing else of the controller.
    class ModelPort final : public EditorModel {
    public:
        explicit ModelPort(Controller& owner) : owner(owner) {}
        double value(unsigned param) const override { return owner.getParamNormalized(param); }
        void beginEdit(unsigned param) override { owner.beginEdit(param); }
        void performEdit(unsigned param, double value) override;
        void endEdit(unsigned param) override { owner.endEdit(param); }
        void startGroupEdit() override { owner.startGroupEdit(); }
        void finishGroupEdit() override { owner.finishGroupEdit(); }
        PresetSession& session() override { return owner.presetSession; }
        const PresetSession& session() const override { return owner.presetSession; }
        void sessionChanged() override {
            owner.setDirty(true);
            owner.announceFactoryPreset();
        }
        int finePage() const override { return owner.presetSession.finePage(); }
        void showFinePage(int page) override { owner.presetSession.showFinePage(page); }
        void audition() override;

    private:
        Controller& owner;
    };

    PresetSession presetSession;
    ModelPort model{*this};
    const EditorFactory* editors;
    std::array<int, paramCount> openGestures{};  // nested beginEdit calls per parameter
    // A host's program change was sent out as edits and no component state has come since.
    bool programEditsSent = false;

    // The private preset interface as a part of this object: its references are the
    // controller's own (CurrentPreset.cpp).
    class PresetPort : public IPresetAccess {
    public:
        explicit PresetPort(Controller& owner) : owner(owner) {}
        tresult PLUGIN_API loadFactoryPreset(Steinberg::int32 index) override;
        Steinberg::int32 PLUGIN_API factoryPresetIndex() override;
        tresult PLUGIN_API getPresetTitle(char* utf8, Steinberg::int32 size) override;
        tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
            return owner.queryInterface(iid, obj);
        }
        Steinberg::uint32 PLUGIN_API addRef() override { return owner.addRef(); }
        Steinberg::uint32 PLUGIN_API release() override { return owner.release(); }

    private:
        Controller& owner;
    };
    PresetPort presetPort{*this};
};

}  // namespace tarrabel
