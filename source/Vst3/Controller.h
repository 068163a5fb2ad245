// The edit controller: publishes the 51 parameters in five units, converts values to and
// from text, maps MIDI pitch bend and the all-sounds-off controllers, keeps the remembered
// user preset with the host's project and tracks which preset is current.
// The host and the editor call every method on the user-interface thread.
#pragma once

#include <array>
#include <string>

#include "Core/Parameters.h"
#include "Interface/PresetAccess.h"
#include "UserPresets/PresetCodec.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

namespace tarrabel {

class Controller;

// How a controller makes its views. The controller never names the editor: the module,
// which joins the two, hands one of these to the class factory as the controller class's
// context. Lives for the life of the module.
struct ViewFactory {
    // A new view of kind `name` (one reference) for `controller`, or null for a name it does
    // not know. User-interface thread.
    Steinberg::IPlugView* (*create)(Controller& controller, Steinberg::FIDString name);
};

class Controller : public Steinberg::Vst::EditControllerEx1, public Steinberg::Vst::IMidiMapping {
public:
    using tresult = Steinberg::tresult;
    using ParamID = Steinberg::Vst::ParamID;
    using ParamValue = Steinberg::Vst::ParamValue;

    // Without `views` the controller offers no view (hosts then show their own).
    explicit Controller(const ViewFactory* views = nullptr) : views(views) {}

    // Creation function for the class factory; `context` is the module's ViewFactory, or null.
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

    // The view factory's view of kind `name`; null without a factory.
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

    // --- presets (CurrentPreset.cpp) ---
    // Pushes parameters 0..46 of `values` to the host as one group edit; marks the state dirty.
    void applySound(const SoundValues& values);
    // Factory preset 0..19; any other index is ignored. Forgets the remembered user preset,
    // and announces the preset to the host.
    void loadPreset(int index);
    // When the sound is a factory preset and no user preset is remembered: sets the
    // program-change parameter to it and tells the host (IUnitHandler) that the program
    // list's current program changed, so that its preset box names the preset.
    void announceFactoryPreset();
    // The current sound: 0..46 as the parameters hold them, 47..50 always at their defaults.
    SoundValues soundValues();
    // The first factory preset with the same sound (sameSound), or -1.
    int presetIndex();
    // Factory preset name, "CUSTOM / MODIFIED", the user preset's name, or that name + " *".
    std::string presetTitle();
    // Makes `preset` the remembered user preset; the parameters stay as they are.
    void rememberUserPreset(const UserPreset& preset);
    // Remembers and applies `preset`; false (nothing changes) when validatePreset refuses it.
    bool loadUserPreset(const UserPreset& preset);

    // --- for the editor ---
    // The audition trigger's new value to the processor as a message, beside the edit of
    // the parameter itself: hosts that carry only the parameters they list never deliver
    // that edit. False when the host offers no messages or no connection to the processor.
    bool sendAudition(double value);
    // The page of fine controls (0..2) that the last view showed, kept for the life of this
    // instance (in no state) so that a new view opens on it. Out-of-range pages are ignored.
    int finePage() const { return shownFinePage; }
    void rememberFinePage(int page) {
        if (page >= 0 && page <= 2) shownFinePage = page;
    }

    // The remembered user preset; an empty name means none (values then at their defaults).
    // The editor reads it directly.
    UserPreset userPreset;

private:
    void forgetUserPreset();

    int shownFinePage = 0;
    const ViewFactory* views;
    std::array<int, paramCount> openGestures{};  // nested beginEdit calls per parameter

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
