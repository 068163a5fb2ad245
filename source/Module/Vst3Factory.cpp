// The module's one exported factory function: creates the class factory on the first
// call and registers the processor and the edit controller, in that order. The one place
// that joins the plug-in and its editor: the controller class gets the editor's factory.
#include <mutex>

#include "Editor/EditorFactory.h"
#include "ProjectVersion.h"
#include "Vst3/Controller.h"
#include "Vst3/PluginIds.h"
#include "Vst3/Processor.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "vst3sdk/PluginFactory.h"

using namespace Steinberg;

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory() {
    // Hosts may scan from several threads; only one first call builds the factory.
    static std::mutex creation;
    const std::lock_guard<std::mutex> lock(creation);
    if (gPluginFactory != nullptr) {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    gPluginFactory = new CPluginFactory(tarrabel::factoryInfo);

    static const PClassInfo2 componentClass(
        tarrabel::processorID.toTUID(), PClassInfo::kManyInstances, kVstAudioEffectClass,
        "Tarrabel", Vst::kDistributable, Vst::PlugType::kInstrumentDrum, "",
        tarrabel::versionString, tarrabel::sdkVersionString);
    gPluginFactory->registerClass(&componentClass, tarrabel::Processor::createInstance, nullptr);

    static const PClassInfo2 controllerClass(
        tarrabel::controllerID.toTUID(), PClassInfo::kManyInstances, kVstComponentControllerClass,
        "Tarrabel Controller", 0, "", "", tarrabel::versionString, tarrabel::sdkVersionString);
    // The controller only reads the factory.
    gPluginFactory->registerClass(&controllerClass, tarrabel::Controller::createInstance,
                                  const_cast<tarrabel::EditorFactory*>(&tarrabel::editorFactory()));

    // The reference made above passes to the caller.
    return gPluginFactory;
}
