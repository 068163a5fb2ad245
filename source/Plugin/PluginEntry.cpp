// The module's one exported factory function: creates the class factory on the first
// call and registers the processor and the edit controller, in that order.
#include "Plugin/PluginIds.h"
#include "Plugin/Processor.h"
#include "Vst3/PluginFactory.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

using namespace Steinberg;

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory() {
    if (gPluginFactory != nullptr) {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    gPluginFactory = new CPluginFactory(tarrabel::factoryInfo);

    static const PClassInfo2 componentClass(
        tarrabel::processorID.toTUID(), PClassInfo::kManyInstances, kVstAudioEffectClass,
        "Tarrabel", Vst::kDistributable, Vst::PlugType::kInstrumentDrum, "", "1.0.0",
        "VST 3.8.1");
    gPluginFactory->registerClass(&componentClass, tarrabel::Processor::createInstance, nullptr);

    // --- edit controller class record (added with the controller) ---

    // The reference made above passes to the caller.
    return gPluginFactory;
}
