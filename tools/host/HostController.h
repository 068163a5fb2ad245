// The controller side of the host, as a DAW has it: creates the edit controller that the
// processor names, initializes and connects it, serves as its component handler (recording
// every call and carrying each performed edit to the processor as a parameter point at the
// start of the next block), moves the states between processor and controller, and turns
// MIDI controllers into parameter points through the controller's MIDI mapping.
// Host side, the same one thread as the PluginInstance it belongs to; destroy it before
// that instance.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Interface/PresetAccess.h"
#include "Module.h"
#include "PluginInstance.h"
#include "VstPresetFile.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

namespace tarrabel {

// One call the controller made on the host's component handler, in call order.
struct HandlerCall {
    enum Kind {
        beginEdit,
        performEdit,
        endEdit,
        restartComponent,
        setDirty,
        requestOpenEditor,
        startGroupEdit,
        finishGroupEdit,
    };
    Kind kind;
    Steinberg::Vst::ParamID id = 0;  // the three edit calls
    double value = 0;                // performEdit: the value; setDirty: 1 or 0; restart: flags
    bool operator==(const HandlerCall&) const = default;
};

// What a DAW keeps of the plug-in in its project.
struct Project {
    std::vector<std::uint8_t> componentState;   // the processor's getState
    std::vector<std::uint8_t> controllerState;  // the controller's getState
};

// Which performed edits reach the processor: every one, or (as Ardour 7.3 does) only those
// of parameters the host lists: automatable or read-only ones, or all when the controller
// offers IEditControllerHostEditing; program-change parameters are never listed.
enum class Forwarding { every, listedOnly };

class HostController final : public Steinberg::Vst::IComponentHandler,
                             public Steinberg::Vst::IComponentHandler2 {
public:
    // Creates the class of the processor's controller class id from `module`, initializes it
    // with the processor's host context, connects the two, becomes its component handler and
    // hands it the processor's current state. Null with a message in `error` on failure.
    static std::unique_ptr<HostController> create(const std::shared_ptr<Module>& module,
                                                  PluginInstance& processor, std::string& error,
                                                  Forwarding forwarding = Forwarding::every);

    // Disconnects, detaches the handler, terminates and releases the controller.
    ~HostController();
    HostController(const HostController&) = delete;
    HostController& operator=(const HostController&) = delete;

    Steinberg::Vst::IEditController* controller() const { return editController.get(); }
    // The controller's MIDI mapping, or null when it has none.
    Steinberg::Vst::IMidiMapping* midiMapping() const { return mapping.get(); }

    // Whether a performed edit of `id` reaches the processor.
    bool forwards(Steinberg::Vst::ParamID id) const;

    // Every handler call so far, forwarded or not.
    const std::vector<HandlerCall>& calls() const { return recorded; }
    void clearCalls() { recorded.clear(); }
    // The last setDirty state the controller reported.
    bool dirty() const { return dirtyState; }

    // --- states, as a DAW moves them -------------------------------------------------------
    // The processor's state to the controller's setComponentState; the latter's result
    // (kResultFalse too when the processor's getState fails).
    Steinberg::tresult pushComponentState();
    // The controller's own state, through a memory stream; the calls' own results.
    Steinberg::tresult getControllerState(std::vector<std::uint8_t>& bytes);
    Steinberg::tresult setControllerState(const std::vector<std::uint8_t>& bytes);
    // Saving a project: the processor's state, then the controller's.
    bool saveProject(Project& project, std::string& error);
    // Opening a project: the processor's setState, the controller's setComponentState with
    // the same bytes, then the controller's setState.
    bool openProject(const Project& project, std::string& error);

    // --- VST 3 preset files, as a DAW saves and loads them ---------------------------------
    // The processor's and the controller's states under the processor's class id, with meta
    // information that names the preset by the controller's title, in musical `category`.
    bool saveVstPreset(std::string_view category, VstPreset& preset, std::string& error);
    // Refuses a preset of another class; otherwise opens its two states as openProject does.
    // When any step fails both sides get their earlier states back: a refused preset changes
    // nothing.
    bool loadVstPreset(const VstPreset& preset, std::string& error);

    // --- MIDI --------------------------------------------------------------------------------
    // A MIDI controller message at an absolute sample, with its value normalized as a DAW
    // does it (0..1; pitch bend with its centre at 0.5). When the controller maps it, a point
    // of the mapped parameter is queued at that sample and true is returned; otherwise the
    // message is dropped, as a DAW drops it.
    bool addMidiController(std::int64_t sample, Steinberg::int32 busIndex, Steinberg::int16 channel,
                           Steinberg::Vst::CtrlNumber number, double value);

    // --- presets, as the user picks them in the editor ---------------------------------------
    // The controller's private preset interface (the project's own, not part of VST 3), or
    // null when the controller has none.
    IPresetAccess* presetAccess() const { return presets.get(); }
    // Loads factory preset `index` (0..19) through the controller, as the editor's preset
    // menu does: its edits reach this handler and, through it, the processor in the next
    // block. False with a message for another index or a controller without the interface.
    bool loadFactoryPreset(int index, std::string& error);
    // The controller's preset title (UTF-8); empty without the interface.
    std::string presetTitle() const;

    // --- IComponentHandler / IComponentHandler2 -----------------------------------------------
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;
    Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString name) override;
    Steinberg::tresult PLUGIN_API startGroupEdit() override;
    Steinberg::tresult PLUGIN_API finishGroupEdit() override;

    // Owned by its unique_ptr: the controller's references are counted but never delete it.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

private:
    HostController(std::shared_ptr<Module> module, PluginInstance& processor)
        : module(std::move(module)), processor(processor) {}
    Steinberg::tresult record(HandlerCall call);
    // Fills `listed` from the controller's parameters.
    void listParameters();
    const ClassRecord* processorClass() const;

    std::shared_ptr<Module> module;  // outlives the controller, whose code it holds
    PluginInstance& processor;
    Steinberg::IPtr<Steinberg::Vst::IEditController> editController;
    Steinberg::IPtr<Steinberg::Vst::IMidiMapping> mapping;
    Steinberg::IPtr<IPresetAccess> presets;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> processorPoint;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> controllerPoint;
    bool initialized = false;
    bool connected = false;
    Forwarding forwarding = Forwarding::every;
    std::set<Steinberg::Vst::ParamID> listed;  // for Forwarding::listedOnly
    std::vector<HandlerCall> recorded;
    bool dirtyState = false;
    Steinberg::uint32 references = 1;
};

}  // namespace tarrabel
